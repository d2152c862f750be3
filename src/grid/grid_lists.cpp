// Moving-object lists on the grid: collecting a fragment or a block,
// placing, removing, marking, and the edit commands built on them.
#include "grid/grid_model.h"

#include <algorithm>

namespace vexlon::grid {

namespace {
// Used by FragmentAt to take a second Latin letter as part of the same atom.
bool isLatinLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
} // namespace

// Only line items get a ghost, so symbols are not outlined while dragging.
void GridModel::rebuildGhosts(const MovingList& list) {
    ghost_.clear();
    for (const auto& item : list)
        if (item.hasline) ghost_.push_back({item.line_x1, item.line_y1, item.line_x2, item.line_y2, item.line_color});
}

void GridModel::unmarkClipboard() { UnmarkList(clipboard_); }

// Collects everything joined to (x,y) through line ends. Each line is taken once, guarded by
// Visited, along with each reached non-empty cell. Visited flags are reset at the end so that the
// next call starts clean.
MovingList GridModel::FragmentAt(int x, int y) {
    unmarkClipboard();
    MovingList list;
    auto hasLineItem = [&](uint64_t id) {
        return std::any_of(list.begin(), list.end(), [&](const auto& i) { return i.hasline && i.line == id; });
    };
    auto hasSymbolItem = [&](int cx, int cy) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& i) { return !i.hasline && i.sym_x == cx && i.sym_y == cy; });
    };
    auto addSymbol = [&](int cx, int cy) {
        if (!hasSymbolItem(cx, cy)) list.push_back(TGramolMovingObject::Symbol(cx, cy, cells_[cx][cy]));
    };
    // Depth first, without recursion: a frame is a cell and the next line to try.
    struct Frame {
        int x, y;
        size_t next;
    };
    std::vector<Frame> stack{{x, y, 0}};
    while (!stack.empty()) {
        // f refers into the stack, and push_back may move it. So f.next is advanced before
        // pushing, and the frame resumes with the next line when control returns to it.
        Frame& f = stack.back();
        bool descended = false;
        for (; f.next < lines_.size(); ++f.next) {
            TEditedLine* line = lines_[f.next].get();
            if (line->Visited || !line->StartsOrEndsAt(f.x, f.y)) continue;
            line->Visited = true;
            if (!hasLineItem(line->Id()))
                list.push_back(TGramolMovingObject::Line(line->X1, line->Y1, line->X2, line->Y2, line->Color,
                                                         line->Kind, line->Id()));
            const bool atStart = line->X1 == f.x && line->Y1 == f.y;
            const int ox = atStart ? line->X2 : line->X1, oy = atStart ? line->Y2 : line->Y1;
            ++f.next;
            stack.push_back({ox, oy, 0});
            descended = true;
            break;
        }
        if (descended) continue;
        const int cx = f.x, cy = f.y;
        stack.pop_back();
        // An empty cell adds no item, but lines through it have already been followed.
        if (GetSymbol(cx, cy) == 0) continue;
        // A Latin letter right after the symbol, with no line ending on it, counts as the atom's
        // second letter. For example, C at (4,2) and l at (5,2) move together.
        const bool twoLetters = cx > 0 && isLatinLetter(GetSymbol(cx + 1, cy)) && !anotherLineEndsAt(nullptr, cx + 1, cy);
        addSymbol(cx, cy);
        if (twoLetters) addSymbol(cx + 1, cy);
    }
    for (auto& line : lines_) line->Visited = false;
    return list;
}

// Takes each non-empty cell from the cursor to far_, plus each line with both ends inside the
// block. Lines that cross the border are left out.
MovingList GridModel::BlockContents() const {
    MovingList list;
    for (int c = col_; c <= far_.col; ++c)
        for (int r = row_; r <= far_.row; ++r)
            if (GetSymbol(c, r) != 0) list.push_back(TGramolMovingObject::Symbol(c, r, cells_[c][r]));
    for (const auto& line : lines_)
        if (InSelectionBlock(line->X1, line->Y1) && InSelectionBlock(line->X2, line->Y2))
            list.push_back(TGramolMovingObject::Line(line->X1, line->Y1, line->X2, line->Y2, line->Color, line->Kind,
                                                     line->Id()));
    return list;
}

// Shifts every item by (dx,dy). Lines become new lines with new ids, and only if both ends fit.
// Symbols copy the whole cell record, colour and mark included, and any that fall outside the
// store are skipped.
void GridModel::PlaceList(const MovingList& list, int dx, int dy) {
    SetModified(true);
    for (const auto& item : list) {
        if (item.hasline) {
            const int x1 = item.line_x1 + dx, y1 = item.line_y1 + dy, x2 = item.line_x2 + dx, y2 = item.line_y2 + dy;
            if (InGrid(x1, y1) && InGrid(x2, y2) && CellInRange(x1, y1) && CellInRange(x2, y2))
                AddLine(x1, y1, x2, y2, item.line_color, item.kind);
        } else {
            const int x = item.sym_x + dx, y = item.sym_y + dy;
            if (!CellInRange(x, y)) continue;
            cells_[x][y] = item.cell;
            cellChanged(x, y);
        }
    }
    repaint();
}

void GridModel::RemoveSources(const MovingList& list) {
    SetModified(true);
    for (const auto& item : list) {
        if (item.hasline) {
            // A line is removed only if it is still found by id at its recorded ends, so a line
            // moved since collection survives.
            TEditedLine* line = FindLine(item.line);
            if (line && line->X1 == item.line_x1 && line->Y1 == item.line_y1 && line->X2 == item.line_x2 &&
                line->Y2 == item.line_y2)
                DeleteLine(line);
        } else if (CellInRange(item.sym_x, item.sym_y)) {
            cells_[item.sym_x][item.sym_y] = TGridCell{0, clBlack, false};
            cellChanged(item.sym_x, item.sym_y);
        }
    }
    repaint();
}

void GridModel::MarkList(const MovingList& list) {
    for (const auto& item : list) {
        if (item.hasline) {
            if (TEditedLine* line = FindLine(item.line)) line->Highlighted = true;
        } else {
            SetCellMarked(item.sym_x, item.sym_y, true);
        }
    }
    repaint();
}

// Clears every line highlight, not only those of listed lines. An empty list returns without a
// repaint.
void GridModel::UnmarkList(const MovingList& list) {
    if (list.empty()) return;
    for (const auto& item : list)
        if (!item.hasline) SetCellMarked(item.sym_x, item.sym_y, false);
    for (auto& line : lines_) line->Highlighted = false;
    repaint();
}

void GridModel::FreeList(MovingList& list) {
    // In template modes the marks are left untouched. The modified flag is set only when something
    // is actually discarded.
    if (mode_ != gmTemplateReady && mode_ != gmPlacingTemplate) UnmarkList(list);
    const bool wasEmpty = list.empty();
    list.clear();
    if (!wasEmpty) SetModified(true);
}

void GridModel::SetClipboardList(MovingList list) {
    FreeList(clipboard_);
    clipboard_ = std::move(list);
    rebuildGhosts(clipboard_);
}

void GridModel::RotateClipboard() {
    RotateList(clipboard_);
    rebuildGhosts(clipboard_);
    repaint();
}

// anchor_ records the source cell, so a paste shifts by target minus anchor. A one-cell block
// copies the joined fragment, and a larger block copies its contents.
void GridModel::CopyAt(int col, int row) {
    FreeList(clipboard_);
    anchor_ = {col, row};
    clipboard_ = BlockIsSingleCell() ? FragmentAt(col, row) : BlockContents();
    rebuildGhosts(clipboard_);
    MarkList(clipboard_);
}

void GridModel::CutAt(int col, int row) {
    FreeList(clipboard_);
    anchor_ = {col, row};
    // A block one column or one row wide, a single cell included, cuts the joined fragment rather
    // than the block.
    const bool thin = far_.col == col_ || far_.row == row_;
    clipboard_ = thin ? FragmentAt(col, row) : BlockContents();
    rebuildGhosts(clipboard_);
    MarkList(clipboard_);
    RemoveSources(clipboard_);
}

void GridModel::PasteAt(int col, int row) {
    // For example, with the anchor at (2,3), a paste at (6,3) shifts every item by (4,0).
    PlaceList(clipboard_, col - anchor_.col, row - anchor_.row);
    repaint();
}

std::optional<CellPos> GridModel::CommandCell() const {
    // Typing mode, or select mode with no line, acts on the cursor cell. With a selected line, the
    // command acts at the line's start. In any other case nothing happens.
    if (mode_ == gmTyping || (mode_ == gmSelect && !currentLine_)) return CellPos{col_, row_};
    if (currentLine_) return CellPos{currentLine_->X1, currentLine_->Y1};
    return std::nullopt;
}

// Mask mode lets the student only move the cursor and type into editable
// cells, so the commands that move whole pieces are off there.
void GridModel::CommandCopy() {
    if (readonly_ || UseMask) return;
    if (auto cell = CommandCell()) CopyAt(cell->col, cell->row);
}

void GridModel::CommandCut() {
    if (readonly_ || UseMask) return;
    if (auto cell = CommandCell()) CutAt(cell->col, cell->row);
}

void GridModel::CommandPaste(int targetCol, int targetRow) {
    if (readonly_ || UseMask) return;
    // The target comes from the caller. CommandCell only decides whether pasting is allowed.
    if (CommandCell()) PasteAt(targetCol, targetRow);
}

void GridModel::CommandDelete() {
    if (readonly_ || UseMask) return;
    // Delete clears only multi-cell blocks; a single cursor cell is left alone.
    if (CommandCell() && !BlockIsSingleCell()) RemoveSources(BlockContents());
}

// The template becomes the clipboard, and anchor_ is the point MouseDown offsets from when placing
// it.
void GridModel::InsertTemplate(MovingList list, CellPos anchor) {
    if (readonly_ || UseMask) return;
    SetClipboardList(std::move(list));
    anchor_ = anchor;
    SetMode(gmTemplateReady);
}

void GridModel::PlaceLetters(const std::string& letters, const std::string& id) {
    const int row = row_;
    int col = col_;
    // Letters take the dialog colour when an id follows and the answer colour when none does. Id
    // characters always take the answer colour.
    const TColor letterColour = id.empty() ? ColorOfIndex(kAnswerColorIndex) : ColorOfIndex(kDialogColorIndex);
    // The colour goes first so that a node letter still turns red in graph mode.
    for (size_t i = 0; i < letters.size() && i < 2; ++i, ++col) {
        SetCellColor(col, row, letterColour);
        SetSymbol(col, row, static_cast<uint8_t>(letters[i]));
    }
    for (char ch : id) {
        SetCellColor(col, row, ColorOfIndex(kAnswerColorIndex));
        SetSymbol(col, row, static_cast<uint8_t>(ch));
        ++col;
    }
    repaint();
}

// Checks the cells PlaceLetters would give the id, starting after at most two letters. A cell
// counts as free when it is empty or a space, and an empty id always fits.
bool GridModel::CellsFreeForId(size_t letterCount, size_t idLength) const {
    const int first = col_ + static_cast<int>(std::min<size_t>(letterCount, 2));
    for (size_t i = 0; i < idLength; ++i) {
        const int c = first + static_cast<int>(i);
        if (!InGrid(c, row_) || !CellInRange(c, row_)) return false;
        const uint8_t s = GetSymbol(c, row_);
        if (s != 0 && s != ' ') return false;
    }
    return true;
}

} // namespace vexlon::grid
