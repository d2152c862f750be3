#pragma once
// The page control's tabs, drawn by the window: a page whose pane received
// new content is marked (its tag is positive) and its tab blinks pale yellow
// until the student looks at it.
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace vexlon::app {

class TPageTabBar : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kTabWidth = 100;
    // 11599871 as the window system's BGR colour value: pale yellow.
    static const QColor kHighlightTab;

    explicit TPageTabBar(QWidget* parent = nullptr);

    int Tag(int index) const;
    void SetTag(int index, int tag);
    // Marks the page and starts the blinking.
    void Highlight(int index);
    bool Blink() const { return blink_; }
    QTimer& Timer() { return timerHighlightPage_; }
    // One tick of the blink timer (also called by tests).
    void Tick();
    // Each tick: whether the page's pane should show its highlight colour.
    std::function<void(int index, bool highlighted)> OnPaneHighlight;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool anyTagged() const;
    QTimer timerHighlightPage_;
    bool blink_ = false;
};

} // namespace vexlon::app

namespace vexlon::app {

// The page control `pgctMain` with the window-drawn tabs.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr) : QTabWidget(parent), tabs_(new TPageTabBar(this)) {
        setTabBar(tabs_);
    }
    TPageTabBar* Tabs() const { return tabs_; }

private:
    TPageTabBar* tabs_;
};

} // namespace vexlon::app
