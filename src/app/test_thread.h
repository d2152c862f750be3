#pragma once
// The problem runner: opens a problem for solving, has answers analysed and
// closes it again, driving the one engine state. Despite its name it runs
// on the calling thread.
#include "app/addin.h"
#include "app/task_adapter.h"
#include "dialog/graph.h"
#include "dialog/judging.h"
#include "dialog/run.h"
#include "spectra/shift_database.h"
#include "storage/engine_state.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vexlon::app {

class TTestThread {
public:
    static constexpr const char* kAnswerFileName = "atom.stu";
    static constexpr int kAnswerFileBlocks = 81;

    // `matcher` stands in for the structure comparison (tests); none uses
    // the real one.
    TTestThread(storage::EngineState& state, TTaskAdapter& adapter, std::unique_ptr<dialog::AnswerMatcher> matcher = {});
    ~TTestThread();
    TTestThread(const TTestThread&) = delete;
    TTestThread& operator=(const TTestThread&) = delete;

    // True when the problem opened and its first screens were shown. A dialog
    // that waits for no answer is finished at once (the adapter says so).
    bool Open(const std::filesystem::path& name);
    // One answer step on the answer structure file; true when the dialog has
    // just finished.
    bool Analyze();
    void Close();

    std::filesystem::path TaskFileName;
    bool Loaded = false;

    // Enables or disables the main window around Open and Analyze.
    std::function<void(bool)> SetMainWindowEnabled;

    TAddinAccessor& Addins() { return addins_; }
    dialog::DialogGraph& Graph() { return graph_; }
    dialog::DialogRun& Run() { return run_; }
    // The shift database, loaded at the start of every run.
    spectra::ShiftDatabase& Shifts() { return shifts_; }
    std::filesystem::path AnswerFilePath() const;

private:
    bool EngineStart(const std::filesystem::path& name);
    void StopEngine();
    void LoadMasks(const std::filesystem::path& name);

    storage::EngineState& state_;
    TTaskAdapter& adapter_;
    TAddinAccessor addins_;
    dialog::DialogGraph graph_;
    std::unique_ptr<dialog::AnswerMatcher> matcher_;
    dialog::DialogRun run_;
    spectra::ShiftDatabase shifts_;
};

} // namespace vexlon::app
