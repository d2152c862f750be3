#pragma once
// Pieces both option dialogs share.
class QBoxLayout;
class QDialog;
class QPushButton;
class QSettings;
class QString;

namespace vexlon::options {

// "&OK" (the default button, accepting) and "&Cancel" (rejecting) at the
// right of a row at the bottom of `layout`.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);

// Writes the settings out; false, after telling the user, when they could
// not be written.
bool SaveSettings(QSettings& settings, QDialog* dialog, const QString& what);

} // namespace vexlon::options
