#include "text/widgets/new_editor.h"

namespace vexlon::text {

TNewEditor::TNewEditor(QWidget* parent) : QWidget(parent) { model_.SetListener(this); }
TNewEditor::~TNewEditor() { model_.SetListener(nullptr); }
void TNewEditor::SetDefaultIndexType(TEditorIndex level) { model_.SetDefaultIndexType(level); }
void TNewEditor::SetIndexFont(const QFont& font) { indexFont_ = font; update(); }
void TNewEditor::SetPixelsToMiddle(int pixels) { pixelsToMiddle_ = pixels; update(); }
void TNewEditor::SetShowSpaces(bool on) { showSpaces_ = on; update(); }
void TNewEditor::SetState(TVexlonEditorState state) { state_ = state; update(); }
void TNewEditor::SetColor(const QColor& colour) { color_ = colour; update(); }
void TNewEditor::Clear() { model_.Clear(); }
void TNewEditor::LoadLines(const storage::TextLines& lines) { model_.LoadLines(lines); }
void TNewEditor::LoadText(storage::BlockFile&, int16_t) {}
bool TNewEditor::LoadTextByName(const std::filesystem::path&, const std::string&) { return false; }
bool TNewEditor::SaveText(storage::EngineState&, const std::filesystem::path&, const std::string&) { return false; }
int TNewEditor::CellWidth() const { return 1; }
int TNewEditor::CharHeight() const { return 1; }
int TNewEditor::LineHeight() const { return 1; }
QRect TNewEditor::CellRect(int, int) const { return {}; }
TextPos TNewEditor::PosAt(const QPoint&) const { return {}; }
void TNewEditor::PaintContent(QPainter&, QPoint) {}
void TNewEditor::UpdateExtent() {}
QSize TNewEditor::sizeHint() const { return {}; }
void TNewEditor::paintEvent(QPaintEvent*) {}
void TNewEditor::keyPressEvent(QKeyEvent*) {}
void TNewEditor::mousePressEvent(QMouseEvent*) {}
void TNewEditor::mouseMoveEvent(QMouseEvent*) {}
void TNewEditor::mouseReleaseEvent(QMouseEvent*) {}
void TNewEditor::mouseDoubleClickEvent(QMouseEvent*) {}
void TNewEditor::focusInEvent(QFocusEvent*) {}
bool TNewEditor::event(QEvent* e) { return QWidget::event(e); }
void TNewEditor::TextChanged() { update(); }
void TNewEditor::CursorChange(TEditorIndex level) { emit OnCursorChange(level); }
void TNewEditor::MarkChange() { emit OnMarkChange(); }
void TNewEditor::ModifiedChange(bool) { emit OnModifiedChange(); }
bool TNewEditor::editKey(QKeyEvent*) { return false; }

} // namespace vexlon::text
