/*
 * Connects the engine to the window. Attach registers the adapter as the state's sink, tracer,
 * display and answer grid. It forwards drawing to the grid display of the current pane, sends
 * messages to the status bar and the error log, shows marks in status panel 3, passes structure
 * masks to the mask grid and passes questions to the prompts. Any of these targets may be null;
 * the matching calls then do nothing, and Ask answers false. Trace appends to a file that the
 * constructor truncates.
 */
#include "app/task_adapter.h"

#include "storage/safe_file.h"

#include <fstream>

namespace vexlon::app {

namespace {
const char kWrittenMessage[] = "Object written succesfully";
}

TTaskAdapter::TTaskAdapter(std::filesystem::path home) : home_(std::move(home)) {
    // Opening with trunc empties any earlier trace, so each adapter starts a fresh trace; the
    // stream closes at the end of the statement.
    std::ofstream trace(TraceFile(), std::ios::trunc);
    marks_.startTime = std::chrono::system_clock::now();
}

TTaskAdapter::~TTaskAdapter() { ClearMasks(); }

std::filesystem::path TTaskAdapter::TraceFile() const { return storage::WritableWorkFolder(home_) / kTraceFileName; }

// Only the conditions and errors panes have a grid display; for any other pane, display() gives
// null and drawing calls are dropped.
TaskPane* TTaskAdapter::CurrentPane() const {
    switch (currentPane_) {
    case kConditionsPane: return conditionsPane_;
    case kErrorsPane: return errorsPane_;
    default: return nullptr;
    }
}

void TTaskAdapter::Message(const std::string& text, int column, int row) {
    if (statusBar_) statusBar_->SetPanelText(0, text);
    // Empty text and the success message still reach the status bar, but they are never added to
    // the error log.
    if (text.empty() || text == kWrittenMessage) return;
    if (errorLog_) {
        std::optional<int> cell;
        // The cell packs column and row into one number with 256 columns per row; for example,
        // column 3 and row 2 give 3 + 2*256 = 515. A negative column, as showStatus passes, means
        // no cell.
        if (column >= 0) cell = column + row * 256;
        errorLog_->Add(text, cell);
        errorLog_->Reveal();
    }
}

void TTaskAdapter::Trace(const std::string& unit, const std::string& procedure, const std::string& data) {
    std::ofstream trace(TraceFile(), std::ios::app);
    // Unlike the other calls, a failing trace throws instead of being ignored.
    if (!trace) throw std::runtime_error("cannot open " + TraceFile().string());
    trace << "Unit: " << unit << " Procedure: " << procedure << " Data: " << data << "\n";
}

void TTaskAdapter::Attach(storage::EngineState& state) {
    state.sink = this;
    state.Tracer = this;
    state.Display = this;
    state.AnswerGrid = this;
}

storage::EngineDisplay* TTaskAdapter::display() const {
    TaskPane* pane = CurrentPane();
    return pane ? pane->GridDisplay() : nullptr;
}

// Without a display, both origins fall back to 0.
int TTaskAdapter::OriginX() const { return display() ? display()->OriginX() : 0; }
int TTaskAdapter::OriginY() const { return display() ? display()->OriginY() : 0; }

void TTaskAdapter::SetCell(int x, int y, int gridCode, int colorIndex) {
    if (auto* d = display()) d->SetCell(x, y, gridCode, colorIndex);
}

void TTaskAdapter::EraseLine(int x1, int y1, int x2, int y2) {
    if (auto* d = display()) d->EraseLine(x1, y1, x2, y2);
}

void TTaskAdapter::DrawLine(int x1, int y1, int x2, int y2, int colorIndex, int kind) {
    if (auto* d = display()) d->DrawLine(x1, y1, x2, y2, colorIndex, kind);
}

void TTaskAdapter::Clear() {
    if (auto* d = display()) d->Clear();
}

void TTaskAdapter::ShowPicture(const storage::Picture& picture) {
    if (auto* d = display()) d->ShowPicture(picture);
}

void TTaskAdapter::AcknowledgementRead() {
    if (auto* d = display()) d->AcknowledgementRead();
}

void TTaskAdapter::PostCellColor(int col, int row, int colorIndex) {
    if (engineGrid_) engineGrid_->PostCellColor(col, row, colorIndex);
}

// The extra status arguments are ignored; the text is logged without a cell.
void TTaskAdapter::showStatus(const std::string& text, int, bool, int) { Message(text, -1, -1); }

void TTaskAdapter::showStatusAt(const std::string& text, int x, int y) { Message(text, x, y); }

void TTaskAdapter::RecordAnswer(storage::EngineState& state, const dialog::DialogVertex* answer) {
    marks_.Record(state, answer);
    ShowMark();
}

void TTaskAdapter::ShowMark() {
    if (statusBar_) statusBar_->SetPanelText(3, "Your Mark:" + std::to_string(CurrentMark()));
}

void TTaskAdapter::SetFinished(bool finished) {
    marks_.finished = finished;
    ShowMark();
}

void TTaskAdapter::Reset() {
    marks_.Reset();
    ShowMark();
}

void TTaskAdapter::AddMask(std::unique_ptr<TStructureMaskBlock> mask) { masks_.push_back(std::move(mask)); }

// The loop does not stop at the first match, so the last mask added for the block wins. With no
// mask grid, the search result goes unused.
void TTaskAdapter::ChooseMask(int32_t block) {
    const TStructureMaskBlock* found = nullptr;
    for (const auto& m : masks_)
        if (m->OwnerRecordNumber == block) found = m.get();
    if (!maskGrid_) return;
    maskGrid_->SetUseMask(found != nullptr);
    if (found) maskGrid_->LoadMask(found->Mask);
}

void TTaskAdapter::AnimationStarted() {
    if (statusBar_) statusBar_->SetSimpleText("Animating...");
    Animating = true;
}

void TTaskAdapter::AnimationFinished() {
    if (statusBar_) statusBar_->SetPanelText(0, "Animation Finished.");
    Animating = false;
}

// With no prompts attached, every question is answered no.
bool TTaskAdapter::Ask(const std::string& question) { return prompts_ ? prompts_->AskYesNo(question) : false; }

void TTaskAdapter::Inform(const std::string& text) {
    if (prompts_) prompts_->Inform(text);
}

} // namespace vexlon::app
