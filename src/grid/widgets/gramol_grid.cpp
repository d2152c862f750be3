/*
 * Implements the scrolling grid widget that owns a GridModel. Mouse and key events are converted
 * from viewport to content coordinates and passed to the model. The model reports back through the
 * GridListener callbacks, which repaint, rebuild the scroll range or re-emit as Qt signals.
 * Painting is delegated to PaintGrid with the widget's background, font, node images and scroll
 * offset. The pop-up menu, colour box and image list are attached from outside, and popupPoint_
 * records where the menu last opened so menu commands can act on that cell.
 */
#include "grid/widgets/gramol_grid.h"

#include "grid/widgets/grid_painter.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/node_pictures.h"
#include "storage/codepage.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

namespace vexlon::grid {

TGramolGrid::TGramolGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFont(GridFont(2));
    // The listener is attached before the model is sized and cleared, so notifications from those
    // calls already reach the widget; SetModified(false) then marks the fresh grid as unchanged.
    model_.SetListener(this);
    model_.SetGridSize(2);
    model_.Clear();
    model_.SetModified(false);
    applyCursorShape(gmSelect);
    updateScrollBars();
}

TGramolGrid::~TGramolGrid() {
    // Detaching the listener stops model callbacks from reaching the widget once destruction has
    // begun.
    model_.BeginDestroy();
    model_.SetListener(nullptr);
}

void TGramolGrid::SetIsGraph(bool on) {
    model_.IsGraph = on;
    viewport()->update();
}

void TGramolGrid::SetUseMask(bool on) {
    model_.UseMask = on;
    viewport()->update();
}

void TGramolGrid::SetImageList(const NodeImageList* images) {
    images_ = images;
    viewport()->update();
}

void TGramolGrid::SetColor(const QColor& c) {
    background_ = c;
    viewport()->update();
}

void TGramolGrid::SetRowCount(int n) {
    // The count is clamped to 1..kStoreSize before the scroll range is rebuilt.
    model_.RowCount = std::clamp(n, 1, kStoreSize);
    updateScrollBars();
    viewport()->update();
}

void TGramolGrid::SetColCount(int n) {
    model_.ColCount = std::clamp(n, 1, kStoreSize);
    updateScrollBars();
    viewport()->update();
}

void TGramolGrid::SetColorBox(QComboBox* box) {
    // Drops every connection from the previous box to this widget, so its activations no longer
    // reach the model.
    if (colorBox_) disconnect(colorBox_, nullptr, this, nullptr);
    colorBox_ = box;
    model_.AttachColorBox(box != nullptr);
    if (!box) return;
    box->clear();
    box->setIconSize(QSize(36, 12));
    // Builds one swatch per entry from 0 to kColorBoxEditable inclusive; only the answer-colour
    // and editable entries get captions.
    for (int entry = 0; entry <= kColorBoxEditable; ++entry) {
        QPixmap swatch(36, 12);
        swatch.fill(ToQColor(ColorBoxEntryColor(entry)));
        {
            QPainter p(&swatch);
            p.setPen(Qt::darkGray);
            p.drawRect(0, 0, 35, 11);
        }
        QString caption;
        if (entry == kAnswerColorIndex) caption = QStringLiteral("Answer Color");
        if (entry == kColorBoxEditable) caption = QStringLiteral("Editable");
        box->addItem(QIcon(swatch), caption);
    }
    // No entry shows as chosen until the model picks one through GridColorBoxShow.
    box->setCurrentIndex(-1);
    // activated fires only on a user choice, so the programmatic setCurrentIndex calls do not loop
    // back into the model.
    connect(box, &QComboBox::activated, this, [this](int index) { model_.ColorBoxChange(index); });
}

void TGramolGrid::PostCellColor(int col, int row, TColor colour) {
    const TColor old = model_.GetCellColor(col, row);
    model_.SetCellColor(col, row, colour);
    // repaint draws the cell at once, before the zero-delay timer puts the old colour back after
    // pending events have run.
    viewport()->repaint(CellRect(col, row));
    QTimer::singleShot(0, this, [this, col, row, old] { model_.RestoreCellColor(col, row, old); });
}

QPoint TGramolGrid::ScrollOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TGramolGrid::contentPoint(const QPoint& pos) const { return pos + ScrollOffset(); }

QRect TGramolGrid::CellRect(int col, int row) const {
    const CellGeometry& g = model_.Geometry();
    // Cell position in content pixels minus the scroll offset gives viewport coordinates.
    return QRect(QPoint(g.Left(col), g.Top(row)) - ScrollOffset(), QSize(g.w, g.h));
}

CellPos TGramolGrid::CellAtGlobal(const QPoint& global) const {
    const QPoint c = contentPoint(viewport()->mapFromGlobal(global));
    return model_.Geometry().CellAt(c.x(), c.y());
}

void TGramolGrid::MoveCursor(int col, int row) {
    if (model_.MoveCurrent(col, row)) ensureVisible(col, row);
}

void TGramolGrid::CommandPaste() {
    if (model_.Mode() == gmTyping) {
        model_.CommandPaste(model_.Col(), model_.Row());
        return;
    }
    const CellPos cell = CellAtGlobal(popupPoint_);
    model_.CommandPaste(cell.col, cell.row);
}

void TGramolGrid::PasteAtCursor() {
    model_.CommandPaste(model_.Col(), model_.Row());
    ensureVisible(model_.Col(), model_.Row());
}

QSize TGramolGrid::sizeHint() const { return QSize(640, 480); }

void TGramolGrid::updateScrollBars() {
    const CellGeometry& g = model_.Geometry();
    // Content size is cell count times cell pitch: 100 columns 10 pixels wide with a 1-pixel grid
    // line give 1100, so a 640-wide view scrolls 0..460.
    const int width = model_.ColCount * (g.w + g.g), height = model_.RowCount * (g.h + g.g);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    // A single step scrolls one cell and a page step scrolls one view.
    horizontalScrollBar()->setSingleStep(g.w + g.g);
    verticalScrollBar()->setSingleStep(g.h + g.g);
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

void TGramolGrid::ensureVisible(int col, int row) {
    const QRect r = CellRect(col, row);
    const QRect view = viewport()->rect();
    // Scrolls by the least amount that brings the cell into the view; a cell off the left or top
    // edge is aligned to that edge.
    if (r.left() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left());
    else if (r.right() > view.right()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.right() - view.right());
    if (r.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    else if (r.bottom() > view.bottom()) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - view.bottom());
}

void TGramolGrid::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    GridPaintOptions options;
    options.background = background_;
    options.font = font();
    options.images = images_;
    options.devicePixelRatio = viewport()->devicePixelRatioF();
    PaintGrid(p, model_, event->rect(), ScrollOffset(), options);
}

void TGramolGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TGramolGrid::mousePressEvent(QMouseEvent* event) {
    // Focus is taken even when read-only, so keys still reach keyPressEvent, which then hands them
    // to the base class.
    setFocus(Qt::MouseFocusReason);
    if (model_.Readonly()) return;
    const QPoint p = contentPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        model_.MouseDown(MouseButton::Left, p.x(), p.y());
        model_.ClickCell(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        // The menu opens only when the model accepts the right press; its screen point is kept for
        // CommandPaste.
        if (model_.MouseDown(MouseButton::Right, p.x(), p.y()) && popup_) {
            popupPoint_ = event->globalPosition().toPoint();
            popup_->popup(popupPoint_);
        }
    }
}

void TGramolGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = contentPoint(event->position().toPoint());
    model_.MouseMove(p.x(), p.y());
}

void TGramolGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) model_.MouseUp(MouseButton::Left);
    else if (event->button() == Qt::RightButton) model_.MouseUp(MouseButton::Right);
    // MouseReleased is emitted for every button even when read-only; Clicked is emitted only for a
    // left button on an editable grid.
    emit MouseReleased(event->button());
    if (event->button() == Qt::LeftButton && !model_.Readonly()) emit Clicked();
}

void TGramolGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (model_.Readonly() || event->button() != Qt::LeftButton) return;
    const QPoint p = contentPoint(event->position().toPoint());
    // DblClick follows a MouseDown at the double-clicked point, as a normal click does.
    model_.MouseDown(MouseButton::Left, p.x(), p.y());
    const ShowRequest request = model_.DblClick();
    if (request.kind == ShowRequest::Kind::None) return;
    const QString name = QString::fromLatin1(request.name.c_str());
    // A structure request goes to OnShowStr when that is set. Any other case, including a
    // structure request without OnShowStr, goes to OnShowTxt if that is set.
    if (request.kind == ShowRequest::Kind::Structure && OnShowStr) OnShowStr(this, name);
    else if (OnShowTxt) OnShowTxt(this, name);
}

bool TGramolGrid::runPopupShortcut(QKeyEvent* event) {
    if (!popup_) return false;
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : popup_->actions()) {
        // Only enabled actions with an exact shortcut match run; a partial match of a multi-key
        // sequence does not count.
        if (!action->isEnabled() || action->shortcut().isEmpty()) continue;
        if (action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            action->trigger();
            return true;
        }
    }
    return false;
}

bool TGramolGrid::event(QEvent* event) {
    // Tab moves between lines while one is current, instead of the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with no modifiers is swallowed only when TabKey reports that it used the key.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && model_.TabKey()) return true;
    }
    // The pop-up menu's shortcuts belong to the grid while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        if (popup_)
            for (QAction* action : popup_->actions())
                if (!action->shortcut().isEmpty() && action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                    // Accepting the override, even for a disabled action, makes Qt deliver the key
                    // to keyPressEvent as a KeyPress instead of firing a window shortcut.
                    event->accept();
                    return true;
                }
    }
    return QAbstractScrollArea::event(event);
}

bool TGramolGrid::focusNextPrevChild(bool next) {
    // Returning false keeps Tab from moving focus out of the grid while a line is current in
    // select mode.
    if (model_.Mode() == gmSelect && model_.CurrentLine()) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TGramolGrid::keyPressEvent(QKeyEvent* event) {
    if (model_.Readonly()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        // A matching menu shortcut gets Delete first; the current line is deleted either way.
        if (!runPopupShortcut(event)) model_.CommandDelete();
        model_.DeleteCurrentLine();
        return;
    }
    // Keyboard paste goes to the grid cursor; the menu's Paste keeps the
    // point where the menu opened.
    if (event->matches(QKeySequence::Paste)) {
        // This is handled before the menu shortcuts, so a menu Paste bound to the same keys cannot
        // paste at the old menu point.
        PasteAtCursor();
        return;
    }
    if (runPopupShortcut(event)) return;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        // These run when no enabled menu action claimed Ctrl+C or Ctrl+X.
        case Qt::Key_C: CommandCopy(); return;
        case Qt::Key_X: CommandCut(); return;
        default: break;
        }
    }
    // Rows per page, at least 1: a 480-pixel view with 16-pixel rows and a 1-pixel grid line gives
    // 28.
    const int page = std::max(1, viewport()->height() / (model_.DefaultRowHeight() + model_.GridLineWidth()));
    int col = model_.Col(), row = model_.Row();
    bool move = true;
    switch (key) {
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Home: col = 0; break;
    case Qt::Key_End: col = model_.ColCount - 1; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    default: move = false; break;
    }
    if (move) {
        // Clamped to the grid and to kLastCell, so Left at column 0 or PageDown near the end stops
        // at the edge.
        col = std::clamp(col, 0, std::min(model_.ColCount - 1, kLastCell));
        row = std::clamp(row, 0, std::min(model_.RowCount - 1, kLastCell));
        MoveCursor(col, row);
        return;
    }
    if (model_.Mode() == gmTyping) {
        if (key == Qt::Key_Backspace) {
            // Backspace reaches the model as byte 8.
            model_.TypeKey(8);
            ensureVisible(model_.Col(), model_.Row());
            return;
        }
        const QString text = event->text();
        if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            // Typed text is converted to code page 1251 and fed one byte at a time; Ctrl or Alt
            // combinations are left to the base class.
            const std::string bytes = storage::Utf8ToCp1251(text.toStdString());
            for (char ch : bytes) model_.TypeKey(static_cast<uint8_t>(ch));
            ensureVisible(model_.Col(), model_.Row());
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- GridListener ----

void TGramolGrid::GridRepaint() { viewport()->update(); }

// Only that cell's rectangle is invalidated.
void TGramolGrid::GridCellChanged(int col, int row) { viewport()->update(CellRect(col, row)); }

void TGramolGrid::GridModifiedChange(bool modified) { emit ModifiedChange(modified); }

void TGramolGrid::GridModeChange(TGridMode mode) {
    applyCursorShape(mode);
    emit ModeChanged(mode);
}

void TGramolGrid::GridCursorMoved(int col, int row) { emit CursorMoved(col, row); }

void TGramolGrid::GridGeometryChange() {
    // A new grid size changes both the font and the cell pitch, so the scroll range is rebuilt as
    // well.
    setFont(GridFont(model_.GridSize()));
    updateScrollBars();
}

void TGramolGrid::GridColorBoxShow(int entry) {
    if (!colorBox_) return;
    // Sets the shown entry without emitting the box's signals.
    QSignalBlocker block(colorBox_);
    colorBox_->setCurrentIndex(entry);
}

void TGramolGrid::GridMessage(const std::string& text) {
    gui::ShowMessage(this, QString::fromStdString(text), gui::MessageKind::Information);
}

void TGramolGrid::GridStatus(const std::string& text) { emit StatusMessage(QString::fromStdString(text)); }

void TGramolGrid::applyCursorShape(TGridMode mode) {
    switch (mode) {
    case gmSelect: case gmNewBond: viewport()->setCursor(Qt::ArrowCursor); break;
    case gmMovingLine: viewport()->setCursor(Qt::SizeAllCursor); break;
    case gmTyping: viewport()->setCursor(Qt::IBeamCursor); break;
    case gmPlacingAtom: viewport()->setCursor(Qt::CrossCursor); break;
    case gmDraggingLineEnd: case gmDrawingBond: viewport()->setCursor(Qt::SizeFDiagCursor); break;
    case gmTemplateReady: viewport()->setCursor(Qt::PointingHandCursor); break;
    default: break; // the other modes keep the cursor they have
    }
}

} // namespace vexlon::grid
