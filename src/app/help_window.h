#pragma once
// The program's help: HTML pages in the runtime folder shown in a browser
// window with back, forward and home.
#include <QMainWindow>
#include <QUrl>

class QTextBrowser;

namespace vexlon::app {

class THelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit THelpWindow(const QString& indexFile, QWidget* parent = nullptr);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

} // namespace vexlon::app
