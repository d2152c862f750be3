/*
 * Shows a read-only structure grid above a read-only text, both held by hidden widgets and painted
 * together into one cached QPicture. Content calls and the engine's Display adapter go through
 * changed(), which drops the cache, may send OnChange and schedules a fit. The next paint rebuilds
 * the picture, and FitToContent resizes the pane to it. The pane also colours the scroll area
 * around it and passes on that area's mouse moves.
 */
#include "text/widgets/grid_and_text.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/grid_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

namespace vexlon::text {

namespace {

// Room for the hidden parts; they are never shown, only asked to paint.
const int kHostSize = 2000;

// The cells in use: the last column and row holding a symbol or a line end.
QSize usedCells(const grid::GridModel& m) {
    // Starting at -1 makes an empty grid give QSize(0, 0). Example: a symbol at column 3, row 1
    // and a line ending at (5, 0) give c1 = 5, r1 = 1, so QSize(6, 2).
    int c1 = -1, r1 = -1;
    for (int c = 0; c <= grid::kLastCell; ++c)
        for (int r = 0; r <= grid::kLastCell; ++r)
            if (m.GetSymbol(c, r) != 0 && m.GetSymbol(c, r) != ' ') c1 = std::max(c1, c), r1 = std::max(r1, r);
    for (const auto& line : m.Lines()) {
        c1 = std::max({c1, line->X1, line->X2});
        r1 = std::max({r1, line->Y1, line->Y2});
    }
    return QSize(c1 + 1, r1 + 1);
}

} // namespace

// The grid part as the engine's display.
class TGridAndTextObject::Display : public storage::EngineDisplay {
public:
    explicit Display(TGridAndTextObject& pane) : pane_(pane) {}
    // The colour is set before the symbol. Each call goes through changed(), so one cell costs two
    // invalidations, which are coalesced into one fit.
    void SetCell(int x, int y, int gridCode, int colorIndex) override {
        pane_.SetCellColor(x, y, grid::ColorOfIndex(colorIndex));
        pane_.SetSymbol(x, y, static_cast<uint8_t>(gridCode));
    }
    void EraseLine(int x1, int y1, int x2, int y2) override { pane_.DeleteLine(x1, y1, x2, y2); }
    void DrawLine(int x1, int y1, int x2, int y2, int colorIndex, int kind) override {
        pane_.AddLine(x1, y1, x2, y2, grid::ColorOfIndex(colorIndex), static_cast<uint8_t>(kind));
    }
    void Clear() override { pane_.ClearGrid(); }
    void ShowPicture(const storage::Picture& picture) override { pane_.ShowPicture(picture); }

private:
    TGridAndTextObject& pane_;
};

TGridAndTextObject::TGridAndTextObject(QWidget* parent)
    : QWidget(parent), host_(std::make_unique<QWidget>()), display_(std::make_unique<Display>(*this)) {
    // Every pixel is covered by the fillRect in paintEvent, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    QFont font = TNewEditor::DefaultFont();
    setFont(font);
    // The host has no parent and is never shown; it only keeps the parts alive and gives them a
    // size.
    host_->resize(kHostSize, kHostSize);

    grid_ = new grid::TGramolGrid(host_.get());
    grid_->setObjectName(QStringLiteral("GramolGrid"));
    grid_->resize(kHostSize, kHostSize);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->SetReadonly(true);
    grid_->SetGridLineWidth(0);
    grid_->Model().SetModified(false);

    editor_ = new TNewEditor(host_.get());
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->resize(kHostSize, kHostSize);
    // A non-edit state, so PaintContent lays characters out by their own advance rather than in
    // fixed cells.
    editor_->SetState(esRdCompressed);
    applyColor();
}

TGridAndTextObject::~TGridAndTextObject() = default;

// ---- Content ----

void TGridAndTextObject::ClearText() {
    editor_->Clear();
    // Passing true marks the change as a clear, so Invalidate sends no OnChange for it.
    changed(true);
}

void TGridAndTextObject::ClearGrid() {
    grid_->Clear();
    changed(true);
}

void TGridAndTextObject::Clear() {
    ClearGrid();
    ClearText();
}

void TGridAndTextObject::LoadText(const storage::TextLines& lines) {
    editor_->Clear();
    editor_->LoadLines(lines);
    // A freshly loaded text counts as unmodified; UpdateExtent sizes the editor only if it sits in
    // a scroll area, which it never does here.
    editor_->SetModified(false);
    editor_->UpdateExtent();
    changed(false);
}

void TGridAndTextObject::LoadText(storage::BlockFile& file, int16_t block) {
    editor_->LoadText(file, block);
    editor_->UpdateExtent();
    changed(false);
}

void TGridAndTextObject::ShowPicture(const storage::Picture& picture) {
    try {
        // The picture is placed as it stands: no clearing and no halving, per the header.
        grid_->Model().ShowPicture(picture, false, false, false);
    } catch (const grid::GridError&) {
        // Items off the grid are left out; the rest of the screen still shows.
    }
    changed(false);
}

void TGridAndTextObject::SetSymbol(int col, int row, uint8_t symbol) {
    grid_->Model().SetSymbol(col, row, symbol);
    changed(false);
}

void TGridAndTextObject::SetCellColor(int col, int row, unsigned colour) {
    grid_->Model().SetCellColor(col, row, colour);
    changed(false);
}

void TGridAndTextObject::AddLine(int x1, int y1, int x2, int y2, unsigned colour, uint8_t kind) {
    grid::GridModel& m = grid_->Model();
    // A line with either end off the grid is dropped silently and causes no repaint.
    if (!m.InGrid(x1, y1) || !m.InGrid(x2, y2)) return;
    m.AddLine(x1, y1, x2, y2, colour, kind);
    changed(false);
}

void TGridAndTextObject::DeleteLine(int x1, int y1, int x2, int y2) {
    grid::GridModel& m = grid_->Model();
    // Matches in either direction and removes only the first match. It returns at once, so the
    // loop does not continue over the list it just changed.
    for (const auto& line : m.Lines()) {
        const bool same = line->X1 == x1 && line->Y1 == y1 && line->X2 == x2 && line->Y2 == y2;
        const bool reversed = line->X1 == x2 && line->Y1 == y2 && line->X2 == x1 && line->Y2 == y1;
        if (same || reversed) {
            m.DeleteLine(line.get());
            changed(false);
            return;
        }
    }
}

storage::EngineDisplay* TGridAndTextObject::GridDisplay() { return display_.get(); }

void TGridAndTextObject::SetTextLook(const QFont& font, const QFont& indexFont, int pixelsToMiddle) {
    editor_->setFont(font);
    editor_->SetIndexFont(indexFont);
    editor_->SetPixelsToMiddle(pixelsToMiddle);
    // Calls update() and scheduleFit() directly instead of Invalidate, so a new look sends no
    // OnChange.
    picture_.reset();
    update();
    scheduleFit();
}

// ---- Painting ----

void TGridAndTextObject::changed(bool cleared) {
    // Stored for Invalidate, which reads it right away.
    cleared_ = cleared;
    Invalidate();
}

void TGridAndTextObject::Invalidate() {
    picture_.reset();
    // One notice per painting; a clear is no news (the content that follows is).
    if (painted_ && !notified_ && !cleared_) {
        notified_ = true;
        emit OnChange();
    }
    update();
    scheduleFit();
}

void TGridAndTextObject::Highlight(bool on) {
    const QColor highlight = grid::ToQColor(kHighlightColor);
    // Asking for on while already highlighted toggles back to white. So Highlight(true) twice
    // gives white, and Highlight(false) always gives white.
    color_ = on && color_ != highlight ? highlight : QColor(Qt::white);
    applyColor();
    picture_.reset();
    update();
}

void TGridAndTextObject::applyColor() {
    grid_->SetColor(color_);
    editor_->SetColor(color_);
    // Absent until the pane is placed in a scroll area; watchScrollArea calls this again once it
    // is.
    if (QScrollArea* area = scrollArea()) {
        QPalette pal = area->viewport()->palette();
        pal.setColor(QPalette::Window, color_);
        area->viewport()->setPalette(pal);
        area->viewport()->setAutoFillBackground(true);
    }
}

void TGridAndTextObject::buildPicture() {
    picture_ = std::make_unique<QPicture>();
    QPainter p(picture_.get());
    p.setFont(font());
    grid::GridModel& model = grid_->Model();
    // The cells in use; QSize(0, 0) means the grid part is skipped and takes no height.
    const QSize cells = usedCells(model);
    gridContent_ = QSize();
    if (!cells.isEmpty()) {
        const grid::CellGeometry& g = model.Geometry();
        // One spare cell beyond the last used one takes the strokes that
        // reach past it.
        const QRect client(0, 0, g.Left(cells.width() + 1), g.Top(cells.height() + 1));
        grid::GridPaintOptions options;
        options.background = color_;
        options.font = grid_->font();
        options.font.setBold(true);
        p.save();
        p.translate(GridOrigin());
        grid::PaintGrid(p, model, client, QPoint(0, 0), options);
        p.restore();
        // Read after PaintGrid, which sets the model's used extent.
        gridContent_ = QSize(model.UsedExtent.x, model.UsedExtent.y);
    }
    // Example: a grid 100×40 gives gridBottom 45 and a text origin of (5, 55). With no grid the
    // text starts at (5, 10).
    const int gridBottom = gridContent_.height() > 0 ? kMargin + gridContent_.height() : 0;
    textOrigin_ = QPoint(kMargin, gridBottom + kTextGap);
    editor_->PaintContent(p, textOrigin_);
    textContent_ = QSize(editor_->ContentWidth(), editor_->ContentHeight());
    p.end();
    // Continuing the example, text 200×30 gives a width of max(105, 205) + 5 = 210 and a height of
    // max(45, 85) + 10 = 95.
    const int width = std::max(kMargin + gridContent_.width(), textOrigin_.x() + textContent_.width()) + kMargin;
    const int height = std::max(gridBottom, textOrigin_.y() + textContent_.height()) + 2 * kMargin;
    contentSize_ = QSize(width, height);
}

QSize TGridAndTextObject::ContentSize() {
    // The picture is built lazily; every size field is valid only after buildPicture has run.
    if (!picture_) buildPicture();
    return contentSize_;
}

void TGridAndTextObject::watchScrollArea() {
    QScrollArea* area = scrollArea();
    // Runs once per viewport: a pane moved to another scroll area gets that area's viewport, while
    // the old filter stays installed.
    if (!area || watchedViewport_ == area->viewport()) return;
    watchedViewport_ = area->viewport();
    watchedViewport_->installEventFilter(this);
    area->viewport()->setMouseTracking(true);
    applyColor();
}

void TGridAndTextObject::FitToContent() {
    // Cleared first, so a change made during this call can schedule another fit.
    fitPending_ = false;
    watchScrollArea();
    const QSize size = ContentSize();
    if (this->size() != size) resize(size);
    updateGeometry();
}

void TGridAndTextObject::scheduleFit() {
    // Coalesces a burst of changes into one fit, which runs once control returns to the event
    // loop.
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, &TGridAndTextObject::FitToContent);
}

// Before the first build, a small placeholder.
QSize TGridAndTextObject::sizeHint() const { return contentSize_.isValid() ? contentSize_ : QSize(10, 10); }

QScrollArea* TGridAndTextObject::scrollArea() const {
    // QScrollArea::setWidget puts the widget into the viewport, so the scroll area is the
    // grandparent.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

void TGridAndTextObject::paintEvent(QPaintEvent*) {
    painted_ = true;
    // A new paint allows the next change to notify again.
    notified_ = false;
    if (!picture_) buildPicture();
    // Covers changes that reached the cache without a scheduled fit, such as Highlight.
    if (size() != contentSize_) scheduleFit();
    watchScrollArea();
    QPainter p(this);
    p.fillRect(rect(), color_);
    p.drawPicture(0, 0, *picture_);
}

void TGridAndTextObject::mouseMoveEvent(QMouseEvent* event) {
    emit OnMouseMoving();
    // Accepted, so the move is not passed to the viewport, where the event filter would report it
    // a second time.
    event->accept(); // not again through the scroll area
}

bool TGridAndTextObject::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedViewport_ && event->type() == QEvent::MouseMove) emit OnMouseMoving();
    // Only observes: viewport events always continue to their target.
    return QWidget::eventFilter(watched, event);
}

} // namespace vexlon::text
