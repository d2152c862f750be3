/*
 * Creates a Qt GUI application for the tool. It forces the offscreen platform unless
 * QT_QPA_PLATFORM is already set, and passes only critical and fatal Qt messages to stderr.
 */
#include "cli/gui_session.h"

#include <QGuiApplication>

#include <iostream>

namespace vexlon::cli {

GuiSession::GuiSession() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << msg.toStdString() << "\n";
    });
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

GuiSession::~GuiSession() {
    // The application is destroyed before the earlier handler is restored, so messages during
    // teardown still go through the filter.
    app_.reset();
    qInstallMessageHandler(previous_);
}

} // namespace vexlon::cli
