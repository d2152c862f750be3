/*
 * Builds the OK/Cancel row and saves settings for the option dialogs.
 */
#include "options/dialog_parts.h"

#include "grid/widgets/message_box.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QSettings>

namespace vexlon::options {

// The buttons are parented to the dialog, which owns them; the stretch pushes them to the right of
// the row.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

bool SaveSettings(QSettings& settings, QDialog* dialog, const QString& what) {
    // sync() writes pending changes and sets status(); on an error, the message names the settings
    // file that could not be written.
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    gui::ShowMessage(dialog, what + QStringLiteral(" could not be saved in ") + settings.fileName(),
                     gui::MessageKind::Error);
    return false;
}

} // namespace vexlon::options
