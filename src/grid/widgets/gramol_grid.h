#pragma once
// TGramolGrid: the structure grid control. It owns a GridModel, paints it,
// scrolls it and turns mouse and keys into the model's editing operations.
#include "grid/grid_model.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QComboBox>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace vexlon::grid {

class NodeImageList;

class TGramolGrid : public QAbstractScrollArea, private GridListener {
    Q_OBJECT
public:
    explicit TGramolGrid(QWidget* parent = nullptr);
    ~TGramolGrid() override;

    GridModel& Model() { return model_; }
    const GridModel& Model() const { return model_; }

    // Published properties.
    bool IsGraph() const { return model_.IsGraph; }
    void SetIsGraph(bool on);
    bool Readonly() const { return model_.Readonly(); }
    void SetReadonly(bool on) { model_.SetReadonly(on); }
    int GridSize() const { return model_.GridSize(); }
    void SetGridSize(int n) { model_.SetGridSize(n); }
    bool UseArrows() const { return model_.UseArrows; }
    void SetUseArrows(bool on) { model_.UseArrows = on; }
    bool UseMask() const { return model_.UseMask; }
    void SetUseMask(bool on);
    int GridLineWidth() const { return model_.GridLineWidth(); }
    void SetGridLineWidth(int width) { model_.SetGridLineWidth(width); }
    QComboBox* ColorBox() const { return colorBox_; }
    void SetColorBox(QComboBox* box);
    const NodeImageList* ImageList() const { return images_; }
    void SetImageList(const NodeImageList* images);
    QMenu* PopupMenu() const { return popup_; }
    void SetPopupMenu(QMenu* menu) { popup_ = menu; }
    QColor Color() const { return background_; }
    void SetColor(const QColor& c);
    void SetRowCount(int n);
    void SetColCount(int n);

    using TGramolGridShow = std::function<void(TGramolGrid*, const QString&)>;
    TGramolGridShow OnShowTxt;
    TGramolGridShow OnShowStr;

    // Cell operations that need the window.
    void Clear() { model_.Clear(); }
    // Shows the cell in a colour for a moment: the old colour is stored back
    // once pending events have run, without a redraw.
    void PostCellColor(int col, int row, TColor colour);

    int Col() const { return model_.Col(); }
    int Row() const { return model_.Row(); }
    // Moves the grid cursor as the keyboard does and scrolls it into view.
    void MoveCursor(int col, int row);
    // Screen position where the pop-up menu last opened, and the cell under it.
    QPoint PopupPoint() const { return popupPoint_; }
    CellPos CellAtGlobal(const QPoint& global) const;
    // Client rectangle of a cell (viewport coordinates).
    QRect CellRect(int col, int row) const;
    QPoint ScrollOffset() const;

    // The edit commands of the pop-up menu.
    void CommandCopy() { model_.CommandCopy(); }
    void CommandCut() { model_.CommandCut(); }
    void CommandDelete() { model_.CommandDelete(); }
    // Pastes at the cursor in typing mode, else under the pop-up menu's point.
    void CommandPaste();
    // Pastes at the grid cursor (the keyboard's Ctrl+V and Shift+Insert).
    void PasteAtCursor();

    QSize sizeHint() const override;

signals:
    void ModifiedChange(bool modified);
    void ModeChanged(int mode);
    void CursorMoved(int col, int row);
    // After the grid's own mouse-up handling.
    void MouseReleased(Qt::MouseButton button);
    // A left click on the grid has ended.
    void Clicked();
    void StatusMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    // GridListener
    void GridRepaint() override;
    void GridCellChanged(int col, int row) override;
    void GridModifiedChange(bool modified) override;
    void GridModeChange(TGridMode mode) override;
    void GridCursorMoved(int col, int row) override;
    void GridGeometryChange() override;
    void GridColorBoxShow(int entry) override;
    void GridMessage(const std::string& text) override;
    void GridStatus(const std::string& text) override;

    QPoint contentPoint(const QPoint& viewportPos) const;
    void updateScrollBars();
    void ensureVisible(int col, int row);
    void applyCursorShape(TGridMode mode);
    bool runPopupShortcut(QKeyEvent* event);

    GridModel model_;
    QPointer<QComboBox> colorBox_;
    const NodeImageList* images_ = nullptr;
    QPointer<QMenu> popup_;
    QColor background_ = Qt::white;
    QPoint popupPoint_;
};

} // namespace vexlon::grid
