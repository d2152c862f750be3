/*
 * Supplies the Qt timer that the music interface waits with, and the window's music object, which
 * starts on the built-in synthesizer.
 */
#include "music/window_music.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace vexlon::music {

QtMusicTimer::QtMusicTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (fired_) fired_();
    });
}

void QtMusicTimer::Start(int milliseconds, std::function<void()> fired) {
    fired_ = std::move(fired);
    timer_.start(milliseconds < 0 ? 0 : milliseconds);
}

void QtMusicTimer::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

// outputs_ and timer_ are declared before intf_, so they exist when intf_ is built.
WindowMusic::WindowMusic() : intf_(outputs_, timer_) { intf_.SetPort(intf_.BuiltInPort()); }

} // namespace vexlon::music
