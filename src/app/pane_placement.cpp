/*
 * Builds a vertical splitter holding an upper container, a horizontal splitter (the answer area
 * plus a right container) and a lower container, and moves the problem and errors frames between
 * their pages and these containers. Place records the current sizes, puts both frames back on
 * their pages, then moves each into the container its position names and shows only the containers
 * in use. Sizing is deferred until the splitter has a real size: to the next event-loop turn or to
 * the next resize, whichever comes first. Sizes the user drags are kept in QSettings as three
 * comma-separated numbers.
 */
#include "app/pane_placement.h"

#include "app/page_tabs.h"

#include <algorithm>
#include <tuple>

#include <QEvent>
#include <QLabel>
#include <QSettings>
#include <QLayout>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace vexlon::app {

using options::TPanePosition;

namespace {

const char* const kSizesKey = "MainWindow/PaneSizes";
// A kept size below this is not taken.
const int kMinPaneSize = 20;

// A container: the caption of the pane's page above the pane, since the
// page's tab is hidden while the pane is here.
QWidget* container(const char* name, QWidget* parent) {
    // The caption is the layout's first child; moveInto adds the frame below it.
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new QLabel(panel);
    caption->setObjectName(QStringLiteral("Caption"));
    caption->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; padding: 1px 4px; background: palette(mid);"));
    layout->addWidget(caption);
    panel->hide();
    return panel;
}

// The holder needs a layout; adding the frame there reparents it, and a frame already in the
// holder is left alone.
void moveInto(QWidget* frame, QWidget* holder) {
    if (frame->parentWidget() == holder) return;
    holder->layout()->addWidget(frame);
}

} // namespace

TPanePlacement::TPanePlacement(TPageControl* pages, QWidget* answerArea, QWidget* parent)
    : QObject(parent), pages_(pages), answerArea_(answerArea) {
    setObjectName(QStringLiteral("PanePlacement"));
    splitUpDown_ = new QSplitter(Qt::Vertical, parent);
    splitUpDown_->setObjectName(QStringLiteral("splitUpDown"));
    splitRight_ = new QSplitter(Qt::Horizontal, splitUpDown_);
    splitRight_->setObjectName(QStringLiteral("splitRight"));
    pnlUp_ = container("pnlUp", splitUpDown_);
    pnlDown_ = container("pnlDown", splitUpDown_);
    pnlRight_ = container("pnlRight", splitRight_);
    splitUpDown_->addWidget(pnlUp_);
    splitUpDown_->addWidget(splitRight_);
    splitUpDown_->addWidget(pnlDown_);
    splitRight_->addWidget(answerArea_);
    splitRight_->addWidget(pnlRight_);
    // The answer area takes what the window gains; the panes keep their size.
    splitUpDown_->setStretchFactor(1, 1);
    splitRight_->setStretchFactor(0, 1);
    for (QSplitter* s : {splitUpDown_, splitRight_}) {
        s->setChildrenCollapsible(false);
        s->setHandleWidth(5);
    }
    answerArea_->setMinimumSize(kMinAnswerSize, kMinAnswerSize);
    // Watched for resizes, so pending sizes are applied as soon as the splitter is laid out.
    splitUpDown_->installEventFilter(this);

    // The containers keep the sizes the user gave them from one run to the next.
    const QStringList sizes = QSettings().value(QString::fromLatin1(kSizesKey)).toString().split(QLatin1Char(','));
    // Anything other than exactly three values is ignored. A value below kMinPaneSize, including
    // text that is not a number and reads as 0, keeps the default: "250,10,700" gives up 250, down
    // 300, right 700.
    if (sizes.size() == 3) {
        int* kept[] = {&sizeUp_, &sizeDown_, &sizeRight_};
        for (int i = 0; i < 3; ++i)
            if (const int size = sizes[i].toInt(); size >= kMinPaneSize) *kept[i] = size;
    }
    for (QSplitter* s : {splitUpDown_, splitRight_})
        connect(s, &QSplitter::splitterMoved, this, [this] {
            // Each drag writes all three sizes, in the order up, down, right that the constructor
            // reads back.
            remember();
            QSettings().setValue(QString::fromLatin1(kSizesKey),
                                 QStringLiteral("%1,%2,%3").arg(sizeUp_).arg(sizeDown_).arg(sizeRight_));
        });
}

QWidget* TPanePlacement::Widget() const { return splitUpDown_; }

QWidget* TPanePlacement::Container(TPanePosition position) const {
    switch (position) {
    case TPanePosition::Up: return pnlUp_;
    case TPanePosition::Down: return pnlDown_;
    case TPanePosition::Right: return pnlRight_;
    case TPanePosition::Separate: break;
    }
    return nullptr;
}

QSplitter* TPanePlacement::Splitter(TPanePosition position) const {
    switch (position) {
    case TPanePosition::Up:
    case TPanePosition::Down: return splitUpDown_;
    case TPanePosition::Right: return splitRight_;
    case TPanePosition::Separate: break;
    }
    return nullptr;
}

// Only visible containers with a positive size are recorded, so a hidden one keeps its last size
// for when it reappears. Indexes 0 and 2 of the vertical splitter are up and down; index 1 of the
// horizontal one is right.
void TPanePlacement::remember() {
    const QList<int> vertical = splitUpDown_->sizes();
    const QList<int> horizontal = splitRight_->sizes();
    if (pnlUp_->isVisible() && vertical.value(0) > 0) sizeUp_ = vertical.value(0);
    if (pnlDown_->isVisible() && vertical.value(2) > 0) sizeDown_ = vertical.value(2);
    if (pnlRight_->isVisible() && horizontal.value(1) > 0) sizeRight_ = horizontal.value(1);
}

void TPanePlacement::applySizes() {
    sizesPending_ = true;
    // A splitter just shown gets its size from the next layout.
    QTimer::singleShot(0, this, [this] {
        // Skipped if a resize event already applied the sizes or the splitter is not shown.
        if (sizesPending_ && splitUpDown_->isVisible()) applySizesNow();
    });
}

namespace {
// The containers keep their sizes unless they would take more than two
// thirds of `total`; then they share those two thirds in proportion.
std::pair<int, int> fitted(int first, int second, int total) {
    // Example: a total of 800 gives most 533; up 300 and down 300 sum to 600, so up gets
    // 300*533/600 = 266 and down gets 267.
    const int most = std::max(0, total * 2 / 3);
    const int sum = first + second;
    if (sum <= most) return {first, second};
    const int a = first * most / sum;
    return {a, most - a};
}
} // namespace

void TPanePlacement::applySizesNow() {
    sizesPending_ = false;
    const int height = splitUpDown_->height() - 2 * splitUpDown_->handleWidth();
    int up = pnlUp_->isVisibleTo(splitUpDown_) ? sizeUp_ : 0;
    int down = pnlDown_->isVisibleTo(splitUpDown_) ? sizeDown_ : 0;
    std::tie(up, down) = fitted(up, down, height);
    // Example: 810 pixels high with 5-pixel handles leaves 800; the containers get 266 and 267 and
    // the answer row 267, never less than kMinAnswerSize.
    splitUpDown_->setSizes({up, std::max(kMinAnswerSize, height - up - down), down});
    // The right splitter spans the other one's width (and may not have been
    // resized yet).
    const int width = splitUpDown_->width() - splitRight_->handleWidth();
    int right = pnlRight_->isVisibleTo(splitRight_) ? sizeRight_ : 0;
    // Only the right container is fitted, against two thirds of the width: 660 fits a width of
    // 995, whose two thirds are 663.
    right = fitted(right, 0, width).first;
    splitRight_->setSizes({std::max(kMinAnswerSize, width - right), right});
}

bool TPanePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == splitUpDown_ && event->type() == QEvent::Resize && sizesPending_ && splitUpDown_->isVisible())
        applySizesNow();
    return QObject::eventFilter(watched, event);
}

void TPanePlacement::Place(bool solving, const Pane& problem, const Pane& errors) {
    // Sizes are taken before any container is hidden, since remember skips hidden ones.
    remember();
    QWidget* current = pages_->currentWidget();
    for (const Pane* pane : {&problem, &errors}) {
        moveInto(pane->frame, pane->page);
        pages_->setTabVisible(pages_->indexOf(pane->page), solving);
    }
    bool used[3] = {};
    if (solving) {
        for (const Pane* pane : {&problem, &errors}) {
            QWidget* holder = Container(pane->position);
            // A separate position has no container: the frame stays on its page, and that page's
            // tab stays visible.
            if (!holder) continue;
            moveInto(pane->frame, holder);
            const int page = pages_->indexOf(pane->page);
            // The caption repeats the tab text of the page that gave up its frame.
            holder->findChild<QLabel*>(QStringLiteral("Caption"))->setText(pages_->tabText(page));
            pages_->setTabVisible(page, false);
            // used is indexed by the position's value minus one, the same way the next loop reads
            // it.
            used[static_cast<int>(pane->position) - 1] = true;
        }
    }
    for (TPanePosition p : {TPanePosition::Up, TPanePosition::Down, TPanePosition::Right})
        Container(p)->setVisible(used[static_cast<int>(p) - 1]);
    applySizes();
    // A page whose tab went away is left for the answer page.
    if (current && !pages_->isTabVisible(pages_->indexOf(current))) pages_->setCurrentIndex(0);
}

} // namespace vexlon::app
