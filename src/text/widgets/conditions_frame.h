#pragma once
// TfrmConditions: the conditions pane (and the errors pane): a grid-and-text
// pane in a white scroll area. The task adapter writes the run's screens into
// it; it can sit in a dock widget that floats as "Problems Conditions".
#include "dialog/run_view.h"
#include "text/widgets/grid_and_text.h"

#include <QString>
#include <QWidget>

class QDockWidget;
class QFrame;
class QScrollArea;

namespace vexlon::text {

extern const char* const kFloatingCaption; // "Problems Conditions"

class TfrmConditions : public QWidget, public dialog::TaskPane {
    Q_OBJECT
public:
    explicit TfrmConditions(QWidget* parent = nullptr);
    ~TfrmConditions() override;

    TGridAndTextObject* GridAndTextObject1() const { return pane_; }
    QScrollArea* ScrollBox() const { return scrollBox_; }

    // Clears the grid part, then the text part.
    void Clear();
    // Off: white; on: swaps between white and the highlight colour.
    void Highlight(bool on) { pane_->Highlight(on); }

    // dialog::TaskPane: texts arrive in the window code page (CP1251).
    void ClearText() override;
    void ClearGrid() override;
    void LoadText(const storage::TextLines& lines, const dialog::ShownRecord& record) override;
    void ShowPicture(const storage::Picture& picture, const dialog::ShownRecord& record) override;
    storage::EngineDisplay* GridDisplay() override;

    // Puts the frame into a dock widget: floating, the dock is captioned
    // "Problems Conditions" and sizeable; docked again, it gets its own
    // title back.
    void DockInto(QDockWidget* dock);

private:
    QFrame* panel_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    TGridAndTextObject* pane_ = nullptr;
};

} // namespace vexlon::text
