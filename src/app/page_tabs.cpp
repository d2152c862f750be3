/*
 * Draws and drives the blinking tabs. Each tab's tag lives in its tab data: Highlight sets it to 1
 * and starts a one-second timer, and each Tick flips the blink phase that paintEvent reads and
 * passes it to OnPaneHighlight for every marked tab. Selecting a tab sets its tag back to 0, and
 * once no tab is marked the timer stops and the phase returns to off.
 */
#include "app/page_tabs.h"

#include <QPainter>
#include <QStyleOptionTab>

namespace vexlon::app {

const QColor TPageTabBar::kHighlightTab = QColor(0xFF, 0xFF, 0xB0);  // 11599871

TPageTabBar::TPageTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("pgctMainTabs"));
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    timerHighlightPage_.setObjectName(QStringLiteral("timerHighlightPage"));
    timerHighlightPage_.setInterval(1000);
    connect(&timerHighlightPage_, &QTimer::timeout, this, &TPageTabBar::Tick);
    // Looking at a page clears its mark.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 once no tab is left, and SetTag would reject that too.
        if (index >= 0) SetTag(index, 0);
    });
}

// A tab without data reads as 0, so a new tab starts unmarked.
int TPageTabBar::Tag(int index) const { return tabData(index).toInt(); }

void TPageTabBar::SetTag(int index, int tag) {
    // Setting the tag a tab already has returns here, so OnPaneHighlight(index, false) fires only
    // when a mark is actually cleared.
    if (index < 0 || index >= count() || Tag(index) == tag) return;
    setTabData(index, tag);
    if (tag <= 0 && OnPaneHighlight) OnPaneHighlight(index, false);
    update();
}

void TPageTabBar::Highlight(int index) {
    if (index < 0 || index >= count()) return;
    setTabData(index, 1);
    update();
    if (!timerHighlightPage_.isActive()) timerHighlightPage_.start();
}

bool TPageTabBar::anyTagged() const {
    for (int i = 0; i < count(); ++i)
        if (Tag(i) > 0) return true;
    return false;
}

void TPageTabBar::Tick() {
    blink_ = !blink_;
    update();
    for (int i = 0; i < count(); ++i)
        if (Tag(i) > 0 && OnPaneHighlight) OnPaneHighlight(i, blink_);
    if (!anyTagged()) {
        timerHighlightPage_.stop();
        blink_ = false;
    }
}

QSize TPageTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    // At least kTabWidth wide; a longer caption gets 16 pixels of margin, e.g. a 120-pixel caption
    // gives a 136-pixel tab.
    const int textWidth = fontMetrics().horizontalAdvance(tabText(index)) + 16;
    size.setWidth(std::max(kTabWidth, textWidth));
    return size;
}

void TPageTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) continue;
        QRect r = tabRect(i);
        const bool active = i == currentIndex();
        // A marked tab shows the highlight only on the on phase, and never while it is the current
        // tab.
        const bool lit = Tag(i) > 0 && !active && blink_;
        QColor back = lit ? kHighlightTab : palette().color(QPalette::Button);
        if (active) back = palette().color(QPalette::Window);
        // Inactive tabs start 2 pixels lower, so the active one stands out.
        QRect body = active ? r : r.adjusted(0, 2, 0, 0);
        p.fillRect(body, back);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(body.adjusted(0, 0, -1, active ? 0 : -1));
        if (active) {
            // The active tab joins its page.
            p.setPen(back);
            p.drawLine(body.bottomLeft() + QPoint(1, 0), body.bottomRight() - QPoint(1, 0));
        }
        p.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        QFont f = font();
        f.setBold(active);
        p.setFont(f);
        const QRect text(body.left(), body.top() + 3, body.width(), fontMetrics().height() + 2);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, tabText(i));
    }
}

} // namespace vexlon::app
