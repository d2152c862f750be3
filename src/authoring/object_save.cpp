// Saving a drawing into section S (the dialog graph, a structure with its
// key block, or a picture) and a text into section T.
#include "authoring/object_save.h"

#include "dialog/graph.h"
#include "dialog/graph_load.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "structure/recognition.h"

namespace vexlon::authoring {

using namespace storage;

namespace {

bool writeText(EngineState& state, const std::filesystem::path& task, const std::string& name, const TextLines& lines) {
    BlockFile file;
    file.open(task);
    TaskBases bases = SectionBases(file.readBlockAt(0));
    return WriteTextLines(state, file, bases.t, name, lines);
}


constexpr const char* kAnswerFileName = "atom.stu";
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

bool saveAttempt(EngineState& state, const std::filesystem::path& task, int16_t code, const storage::Picture& picture) {
    AttemptFiles files(state);
    const std::filesystem::path answer = state.home / kAnswerFileName;
    {
        BlockFile f;
        f.open(answer, BlockFile::Mode::Create);
        Block empty;
        empty.setWord(0, -1);
        f.writeBlockAt(0, empty);
        f.writeBlockAt(kSaveAnswerBlocks - 1, empty);
    }
    state.AnswerFile.open(answer);
    OpenLibraries(state, state.SystemLibraryPath);

    state.TaskMain.open(task);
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

} // namespace

bool SaveObject(EngineState& state, const std::filesystem::path& task, const std::string& name,
                const storage::Picture& picture) {
    NameCode nc = NameFromString(name);
    if (!nc.ok) return false;
    if (saveAttempt(state, task, nc.code, picture)) return true;
    EnlargeTaskFile(state, task);
    return saveAttempt(state, task, nc.code, picture);
}

bool SaveText(EngineState& state, const std::filesystem::path& task, const std::string& name, const TextLines& lines) {
    if (!NameFromString(name).ok) return false;
    if (writeText(state, task, name, lines)) return true;
    if (!EnlargeTaskFile(state, task)) return false;
    return writeText(state, task, name, lines);
}

} // namespace vexlon::authoring
