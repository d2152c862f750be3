#pragma once
// The about form "Vexlon 1.0": the program's picture with its version on the
// page "About", the fonts and their licences on the page "Fonts", and "&OK".
// Without its bottom panel and second page it is the start-up splash.
#include <QDialog>

class QTabWidget;
class QWidget;

namespace vexlon::app {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    QWidget* BottomPanel() const { return bottomPanel_; }
    QTabWidget* Pages() const { return pages_; }
    // The splash form: no bottom panel, no second page, no frame.
    void MakeSplash();

private:
    QTabWidget* pages_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
};

// The picture on the about page.
QPixmap ProgramPicture();

} // namespace vexlon::app
