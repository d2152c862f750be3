// Saving a drawing into section S (the dialog graph, a structure with its
// key block, or a picture) and a text into section T.
#include "authoring/object_save.h"

#include "authoring/film_source.h"
#include "dialog/graph.h"
#include "dialog/graph_load.h"
#include "music/melody.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/task_image.h"
#include "structure/recognition.h"

namespace vexlon::authoring {

using namespace storage;

namespace {

bool writeText(EngineState& state, const TaskImage& task, const std::string& name, const TextLines& lines) {
    BlockFile file;
    file.openImage(task.bytes, task.path);
    TaskBases bases = SectionBases(file.readBlockAt(0));
    return WriteTextLines(state, file, bases.t, name, lines);
}

constexpr int kSaveAnswerBlocks = 80;

// Closes what one save attempt opened, however it ends.
struct AttemptFiles {
    EngineState& state;
    explicit AttemptFiles(EngineState& s) : state(s) {}
    ~AttemptFiles() {
        state.TaskMain.close();
        state.AnswerFile.close();
        CloseLibraries(state);
    }
};

bool saveAttempt(EngineState& state, const TaskImage& task, int16_t code, const storage::Picture& picture) {
    AttemptFiles files(state);
    // The structure is read back from a scratch answer file; a save keeps it
    // in memory, so it needs no writable working folder.
    {
        auto answer = std::make_shared<std::vector<uint8_t>>();
        state.AnswerFile.openImage(answer, state.home / "atom.stu");
        Block empty;
        empty.setWord(0, -1);
        state.AnswerFile.writeBlockAt(0, empty);
        state.AnswerFile.writeBlockAt(kSaveAnswerBlocks - 1, empty);
    }
    OpenLibraries(state, state.SystemLibraryPath);

    state.TaskMain.openImage(task.bytes, task.path);
    const int16_t sBase = SectionBases(state.TaskMain.readBlockAt(0)).s;
    state.EngineMode = 2;
    dialog::DialogGraph graph;
    CatalogHit graphRecord = FindRecord(state.TaskMain, sBase, kGraphCode);
    if (graphRecord.found) {
        state.TaskMain.seek(add16(sBase, graphRecord.position));
        dialog::LoadDialogGraph(state, state.TaskMain, graph);
    }

    bool structure = false;
    if (code != kGraphCode) {
        bool named = false;
        for (const auto& v : graph.vertices()) {
            if (v->source == -1 || v->reference != code) continue;
            if (v->kind == dialog::kStructure) structure = named = true;
            if (v->kind == dialog::kPicture) named = true;
        }
        if (!named && state.InformUser)
            state.InformUser("This object doesn't exist in graph dialog. You graph is either not saved or does not "
                             "contain this object yet.");
    }

    Block key;
    if (structure) {
        int16_t record = 0;
        storage::WritePicture(picture, state.AnswerFile, record);
        structure::AnswerReading reading = structure::ReadAnswer(state, state.AnswerFile, 0, true, true);
        if (!reading.ok) return false;
        key = reading.key.ToBlock();
    }
    const int16_t length = checked16(storage::PictureBlocks(picture.size()) + (structure ? 1 : 0));
    AddResult added = AddRecord(state, state.TaskMain, 1, code, length);
    if (!added.ok) return false;
    int16_t record = added.firstBlock;
    if (structure) {
        state.TaskMain.writeBlockAt(record, key);
        record = add16(record, 1);
    }
    storage::WritePicture(picture, state.TaskMain, record);
    return true;
}

// One save: the first attempt, on failure one enlargement and a second
// attempt, all on the file held in memory; the file on disk is replaced once
// at the end, and only when something changed.
template <typename Attempt>
bool saveWithRetry(EngineState& state, const std::filesystem::path& task, Attempt attempt) {
    TaskImage image = LoadTaskImage(task);
    HeldStatus messages(state);
    bool ok = attempt(image);
    bool grown = false;
    if (!ok) {
        grown = EnlargeTaskImage(state, image);
        if (grown) ok = attempt(image);
    }
    // A file that grew but still could not take the record is kept larger,
    // as the retry leaves it.
    if (ok || grown) CommitTaskImage(image);
    messages.release(ok);
    return ok;
}

} // namespace

bool SaveObject(EngineState& state, const std::filesystem::path& task, const std::string& name,
                const storage::Picture& picture) {
    if (!RecordNameProblem(name).empty()) return false;
    const int16_t code = NameFromString(name).code;
    return saveWithRetry(state, task, [&](const TaskImage& image) { return saveAttempt(state, image, code, picture); });
}

bool SaveText(EngineState& state, const std::filesystem::path& task, const std::string& name, const TextLines& lines) {
    if (!RecordNameProblem(name).empty()) return false;
    // The end of a text is its first zero byte: a line holding one would not read back.
    for (const auto& line : lines)
        if (line.find('\0') != std::string::npos) return false;
    return saveWithRetry(state, task, [&](const TaskImage& image) { return writeText(state, image, name, lines); });
}

bool SavePointSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                       const spectra::Spectrum& spectrum) {
    if (!RecordNameProblem(name).empty() || !spectra::PointRecordProblem(spectrum).empty()) return false;
    const int16_t code = NameFromString(name).code;
    return saveWithRetry(state, task, [&](const TaskImage& image) {
        BlockFile file;
        file.openImage(image.bytes, image.path);
        const int16_t sBase = SectionBases(file.readBlockAt(0)).s;
        AddResult added = AddRecord(state, file, sBase, code, spectra::PointRecordBlocks(spectrum.pointCount));
        return added.ok && spectra::WritePoints(file, added.firstBlock, spectrum);
    });
}

bool SaveFilm(EngineState& state, const std::filesystem::path& task, const std::string& name,
              const std::vector<uint8_t>& record) {
    if (!RecordNameProblem(name).empty() || record.empty() || record[0] != 0) return false;
    const int16_t code = NameFromString(name).code;
    return saveWithRetry(state, task, [&](const TaskImage& image) {
        BlockFile file;
        file.openImage(image.bytes, image.path);
        return WriteFilmRecord(state, file, SectionBases(file.readBlockAt(0)).t, code, record);
    });
}

bool SaveMelody(EngineState& state, const std::filesystem::path& task, const std::string& name,
                const std::vector<int16_t>& words) {
    if (!RecordNameProblem(name).empty() || words.empty() || static_cast<int>(words.size()) > music::kMaxMelodyWords)
        return false;
    const int16_t code = NameFromString(name).code;
    const std::vector<Block> blocks = music::MelodyRecordBlocks(words);
    return saveWithRetry(state, task, [&](const TaskImage& image) {
        BlockFile file;
        file.openImage(image.bytes, image.path);
        const int16_t sBase = SectionBases(file.readBlockAt(0)).s;
        AddResult added = AddRecord(state, file, sBase, code, static_cast<int16_t>(blocks.size()));
        if (!added.ok) return false;
        for (size_t i = 0; i < blocks.size(); ++i) file.writeBlockAt(added.firstBlock + static_cast<long>(i), blocks[i]);
        return true;
    });
}

} // namespace vexlon::authoring
