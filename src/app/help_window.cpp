/*
 * A help window: a QTextBrowser, and a toolbar whose Back, Forward and Home actions call the
 * browser's history slots. The Back and Forward buttons start disabled and follow the browser's
 * availability signals. The title follows the shown page's title. With delete-on-close off,
 * closing only hides the window, so it can be shown again.
 */
#include "app/help_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QToolBar>

namespace vexlon::app {

THelpWindow::THelpWindow(const QString& indexFile, QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("VeXlon Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(760, 620);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenLinks(true);
    // Links outside the local pages are handed to the desktop instead of being loaded in the
    // browser.
    browser_->setOpenExternalLinks(true);
    setCentralWidget(browser_);

    QToolBar* bar = addToolBar(QStringLiteral("Help"));
    bar->setMovable(false);
    QAction* back = bar->addAction(QStringLiteral("Back"), browser_, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    QAction* forward = bar->addAction(QStringLiteral("Forward"), browser_, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    QAction* home = bar->addAction(QStringLiteral("Home"), browser_, &QTextBrowser::home);
    home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        // A page without a title leaves the plain "VeXlon Help".
        setWindowTitle(title.isEmpty() ? QStringLiteral("VeXlon Help") : QStringLiteral("VeXlon Help - ") + title);
    });
    // The source is set after the connections, so the first page already sets the window title.
    browser_->setSource(QUrl::fromLocalFile(indexFile));
}

} // namespace vexlon::app
