#pragma once
// The window side's message boxes, in one place so that tests can answer
// them without a modal loop.
#include <QString>

#include <functional>

class QWidget;

namespace vexlon::gui {

enum class MessageKind { Information, Warning, Error, Question };

// Texts may carry carriage returns as line breaks.
void ShowMessage(QWidget* parent, const QString& text, MessageKind kind = MessageKind::Information);
// Yes/No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// Replaces the boxes: the handler gets each text and kind and returns the
// answer to questions. An empty handler restores the real boxes.
using MessageHandler = std::function<bool(const QString& text, MessageKind kind)>;
void SetMessageHandler(MessageHandler handler);

} // namespace vexlon::gui
