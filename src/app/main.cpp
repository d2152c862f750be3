// VeXlon: the window program.
#include "app/main_window.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VeXlon"));
    // The program works in its own folder: task files, the system library,
    // help and databases sit beside it.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    vexlon::app::TGrAMolForm window;
    window.show();
    return app.exec();
}
