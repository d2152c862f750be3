/*
 * Runs one problem on the shared engine state. Open clears the masks and panes, copies the
 * problem's structure masks from its add-in file into the adapter and calls EngineStart, which
 * opens the libraries, recreates the answer structure file, loads the shift database, checks and
 * opens the task file read-only, then loads and resolves the dialog graph and starts the run. Each
 * Analyze call performs one answer step until the run's stack is empty. Close and the destructor
 * call StopEngine only while Loaded is set. SetMainWindowEnabled, when set, keeps the main window
 * disabled for the whole of Open and Analyze.
 */
#include "app/test_thread.h"

#include "dialog/graph_load.h"
#include "dialog/structure_matcher.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"

namespace vexlon::app {

namespace {
// Re-enables the main window on every way out.
class WindowGuard {
public:
    // The callback gets false on construction and true on destruction, so the window is enabled
    // again even when Open or Analyze throws; an empty callback is skipped both times.
    explicit WindowGuard(const std::function<void(bool)>& enable) : enable_(enable) {
        if (enable_) enable_(false);
    }
    ~WindowGuard() {
        if (enable_) enable_(true);
    }

private:
    // This is a reference, not a copy, so the callback must outlive the guard; the member
    // SetMainWindowEnabled passed by Open and Analyze does.
    const std::function<void(bool)>& enable_;
};
} // namespace

// Without a matcher the comparison falls back to StructureMatcher. run_ is built from *matcher_,
// which works because matcher_ is declared before run_.
TTestThread::TTestThread(storage::EngineState& state, TTaskAdapter& adapter, std::unique_ptr<dialog::AnswerMatcher> matcher)
    : state_(state),
      adapter_(adapter),
      matcher_(matcher ? std::move(matcher) : std::make_unique<dialog::StructureMatcher>()),
      run_(state, adapter, graph_, *matcher_) {}

TTestThread::~TTestThread() {
    if (Loaded) StopEngine();
}

std::filesystem::path TTestThread::AnswerFilePath() const {
    return storage::WritableWorkFolder(state_.home) / kAnswerFileName;
}

// Reads the add-in file that belongs to `name`. Entries that are not structure masks are skipped.
// Each mask gets the position of its owner object in the task file, and the adapter receives its
// own copy.
void TTestThread::LoadMasks(const std::filesystem::path& name) {
    addins_.Load(AddinFileName(name));
    for (size_t i = 0; i < addins_.Count(); ++i) {
        auto* mask = dynamic_cast<TStructureMaskBlock*>(addins_.Get(i));
        if (!mask) continue;
        try {
            // This is set before the clone so that the copy carries it. When the lookup throws,
            // the number keeps whatever value it had.
            mask->OwnerRecordNumber = storage::ObjectPosition(name, mask->OwnedBy);
        } catch (const std::exception&) {
            // A task file that cannot be read fails its own check below.
        }
        auto copy = Clone(*mask);
        adapter_.AddMask(std::unique_ptr<TStructureMaskBlock>(static_cast<TStructureMaskBlock*>(copy.release())));
    }
}

bool TTestThread::Open(const std::filesystem::path& name) {
    WindowGuard guard(SetMainWindowEnabled);
    // A problem that is already open is stopped first, so its files and libraries are closed
    // before the new one starts.
    if (Loaded) {
        StopEngine();
        Loaded = false;
    }
    adapter_.ClearMasks();
    LoadMasks(name);
    TaskFileName = name;
    if (TaskPane* pane = adapter_.CurrentPane()) {
        pane->ClearText();
        pane->ClearGrid();
    }
    // The run and the adapter start out unfinished. EngineStart sets finished again when the
    // dialog has nothing to wait for.
    run_.finished = false;
    adapter_.SetFinished(false);
    adapter_.Reset();
    // Loaded becomes true only when EngineStart returns true. If EngineStart throws, the
    // assignment never happens and Loaded stays false.
    Loaded = EngineStart(name);
    return Loaded;
}

bool TTestThread::EngineStart(const std::filesystem::path& name) {
    // Every start puts the engine into mode 1 with windowed output and drops any previous run and
    // graph.
    state_.EngineMode = 1;
    state_.WindowedOutput = true;
    run_.Free();
    graph_.Clear();
    try {
        storage::OpenLibraries(state_, state_.SystemLibraryPath);

        // The answer structure file: 81 empty blocks, the answer at block 0.
        {
            // This is scoped so that the creating handle closes before state_.AnswerFile reopens
            // the same file. Only blocks 0 and kAnswerFileBlocks - 1 (80) get word 0 set to -1
            // here.
            storage::BlockFile answer;
            answer.open(AnswerFilePath(), storage::BlockFile::Mode::Create);
            storage::Block empty;
            empty.setWord(0, -1);
            answer.writeBlockAt(0, empty);
            answer.writeBlockAt(kAnswerFileBlocks - 1, empty);
        }
        state_.AnswerFile.open(AnswerFilePath());
        spectra::LoadShiftDatabase(state_, spectra::ShiftFiles::ForRun(state_), shifts_);

        // The check comes after the libraries and the answer file are open, so a rejected file
        // goes through StopEngine to close them. Its message is converted with Cp866 before it is
        // shown.
        if (!storage::CheckTaskFile(state_, name)) {
            state_.ShowStatus(storage::Cp866("Это не файл системы GRAMOL"), 0, false, 0);
            StopEngine();
            return false;
        }
        // A run only reads the problem: a read-only installation works.
        state_.TaskMain.open(name, storage::BlockFile::Mode::ReadOnly);
        state_.TaskTexts.open(name, storage::BlockFile::Mode::ReadOnly);
        state_.TaskData.open(name, storage::BlockFile::Mode::ReadOnly);
        state_.TaskBytes.open(name, storage::BlockFile::Mode::ReadOnly, 1);
        // The path is stored in pieces. For a/b/p.tsk, TaskDir is a/b, TaskName is p and TaskExt
        // is .tsk.
        state_.TaskPath = name.string();
        state_.TaskDir = name.parent_path().string();
        state_.TaskName = name.stem().string();
        state_.TaskExt = name.extension().string();
        // Block 0 of the task file gives the section bases. The graph search below uses the S
        // base.
        storage::TaskBases bases = storage::SectionBases(state_.TaskMain.readBlockAt(0));
        state_.TaskSBase = bases.s;
        state_.TaskTBase = bases.t;

        bool loaded = false;
        storage::CatalogHit graphRecord = storage::FindRecord(state_.TaskMain, state_.TaskSBase, storage::kGraphCode);
        if (graphRecord.found) {
            // The catalog position is relative to the S section, so add16 combines it with the
            // base before the seek.
            state_.TaskMain.seek(storage::add16(state_.TaskSBase, graphRecord.position));
            loaded = dialog::LoadDialogGraph(state_, state_.TaskMain, graph_);
        } else {
            state_.ShowStatus("Bad Graph", 0, false, 0);
        }

        dialog::ResolveResult resolved = dialog::Resolve(state_, graph_);
        // The problem is rejected when Resolve fails, or when the graph did not load and Resolve
        // found no data vertices. A missing graph record alone passes when data vertices were
        // found, and it then meets the starting-question check.
        if (!resolved.ok || (!resolved.hadDataVertices && !loaded)) {
            state_.ShowStatus("There is uncompleted data in the task !", 0, false, 0);
            StopEngine();
            return false;
        }
        if (!graph_.First(dialog::kStartingQuestion)) {
            // Nothing to start from: the problem cannot be run.
            state_.ShowStatus("Bad Graph", 0, false, 0);
            StopEngine();
            return false;
        }

        // Block 0 of the answer file is emptied again, and the pane's grid is cleared, before the
        // run shows its first screens.
        storage::Block empty;
        empty.setWord(0, -1);
        state_.AnswerFile.writeBlockAt(0, empty);
        if (TaskPane* pane = adapter_.CurrentPane()) pane->ClearGrid();
        run_.Start();
        // A dialog with no answer to wait for is over as soon as it is shown.
        run_.finished = run_.StackEmpty();
        adapter_.SetFinished(run_.finished);
        return true;
    } catch (...) {
        StopEngine();
        throw;
    }
}

bool TTestThread::Analyze() {
    WindowGuard guard(SetMainWindowEnabled);
    // A finished run takes no more answers: nothing is judged or counted.
    if (!Loaded || run_.StackEmpty()) return false;
    // The adapter reports unfinished during the step, then takes the step's own result.
    adapter_.SetFinished(false);
    bool finished = run_.AnswerStep();
    adapter_.SetFinished(finished);
    return finished;
}

void TTestThread::Close() {
    // The pane's text is cleared even when no problem is loaded.
    if (TaskPane* pane = adapter_.CurrentPane()) pane->ClearText();
    if (Loaded) StopEngine();
    Loaded = false;
}

// This is also used on EngineStart's failure paths. The run and graph are released first, then the
// task parts, the answer file and the libraries.
void TTestThread::StopEngine() {
    run_.Free();
    graph_.Clear();
    state_.TaskMain.close();
    state_.TaskTexts.close();
    state_.TaskData.close();
    state_.TaskBytes.close();
    state_.AnswerFile.close();
    storage::CloseLibraries(state_);
}

} // namespace vexlon::app
