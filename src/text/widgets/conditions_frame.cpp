/*
 * Builds the conditions pane: a frame holding a scroll area whose only widget is a grid-and-text
 * pane, and forwards every TaskPane call to that pane. The pane sizes itself to its content, so
 * the scroll area scrolls the whole screen. DockInto renames the hosting dock while it floats.
 */
#include "text/widgets/conditions_frame.h"

#include <QDockWidget>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexlon::text {

const char* const kFloatingCaption = "Problems Conditions";

TfrmConditions::TfrmConditions(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(panel_);
    auto* inner = new QVBoxLayout(panel_);
    inner->setContentsMargins(0, 0, 0, 0);
    scrollBox_ = new QScrollArea(panel_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    // Not resizable, so the pane keeps the size it gives itself in FitToContent; the scroll area
    // scrolls it instead of stretching it.
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setBackgroundRole(QPalette::Window);
    inner->addWidget(scrollBox_);
    pane_ = new TGridAndTextObject;
    pane_->setObjectName(QStringLiteral("GridAndTextObject1"));
    // The scroll area takes ownership of the parentless pane.
    scrollBox_->setWidget(pane_);
    QPalette pal = scrollBox_->viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    scrollBox_->viewport()->setPalette(pal);
    scrollBox_->viewport()->setAutoFillBackground(true);
    // Runs once the pane sits in the scroll area, so it finds the viewport, colours it and starts
    // watching its mouse moves.
    pane_->FitToContent();
}

TfrmConditions::~TfrmConditions() = default;

void TfrmConditions::Clear() {
    pane_->ClearGrid();
    pane_->ClearText();
}

void TfrmConditions::ClearText() { pane_->ClearText(); }

void TfrmConditions::ClearGrid() { pane_->ClearGrid(); }

void TfrmConditions::LoadText(const storage::TextLines& lines, const dialog::ShownRecord&) { pane_->LoadText(lines); }

void TfrmConditions::ShowPicture(const storage::Picture& picture, const dialog::ShownRecord&) {
    pane_->ShowPicture(picture);
}

storage::EngineDisplay* TfrmConditions::GridDisplay() { return pane_->GridDisplay(); }

void TfrmConditions::DockInto(QDockWidget* dock) {
    dock->setWidget(this);
    // The guard turns null if the dock is deleted, so the handler never touches a dead dock; the
    // docked title is taken once, as it stands at this call.
    QPointer<QDockWidget> guard(dock);
    const QString docked = dock->windowTitle();
    connect(dock, &QDockWidget::topLevelChanged, this, [guard, docked](bool floating) {
        if (!guard) return;
        guard->setWindowTitle(floating ? QString::fromLatin1(kFloatingCaption) : docked);
    });
}

} // namespace vexlon::text
