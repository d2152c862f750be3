// The grid model: cells, properties, lines, editing state, colour box and
// the grid stream.
#include "grid/grid_model.h"

#include <algorithm>

namespace vexlon::grid {

// These messages reach the user through the listener's GridMessage. The duplicate-bond one is sent
// from MouseUp.
const char* const kMsgDuplicateBond =
    "Two bonds are not allowed to exist with the same start and end positions. \r\rAfter such attempt one bond "
    "will be deleted and grid will switch to \"New Bond\" mode";
const char* const kMsgDirectedShortBond =
    "You are not allowed to make directed short bonds. These lines will not be included in the structure.";
const char* const kMsgSymbolUnderShortBond =
    "You are not allowed to put symbols under the lines that have size of 2 or Square root of 8 sizeSuch lines "
    "will not be included in the structure.";
const char* const kMsgNothingToAnalyze = "Nothing to analyze";
const char* const kMsgCannotConvert = "Can't convert object";
const char* const kMsgUnableToConvert = "Unable to convert object to structure";

// The editable entry maps to clEditable. Every other entry is a palette index, and ColorBoxEntryOf
// maps the other way.
TColor ColorBoxEntryColor(int entry) {
    if (entry == kColorBoxEditable) return clEditable;
    return ColorOfIndex(entry);
}

int ColorBoxEntryOf(TColor colour) {
    if (colour == clEditable) return kColorBoxEditable;
    return ColorIndexOf(colour);
}

GridModel::GridModel() {
    // Clear sets the modified flag, so it is reset here and a new model starts unmodified.
    Clear();
    modified_ = false;
}

GridModel::~GridModel() {
    // destroying_ stops SetModified from notifying the listener while the model is being torn
    // down.
    destroying_ = true;
}

void GridModel::repaint() {
    if (listener_) listener_->GridRepaint();
}

void GridModel::cellChanged(int col, int row) {
    if (listener_) listener_->GridCellChanged(col, row);
}

// ---- Cells ----

uint8_t GridModel::GetSymbol(int col, int row) const {
    // Cells outside the store read as empty, which lets neighbour checks run past the edge.
    if (!CellInRange(col, row)) return 0;
    return cells_[col][row].Symbol;
}

void GridModel::SetSymbol(int col, int row, uint8_t code) {
    // In mask mode only cells coloured editable accept symbols. The modified flag is set even for
    // a cell out of range.
    if (UseMask && GetCellColor(col, row) != clEditable) return;
    SetModified(true);
    if (!CellInRange(col, row)) return;
    cells_[col][row].Symbol = code;
    // In graph mode, a node letter forces the dialog colour onto its cell.
    if (IsGraph && NodeLetterIndex(code) >= 0) cells_[col][row].Color = ColorOfIndex(kDialogColorIndex);
    cellChanged(col, row);
}

TColor GridModel::GetCellColor(int col, int row) const {
    // Cells outside the store read as green.
    if (!CellInRange(col, row)) return clGreen;
    return cells_[col][row].Color;
}

void GridModel::SetCellColor(int col, int row, TColor colour) {
    // In mask mode colours are frozen, which also keeps the editable cells fixed.
    if (UseMask) return;
    SetModified(true);
    if (!CellInRange(col, row)) return;
    cells_[col][row].Color = colour;
    cellChanged(col, row);
}

void GridModel::SetCellMarked(int col, int row, bool marked) {
    SetModified(true);
    if (!CellInRange(col, row)) return;
    cells_[col][row].Marked = marked;
    cellChanged(col, row);
}

void GridModel::Clear() {
    // The selection is cleared before lines_ is emptied, so currentLine_ never points at a
    // destroyed line. The cursor position itself is kept.
    if (currentLine_) currentLine_->Selected = false;
    currentLine_ = nullptr;
    for (auto& column : cells_)
        for (auto& cell : column) cell = TGridCell{};
    lines_.clear();
    // Nothing is left to be selected: the block shrinks to the cursor.
    far_ = blockStart_ = {col_, row_};
    SetModified(true);
    repaint();
}

// ---- Properties ----

void GridModel::SetReadonly(bool value) {
    readonly_ = value;
    repaint();
}

void GridModel::SetGridSize(int n) {
    // Sizes outside 1 to 3 are ignored. Line pixel positions depend on the cell size, so they are
    // recomputed.
    if (n < 1 || n > 3) return;
    gridSize_ = n;
    const GridSizeRow& row = GridSizeTable(n);
    geom_.w = row.colWidth;
    geom_.h = row.rowHeight;
    recomputeLines();
    if (listener_) listener_->GridGeometryChange();
    repaint();
}

void GridModel::SetGridLineWidth(int width) {
    // A negative width is stored as 0.
    geom_.g = std::max(0, width);
    recomputeLines();
    if (listener_) listener_->GridGeometryChange();
    repaint();
}

void GridModel::recomputeLines() {
    for (auto& line : lines_) line->Recompute(geom_);
}

void GridModel::SetModified(bool value) {
    modified_ = value;
    if (!destroying_ && listener_) listener_->GridModifiedChange(value);
}

// ---- Lines ----

TEditedLine* GridModel::AddLine(int x1, int y1, int x2, int y2, TColor colour, uint8_t kind) {
    // Ids count up from nextLineId_, and FindLine treats 0 as no line. lines_ owns the line, and
    // the returned pointer lasts until DeleteLine or Clear.
    auto line = std::make_unique<TEditedLine>(nextLineId_++);
    line->X1 = x1, line->Y1 = y1, line->X2 = x2, line->Y2 = y2;
    line->Color = colour;
    line->Kind = kind;
    line->Recompute(geom_);
    lines_.push_back(std::move(line));
    return lines_.back().get();
}

void GridModel::DeleteLine(TEditedLine* line) {
    if (!line) return;
    // The selection is dropped first so that currentLine_ cannot outlive the line.
    if (line == currentLine_) currentLine_ = nullptr;
    auto it = std::find_if(lines_.begin(), lines_.end(), [&](const auto& p) { return p.get() == line; });
    if (it != lines_.end()) lines_.erase(it);
    repaint();
}

TEditedLine* GridModel::FindLine(uint64_t id) const {
    if (id == 0) return nullptr;
    for (const auto& line : lines_)
        if (line->Id() == id) return line.get();
    return nullptr;
}

void GridModel::SetLineEnds(TEditedLine* line, int x1, int y1, int x2, int y2) {
    line->X1 = x1, line->Y1 = y1, line->X2 = x2, line->Y2 = y2;
    // Pixel ends are recomputed from the current geometry after every coordinate change.
    line->Recompute(geom_);
    repaint();
}

void GridModel::SetLineKind(TEditedLine* line, uint8_t kind) {
    line->Kind = kind;
    // In graph mode, directed kinds turn the line red and kinds 1 to 3 turn it green. Other kinds
    // keep their colour.
    if (IsGraph) {
        if (IsDirectedKind(kind)) line->Color = clRed;
        else if (kind >= 1 && kind <= 3) line->Color = clGreen;
    }
    repaint();
}

void GridModel::SetLineColor(TEditedLine* line, TColor colour) {
    if (line->Color == colour) return;
    line->Color = colour;
    repaint();
}

void GridModel::SelectLine(TEditedLine* line) {
    // Only one line is selected at a time, because the previous one loses its flag first.
    if (currentLine_) currentLine_->Selected = false;
    currentLine_ = line;
    if (line) {
        line->Selected = true;
        if (colorBox_) ShowColorInBox(line->Color);
    }
    repaint();
}

void GridModel::SelectNextLine() {
    if (!currentLine_ || lines_.empty()) return;
    auto it = std::find_if(lines_.begin(), lines_.end(), [&](const auto& p) { return p.get() == currentLine_; });
    if (it == lines_.end()) return;
    ++it;
    // After the last line, the selection wraps to the first.
    SelectLine(it == lines_.end() ? lines_.front().get() : it->get());
}

TEditedLine* GridModel::LineAt(int x, int y) const {
    // When lines overlap, the earliest in the list wins.
    for (const auto& line : lines_)
        if (line->HitTest(x, y)) return line.get();
    return nullptr;
}

// except may be null, and then every line counts.
bool GridModel::anotherLineEndsAt(const TEditedLine* except, int col, int row) const {
    for (const auto& line : lines_)
        if (line.get() != except && line->StartsOrEndsAt(col, row)) return true;
    return false;
}

// Only the same orientation counts as a duplicate. (1,1)-(3,1) and (3,1)-(1,1) are not duplicates.
bool GridModel::isDuplicate(const TEditedLine* l) const {
    for (const auto& line : lines_)
        if (line.get() != l && line->X1 == l->X1 && line->Y1 == l->Y1 && line->X2 == l->X2 && line->Y2 == l->Y2)
            return true;
    return false;
}

// ---- Editing state ----

void GridModel::SetMode(TGridMode mode) {
    const TGridMode previous = mode_;
    switch (mode) {
    case gmSelect:
        // Coming back from a line drag keeps the line selected, so the user can go on editing it.
        if (previous != gmMovingLine && previous != gmDraggingLineEnd && previous != gmDrawingBond) SelectLine(nullptr);
        break;
    case gmTyping:
    case gmPlacingAtom:
    case gmNewBond:
        // These modes drop the clipboard marks and any line selection before they start.
        unmarkClipboard();
        SelectLine(nullptr);
        break;
    case gmDraggingLineEnd:
    case gmDrawingBond:
        unmarkClipboard();
        break;
    default:
        break;
    }
    mode_ = mode;
    if (listener_) listener_->GridModeChange(mode);
    repaint();
}

void GridModel::SetCursor(int col, int row) {
    col_ = col, row_ = row;
    // The cursor is the block's near corner.
    far_ = {std::max(far_.col, col), std::max(far_.row, row)};
    if (listener_) listener_->GridCursorMoved(col, row);
    repaint();
}

void GridModel::SetSelectionBlock(int col1, int row1, int col2, int row2) {
    col_ = col1, row_ = row1;
    // The far corner takes the larger of each pair, and the first pair becomes the cursor.
    far_ = {std::max(col1, col2), std::max(row1, row2)};
    blockStart_ = {col1, row1};
    if (listener_) listener_->GridCursorMoved(col_, row_);
    repaint();
}

bool GridModel::InSelectionBlock(int col, int row) const {
    return col >= col_ && col <= far_.col && row >= row_ && row <= far_.row;
}

// ---- Colour box ----

void GridModel::AttachColorBox(bool attached) {
    colorBox_ = attached;
    // -1 means no entry is chosen, and TypeKey then leaves cell colours unchanged.
    colorBoxEntry_ = -1;
}

void GridModel::ShowColorBoxEntry(int entry) {
    colorBoxEntry_ = entry;
    if (listener_) listener_->GridColorBoxShow(entry);
}

void GridModel::ShowColorInBox(TColor colour) {
    if (!colorBox_) return;
    ShowColorBoxEntry(ColorBoxEntryOf(colour));
}

void GridModel::ColorBoxChange(int entry) {
    // Entries outside 0 to kColorBoxEditable are ignored.
    if (entry < 0 || entry > kColorBoxEditable) return;
    colorBoxEntry_ = entry;
    const TColor colour = ColorBoxEntryColor(entry);
    if (mode_ == gmSelect && currentLine_) SetLineColor(currentLine_, colour);
    if (mode_ == gmTyping || mode_ == gmPlacingAtom) SetCellColor(col_, row_, colour);
    // New bonds take this colour from now on.
    CurrentLineColor = colour;
    // In select mode every cell of the block is recoloured, along with each line lying wholly
    // inside it.
    if (mode_ == gmSelect) {
        for (int c = col_; c <= far_.col; ++c)
            for (int r = row_; r <= far_.row; ++r) SetCellColor(c, r, CurrentLineColor);
        for (const auto& line : lines_)
            if (InSelectionBlock(line->X1, line->Y1) && InSelectionBlock(line->X2, line->Y2))
                line->Color = CurrentLineColor;
    }
    SetModified(true);
    repaint();
}

// ---- Grid stream ----

using storage::AppendI32;
using storage::ComponentObject;
using storage::ComponentWriter;
using storage::ReadComponent;

namespace {
constexpr int64_t kPlainLineStreamSize = 84; // a green line of small coordinates, no kind word
}

void GridModel::SaveToStream(std::vector<uint8_t>& out) const {
    // Layout: column and row counts, a cell count, then column, row and cell record for each
    // stored cell. After that come the line count and, for each line, a component object followed
    // by its kind word.
    AppendI32(out, ColCount);
    AppendI32(out, RowCount);
    // Only the first 128 columns and rows are saved. The counting pass uses the same filter as the
    // writing pass, so the count matches the records.
    const int lastCol = std::min(127, ColCount - 1), lastRow = std::min(127, RowCount - 1);
    int32_t count = 0;
    for (int c = 0; c <= lastCol; ++c)
        for (int r = 0; r <= lastRow; ++r)
            if (cells_[c][r].Symbol != 0 || cells_[c][r].Color == clEditable) ++count;
    AppendI32(out, count);
    for (int c = 0; c <= lastCol; ++c)
        for (int r = 0; r <= lastRow; ++r) {
            const TGridCell& cell = cells_[c][r];
            if (cell.Symbol == 0 && cell.Color != clEditable) continue;
            AppendI32(out, c);
            AppendI32(out, r);
            WriteCellRecord(out, cell);
        }
    AppendI32(out, static_cast<int32_t>(lines_.size()));
    for (const auto& line : lines_) {
        ComponentWriter w(out, "TEditedLine");
        // The bounds are written as zero. Only the colour and the ends carry data, in X1, X2, Y1,
        // Y2 order.
        w.Integer("Left", 0);
        w.Integer("Top", 0);
        w.Integer("Width", 0);
        w.Integer("Height", 0);
        w.Color("Color", line->Color);
        w.Integer("X1", line->X1);
        w.Integer("X2", line->X2);
        w.Integer("Y1", line->Y1);
        w.Integer("Y2", line->Y2);
        w.End();
        AppendI32(out, line->Kind);
    }
}

void GridModel::LoadFromStream(storage::ByteReader& in) {
    // Clear runs first, so a short or broken stream leaves an empty grid.
    Clear();
    int32_t cols, rows, n;
    if (!in.i32(cols) || !in.i32(rows) || !in.i32(n)) {
        repaint();
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t c, r;
        TGridCell cell;
        // Reading stops at the first cell that is truncated or out of range, and cells read before
        // it are kept.
        if (!in.i32(c) || !in.i32(r) || !ReadCellRecord(in, cell)) break;
        // Negative positions would fall outside the store.
        if (c < 0 || r < 0 || c >= ColCount || r >= RowCount || c >= kStoreSize || r >= kStoreSize) break;
        cells_[c][r] = cell;
    }
    int32_t m;
    if (in.i32(m) && m > 0) {
        // When exactly 84 bytes per line remain, the stream is taken to have no kind words. For
        // example, two lines with 168 bytes left are read as having none.
        const bool noKinds = static_cast<int64_t>(in.remaining()) == kPlainLineStreamSize * m;
        for (int32_t i = 0; i < m; ++i) {
            ComponentObject obj;
            if (!ReadComponent(in, obj)) break;
            auto get = [&](const char* name, int64_t fallback) { return obj.Integer(name).value_or(fallback); };
            const int64_t x1 = get("X1", -1), y1 = get("Y1", -1), x2 = get("X2", -1), y2 = get("Y2", -1);
            int32_t kind = kKindSingle;
            bool kindOk = noKinds || in.i32(kind);
            // A line that would leave the cell store is dropped rather than
            // carried into pictures with coordinates the engine cannot hold.
            if (CellInRange(static_cast<int>(std::clamp<int64_t>(x1, -1, 1000)), static_cast<int>(std::clamp<int64_t>(y1, -1, 1000))) &&
                CellInRange(static_cast<int>(std::clamp<int64_t>(x2, -1, 1000)), static_cast<int>(std::clamp<int64_t>(y2, -1, 1000)))) {
                TEditedLine* line = AddLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                                            static_cast<int>(y2), static_cast<TColor>(get("Color", clGreen)));
                if (!noKinds && kindOk) {
                    // Only the low byte of the kind word is used, and an unknown kind falls back
                    // to a single bond.
                    const uint8_t k = static_cast<uint8_t>(kind & 0xFF);
                    SetLineKind(line, IsValidKind(k) ? k : kKindSingle);
                }
            }
            // After a failed kind read the stream is out of step, so the remaining lines are not
            // read.
            if (!kindOk) break;
        }
    }
    repaint();
}

} // namespace vexlon::grid
