#include "text/widgets/conditions_frame.h"

#include <QDockWidget>
#include <QFrame>
#include <QScrollArea>

namespace vexlon::text {

const char* const kFloatingCaption = "Problems Conditions";

TfrmConditions::TfrmConditions(QWidget* parent) : QWidget(parent) {
    panel_ = new QFrame(this);
    scrollBox_ = new QScrollArea(panel_);
    pane_ = new TGridAndTextObject;
    scrollBox_->setWidget(pane_);
}
TfrmConditions::~TfrmConditions() = default;
void TfrmConditions::Clear() {}
void TfrmConditions::ClearText() {}
void TfrmConditions::ClearGrid() {}
void TfrmConditions::LoadText(const storage::TextLines&, const dialog::ShownRecord&) {}
void TfrmConditions::ShowPicture(const storage::Picture&, const dialog::ShownRecord&) {}
storage::EngineDisplay* TfrmConditions::GridDisplay() { return pane_->GridDisplay(); }
void TfrmConditions::DockInto(QDockWidget*) {}

} // namespace vexlon::text
