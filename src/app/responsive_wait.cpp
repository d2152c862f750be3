/*
 * Waits by running a local event loop that a single-shot timer quits.
 */
#include "app/responsive_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace vexlon::app {

void WaitResponsive(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace vexlon::app
