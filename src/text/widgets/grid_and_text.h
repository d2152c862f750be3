#pragma once
// TGridAndTextObject: a read-only structure grid above a read-only text,
// painted together into one cached picture. The pane takes the size of what
// it shows, so a scroll area around it scrolls the whole screen.
#include "storage/engine_views.h"
#include "storage/picture.h"
#include "storage/text_record.h"
#include "text/widgets/new_editor.h"

#include <QPicture>
#include <QWidget>

#include <memory>

class QScrollArea;

namespace vexlon::grid {
class TGramolGrid;
}

namespace vexlon::text {

class TGridAndTextObject : public QWidget {
    Q_OBJECT
public:
    // Margin around both parts and the gap between picture and text.
    static constexpr int kMargin = 5;
    static constexpr int kTextGap = 10;
    // The page highlight's colour (a Windows colour value, $00BBGGRR).
    static constexpr unsigned kHighlightColor = 15769728;

    explicit TGridAndTextObject(QWidget* parent = nullptr);
    ~TGridAndTextObject() override;

    // The parts, read only; they live on a hidden host and are never shown.
    grid::TGramolGrid* Grid() const { return grid_; }
    TNewEditor* Editor() const { return editor_; }

    // ---- Content ----
    void ClearText();
    void ClearGrid();
    void Clear();
    // The lines as read (a first "@" line is the text's mark).
    void LoadText(const storage::TextLines& lines);
    // The text record that starts at `block` of an open file.
    void LoadText(storage::BlockFile& file, int16_t block);
    // An engine picture placed on the grid part as it stands (no clearing,
    // no halving).
    void ShowPicture(const storage::Picture& picture);
    void SetSymbol(int col, int row, uint8_t symbol);
    void SetCellColor(int col, int row, unsigned colour);
    void AddLine(int x1, int y1, int x2, int y2, unsigned colour, uint8_t kind);
    // Removes the line between the two cells, in either direction.
    void DeleteLine(int x1, int y1, int x2, int y2);
    // The grid part as the engine's display; every change repaints the pane.
    storage::EngineDisplay* GridDisplay();

    // The text part's fonts and index placement; the pane is painted again
    // without a notice (a new look is no new content).
    void SetTextLook(const QFont& font, const QFont& indexFont, int pixelsToMiddle);

    // ---- Painting ----
    // Drops the cached picture, sends OnChange when the pane had been
    // painted since its last change (once, and not after a clear), repaints.
    void Invalidate();
    // Off: white; on: swaps between white and the highlight colour.
    void Highlight(bool on);
    QColor Color() const { return color_; }
    // Builds the picture when needed and takes its size now (the pane does
    // this by itself after every change, once events are processed).
    void FitToContent();
    QSize ContentSize();
    // Where the parts were put in the last picture (pane pixels), and the
    // extent each used.
    QPoint GridOrigin() const { return QPoint(kMargin, kMargin); }
    QPoint TextOrigin() const { return textOrigin_; }
    QSize GridContentSize() const { return gridContent_; }
    QSize TextContentSize() const { return textContent_; }
    bool Painted() const { return painted_; }

    QSize sizeHint() const override;

signals:
    // The content changed after the pane had been painted.
    void OnChange();
    // The mouse moved over the pane or the scroll area around it.
    void OnMouseMoving();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Display;
    friend class Display;

    void changed(bool cleared);
    void buildPicture();
    void applyColor();
    void scheduleFit();
    // Colours the scroll area around the pane and passes on its mouse moves.
    void watchScrollArea();
    QScrollArea* scrollArea() const;

    std::unique_ptr<QWidget> host_;
    grid::TGramolGrid* grid_ = nullptr;
    TNewEditor* editor_ = nullptr;
    std::unique_ptr<Display> display_;
    std::unique_ptr<QPicture> picture_;
    QColor color_ = Qt::white;
    QPoint textOrigin_;
    QSize gridContent_;
    QSize textContent_;
    QSize contentSize_;
    bool painted_ = false;
    bool notified_ = false;
    bool cleared_ = false;
    bool fitPending_ = false;
    QObject* watchedViewport_ = nullptr;
};

} // namespace vexlon::text
