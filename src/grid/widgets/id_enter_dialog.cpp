/*
 * A modal dialog that asks for an object ID in a single line edit and forces capitals as the user
 * types. When name checks are on, it also limits the text to three characters from a fixed set.
 * Each textChanged runs check, and check may rewrite the edit, which fires textChanged again, so a
 * flag blocks that nested call. Ask builds the dialog on the stack, runs it and returns the edit's
 * text only when OK is pressed.
 */
#include "grid/widgets/id_enter_dialog.h"

#include "grid/widgets/message_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlon::grid {

const char* const Tfrm_IDEnter::kMsgTooLong = "Object ID can be only 3 symbols maximum";
const char* const Tfrm_IDEnter::kMsgBadName =
    "Object name does not qualify for name conditions. \rPlease do not put none-alphabet characters like commas, "
    "quotes, etc. ";

namespace {
// Only ASCII capitals, digits and the five signs + - # & $ pass. check upper-cases the text before
// testing it, so lowercase Latin letters are accepted once converted.
bool nameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '#' || u == '&' || u == '$';
}
} // namespace

Tfrm_IDEnter::Tfrm_IDEnter(QWidget* parent, bool nameChecks) : QDialog(parent), nameChecks_(nameChecks) {
    setWindowTitle(QStringLiteral("Enter Object ID:"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please Enter New Object ID:"), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edtID"));
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edit_, &QLineEdit::textChanged, this, &Tfrm_IDEnter::check);
}

void Tfrm_IDEnter::check(const QString& typed) {
    // setText below emits textChanged synchronously. This flag makes that nested call return at
    // once, so each keystroke is checked only once.
    if (checking_) return;
    checking_ = true;
    // The edit takes capitals only.
    QString text = typed.toUpper();
    if (text != typed) {
        // setText moves the cursor to the end, so the old position is restored to let typing in
        // the middle of the text carry on where it was.
        const int pos = edit_->cursorPosition();
        edit_->setText(text);
        edit_->setCursorPosition(pos);
    }
    if (nameChecks_) {
        // For example, typing a fourth letter after "ABC" shows the error and cuts the text back
        // to "ABC". A bad character instead clears the whole edit. An empty text passes both
        // tests.
        if (text.size() >= 4) {
            gui::ShowMessage(this, QString::fromLatin1(kMsgTooLong), gui::MessageKind::Error);
            edit_->setText(text.left(3));
        } else if (std::any_of(text.begin(), text.end(), [](QChar c) { return !nameChar(c); })) {
            gui::ShowMessage(this, QString::fromLatin1(kMsgBadName), gui::MessageKind::Error);
            edit_->clear();
        }
    }
    checking_ = false;
}

std::optional<QString> Tfrm_IDEnter::Ask(QWidget* parent, bool nameChecks) {
    Tfrm_IDEnter dialog(parent, nameChecks);
    // On OK the text is returned even when it is empty.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.edtID()->text();
}

} // namespace vexlon::grid
