// How mouse and keys edit the grid: cell selection, mouse down, move, up,
// double click, Del, Tab and typing.
#include "grid/grid_model.h"
#include "storage/symbol_codes.h"

#include <algorithm>
#include <cstdlib>

namespace vexlon::grid {

namespace {
bool isNameChar(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr int kLetterK = 138; // К, С, Т in the engine's code page
constexpr int kLetterS = 145;
constexpr int kLetterT = 146;
} // namespace

// Returns whether the caller may move the cursor to the cell, and MoveCurrent calls SetCursor only
// on true. With the left button up, or in mask mode, only select, typing and atom-placing modes
// accept a cell, and the block shrinks to it. With the left button held, the current mode decides
// which drag starts.
bool GridModel::SelectCell(int col, int row) {
    if (readonly_) return false;
    // The colour box follows the cell under the cursor in these modes before the move is accepted
    // or refused.
    if (mode_ == gmSelect || mode_ == gmTyping || mode_ == gmPlacingAtom) ShowColorInBox(GetCellColor(col, row));
    if (!leftDown_ || UseMask) {
        if (mode_ != gmSelect && mode_ != gmTyping && mode_ != gmPlacingAtom) return false;
        far_ = {col, row};
        blockStart_ = {col, row};
        return true;
    }
    switch (mode_) {
    case gmSelect: {
        // A line under the mouse takes the click before any cell. The line is selected and starts
        // moving, and false leaves the cursor where it was.
        if (TEditedLine* line = LineAt(mouse_.x, mouse_.y)) {
            SelectLine(line);
            SetMode(gmMovingLine);
            return false;
        }
        SelectLine(nullptr);
        // A second click on the cursor cell, with a one-cell block and a symbol there, drags
        // everything joined to it. The offset starts at zero, and MouseMove updates it as the
        // mouse crosses cells.
        if (col == col_ && row == row_ && BlockIsSingleCell() && GetSymbol(col, row) != 0) {
            dragged_ = FragmentAt(col, row);
            rebuildGhosts(dragged_);
            dragOrigin_ = {col, row};
            dragOffset_ = {0, 0};
            SetMode(gmMovingFragment);
        } else if (!InSelectionBlock(col, row)) {
            far_ = {col, row};
            blockStart_ = {col, row};
            SetMode(gmSelectingBlock);
        } else {
            blockStart_ = {col_, row_};
            dragged_ = BlockContents();
            unmarkClipboard();
            rebuildGhosts(dragged_);
            SetMode(gmMovingBlock);
            dragOrigin_ = {col, row};
            dragOffset_ = {0, 0};
        }
        return true;
    }
    // These modes already own the mouse, so the cursor stays put.
    case gmDraggingLineEnd:
    case gmDrawingBond:
        return false;
    case gmNewBond: {
        // A new bond begins with zero length at the clicked cell. Because draggingStart_ is false,
        // MouseMove moves its X2/Y2 end.
        TEditedLine* line = AddLine(col, row, col, row, CurrentLineColor);
        SelectLine(line);
        const uint8_t s = GetSymbol(col, row);
        createdPoints_.clear();
        // An empty cell gets a bare vertex, recorded in createdPoints_ so that MouseUp can remove
        // it if the bond is dropped.
        if (s == 0 || s == ' ') {
            SetSymbol(col, row, kSuperPointSymbol);
            createdPoints_.push_back({col, row});
        }
        draggingStart_ = false;
        SetMode(gmDrawingBond);
        return false;
    }
    case gmTemplateReady:
        // The offset is measured from anchor_, and the same origin is used in MouseMove. For
        // example, with the anchor at (3,4) and a click at (5,4), the offset is (2,0), and MouseUp
        // places every template item two columns right.
        dragOrigin_ = anchor_;
        dragOffset_ = {col - anchor_.col, row - anchor_.row};
        SetMode(gmPlacingTemplate);
        return false;
    default:
        return true;
    }
}

// Cells outside the grid or the cell store are refused before SelectCell can change any state.
bool GridModel::MoveCurrent(int col, int row) {
    if (!InGrid(col, row) || !CellInRange(col, row)) return false;
    if (!SelectCell(col, row)) return false;
    SetCursor(col, row);
    return true;
}

// Returns true only when the caller should show a popup menu, which happens for a right press
// outside fragment dragging and template placing. A right press during those drags rotates the
// dragged list instead, and ghosts are rebuilt so that the preview shows the rotation.
bool GridModel::MouseDown(MouseButton button, int x, int y) {
    if (readonly_) return false;
    mouse_ = {x, y};
    bool popup = false;
    if (button == MouseButton::Left) {
        leftDown_ = true;
    } else if (button == MouseButton::Right) {
        rightDown_ = true;
        if (mode_ == gmMovingFragment) {
            RotateList(dragged_);
            rebuildGhosts(dragged_);
            repaint();
        } else if (mode_ == gmPlacingTemplate) {
            RotateClipboard();
        } else {
            popup = true;
        }
    }
    // A left press within 2 pixels on both axes of an end of the selected line grabs that end.
    // Entering this mode makes a following SelectCell return false, so the cursor stays. If both
    // ends are near, the end wins: with ends at (10,10) and (12,11), a press at (11,10) is near
    // both and moves X2/Y2.
    if (button == MouseButton::Left && mode_ == gmSelect && currentLine_) {
        auto near = [&](PixelPoint p) { return std::abs(x - p.x) <= 2 && std::abs(y - p.y) <= 2; };
        const bool nearStart = near(currentLine_->StartCentre), nearEnd = near(currentLine_->EndCentre);
        if (nearStart || nearEnd) {
            draggingStart_ = !nearEnd;
            createdPoints_.clear();
            SetMode(gmDraggingLineEnd);
        }
    }
    return popup;
}

void GridModel::ClickCell(int x, int y) {
    // Pixels are turned into a cell here so that all cursor moves go through MoveCurrent's checks.
    const CellPos cell = geom_.CellAt(x, y);
    MoveCurrent(cell.col, cell.row);
}

void GridModel::MouseMove(int x, int y) {
    if (readonly_ || UseMask) return;
    const CellPos at = geom_.CellAt(x, y);
    switch (mode_) {
    case gmDraggingLineEnd:
    case gmDrawingBond: {
        TEditedLine* line = currentLine_;
        // A move onto either current end is ignored, so dragging never makes the line collapse
        // here.
        if (!line || !InGrid(at.col, at.row) || !CellInRange(at.col, at.row)) break;
        if ((at.col == line->X1 && at.row == line->Y1) || (at.col == line->X2 && at.row == line->Y2)) break;
        // old is the cell the moving end leaves. firstMove is true while a fresh bond still has
        // zero length, and then its start vertex must stay.
        const CellPos old = draggingStart_ ? CellPos{line->X1, line->Y1} : CellPos{line->X2, line->Y2};
        const bool firstMove = line->X1 == line->X2 && line->Y1 == line->Y2;
        if (draggingStart_) SetLineEnds(line, at.col, at.row, line->X2, line->Y2);
        else SetLineEnds(line, line->X1, line->Y1, at.col, at.row);
        const bool keep = firstMove || anotherLineEndsAt(line, old.col, old.row);
        const uint8_t s = GetSymbol(at.col, at.row);
        // A vertex put into an empty target cell takes the colour of the cell left behind. It is
        // also recorded so that a dropped bond can take it away again.
        if (s == 0 || s == ' ') {
            SetSymbol(at.col, at.row, kSuperPointSymbol);
            SetCellColor(at.col, at.row, GetCellColor(old.col, old.row));
            createdPoints_.push_back(at);
        }
        // Only the bare vertex travels with the end; an atom letter stays put.
        if (!keep && GetSymbol(old.col, old.row) == kSuperPointSymbol) SetSymbol(old.col, old.row, 0);
        repaint();
        break;
    }
    case gmMovingLine: {
        TEditedLine* line = currentLine_;
        if (!line) break;
        // The delta is counted from the cell of the last accepted mouse position. mouse_ advances
        // only after a move succeeds, so a refused step is retried from the same place. For
        // example, grabbed at cell (4,4) with the mouse now on (6,5), the line shifts by 2 columns
        // and 1 row.
        const CellPos from = geom_.CellAt(mouse_.x, mouse_.y);
        const int dx = at.col - from.col, dy = at.row - from.row;
        if (dx == 0 && dy == 0) break;
        const int x1 = line->X1 + dx, y1 = line->Y1 + dy, x2 = line->X2 + dx, y2 = line->Y2 + dy;
        // A line never leaves the grid.
        if (!InGrid(x1, y1) || !InGrid(x2, y2) || !CellInRange(x1, y1) || !CellInRange(x2, y2)) break;
        SetLineEnds(line, x1, y1, x2, y2);
        mouse_ = {x, y};
        SetModified(true);
        break;
    }
    case gmMovingFragment:
    case gmMovingBlock:
    case gmPlacingTemplate: {
        SetModified(false);
        // These drags only track the cell offset from dragOrigin_. A repaint happens only when the
        // mouse crosses into another cell.
        const CellPos offset{at.col - dragOrigin_.col, at.row - dragOrigin_.row};
        if (offset != dragOffset_) {
            dragOffset_ = offset;
            repaint();
        }
        break;
    }
    case gmSelectingBlock:
        // The far corner cannot go above or left of the cursor, or past the last column, row or
        // kLastCell. For example, with the cursor at (5,5), the mouse at (2,9) gives a far corner
        // of (5,9).
        far_ = {std::clamp(at.col, col_, std::min(ColCount - 1, kLastCell)),
                std::clamp(at.row, row_, std::min(RowCount - 1, kLastCell))};
        repaint();
        break;
    default:
        break;
    }
}

void GridModel::MouseUp(MouseButton button) {
    // A right release only clears the flag, because the right press has already acted.
    if (button == MouseButton::Right) {
        rightDown_ = false;
        return;
    }
    if (button != MouseButton::Left) return;
    leftDown_ = false;
    if (readonly_ || UseMask) return;
    // A line move ends here, before the placing branches are checked.
    if (mode_ == gmMovingLine) SetMode(gmSelect);
    bool placed = true;
    if (mode_ == gmPlacingTemplate) {
        PlaceList(clipboard_, dragOffset_.col, dragOffset_.row);
        // The template stays loaded, so further clicks place more copies.
        SetMode(gmTemplateReady);
    } else if (mode_ == gmMovingBlock) {
        // The originals are removed before the copies are placed, so overlapping source and target
        // cells end up holding the moved contents.
        RemoveSources(dragged_);
        PlaceList(dragged_, dragOffset_.col, dragOffset_.row);
        SetMode(gmSelectingBlock);
        // The selection follows the moved block, shifted by the same offset. If its new corner
        // falls off the grid, the cursor and far corner are left as they were.
        const CellPos cursor{blockStart_.col + dragOffset_.col, blockStart_.row + dragOffset_.row};
        const CellPos far{far_.col + dragOffset_.col, far_.row + dragOffset_.row};
        if (InGrid(cursor.col, cursor.row) && CellInRange(cursor.col, cursor.row)) {
            SetCursor(cursor.col, cursor.row);
            far_ = {std::clamp(far.col, cursor.col, std::min(ColCount - 1, kLastCell)),
                    std::clamp(far.row, cursor.row, std::min(RowCount - 1, kLastCell))};
        }
        dragged_.clear();
        ghost_.clear();
    } else if (mode_ == gmMovingFragment) {
        // CutAt collects the fragment again into the clipboard and removes it. Only then is the
        // dragged copy put down at the offset, and the block shrinks to the new cursor.
        CutAt(dragOrigin_.col, dragOrigin_.row);
        PlaceList(dragged_, dragOffset_.col, dragOffset_.row);
        SetMode(gmSelect);
        const CellPos cursor{dragOrigin_.col + dragOffset_.col, dragOrigin_.row + dragOffset_.row};
        if (InGrid(cursor.col, cursor.row) && CellInRange(cursor.col, cursor.row)) {
            SetCursor(cursor.col, cursor.row);
            far_ = cursor;
            blockStart_ = cursor;
        }
        dragged_.clear();
        ghost_.clear();
    } else {
        placed = false;
    }
    if (placed) repaint();
    if (mode_ == gmSelectingBlock) SetMode(gmSelect);
    if ((mode_ == gmDraggingLineEnd || mode_ == gmDrawingBond) && currentLine_) {
        TEditedLine* line = currentLine_;
        // A squared length under 3 covers the same cell and every neighbouring cell, diagonals
        // included. For example, (2,2)-(3,3) gives 2 and is dropped, while (2,2)-(4,2) gives 4 and
        // is kept.
        const int dx = line->X1 - line->X2, dy = line->Y1 - line->Y2;
        const bool duplicate = isDuplicate(line);
        if (dx * dx + dy * dy < 3 || duplicate) {
            // The bond is dropped with the bare vertices that only it held:
            // those the drag put down, and the ends of a bond collapsed by
            // dragging one end onto the other.
            std::vector<CellPos> bare = createdPoints_;
            if (mode_ == gmDraggingLineEnd && !duplicate) {
                bare.push_back({line->X1, line->Y1});
                bare.push_back({line->X2, line->Y2});
            }
            DeleteLine(line);
            removeBarePoints(bare);
            SetMode(gmNewBond);
            // The duplicate message goes out only while duplicateWarned_ is still false, and
            // sending it sets the flag.
            if (duplicate && !duplicateWarned_) {
                duplicateWarned_ = true;
                if (listener_) listener_->GridMessage(kMsgDuplicateBond);
            }
        } else {
            // After a drawn bond the mode stays ready for the next one. A dragged end returns to
            // select mode.
            SetMode(mode_ == gmDrawingBond ? gmNewBond : gmSelect);
        }
    }
    // Cleared on every left release, so that a later drop cannot remove vertices left by an
    // earlier drag.
    createdPoints_.clear();
}

// Empties each listed cell that still shows the bare vertex and is no end of any remaining line.
// Letters and shared vertices are left alone.
void GridModel::removeBarePoints(const std::vector<CellPos>& cells) {
    for (const CellPos& c : cells) {
        if (GetSymbol(c.col, c.row) != kSuperPointSymbol) continue;
        bool used = false;
        for (const auto& l : lines_)
            used |= (l->X1 == c.col && l->Y1 == c.row) || (l->X2 == c.col && l->Y2 == c.row);
        if (!used) SetSymbol(c.col, c.row, 0);
    }
}

// Returns a default request unless the cursor cell holds one of the three engine letters.
// inDblClick_ turns away a nested call made while this one is still running.
ShowRequest GridModel::DblClick() {
    ShowRequest request;
    if (readonly_ || UseMask || inDblClick_) return request;
    inDblClick_ = true;
    bool hit = false;
    if (mode_ == gmSelect) {
        // In select mode, the first line in list order under the last mouse-down position cycles
        // to its next kind, and the letter lookup is skipped.
        for (const auto& line : lines_) {
            if (!line->HitTest(mouse_.x, mouse_.y)) continue;
            SetLineKind(line.get(), NextKind(line->Kind, UseArrows));
            SetModified(true);
            hit = true;
            break;
        }
    }
    if (!hit) {
        const int letter = storage::GridCodeToEngine(GetSymbol(col_, row_));
        if (letter == kLetterK || letter == kLetterS || letter == kLetterT) {
            // Up to four name characters right of the letter form the name, stopping at the first
            // other cell. For example, the letter followed by "ab1" and a blank cell gives "ab1".
            for (int c = col_ + 1; c <= col_ + 4; ++c) {
                const uint8_t s = GetSymbol(c, row_);
                if (!isNameChar(s)) break;
                request.name.push_back(static_cast<char>(s));
            }
            request.kind = letter == kLetterT ? ShowRequest::Kind::Text : ShowRequest::Kind::Structure;
        }
    }
    repaint();
    inDblClick_ = false;
    return request;
}

void GridModel::DeleteCurrentLine() {
    if (readonly_ || !currentLine_) return;
    TEditedLine* line = currentLine_;
    // The following line, wrapping to the first, is chosen before deleting. When the deleted line
    // is the only one, SelectNextLine reselects it, and nothing is selected afterwards.
    SelectNextLine();
    TEditedLine* next = currentLine_ == line ? nullptr : currentLine_;
    DeleteLine(line);
    SelectLine(next);
    SetModified(true);
    repaint();
}

bool GridModel::TabKey() {
    // Tab cycles lines only in select mode with a line selected. Otherwise false lets the caller
    // handle the key.
    if (mode_ != gmSelect || !currentLine_) return false;
    SelectNextLine();
    return true;
}

void GridModel::TypeKey(uint8_t ch) {
    if (readonly_ || mode_ != gmTyping) return;
    // Backspace (code 8) empties the cell left of the cursor and moves onto it. At column 0 it
    // does nothing.
    if (ch == 8) {
        if (col_ > 0) {
            SetSymbol(col_ - 1, row_, 0);
            MoveCurrent(col_ - 1, row_);
        }
        return;
    }
    if (ch < 32) return;
    // Space is stored as 0, the empty cell. Other codes below 32 were already ignored.
    SetSymbol(col_, row_, ch == ' ' ? 0 : ch);
    if (colorBox_ && colorBoxEntry_ >= 0) SetCellColor(col_, row_, ColorBoxEntryColor(colorBoxEntry_));
    // The move runs SelectCell, which shows the next cell's colour in the box and changes
    // colorBoxEntry_. Restoring the saved entry keeps the chosen colour for the next typed letter.
    const int keep = colorBoxEntry_;
    // At the last usable column the cursor stays, so the next key overwrites the same cell.
    if (col_ + 1 < ColCount && col_ + 1 <= kLastCell) MoveCurrent(col_ + 1, row_);
    if (colorBox_) ShowColorBoxEntry(keep);
}

} // namespace vexlon::grid
