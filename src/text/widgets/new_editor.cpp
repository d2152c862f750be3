/*
 * Text editor widget over a TextModel, which holds items, cursor, selection and modified flag and
 * reports back through the TextListener methods. PaintContent draws into any painter at any
 * origin, so other widgets can paint the text without showing the editor. In esEdit each character
 * takes a fixed cell, where the cursor, mouse mapping and keys work. In other states characters
 * follow their own advance and input is ignored. Keys pass through event() to claim shortcuts,
 * then keyPressEvent to run them.
 */
#include "text/widgets/new_editor.h"

#include "authoring/object_save.h"
#include "grid/widgets/grid_painter.h"
#include "storage/codepage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace vexlon::text {

namespace {

const int kMargin = 3;
const QColor kSelection(0, 0, 0x80); // navy

QFont arial(int pixels) {
    QFont font;
    font.setFamilies({"Arial", "Liberation Sans", "Arimo", "Helvetica", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QString itemText(const TextItem& item, bool showSpaces) {
    // With showSpaces a space is shown as a dot; other codes go through the grid symbol table, and
    // unknown ones draw nothing.
    if (item.Char == ' ') return showSpaces ? QStringLiteral(".") : QStringLiteral(" ");
    const QChar ch = grid::GridSymbolChar(static_cast<uint8_t>(item.Char));
    return ch.isNull() ? QString() : QString(ch);
}

} // namespace

QFont TNewEditor::DefaultFont() { return arial(13); }
QFont TNewEditor::DefaultIndexFont() { return arial(11); }

TNewEditor::TNewEditor(QWidget* parent) : QWidget(parent), indexFont_(DefaultIndexFont()) {
    setFont(DefaultFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
    // The model reports changes through the listener calls at the end of this file; the destructor
    // detaches it again.
    model_.SetListener(this);
}

TNewEditor::~TNewEditor() { model_.SetListener(nullptr); }

void TNewEditor::SetDefaultIndexType(TEditorIndex level) { model_.SetDefaultIndexType(level); }

void TNewEditor::SetIndexFont(const QFont& font) {
    indexFont_ = font;
    update();
}

void TNewEditor::SetPixelsToMiddle(int pixels) {
    pixelsToMiddle_ = pixels;
    update();
}

void TNewEditor::SetShowSpaces(bool on) {
    showSpaces_ = on;
    update();
}

void TNewEditor::SetState(TVexlonEditorState state) {
    state_ = state;
    setCursor(state == esEdit ? Qt::IBeamCursor : Qt::ArrowCursor);
    update();
}

void TNewEditor::SetColor(const QColor& colour) {
    color_ = colour;
    update();
}

// ---- Texts ----

void TNewEditor::Clear() { model_.Clear(); }

void TNewEditor::LoadLines(const storage::TextLines& lines) { model_.LoadLines(lines); }

void TNewEditor::LoadText(storage::BlockFile& file, int16_t block) {
    // Cleared before reading, so the lines replace the old text; the loaded text starts
    // unmodified.
    model_.Clear();
    model_.LoadLines(storage::ReadTextLines(file, block));
    model_.SetModified(false);
    update();
}

bool TNewEditor::LoadTextByName(const std::filesystem::path& task, const std::string& name) {
    model_.Clear();
    const std::optional<storage::TextLines> lines = storage::ReadNamedText(task, name);
    // No text under that name leaves the editor empty and returns false.
    if (lines) model_.LoadLines(*lines);
    model_.SetModified(false);
    update();
    return lines.has_value();
}

bool TNewEditor::SaveText(storage::EngineState& state, const std::filesystem::path& task, const std::string& name) {
    // A failed save keeps the modified flag.
    if (!authoring::SaveText(state, task, name, model_.StoredLines())) return false;
    model_.SetModified(false);
    return true;
}

// ---- Metrics ----

int TNewEditor::CellWidth() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('W')) + 1; }

int TNewEditor::CharHeight() const { return QFontMetrics(font()).height(); }

// Example: CharHeight 15 gives lround(19.5) = 20, then 21.
int TNewEditor::LineHeight() const { return static_cast<int>(std::lround(CharHeight() * 1.3)) + 1; }

QRect TNewEditor::CellRect(int col, int row) const {
    const int cw = CellWidth(), lh = LineHeight();
    return QRect(QPoint(col * cw + kMargin, row * lh + kMargin), QSize(cw, lh));
}

// Floors pixel offsets to cells; points in the margin or above it clamp to 0, and the model clamps
// the rest. Example: with cw 12 and lh 21, point (40, 30) gives offsets (37, 27), so column 3, row
// 1.
TextPos TNewEditor::PosAt(const QPoint& point) const {
    const int cw = CellWidth(), lh = LineHeight();
    const int x = point.x() - kMargin, y = point.y() - kMargin;
    return model_.Clamp({x < 0 ? 0 : x / cw, y < 0 ? 0 : y / lh});
}

// ---- Painting ----

void TNewEditor::PaintContent(QPainter& painter, QPoint origin) {
    const QFontMetrics fm(font()), im(indexFont_);
    const int cw = CellWidth(), lh = LineHeight(), ch = CharHeight();
    const bool edit = state_ == esEdit;
    const QColor text(Qt::black);
    painter.save();
    const TextItems& items = model_.Items();
    // x runs the proportional layout; right tracks the widest ink, starting at the origin so an
    // empty text has width 0.
    int row = 0, col = 0, x = origin.x() + kMargin, right = origin.x();
    for (size_t i = 0; i < items.size(); ++i) {
        const TextItem& item = items[i];
        if (item.IsReturn()) {
            // A return item starts a new row and draws nothing.
            ++row, col = 0, x = origin.x() + kMargin;
            continue;
        }
        const bool index = item.Index != eiNormal;
        const QFontMetrics& m = index ? im : fm;
        const QString s = itemText(item, showSpaces_);
        const int advance = m.horizontalAdvance(s);
        // Edit mode places by column in fixed cells; other states place at the running advance.
        const int left = edit ? origin.x() + col * cw + kMargin : x;
        const int top = origin.y() + row * lh + kMargin;
        if (model_.IsSelected(i)) {
            // The selection box spans a whole cell in edit mode, otherwise just the glyph's
            // advance.
            painter.fillRect(QRect(left, top, edit ? cw : advance, lh), kSelection);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(text);
        }
        // Normal characters are centred in the line; an index character's
        // capitals are centred PixelsToMiddle above or below theirs.
        const int normalBaseline = top + (lh - ch) / 2 + fm.ascent();
        const int middle = normalBaseline - fm.capHeight() / 2;
        int baseline;
        switch (item.Index) {
        // Sets the baseline so the index font's cap centre falls pixelsToMiddle above or below the
        // normal cap centre.
        case eiUp: baseline = middle - pixelsToMiddle_ + im.capHeight() / 2; break;
        case eiDown: baseline = middle + pixelsToMiddle_ + im.capHeight() / 2; break;
        default: baseline = normalBaseline; break;
        }
        painter.setFont(index ? indexFont_ : font());
        painter.drawText(QPoint(edit ? left + 1 : left, baseline), s);
        right = std::max(right, left + 1 + advance);
        x += advance;
        ++col;
    }
    // The cursor can sit on a row past the last shown one, so edit mode counts its row as well.
    int rows = model_.ShownRowCount();
    if (edit) {
        const TextPos cursor = model_.Cursor();
        rows = std::max(rows, cursor.Row + 1);
        const int cx = origin.x() + cursor.Col * cw + kMargin + 1, top = origin.y() + cursor.Row * lh + kMargin;
        const size_t at = model_.CursorIndex();
        // A cursor at the selection end checks the item before it, so it turns white while it
        // touches the selected run.
        const bool inSelection = model_.HasSelection() && model_.IsSelected(at == model_.SelectionEnd() ? at - 1 : at);
        painter.setPen(inSelection ? Qt::white : Qt::black);
        painter.drawLine(cx, top + 1, cx, top + lh - 1);
        right = std::max(right, cx + 1);
    }
    painter.restore();
    contentWidth_ = right - origin.x();
    // One margin is added at the bottom; an empty text has height 0, so the grid-and-text pane
    // adds no space for it.
    contentHeight_ = rows > 0 ? rows * lh + kMargin : 0;
}

void TNewEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
    PaintContent(p);
}

QSize TNewEditor::sizeHint() const {
    // The longest of LongestLine and every row, with at least one row, so an empty editor still
    // gets one line of height.
    int longest = model_.LongestLine();
    for (int r = 0; r < model_.RowCount(); ++r) longest = std::max(longest, model_.RowLength(r));
    const int rows = std::max({model_.LineCount(), model_.RowCount(), 1});
    return QSize(longest * CellWidth() + 2 * kMargin, rows * LineHeight() + 2 * kMargin);
}

QScrollArea* TNewEditor::scrollArea() const {
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

void TNewEditor::UpdateExtent() {
    if (QScrollArea* area = scrollArea()) {
        const QSize want = sizeHint();
        const QSize view = area->viewport()->size();
        // At least the viewport size, so the background fills the visible area; outside a scroll
        // area no resize is done.
        resize(std::max(want.width(), view.width()), std::max(want.height(), view.height()));
    }
    update();
}

void TNewEditor::ensureCursorVisible() {
    if (QScrollArea* area = scrollArea()) {
        const QRect r = CellRect(model_.Cursor().Col, model_.Cursor().Row);
        area->ensureVisible(r.center().x(), r.center().y(), r.width(), r.height());
    }
}

// ---- Keys and mouse ----

bool TNewEditor::isEditKey(QKeyEvent* e) const {
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::SelectAll))
        return true;
    // Keypad and Shift are ignored, so Shift+arrows and keypad keys count as edit keys.
    const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (e->key()) {
    case Qt::Key_Insert: case Qt::Key_Delete: case Qt::Key_Backspace: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier;
    default: break;
    }
    // Plain printable text with no Control or Alt.
    return !e->text().isEmpty() && e->text().at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
}

bool TNewEditor::editKey(QKeyEvent* e) {
    if (e->matches(QKeySequence::Cut)) {
        Cut();
        return true;
    }
    if (e->matches(QKeySequence::Copy)) {
        Copy();
        return true;
    }
    if (e->matches(QKeySequence::Paste)) {
        Paste();
        return true;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        model_.SelectRange(0, model_.Items().size());
        return true;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Group switch is allowed, so typing in another keyboard layout still inserts.
    if (mods != Qt::NoModifier && mods != Qt::GroupSwitchModifier) return false;
    using Move = TextModel::Move;
    switch (e->key()) {
    case Qt::Key_Left: model_.MoveCursor(Move::Left, shift); return true;
    case Qt::Key_Right: model_.MoveCursor(Move::Right, shift); return true;
    case Qt::Key_Up: model_.MoveCursor(Move::Up, shift); return true;
    case Qt::Key_Down: model_.MoveCursor(Move::Down, shift); return true;
    case Qt::Key_Home: model_.MoveCursor(Move::Home, shift); return true;
    case Qt::Key_End: model_.MoveCursor(Move::End, shift); return true;
    case Qt::Key_Return: case Qt::Key_Enter: model_.Enter(); return true;
    case Qt::Key_Backspace: model_.Backspace(); return true;
    case Qt::Key_Delete: model_.Delete(); return true;
    default: break;
    }
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // Typed text is converted to the text's single-byte code page, and any resulting control bytes
    // are dropped.
    for (char c : storage::Utf8ToCp1251(text.toStdString()))
        if (static_cast<unsigned char>(c) >= 32) model_.InsertChar(c);
    return true;
}

void TNewEditor::keyPressEvent(QKeyEvent* event) {
    if (state_ == esEdit && editKey(event)) {
        // After a handled key the editor is resized to its content, then scrolled to the cursor.
        UpdateExtent();
        ensureCursorVisible();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TNewEditor::event(QEvent* event) {
    // The editing keys belong to the editor while it has the focus, before
    // any menu shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && state_ == esEdit && isEditKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TNewEditor::mousePressEvent(QMouseEvent* event) {
    if (state_ != esEdit || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    model_.MouseDown(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TNewEditor::mouseMoveEvent(QMouseEvent* event) {
    if (state_ != esEdit || !model_.MouseIsDown()) return QWidget::mouseMoveEvent(event);
    // Half a cell to the right: the boundary nearest the pointer.
    model_.MouseMove(PosAt(event->position().toPoint() + QPoint(CellWidth() / 2, 0)));
    ensureCursorVisible();
}

void TNewEditor::mouseReleaseEvent(QMouseEvent* event) {
    // Done in every state, so a press started in edit mode is always released.
    if (event->button() == Qt::LeftButton) model_.MouseUp();
    QWidget::mouseReleaseEvent(event);
}

void TNewEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (state_ != esEdit || event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // Places the cursor as a click would, then selects the word there.
    model_.MouseDown(PosAt(event->position().toPoint()));
    model_.MouseUp();
    model_.SelectWord();
}

void TNewEditor::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

// ---- TextListener ----

void TNewEditor::TextChanged() {
    // Called by the model: repaints, then passes the change on to owners.
    update();
    emit OnTextChange();
}
void TNewEditor::CursorChange(TEditorIndex level) { emit OnCursorChange(level); }
void TNewEditor::MarkChange() { emit OnMarkChange(); }
void TNewEditor::ModifiedChange(bool) { emit OnModifiedChange(); }

} // namespace vexlon::text
