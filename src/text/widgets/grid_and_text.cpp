#include "text/widgets/grid_and_text.h"

#include "grid/widgets/gramol_grid.h"

#include <QScrollArea>

namespace vexlon::text {

class TGridAndTextObject::Display : public storage::EngineDisplay {
public:
    explicit Display(TGridAndTextObject& pane) : pane_(pane) {}
    void SetCell(int, int, int, int) override {}
    void EraseLine(int, int, int, int) override {}
    void DrawLine(int, int, int, int, int, int) override {}
    void Clear() override {}
    void ShowPicture(const storage::Picture&) override {}

private:
    TGridAndTextObject& pane_;
};

TGridAndTextObject::TGridAndTextObject(QWidget* parent)
    : QWidget(parent), host_(std::make_unique<QWidget>()), display_(std::make_unique<Display>(*this)) {
    grid_ = new grid::TGramolGrid(host_.get());
    editor_ = new TNewEditor(host_.get());
}
TGridAndTextObject::~TGridAndTextObject() = default;
void TGridAndTextObject::ClearText() {}
void TGridAndTextObject::ClearGrid() {}
void TGridAndTextObject::Clear() {}
void TGridAndTextObject::LoadText(const storage::TextLines&) {}
void TGridAndTextObject::LoadText(storage::BlockFile&, int16_t) {}
void TGridAndTextObject::ShowPicture(const storage::Picture&) {}
void TGridAndTextObject::SetSymbol(int, int, uint8_t) {}
void TGridAndTextObject::SetCellColor(int, int, unsigned) {}
void TGridAndTextObject::AddLine(int, int, int, int, unsigned, uint8_t) {}
void TGridAndTextObject::DeleteLine(int, int, int, int) {}
storage::EngineDisplay* TGridAndTextObject::GridDisplay() { return display_.get(); }
void TGridAndTextObject::Invalidate() {}
void TGridAndTextObject::Highlight(bool) {}
void TGridAndTextObject::FitToContent() {}
QSize TGridAndTextObject::ContentSize() { return contentSize_; }
QSize TGridAndTextObject::sizeHint() const { return contentSize_; }
void TGridAndTextObject::paintEvent(QPaintEvent*) {}
void TGridAndTextObject::mouseMoveEvent(QMouseEvent*) {}
bool TGridAndTextObject::eventFilter(QObject* w, QEvent* e) { return QWidget::eventFilter(w, e); }
void TGridAndTextObject::changed(bool) {}
void TGridAndTextObject::buildPicture() {}
void TGridAndTextObject::applyColor() {}
void TGridAndTextObject::scheduleFit() {}
QScrollArea* TGridAndTextObject::scrollArea() const { return nullptr; }

} // namespace vexlon::text
