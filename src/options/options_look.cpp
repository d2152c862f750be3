/*
 * Builds the "Customize Look" dialog: two columns, one for the problem description and one for the
 * student errors, each holding four radio buttons with a small drawn picture of the window. A
 * TfrmPositionType turns a user's click into a Chosen signal carrying the new and the previously
 * checked place, while SetPosition changes the check silently through the quiet_ flag. The dialog
 * answers each Chosen by comparing it with the other column and undoing a clash. It reads the
 * stored pair when it is built and again on Cancel, and writes the pair on OK.
 */
#include "options/options_look.h"

#include "grid/widgets/message_box.h"
#include "options/dialog_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace vexlon::options {

namespace {

// kPositions and kButtonNames go in step: index i gives both the place and the object name of its
// button, and the button group id is the enum value itself.
const TPanePosition kPositions[] = {TPanePosition::Separate, TPanePosition::Up, TPanePosition::Down,
                                    TPanePosition::Right};
const char* const kButtonNames[] = {"rbSeparate", "rbUp", "rbDown", "rbRight"};

} // namespace

// Draws a 44 by 32 picture with three tabs along the top and a page below them; for Separate the
// middle tab and the whole page take the pane colour.
QPixmap PositionPicture(TPanePosition position) {
    const QSize size(44, 32);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QColor frame(90, 90, 90), grid(255, 255, 255), pane(120, 170, 230), tab(210, 210, 210);
    // The window: a strip of tabs above the page.
    const QRect page(1, 7, size.width() - 2, size.height() - 8);
    p.setPen(frame);
    for (int i = 0; i < 3; ++i) {
        const QRect t(2 + i * 10, 1, 9, 6);
        const bool own = position == TPanePosition::Separate && i == 1;
        p.fillRect(t, own ? pane : tab);
        p.drawRect(t);
    }
    // The filled area starts one pixel inside the frame at left and top: page (1,7,42,24) gives
    // shown (2,8) with width 41 and height 23.
    QRect shown = page.adjusted(1, 1, 0, 0);
    p.fillRect(shown, position == TPanePosition::Separate ? pane : grid);
    if (position != TPanePosition::Separate) {
        // Dots of the answer grid, and the pane beside it.
        QRect paneRect = shown;
        // With height 23 and width 41, Up fills the top 7 rows, Down the bottom 7, and Right the
        // 13 columns from x 30 to 42.
        switch (position) {
        case TPanePosition::Up: paneRect.setHeight(shown.height() / 3); break;
        case TPanePosition::Down: paneRect.setTop(shown.bottom() - shown.height() / 3 + 1); break;
        // Only Right reaches the default, since Separate never enters the switch.
        default: paneRect.setLeft(shown.right() - shown.width() / 3 + 1); break;
        }
        p.setPen(QColor(180, 180, 180));
        for (int x = shown.left() + 3; x < shown.right(); x += 4)
            for (int y = shown.top() + 3; y < shown.bottom(); y += 4) p.drawPoint(x, y);
        // The pane is filled after the dots so it covers them.
        p.fillRect(paneRect, pane);
    }
    // The frame is drawn last so neither fill hides it.
    p.setPen(frame);
    p.drawRect(page);
    return picture;
}

TfrmPositionType::TfrmPositionType(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    group_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    // Each button's group id is its enum value, so Button() and the idToggled handler convert back
    // by a cast.
    for (size_t i = 0; i < std::size(kPositions); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(PositionCaption(kPositions[i])), this);
        button->setObjectName(QString::fromLatin1(kButtonNames[i]));
        button->setIcon(QIcon(PositionPicture(kPositions[i])));
        button->setIconSize(QSize(44, 32));
        group_->addButton(button, static_cast<int>(kPositions[i]));
        layout->addWidget(button);
    }
    // SetPosition is quiet, so this first check emits nothing, and it comes before the connect
    // anyway.
    SetPosition(TPanePosition::Separate);
    // idToggled fires for the button losing its check too; only the newly checked one counts.
    // previous is read before shown_ is overwritten, so a refused click can be undone.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || quiet_) return;
        const TPanePosition previous = shown_;
        shown_ = static_cast<TPanePosition>(id);
        emit Chosen(shown_, previous);
    });
}

QRadioButton* TfrmPositionType::Button(TPanePosition position) const {
    return static_cast<QRadioButton*>(group_->button(static_cast<int>(position)));
}

TPanePosition TfrmPositionType::Position() const { return shown_; }

void TfrmPositionType::SetPosition(TPanePosition position) {
    // quiet_ is raised around setChecked so the idToggled handler ignores the resulting toggle;
    // shown_ is set first, so Position() is right even while the handler is muted.
    quiet_ = true;
    shown_ = position;
    Button(position)->setChecked(true);
    quiet_ = false;
}

TfrmOptionsLook::TfrmOptionsLook(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptionsLook"));
    setWindowTitle(QStringLiteral("Customize Look"));
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize makes the dialog exactly as big as its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* columns = new QHBoxLayout;
    frmProblemPos_ = new TfrmPositionType(QStringLiteral("Problem Description"), this);
    frmProblemPos_->setObjectName(QString::fromLatin1(kProblemFrame));
    frmErrorsPos_ = new TfrmPositionType(QStringLiteral("Student Errors"), this);
    frmErrorsPos_->setObjectName(QString::fromLatin1(kErrorsFrame));
    columns->addWidget(frmProblemPos_);
    columns->addWidget(frmErrorsPos_);
    layout->addLayout(columns);
    // Each column passes itself and the other column, so one chosen() serves both directions.
    connect(frmProblemPos_, &TfrmPositionType::Chosen, this, [this](TPanePosition position, TPanePosition previous) {
        chosen(frmProblemPos_, frmErrorsPos_, position, previous);
    });
    connect(frmErrorsPos_, &TfrmPositionType::Chosen, this, [this](TPanePosition position, TPanePosition previous) {
        chosen(frmErrorsPos_, frmProblemPos_, position, previous);
    });

    AddOkCancel(this, layout, btnOK_, btnCancel_);
    // restore runs after the connects; its quiet SetPosition calls raise no Chosen and so no
    // warning.
    restore();
}

TLookValues TfrmOptionsLook::Values() const { return {ProblemPosition(), ErrorsPosition()}; }

void TfrmOptionsLook::restore() {
    // ReadLook already turns a clashing stored pair into the defaults, so the dialog never opens
    // in a clash.
    const TLookValues stored = ReadLook(QSettings());
    frmProblemPos_->SetPosition(stored.problem);
    frmErrorsPos_->SetPosition(stored.errors);
}

void TfrmOptionsLook::chosen(TfrmPositionType* frame, TfrmPositionType* other, TPanePosition position,
                             TPanePosition previous) {
    // Example: errors shows Down and the user clicks Down in the problem column, previously Right;
    // the problem column goes back to Right quietly and the warning names "Down". Separate in both
    // columns passes.
    if (!PositionsClash(position, other->Position())) return;
    // The click is undone; the other column keeps what it shows.
    frame->SetPosition(previous);
    gui::ShowMessage(this,
                     QStringLiteral("The problem description and the student errors cannot both be placed \"%1\".\n"
                                    "Choose another place for one of them; both may have a separate page.")
                         .arg(QString::fromLatin1(PositionCaption(position))),
                     gui::MessageKind::Warning);
}

void TfrmOptionsLook::accept() {
    QSettings settings;
    // The settings are written before SaveSettings checks them; when it fails the dialog stays
    // open.
    WriteLook(settings, Values());
    if (!SaveSettings(settings, this, QStringLiteral("The look"))) return;
    QDialog::accept();
}

void TfrmOptionsLook::reject() {
    // Restoring undoes unsaved clicks, so Values() after Cancel gives the stored choices.
    restore();
    QDialog::reject();
}

} // namespace vexlon::options
