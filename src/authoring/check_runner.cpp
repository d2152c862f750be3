/*
 * Runs a problem's check steps against a built task file the way a student would, and gathers
 * marks and the texts shown. RunCheck builds an adapter and engine state over the work folder and
 * lets hooks wire their panes. It then wraps both panes in ShownTexts, so every text loaded during
 * a step lands in one shared list. Each step writes an answer file from a fresh grid (a hint, a
 * placed answer drawing, or signs typed into a mask), runs Analyze, logs the counters and compares
 * the texts shown with the step's expected ones.
 */
#include "authoring/check_runner.h"

#include "app/task_adapter.h"
#include "app/test_thread.h"
#include "authoring/builder.h"
#include "grid/grid_model.h"
#include "storage/codepage.h"
#include "storage/component_stream.h"
#include "storage/engine_state.h"

#include <algorithm>

namespace vexlon::authoring {

namespace {

// Lays the mask over the grid and types one sign into each editable cell.
bool typeIntoMask(grid::GridModel& model, const SourceMask& mask, const std::vector<std::string>& symbols,
                  std::string& why) {
    // The mask's stream errors are not looked at here; only the loaded grid is used.
    std::vector<SourceError> errors;
    std::vector<uint8_t> stream = MaskStream(mask, errors);
    storage::ByteReader in(stream);
    model.LoadFromStream(in);
    model.UseMask = true;
    // Cells are scanned row by row, left to right, so signs fill editable cells in reading order.
    // Surplus editable cells stay as loaded, but surplus signs fail.
    size_t next = 0;
    for (int r = 0; r < 127; ++r)
        for (int c = 0; c < 127; ++c) {
            if (model.GetCellColor(c, r) != grid::clEditable || next >= symbols.size()) continue;
            // Only the first byte of the converted sign is typed into the cell.
            std::string b = storage::Utf8ToCp1251(symbols[next++]);
            model.SetSymbol(c, r, static_cast<uint8_t>(b[0]));
        }
    if (next != symbols.size()) {
        why = "the mask has fewer editable cells than signs given";
        return false;
    }
    return true;
}

// Notes the texts a step puts into either pane.
// Passes everything on to the pane wired before it, if any.
class ShownTexts : public app::TaskPane {
public:
    // names_ refers to a list owned by the caller and shared by both panes, so it must outlive
    // them.
    ShownTexts(std::vector<std::string>& names, app::TaskPane* inner) : names_(names), inner_(inner) {}
    void ClearText() override {
        if (inner_) inner_->ClearText();
    }
    void ClearGrid() override {
        if (inner_) inner_->ClearGrid();
    }
    void LoadText(const storage::TextLines& lines, const app::ShownRecord& r) override {
        // System library records get an "@" prefix so that a step can name them apart from the
        // problem's own texts.
        names_.push_back((r.systemLibrary ? "@" : "") + r.name);
        if (inner_) inner_->LoadText(lines, r);
    }
    void ShowPicture(const storage::Picture& p, const app::ShownRecord& r) override {
        if (inner_) inner_->ShowPicture(p, r);
    }
    storage::EngineDisplay* GridDisplay() override { return inner_ ? inner_->GridDisplay() : nullptr; }

private:
    std::vector<std::string>& names_;
    app::TaskPane* inner_;
};

// Returns whatever pane a hook wired for the given slot, and always leaves the conditions pane
// selected afterwards.
app::TaskPane* wiredPane(app::TTaskAdapter& adapter, uint8_t pane) {
    adapter.SelectPane(pane);
    app::TaskPane* wired = adapter.CurrentPane();
    adapter.SelectPane(dialog::RunView::kConditionsPane);
    return wired;
}

} // namespace

CheckResult RunCheck(const ProblemSource& source, const SourceCheck& check, const std::filesystem::path& task,
                     const std::filesystem::path& systemLibrary, const std::filesystem::path& workFolder,
                     const CheckHooks& hooks) {
    CheckResult result;
    app::TTaskAdapter adapter(workFolder);
    storage::EngineState state(workFolder, &adapter);
    adapter.Attach(state);
    // The hook runs before the wrappers are made, so the panes it wires become their inner panes
    // and still see every call.
    if (hooks.wire) hooks.wire(adapter);
    std::vector<std::string> shownNames;
    ShownTexts conditions(shownNames, wiredPane(adapter, dialog::RunView::kConditionsPane));
    ShownTexts errors(shownNames, wiredPane(adapter, dialog::RunView::kErrorsPane));
    adapter.SetConditionsPane(&conditions);
    adapter.SetErrorsPane(&errors);
    // Set before the runner opens the task, so the system library is in place when the problem
    // opens.
    state.SystemLibraryPath = systemLibrary;
    app::TTestThread runner(state, adapter);
    result.opened = runner.Open(task);
    if (!result.opened) {
        // The console text is CP866 and is converted for the UTF-8 log.
        result.log.push_back("the problem did not open: " + storage::Cp866ToUtf8(state.console.text()));
        return result;
    }
    if (hooks.shown) hooks.shown(0);
    for (const auto& step : check.steps) {
        // A fresh grid for each step, so nothing from an earlier answer carries over.
        grid::GridModel model;
        std::string why;
        try {
            if (step.kind == CheckStep::Kind::Hint) {
                model.WriteHintAnswer(runner.AnswerFilePath(), &state.AnswerFile);
            } else if (step.kind == CheckStep::Kind::Answer) {
                PlaceDrawing(model, source.answer(step.name)->drawing);
                model.WriteAnswerFile(runner.AnswerFilePath(), true, true, &state.AnswerFile);
            } else {
                if (!typeIntoMask(model, *source.mask(step.name), step.symbols, why)) {
                    result.log.push_back("line " + std::to_string(step.line) + ": " + why);
                    // A mask that cannot take the signs is logged, and the step is skipped without
                    // analysis.
                    continue;
                }
                model.WriteAnswerFile(runner.AnswerFilePath(), true, true, &state.AnswerFile);
            }
            shownNames.clear();
            bool finished = runner.Analyze();
            std::string texts;
            for (const auto& n : shownNames) texts += (texts.empty() ? "" : " ") + n;
            result.log.push_back("line " + std::to_string(step.line) + ": mark " + std::to_string(adapter.CurrentMark()) +
                                 ", correct " + std::to_string(adapter.CorrectCount()) + ", wrong " +
                                 std::to_string(adapter.WrongCount()) + (finished ? ", finished" : "") +
                                 (texts.empty() ? "" : ", texts " + texts));
            // Each expected text that was not shown is reported with the line of its own "shows"
            // entry.
            for (const auto& [name, line] : step.shows)
                if (std::find(shownNames.begin(), shownNames.end(), name) == shownNames.end())
                    result.missing.push_back("line " + std::to_string(line) + ": text " + name + " was not shown" +
                                             (texts.empty() ? "" : " (shown: " + texts + ")"));
            if (hooks.shown) hooks.shown(step.line);
        } catch (const std::exception& e) {
            // A failing step is logged, and the run goes on with the next step.
            result.log.push_back("line " + std::to_string(step.line) + ": " + e.what());
        }
    }
    // The result takes the adapter's totals after the last step, not the values from the step log.
    result.finished = adapter.Finished();
    result.mark = adapter.CurrentMark();
    result.correct = adapter.CorrectCount();
    result.wrong = adapter.WrongCount();
    runner.Close();
    return result;
}

} // namespace vexlon::authoring
