#pragma once
// The answer grid with the containers above, below and to the right of it
// that can take the problem and errors panes instead of their pages. The
// splitters never leave the answer grid narrower or lower than 100 pixels.
#include "options/options_settings.h"

#include <QObject>

class QSplitter;
class QWidget;

namespace vexlon::app {

class TPageControl;

class TPanePlacement : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinAnswerSize = 100;
    // A container opened for the first time.
    static constexpr int kDefaultSize = 300;
    // Wide enough for a line of a problem's text (about 74 characters).
    static constexpr int kDefaultRightSize = 660;

    // Takes the answer area into its splitters; Widget() goes where the
    // answer area went.
    TPanePlacement(TPageControl* pages, QWidget* answerArea, QWidget* parent);
    QWidget* Widget() const;

    struct Pane {
        QWidget* frame;  // the pane
        QWidget* page;   // its own page
        options::TPanePosition position;
    };
    // Every pane back on its page; when solving, each then goes where its
    // position says, its page tab hidden. Not solving, both tabs are hidden.
    void Place(bool solving, const Pane& problem, const Pane& errors);

    // pnlUp, pnlDown, pnlRight (none for a separate page).
    QWidget* Container(options::TPanePosition position) const;
    // splitUpDown holds the upper and lower containers, splitRight the right one.
    QSplitter* Splitter(options::TPanePosition position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember();
    // Sizes the containers once the splitters have their own size.
    void applySizes();
    void applySizesNow();

    TPageControl* pages_;
    QWidget* answerArea_;
    QSplitter* splitUpDown_ = nullptr;
    QSplitter* splitRight_ = nullptr;
    QWidget* pnlUp_ = nullptr;
    QWidget* pnlDown_ = nullptr;
    QWidget* pnlRight_ = nullptr;
    int sizeUp_ = kDefaultSize;
    int sizeDown_ = kDefaultSize;
    int sizeRight_ = kDefaultRightSize;
    bool sizesPending_ = false;
};

} // namespace vexlon::app
