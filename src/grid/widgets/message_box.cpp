/*
 * Routes every message box and yes/no question through one point. If a handler is installed, it
 * receives the text and kind and its result is the answer. Otherwise a modal QMessageBox of the
 * matching kind is shown, titled with the application's display name or a fixed fallback.
 */
#include "grid/widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace vexlon::gui {

namespace {
// A function-local static, so the handler exists from its first use whatever the order of static
// initialisation.
MessageHandler& handler() {
    static MessageHandler h;
    return h;
}
// Carriage returns in the texts become newlines, because QMessageBox breaks lines only on
// newlines.
QString shown(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }
QString title() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("VeXlon") : name;
}
} // namespace

void SetMessageHandler(MessageHandler h) { handler() = std::move(h); }

void ShowMessage(QWidget* parent, const QString& text, MessageKind kind) {
    if (handler()) {
        handler()(text, kind);
        return;
    }
    switch (kind) {
    case MessageKind::Error: QMessageBox::critical(parent, title(), shown(text)); break;
    case MessageKind::Warning: QMessageBox::warning(parent, title(), shown(text)); break;
    // Information, and any other kind that reaches here, uses the information box.
    default: QMessageBox::information(parent, title(), shown(text)); break;
    }
}

bool AskYesNo(QWidget* parent, const QString& text) {
    if (handler()) return handler()(text, MessageKind::Question);
    return QMessageBox::question(parent, title(), shown(text), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace vexlon::gui
