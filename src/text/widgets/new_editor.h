#pragma once
// TNewEditor: shows and edits a text with raised and lowered characters. In
// esEdit every character sits in a cell of fixed width and the cursor shows;
// the read-only states set the characters one after the other at their own
// widths. The text itself lives in a TextModel.
#include "text/text_model.h"

#include <QFont>
#include <QWidget>

#include <filesystem>
#include <string>

class QPainter;
class QScrollArea;

namespace vexlon::storage {
class BlockFile;
class EngineState;
}

namespace vexlon::text {

class TNewEditor : public QWidget, private TextListener {
    Q_OBJECT
public:
    explicit TNewEditor(QWidget* parent = nullptr);
    ~TNewEditor() override;

    // Arial 10 point and 8 point (or their metric twins), in pixels.
    static QFont DefaultFont();
    static QFont DefaultIndexFont();
    // Raised and lowered characters have their middle this many pixels
    // above or below the middle of the normal characters.
    static constexpr int kDefaultPixelsToMiddle = 5;

    TextModel& Model() { return model_; }
    const TextModel& Model() const { return model_; }

    // ---- Published properties ----
    bool Modified() const { return model_.Modified(); }
    void SetModified(bool modified) { model_.SetModified(modified); }
    TEditorIndex DefaultIndexType() const { return model_.DefaultIndexType(); }
    void SetDefaultIndexType(TEditorIndex level);
    QFont IndexFont() const { return indexFont_; }
    void SetIndexFont(const QFont& font);
    int PixelsToMiddle() const { return pixelsToMiddle_; }
    void SetPixelsToMiddle(int pixels);
    bool ShowSpaces() const { return showSpaces_; }
    void SetShowSpaces(bool on);
    int Mark() const { return model_.Mark(); }
    void SetMark(int mark) { model_.SetMark(mark); }
    TVexlonEditorState State() const { return state_; }
    void SetState(TVexlonEditorState state);
    // Text and selection background (the pane gives its own colour).
    QColor Color() const { return color_; }
    void SetColor(const QColor& colour);

    // ---- Texts ----
    void Clear();
    // The stored line form; Modified is left as it is.
    void LoadLines(const storage::TextLines& lines);
    // The text record that starts at `block` of an open file; Modified false.
    void LoadText(storage::BlockFile& file, int16_t block);
    // The T section text of that name; false (and empty) when there is none.
    bool LoadTextByName(const std::filesystem::path& task, const std::string& name);
    // Saves the stored line form as the T section text of that name
    // (enlarging the file when needed); Modified false when it was saved.
    bool SaveText(storage::EngineState& state, const std::filesystem::path& task, const std::string& name);
    storage::TextLines StoredLines() const { return model_.StoredLines(); }

    // ---- Copy list ----
    void Copy() { model_.Copy(); }
    void Cut() { model_.Cut(); }
    void Paste() { model_.Paste(); }

    // ---- Metrics (from the editor's font) ----
    int CellWidth() const;
    int CharHeight() const;
    int LineHeight() const;
    // Rectangle of the cell (column, row).
    QRect CellRect(int col, int row) const;
    // The cell under a widget point (a column beyond a row's end: its end).
    TextPos PosAt(const QPoint& point) const;

    // Extent drawn by the last painting.
    int ContentWidth() const { return contentWidth_; }
    int ContentHeight() const { return contentHeight_; }
    // Paints the text with its top left corner at `origin` and keeps the
    // content extent; used by the widget and by the panes' picture.
    void PaintContent(QPainter& painter, QPoint origin = QPoint());
    // In a scroll area: the editor takes the size of its longest line and
    // its lines (plus a margin) so the area scrolls over all of it.
    void UpdateExtent();

    QSize sizeHint() const override;

signals:
    void OnCursorChange(vexlon::text::TEditorIndex level);
    void OnMarkChange();
    void OnModifiedChange();
    // The text, the cursor or the selection changed.
    void OnTextChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // TextListener
    void TextChanged() override;
    void CursorChange(TEditorIndex level) override;
    void MarkChange() override;
    void ModifiedChange(bool modified) override;

    bool editKey(QKeyEvent* event);
    bool isEditKey(QKeyEvent* event) const;
    QScrollArea* scrollArea() const;
    void ensureCursorVisible();

    TextModel model_;
    QFont indexFont_;
    int pixelsToMiddle_ = kDefaultPixelsToMiddle;
    bool showSpaces_ = false;
    TVexlonEditorState state_ = esEdit;
    QColor color_ = Qt::white;
    int contentWidth_ = 0;
    int contentHeight_ = 0;
};

} // namespace vexlon::text
