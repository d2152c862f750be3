#include "app/pane_placement.h"

#include "app/page_tabs.h"

#include <QLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace vexlon::app {

using options::TPanePosition;

namespace {

QWidget* container(const char* name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->hide();
    return panel;
}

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

void TPanePlacement::remember() {
    const QList<int> vertical = splitUpDown_->sizes();
    const QList<int> horizontal = splitRight_->sizes();
    if (pnlUp_->isVisible() && vertical.value(0) > 0) sizeUp_ = vertical.value(0);
    if (pnlDown_->isVisible() && vertical.value(2) > 0) sizeDown_ = vertical.value(2);
    if (pnlRight_->isVisible() && horizontal.value(1) > 0) sizeRight_ = horizontal.value(1);
}

void TPanePlacement::applySizes() {
    // Each container keeps its size; the answer area gets the rest, and at
    // least 100 pixels (the containers give way first).
    const int height = splitUpDown_->height();
    const int up = pnlUp_->isVisibleTo(splitUpDown_) ? sizeUp_ : 0;
    const int down = pnlDown_->isVisibleTo(splitUpDown_) ? sizeDown_ : 0;
    splitUpDown_->setSizes({up, std::max(kMinAnswerSize, height - up - down), down});
    const int width = splitRight_->width();
    const int right = pnlRight_->isVisibleTo(splitRight_) ? sizeRight_ : 0;
    splitRight_->setSizes({std::max(kMinAnswerSize, width - right), right});
}

void TPanePlacement::Place(bool solving, const Pane& problem, const Pane& errors) {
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
            if (!holder) continue;
            moveInto(pane->frame, holder);
            pages_->setTabVisible(pages_->indexOf(pane->page), false);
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
