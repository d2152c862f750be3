// The main window's options: the two dialogs, the text look they give the
// editors and panes, and the panes' places around the answer grid.
#include "app/main_window.h"

#include "app/page_tabs.h"
#include "app/film_view.h"
#include "app/pane_placement.h"
#include "options/options_form.h"
#include "options/options_look.h"
#include "options/text_options.h"
#include "results/dm_results.h"
#include "text/widgets/conditions_frame.h"
#include "text/widgets/new_editor.h"

namespace vexlon::app {

// Must run after both panes exist, because applyTextLook reaches into frmCondit_ and frmErrors_;
// calling it here gives the panes and editors the saved look from the start.
void TGrAMolForm::buildOptions() {
    options_ = new options::TfrmOptions(music_.get(), this);
    look_ = new options::TfrmOptionsLook(this);
    applyTextLook();
}

void TGrAMolForm::ShowOptions() {
    // Nothing changes unless the dialog is accepted. The results directory is handed on only when
    // a results object has been set.
    if (options_->exec() != QDialog::Accepted) return;
    applyTextLook();
    if (results_) results_->SetResultsDirectory(options_->ResultsDirectory().toStdString());
}

void TGrAMolForm::ShowLook() {
    if (look_->exec() == QDialog::Accepted) placePanes();
}

void TGrAMolForm::applyTextLook() {
    // One look, built from the option values, goes to both panes' grid-and-text objects and then
    // to every TNewEditor found among the window's children.
    const options::TTextLook look = options::TextLookOf(options_->Values());
    for (text::TfrmConditions* pane : {frmCondit_, frmErrors_}) options::ApplyTextLook(*pane->GridAndTextObject1(), look);
    // Every text editor of the window (the panes' own live apart).
    for (text::TNewEditor* editor : findChildren<text::TNewEditor*>()) options::ApplyTextLook(*editor, look);
}

void TGrAMolForm::placePanes() {
    // The panes take their solving layout only while a problem is both open and being solved; in
    // every other case the conditions pane is hidden.
    const bool solving = solving_ && problemOpen_;
    panePlacement_->Place(solving, {frmCondit_, pageProblem_, look_->ProblemPosition()},
                          {frmErrors_, pageErrors_, look_->ErrorsPosition()});
    frmCondit_->setVisible(solving);
}

void TGrAMolForm::previewFilm(const QString& task, const QString& film) {
    // Only one preview plays at a time; a request made during a film is dropped.
    if (films_->Playing()) return;
    adapter_->SelectPane(dialog::RunView::kConditionsPane);
    // For the preview, both panes are placed Separate whatever the look dialog says. Once
    // PlayTaskFilm returns, the grid is cleared, placePanes restores the configured layout and the
    // first page is shown again.
    panePlacement_->Place(true, {frmCondit_, pageProblem_, options::TPanePosition::Separate},
                          {frmErrors_, pageErrors_, options::TPanePosition::Separate});
    frmCondit_->setVisible(true);
    pgctMain_->setCurrentWidget(pageProblem_);
    if (!films_->PlayTaskFilm(task.toStdString(), film.toStdString()))
        ShowStatus(QStringLiteral("There is no film %1 in the task file.").arg(film));
    frmCondit_->ClearGrid();
    placePanes();
    pgctMain_->setCurrentIndex(0);
}

} // namespace vexlon::app
