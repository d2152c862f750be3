/*
 * Ties the film player to the window. The player calls back through the FilmHost methods, which
 * pass animation start, end, the stop flag and the speed to the adapter. They also run pending
 * events, pause with the window responsive, and show text in the adapter's current pane.
 */
#include "app/film_view.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace vexlon::app {

TFilmView::TFilmView(storage::EngineState& state, TTaskAdapter& adapter)
    : state_(state), adapter_(adapter), player_(state, *this) {}

void TFilmView::PlayFilm(const ShownRecord& record, long byteOffset) {
    if (record.systemLibrary) {
        // The byte offset is divided into whole blocks. An offset of 3 x kBlockSize names block 3.
        player_.PlayLibraryFilm(static_cast<int16_t>(byteOffset / storage::kBlockSize));
        return;
    }
    // An open TaskBytes is preferred over the path. With neither, nothing plays.
    if (state_.TaskBytes.isOpen()) player_.PlayFilm(state_.TaskBytes, byteOffset);
    else if (!state_.TaskPath.empty()) player_.PlayFilm(state_.TaskPath, byteOffset);
}

bool TFilmView::PlayTaskFilm(const std::filesystem::path& task, const std::string& name) {
    return player_.PlayTaskFilm(task, name).has_value();
}

void TFilmView::ProcessEvents() { QCoreApplication::processEvents(); }

void TFilmView::Wait(int milliseconds) {
    // A local loop with a timer: the window goes on working, and a cleared
    // animating flag ends the pause at once.
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer watch;
    // The 20 ms watch timer checks the flag. Wait(500) with the flag cleared at 110 ms ends by
    // about 120 ms.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!adapter_.Animating) loop.quit();
    });
    done.start(milliseconds);
    watch.start(20);
    loop.exec();
}

void TFilmView::ShowText(const storage::TextLines& lines) {
    // Without a current pane the lines are not shown. The empty ShownRecord goes with them.
    if (TaskPane* pane = adapter_.CurrentPane()) pane->LoadText(lines, ShownRecord{});
}

} // namespace vexlon::app
