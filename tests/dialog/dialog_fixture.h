#pragma once
// A task file in a private folder, an engine state with its slots open on it,
// a task adapter wired to a recording view, and a matcher that takes two
// pictures as equal when they hold the same items.
#include "app/recording_view.h"
#include "app/task_adapter.h"
#include "dialog/graph.h"
#include "dialog/judging.h"
#include "dialog/run.h"
#include "storage/picture.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "authoring/object_save.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "test_util.h"

#include <algorithm>
#include <map>
#include <string>

namespace vexlon::test {

inline storage::PictureItem atomAt(char symbol, int x, int y, int colour = 2) {
    return {static_cast<int16_t>(static_cast<unsigned char>(symbol)), static_cast<int16_t>(colour), static_cast<int16_t>(x),
            static_cast<int16_t>(y)};
}

// A one-symbol picture; enough for the run's tests.
inline storage::Picture symbolPicture(char symbol) { return {atomAt(symbol, 2, 2)}; }

inline storage::Picture hintPicture() {
    return {atomAt('H', 2, 2), atomAt('I', 3, 2), atomAt('N', 4, 2), atomAt('T', 5, 2)};
}

// Compares pictures item by item, order aside.
class PictureMatcher : public dialog::AnswerMatcher {
public:
    Reading ReadAnswer(storage::EngineState& state) override {
        state.AnswerFile.seek(0);
        answer_ = sorted(storage::ReadPicture(state.AnswerFile).items);
        return answer_.empty() ? Reading::Empty : Reading::Ready;
    }
    bool Matches(storage::EngineState&, storage::BlockFile& file, int16_t block) override {
        ++comparisons;
        file.seek(block);
        return sorted(storage::ReadPicture(file).items) == answer_;
    }
    void FreeAnswer() override { answer_.clear(); }
    int comparisons = 0;

private:
    static storage::Picture sorted(storage::Picture p) {
        std::sort(p.begin(), p.end(), [](const auto& a, const auto& b) {
            return std::tie(a.Code, a.ColorIndex, a.X, a.Y) < std::tie(b.Code, b.ColorIndex, b.X, b.Y);
        });
        return p;
    }
    storage::Picture answer_;
};

inline int16_t code(const std::string& name) { return storage::NameFromString(name).code; }

// Writes a record of section S: a key block (when `key`) then the picture.
inline void putPictureRecord(storage::EngineState& state, const std::filesystem::path& task, const std::string& name,
                             const storage::Picture& picture, bool key) {
    storage::BlockFile f;
    f.open(task);
    int16_t length = static_cast<int16_t>(storage::PictureBlocks(picture.size()) + (key ? 1 : 0));
    storage::AddResult added = storage::AddRecord(state, f, 1, code(name), length);
    if (!added.ok) throw std::runtime_error("no room for " + name);
    int16_t record = added.firstBlock;
    if (key) {
        storage::Block k;
        k.setPair(1, storage::kGapCode, storage::kGapCode);
        f.writeBlockAt(record, k);
        record = storage::add16(record, 1);
    }
    storage::WritePicture(picture, f, record);
}

struct DialogFixture {
    TempDir dir;
    app::TTaskAdapter adapter{dir.path()};
    RecordingView view;
    storage::EngineState state{dir.path(), &adapter};
    std::filesystem::path task = dir / "T.str";
    dialog::DialogGraph graph;
    PictureMatcher matcher;
    dialog::DialogRun run{state, adapter, graph, matcher};

    DialogFixture() {
        view.wire(adapter);
        adapter.Attach(state);
        storage::NewTaskFile(task);
        if (!storage::EnlargeTaskFile(state, task)) throw std::runtime_error("cannot enlarge");
        state.AnswerFile.open(dir / "atom.stu", storage::BlockFile::Mode::Create);
    }

    void text(const std::string& name, const storage::TextLines& lines) {
        if (!authoring::SaveText(state, task, name, lines)) throw std::runtime_error("text " + name);
    }
    void structure(const std::string& name, const storage::Picture& p) { putPictureRecord(state, task, name, p, true); }
    void picture(const std::string& name, const storage::Picture& p) { putPictureRecord(state, task, name, p, false); }

    // Opens the task slots and resolves the graph; gives Resolve's result.
    dialog::ResolveResult open() {
        for (auto* slot : {&state.TaskMain, &state.TaskTexts, &state.TaskData}) slot->open(task);
        storage::TaskBases b = storage::SectionBases(state.TaskMain.readBlockAt(0));
        state.TaskSBase = b.s;
        state.TaskTBase = b.t;
        state.EngineMode = 1;
        adapter.Reset();
        return dialog::Resolve(state, graph);
    }

    void draw(const storage::Picture& answer) {
        int16_t record = 0;
        storage::WritePicture(answer, state.AnswerFile, record);
    }
    // Draws and analyses as the runner does; gives the step's result.
    bool answer(const storage::Picture& p) {
        draw(p);
        adapter.SetFinished(false);
        bool done = run.AnswerStep();
        adapter.SetFinished(done);
        return done;
    }

    // Graph helpers: vertices named by record names.
    dialog::DialogVertex& data(int16_t kind, const std::string& name, int16_t number = 1) {
        return graph.Add(kind, number, code(name));
    }
    // A text vertex attached to an owner.
    dialog::DialogVertex& attachText(dialog::DialogVertex& owner, const std::string& name, int16_t number = 1) {
        auto& t = data(dialog::kText, name, number);
        graph.Attach(owner, t);
        return t;
    }
    dialog::DialogVertex& attachStructure(dialog::DialogVertex& owner, const std::string& name) {
        auto& s = data(dialog::kStructure, name);
        graph.Attach(owner, s);
        return s;
    }
    // The names of the texts shown since the last call.
    std::vector<std::string> shownTexts() {
        auto t = view.texts;
        view.texts.clear();
        return t;
    }
};

} // namespace vexlon::test
