#pragma once
// The one object through which the engine reaches the windows: panes, status
// bar, error log, answer grid, trace file, structure masks, run counters and
// the animation flag. Controls are wired in by the main window (or by the
// command-line tool and the tests); operations on a control that is not
// wired do nothing.
#include "app/addin.h"
#include "app/task_view.h"
#include "dialog/marks.h"
#include "storage/engine_state.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexlon::app {

class TTaskAdapter : public storage::MessageSink,
                     public storage::TraceLog,
                     public storage::EngineDisplay,
                     public storage::EngineGrid,
                     public dialog::RunView {
public:
    static constexpr const char* kTraceFileName = "GraMol.log";

    // Creates the trace file empty in `home`, the engine's working folder.
    explicit TTaskAdapter(std::filesystem::path home);
    ~TTaskAdapter() override;
    TTaskAdapter(const TTaskAdapter&) = delete;
    TTaskAdapter& operator=(const TTaskAdapter&) = delete;

    // Wiring; each stores or (with none) clears one reference.
    void SetConditionsPane(TaskPane* pane) { conditionsPane_ = pane; }
    void SetErrorsPane(TaskPane* pane) { errorsPane_ = pane; }
    void SetStatusBar(StatusBarView* bar) { statusBar_ = bar; }
    void SetErrorLog(ErrorLogView* log) { errorLog_ = log; }
    void SetMaskGrid(MaskGridView* grid) { maskGrid_ = grid; }
    void SetEngineGrid(storage::EngineGrid* grid) { engineGrid_ = grid; }
    void SetPrompts(UserPrompts* prompts) { prompts_ = prompts; }
    void SetMedia(MediaView* media) { media_ = media; }

    // Panes.
    void SelectPane(uint8_t pane) override { currentPane_ = pane; }
    uint8_t CurrentPaneIndex() const { return currentPane_; }
    // The conditions pane for 0, the errors pane for 1, none otherwise.
    TaskPane* CurrentPane() const override;
    storage::EngineGrid* EngineGridControl() const { return engineGrid_; }

    // Makes the adapter the state's message sink, trace, display (the
    // current pane's grid) and answer grid.
    void Attach(storage::EngineState& state);

    // Status bar panel 0 and the error log (with the cell column + row * 256
    // when column >= 0); "Object written succesfully" stays out of the log.
    void Message(const std::string& text, int column, int row);
    // Appends "Unit: ... Procedure: ... Data: ..." to the trace file.
    void Trace(const std::string& unit, const std::string& procedure, const std::string& data) override;
    std::filesystem::path TraceFile() const;

    // Engine status messages arrive here.
    void showStatus(const std::string& text, int colour, bool newGroup, int kind) override;
    void showStatusAt(const std::string& text, int x, int y) override;

    // The engine's display: the grid of the current pane, when it has one.
    int OriginX() const override;
    int OriginY() const override;
    void SetCell(int x, int y, int gridCode, int colorIndex) override;
    void EraseLine(int x1, int y1, int x2, int y2) override;
    void DrawLine(int x1, int y1, int x2, int y2, int colorIndex, int kind) override;
    void Clear() override;
    void ShowPicture(const storage::Picture& picture) override;
    void AcknowledgementRead() override;
    // The answer grid, when wired.
    void PostCellColor(int col, int row, int colorIndex) override;

    // Run counters and the mark.
    void RecordAnswer(storage::EngineState& state, const dialog::DialogVertex* answer) override;
    int32_t CurrentMark() const { return marks_.CurrentMark(); }
    // "Your Mark:" and the mark into panel 3.
    void ShowMark();
    void SetFinished(bool finished);
    bool Finished() const { return marks_.finished; }
    void Reset();
    const dialog::RunMarks& Marks() const { return marks_; }
    int32_t CorrectCount() const { return marks_.correctCount; }
    int32_t WrongCount() const { return marks_.wrongCount; }
    std::chrono::system_clock::time_point StartTime() const { return marks_.startTime; }

    // Structure masks of the open problem (copies, owned here).
    void AddMask(std::unique_ptr<TStructureMaskBlock> mask);
    void ClearMasks() { masks_.clear(); }
    // Lays the mask that belongs to the record at `block` over the answer
    // grid, or switches the grid's mask mode off.
    void ChooseMask(int32_t block) override;
    const std::vector<std::unique_ptr<TStructureMaskBlock>>& Masks() const { return masks_; }

    // Films.
    void AnimationStarted();
    void AnimationFinished();
    bool Animating = false;
    double AnimationSpeed = 1.0;

    // Questions and information boxes; an unanswered question is a No.
    bool Ask(const std::string& question) override;
    void Inform(const std::string& text);
    MediaView* Media() const override { return media_; }

private:
    std::filesystem::path home_;
    TaskPane* conditionsPane_ = nullptr;
    TaskPane* errorsPane_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
    ErrorLogView* errorLog_ = nullptr;
    MaskGridView* maskGrid_ = nullptr;
    storage::EngineGrid* engineGrid_ = nullptr;
    storage::EngineDisplay* display() const;
    UserPrompts* prompts_ = nullptr;
    MediaView* media_ = nullptr;
    dialog::RunMarks marks_;
    std::vector<std::unique_ptr<TStructureMaskBlock>> masks_;
    uint8_t currentPane_ = kConditionsPane;
};

} // namespace vexlon::app
