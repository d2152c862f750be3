#pragma once
// The structure grid's data and editing behaviour without a window: the cell
// store, the bond lines, the editing state and the moving-object lists, the
// grid stream, and the conversion to and from the engine's pictures. The
// grid widget paints this model and routes mouse and keys into it.
#include "grid/edited_line.h"
#include "grid/grid_types.h"
#include "grid/moving_object.h"
#include "storage/picture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlon::storage {
class BlockFile;
}

namespace vexlon::grid {

// Failures of the grid's file and conversion operations that the window
// shows in its error box ("Nothing to analyze", "Can't convert object").
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the model asks of its view. Every call has a do-nothing default so
// that tests and tools need not answer.
class GridListener {
public:
    virtual ~GridListener() = default;
    virtual void GridRepaint() {}
    virtual void GridCellChanged(int col, int row) {}
    virtual void GridModifiedChange(bool modified) {}
    virtual void GridModeChange(TGridMode mode) {}
    virtual void GridCursorMoved(int col, int row) {}
    virtual void GridGeometryChange() {}
    // The colour box is to show this entry (0..15 palette, 16 "Editable").
    virtual void GridColorBoxShow(int entry) {}
    // A plain message box with OK (UTF-8).
    virtual void GridMessage(const std::string& text) {}
    // A status message for the status bar and error log; empty clears it.
    virtual void GridStatus(const std::string& text) {}
};

enum class MouseButton { Left, Right, Middle };

// Colour box entries: the palette 0..15, then "Editable".
constexpr int kColorBoxEditable = 16;
TColor ColorBoxEntryColor(int entry);
int ColorBoxEntryOf(TColor colour);

// What a double click on a named cell asks the window to show.
struct ShowRequest {
    enum class Kind { None, Text, Structure } kind = Kind::None;
    std::string name; // grid codes (ASCII letters, digits, "_")
};

// Messages of the grid (UTF-8).
extern const char* const kMsgDuplicateBond;
extern const char* const kMsgDirectedShortBond;
extern const char* const kMsgSymbolUnderShortBond;
extern const char* const kMsgNothingToAnalyze;
extern const char* const kMsgCannotConvert;
extern const char* const kMsgUnableToConvert;

class GridModel {
public:
    GridModel();
    ~GridModel();
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    void SetListener(GridListener* listener) { listener_ = listener; }
    GridListener* Listener() const { return listener_; }

    // ---- Cells ----
    const TGridCell& Cell(int col, int row) const { return cells_[col & 127][row & 127]; }
    uint8_t GetSymbol(int col, int row) const;
    void SetSymbol(int col, int row, uint8_t code);
    TColor GetCellColor(int col, int row) const;
    void SetCellColor(int col, int row, TColor colour);
    void SetCellMarked(int col, int row, bool marked);
    // Puts a colour back without a redraw and without marking the grid modified.
    void RestoreCellColor(int col, int row, TColor colour) {
        if (CellInRange(col, row)) cells_[col][row].Color = colour;
    }
    // Drops the current line, empties every cell, destroys every line.
    void Clear();

    // ---- Published properties ----
    bool IsGraph = false;
    bool UseArrows = true;
    bool UseMask = false;
    bool Readonly() const { return readonly_; }
    void SetReadonly(bool value);
    int GridSize() const { return gridSize_; }
    void SetGridSize(int n);
    int GridLineWidth() const { return geom_.g; }
    void SetGridLineWidth(int width);
    int ColCount = 127;
    int RowCount = 127;
    int DefaultColWidth() const { return geom_.w; }
    int DefaultRowHeight() const { return geom_.h; }
    const GridSizeRow& SizeRow() const { return GridSizeTable(gridSize_); }
    const CellGeometry& Geometry() const { return geom_; }
    bool InGrid(int col, int row) const { return col >= 0 && row >= 0 && col < ColCount && row < RowCount; }

    // ---- Modified flag ----
    bool Modified() const { return modified_; }
    void SetModified(bool value);
    void BeginDestroy() { destroying_ = true; }

    // ---- Lines ----
    const std::vector<std::unique_ptr<TEditedLine>>& Lines() const { return lines_; }
    TEditedLine* AddLine(int x1, int y1, int x2, int y2, TColor colour = clGreen, uint8_t kind = kKindSingle);
    void DeleteLine(TEditedLine* line);
    TEditedLine* FindLine(uint64_t id) const;
    void SetLineEnds(TEditedLine* line, int x1, int y1, int x2, int y2);
    // Stores the kind; in graph mode directed kinds turn red, plain ones green.
    void SetLineKind(TEditedLine* line, uint8_t kind);
    void SetLineColor(TEditedLine* line, TColor colour);
    TEditedLine* CurrentLine() const { return currentLine_; }
    void SelectLine(TEditedLine* line);
    void SelectNextLine();
    // The first line, in creation order, hit at a content pixel.
    TEditedLine* LineAt(int x, int y) const;

    // ---- Editing state ----
    TGridMode Mode() const { return mode_; }
    void SetMode(TGridMode mode);
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Moves the grid cursor without the cell selection rules.
    void SetCursor(int col, int row);
    CellPos FarCorner() const { return far_; }
    CellPos BlockStart() const { return blockStart_; }
    void SetSelectionBlock(int col1, int row1, int col2, int row2);
    bool InSelectionBlock(int col, int row) const;
    bool BlockIsSingleCell() const { return far_.col == col_ && far_.row == row_; }
    CellPos Anchor() const { return anchor_; }
    CellPos DragOrigin() const { return dragOrigin_; }
    CellPos DragOffset() const { return dragOffset_; }
    PixelPoint MousePosition() const { return mouse_; }
    bool LeftDown() const { return leftDown_; }
    bool RightDown() const { return rightDown_; }
    TColor CurrentLineColor = clGreen;
    bool DuplicateWarningShown() const { return duplicateWarned_; }

    struct GhostLine {
        int x1, y1, x2, y2;
        TColor colour;
    };
    const std::vector<GhostLine>& GhostLines() const { return ghost_; }
    const MovingList& ClipboardList() const { return clipboard_; }
    const MovingList& DraggedList() const { return dragged_; }

    // Largest right and bottom pixel of anything drawn; kept by the painter.
    PixelPoint UsedExtent;

    // ---- Colour box binding ----
    void AttachColorBox(bool attached);
    bool HasColorBox() const { return colorBox_; }
    int ColorBoxEntry() const { return colorBoxEntry_; }
    // Shows an entry without running the change rules (what the box shows).
    void ShowColorBoxEntry(int entry);
    void ShowColorInBox(TColor colour);
    // The user chose an entry of the box.
    void ColorBoxChange(int entry);

    // ---- Moving-object lists ----
    MovingList FragmentAt(int x, int y);
    MovingList BlockContents() const;
    void PlaceList(const MovingList& list, int dx, int dy);
    void RemoveSources(const MovingList& list);
    void MarkList(const MovingList& list);
    void UnmarkList(const MovingList& list);
    void FreeList(MovingList& list);
    void SetClipboardList(MovingList list);
    void RotateClipboard();
    void CopyAt(int col, int row);
    void CutAt(int col, int row);
    void PasteAt(int col, int row);

    // ---- Commands of the structure editor ----
    // The cell the edit commands act on, if any.
    std::optional<CellPos> CommandCell() const;
    void CommandCopy();
    void CommandCut();
    void CommandPaste(int targetCol, int targetRow);
    void CommandDelete();
    // A ring template or stored part: the clipboard list anchored at its start.
    void InsertTemplate(MovingList list, CellPos anchor);
    // Places atom letters (CP1251) at the cursor, then an ID after them.
    void PlaceLetters(const std::string& letters, const std::string& id);
    // The cells right of the letters are free (empty or space) for the ID.
    bool CellsFreeForId(size_t letterCount, size_t idLength) const;

    // ---- Mouse and keys (content pixels) ----
    // Cell selection: may the grid cursor move to this cell?
    bool SelectCell(int col, int row);
    // Cell selection followed by the cursor move when it is allowed.
    bool MoveCurrent(int col, int row);
    // True when the pop-up menu is to open.
    bool MouseDown(MouseButton button, int x, int y);
    // The base grid's part of a left click: select the cell under the point.
    void ClickCell(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(MouseButton button);
    ShowRequest DblClick();
    // Del after the Delete command: deletes the current line.
    void DeleteCurrentLine();
    // Tab: true when it was used (a current line in gmSelect).
    bool TabKey();
    // Typing in gmTyping: a CP1251 character, 8 for Backspace.
    void TypeKey(uint8_t ch);

    // ---- Grid stream ----
    void SaveToStream(std::vector<uint8_t>& out) const;
    void LoadFromStream(storage::ByteReader& in);

    // ---- Pictures and answer files ----
    storage::Picture BuildPicture(bool shift, bool dbl);
    bool ShowPicture(const storage::Picture& picture, bool probe, bool clear, bool halve, int background = 0);
    // Writes the answer from record 0. With a slot (the engine's answer file
    // variable) the slot is bound to the file and stays open.
    void WriteAnswerFile(const std::filesystem::path& name, bool shift, bool dbl, storage::BlockFile* slot = nullptr);
    void WriteHintAnswer(const std::filesystem::path& name, storage::BlockFile* slot = nullptr);
    void LoadAnswerFile(const std::filesystem::path& name, int16_t record);
    // The display half of LoadAnswerFile for a picture already read.
    void ShowLoadedPicture(const storage::ReadPictureResult& picture);

private:
    void repaint();
    void cellChanged(int col, int row);
    void rebuildGhosts(const MovingList& list);
    void unmarkClipboard();
    void recomputeLines();
    bool anotherLineEndsAt(const TEditedLine* except, int col, int row) const;
    bool isDuplicate(const TEditedLine* line) const;
    void placeLineFromPicture(int x1, int y1, int x2, int y2, int colourIndex, uint8_t kind);
    void writePicture(const storage::Picture& picture, const std::filesystem::path& name, storage::BlockFile* slot);

    TGridCell cells_[kStoreSize][kStoreSize];
    std::vector<std::unique_ptr<TEditedLine>> lines_;
    uint64_t nextLineId_ = 1;
    GridListener* listener_ = nullptr;

    bool readonly_ = false;
    int gridSize_ = 2;
    CellGeometry geom_{16, 25, 1};
    bool modified_ = false;
    bool destroying_ = false;

    TGridMode mode_ = gmSelect;
    TEditedLine* currentLine_ = nullptr;
    int col_ = 0, row_ = 0;
    CellPos far_{0, 0};
    CellPos blockStart_{0, 0};
    CellPos anchor_{0, 0};
    CellPos dragOrigin_{0, 0};
    CellPos dragOffset_{0, 0};
    MovingList clipboard_;
    MovingList dragged_;
    std::vector<GhostLine> ghost_;
    PixelPoint mouse_;
    bool leftDown_ = false;
    bool rightDown_ = false;
    bool draggingStart_ = false; // which end of the current line is dragged
    std::vector<CellPos> createdPoints_; // bare vertices the current bond drag put down
    void removeBarePoints(const std::vector<CellPos>& cells);
    bool duplicateWarned_ = false;
    bool inDblClick_ = false;
    bool colorBox_ = false;
    int colorBoxEntry_ = -1;
};

} // namespace vexlon::grid
