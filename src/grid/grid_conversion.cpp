// The grid as the engine's picture and back, and the answer files.
#include "grid/grid_model.h"
#include "storage/safe_file.h"
#include "storage/symbol_codes.h"
#include "storage/block_file.h"

#include <algorithm>
#include <climits>

namespace vexlon::grid {

namespace {
storage::PictureItem item(int code, int colourIndex, int x, int y) {
    storage::PictureItem it;
    it.Code = static_cast<int16_t>(code);
    it.ColorIndex = static_cast<int16_t>(colourIndex);
    it.X = static_cast<int16_t>(x);
    it.Y = static_cast<int16_t>(y);
    return it;
}
// The picture's row field holds at most 127.
constexpr int kMaxPictureRow = 127;
} // namespace

// Clears every cell's Marked flag and repaints before converting. Doubling needs at least one
// line, shifting is dropped when there are no lines, and only the first 128 columns and rows are
// read.
storage::Picture GridModel::BuildPicture(bool shift, bool dbl) {
    for (auto& column : cells_)
        for (auto& cell : column) cell.Marked = false;
    repaint();

    const bool anyLine = !lines_.empty();
    const int scale = dbl && anyLine ? 2 : 1;
    if (!anyLine) shift = false;
    const int lastCol = std::min(127, ColCount - 1), lastRow = std::min(127, RowCount - 1);

    // Units in walk order; the list is grown at its head, so the result is
    // the reverse, with each long bond's pair kept start first.
    std::vector<std::vector<storage::PictureItem>> units;

    // Mask mode lists only symbol cells in the editable colour, row by row, as one sequence on row
    // 1: each symbol sits at x = 2k and is followed by '_' at 2k+1, with '-' written as '_'. Lines
    // are left out. Example: C then O give C at 2, '_' at 3, O at 4 and '_' at 5.
    if (UseMask) {
        int k = 0;
        for (int r = 0; r <= lastRow; ++r)
            for (int c = 0; c <= lastCol; ++c) {
                const TGridCell& cell = cells_[c][r];
                int code = storage::GridCodeToEngine(cell.Symbol);
                if (cell.Color != clEditable || code == 0) continue;
                ++k;
                if (code == '-') code = '_';
                units.push_back({item(code, kAnswerColorIndex, 2 * k, 1)});
                units.push_back({item('_', kAnswerColorIndex, 2 * k + 1, 1)});
            }
    } else {
        // Doubled rows above 63 would not fit the picture's 7-bit row field;
        // such a drawing is moved up as a whole instead of being corrupted.
        int rowShift = 0;
        if (scale == 2) {
            int minRow = INT_MAX, maxRow = -1;
            for (int c = 0; c <= lastCol; ++c)
                for (int r = 0; r <= lastRow; ++r)
                    if (storage::GridCodeToEngine(cells_[c][r].Symbol) != 0) minRow = std::min(minRow, r), maxRow = std::max(maxRow, r);
            for (const auto& line : lines_) {
                minRow = std::min({minRow, line->Y1, line->Y2});
                maxRow = std::max({maxRow, line->Y1, line->Y2});
            }
            // Example: rows 60 to 70, doubled, reach 140, so every row moves up by 60 and lands in
            // 0 to 20; a drawing whose rows differ by more than 63 still fails the final check.
            if (maxRow * scale > kMaxPictureRow) rowShift = minRow;
        }
        // With shift, a row of adjacent symbols stays adjacent in the picture:
        // the first symbol of the row at a line's end keeps its place, the
        // others line up beside it ("CH3" with its bond on C, "HO" with its
        // bond on O), and lines that end on the others follow them ("COO"
        // between two bonds stays one row).
        auto shiftedX = [&](int c, int r) {
            // Example with scale 2: "CH3" in columns 4 to 6, with a line ending on column 4, puts
            // C at 8, H at 9 and 3 at 10, where plain doubling would give 8, 10 and 12. A row with
            // no line end is anchored on its first symbol.
            if (!shift || GetSymbol(c, r) == 0) return scale * c;
            int first = c;
            while (first > 0 && GetSymbol(first - 1, r) != 0) --first;
            int last = c;
            while (last < lastCol && GetSymbol(last + 1, r) != 0) ++last;
            int anchor = first;
            for (int k = first; k <= last; ++k)
                if (anotherLineEndsAt(nullptr, k, r)) {
                    anchor = k;
                    break;
                }
            return scale * anchor + (c - anchor);
        };
        for (int c = 0; c <= lastCol; ++c)
            for (int r = 0; r <= lastRow; ++r) {
                const TGridCell& cell = cells_[c][r];
                const int code = storage::GridCodeToEngine(cell.Symbol);
                if (code == 0) continue;
                units.push_back({item(code, ColorIndexOf(cell.Color), shiftedX(c, r), scale * (r - rowShift))});
            }
        for (const auto& line : lines_) {
            const int dx = line->X1 - line->X2, dy = line->Y1 - line->Y2;
            const int len2 = dx * dx + dy * dy;
            const int colour = ColorIndexOf(line->Color);
            // In doubled pictures, and for lines not spanning exactly two cells straight (length
            // squared 4) or diagonally (8), a line becomes a pair of long-bond items whose code is
            // 500 plus the kind read as a signed byte: 1 gives 501, 255 gives 499.
            if (dbl || (len2 != 4 && len2 != 8)) {
                const int code = 500 + static_cast<int8_t>(line->Kind);
                units.push_back({item(code, colour, shiftedX(line->X1, line->Y1), scale * (line->Y1 - rowShift)),
                                 item(code, colour, shiftedX(line->X2, line->Y2), scale * (line->Y2 - rowShift))});
                continue;
            }
            // A short bond becomes one item at the midpoint cell, with direction 0 for horizontal,
            // 2 for vertical, 3 when X and Y grow together and 1 for the other diagonal. Example:
            // a double bond from (2,5) to (4,7) gives direction 3 and code 255 + 2 + 9 = 266 at
            // (3,6).
            const int mx = (line->X1 + line->X2) / 2, my = (line->Y1 + line->Y2) / 2;
            int direction = 1;
            if (line->Y1 == line->Y2) direction = 0;
            else if (line->X1 == line->X2) direction = 2;
            else if (line->X2 - line->X1 == line->Y2 - line->Y1) direction = 3;
            // A short bond cannot carry a direction or pass over a symbol, so such lines are
            // reported and left out.
            if (IsDirectedKind(line->Kind)) {
                if (listener_) listener_->GridMessage(kMsgDirectedShortBond);
                continue;
            }
            if (GetSymbol(mx, my) != 0) {
                if (listener_) listener_->GridMessage(kMsgSymbolUnderShortBond);
                continue;
            }
            if (line->Kind < 1 || line->Kind > 3) continue;
            units.push_back({item(255 + line->Kind + 3 * direction, colour, mx, my)});
        }
    }

    storage::Picture picture;
    // Units go out in reverse walk order, each unit's items in their own order, so a long bond's
    // start stays before its end.
    for (auto it = units.rbegin(); it != units.rend(); ++it) picture.insert(picture.end(), it->begin(), it->end());
    // Checked only after the whole picture is built; X may reach 255 and the row 127.
    for (const auto& p : picture)
        if (p.Y > kMaxPictureRow || p.X > 255) throw GridError("The structure does not fit the engine's field");
    return picture;
}

// An existing line between the same cells, in either direction, is reused. Colour index 0 or 16
// removes it; any other colour adds or updates it, and the grid is marked modified either way.
void GridModel::placeLineFromPicture(int x1, int y1, int x2, int y2, int colourIndex, uint8_t kind) {
    TEditedLine* existing = nullptr;
    for (const auto& line : lines_) {
        if ((line->X1 == x1 && line->Y1 == y1 && line->X2 == x2 && line->Y2 == y2) ||
            (line->X1 == x2 && line->Y1 == y2 && line->X2 == x1 && line->Y2 == y1)) {
            existing = line.get();
            break;
        }
    }
    if (colourIndex == 0 || colourIndex == 16) {
        if (existing) DeleteLine(existing);
    } else {
        if (!existing) existing = AddLine(x1, y1, x2, y2);
        existing->Color = ColorOfIndex(colourIndex);
        existing->Kind = kind;
    }
    SetModified(true);
}

// A probe pass changes no cell beyond the optional Clear and only reports whether every coordinate
// is even. Otherwise each item goes onto the grid; after the first failing item the rest are
// skipped, and the conversion ends with a cleared grid and a GridError.
bool GridModel::ShowPicture(const storage::Picture& picture, bool probe, bool clear, bool halve, int background) {
    if (clear) Clear();
    bool result = true;
    bool error = false;
    const size_t n = picture.size();
    auto position = [&](const storage::PictureItem& it, int& x, int& y) {
        // A negative coordinate must not become 0 by halving.
        if (it.X < 0 || it.Y < 0) return false;
        x = it.X, y = it.Y;
        if (halve) x /= 2, y /= 2;
        return x >= 0 && y >= 0 && x < ColCount && y < RowCount && CellInRange(x, y);
    };
    for (size_t i = 0; i < n; ++i) {
        const storage::PictureItem& it = picture[i];
        if (probe) {
            if (it.X % 2 != 0 || it.Y % 2 != 0) result = false;
            continue;
        }
        int x, y;
        if (!position(it, x, y)) error = true;
        if (error) continue;
        // Items in the background colour get index 0, which removes a bond at that place.
        const int colourIndex = it.ColorIndex == background ? 0 : it.ColorIndex;
        const TColor colour = ColorOfIndex(colourIndex);
        const int code = it.Code;
        auto setCell = [&](int symbol) {
            cells_[x][y].Symbol = static_cast<uint8_t>(symbol);
            cells_[x][y].Color = colour;
            SetModified(true);
            cellChanged(x, y);
        };
        if (code >= 0 && code <= 255) {
            setCell(storage::EngineCodeToGrid(code));
        } else if (storage::IsShortBondCode(code)) {
            // The inverse of BuildPicture's short-bond code: 266 gives d 3 and m 2, a double bond
            // from (x-1, y-1) to (x+1, y+1).
            const int d = (code - 256) / 3, m = (code - 256) % 3 + 1;
            static const int ends[4][4] = {{-1, 0, 1, 0}, {-1, 1, 1, -1}, {0, -1, 0, 1}, {-1, -1, 1, 1}};
            const int x1 = x + ends[d][0], y1 = y + ends[d][1], x2 = x + ends[d][2], y2 = y + ends[d][3];
            // A bond whose end falls off the grid does not fit it.
            if (!InGrid(x1, y1) || !InGrid(x2, y2) || !CellInRange(x1, y1) || !CellInRange(x2, y2)) {
                error = true;
                continue;
            }
            placeLineFromPicture(x1, y1, x2, y2, colourIndex, static_cast<uint8_t>(m));
        } else if (code == storage::kSuperPointCode) {
            setCell(kSuperPointSymbol);
        } else if (storage::IsLongBondCode(code)) {
            int x2, y2;
            // A long bond's end is the next item, which is consumed along with it; without a
            // usable partner, both are dropped and the conversion fails.
            if (i + 1 >= n || !position(picture[i + 1], x2, y2)) {
                error = true;
                ++i;
                continue;
            }
            ++i;
            // The signed-byte step turns 499 back into kind 255.
            placeLineFromPicture(x, y, x2, y2, colourIndex, static_cast<uint8_t>(static_cast<int8_t>(code - 500)));
        } else if ((code >= 268 && code <= 277) || (code >= 279 && code <= 496)) {
            setCell(storage::EngineCodeToGrid(code));
        } else {
            error = true;
        }
    }
    if (probe) return result;
    if (error) {
        Clear();
        if (listener_) listener_->GridStatus(kMsgUnableToConvert);
        throw GridError(kMsgCannotConvert);
    }
    if (listener_) listener_->GridStatus("");
    repaint();
    return result;
}

// With a slot, the open file is closed and reopened on name, created when missing, and the picture
// is written in place at record 0. Otherwise the file is read whole into memory, or started empty,
// written over from record 0 and then written back whole.
void GridModel::writePicture(const storage::Picture& picture, const std::filesystem::path& name, storage::BlockFile* slot) {
    int16_t record = 0;
    if (slot) {
        // The engine's own answer structure file, which it keeps open: written in place.
        if (slot->isOpen()) slot->close();
        std::error_code ec;
        const bool exists = std::filesystem::exists(name, ec);
        slot->open(name, exists ? storage::BlockFile::Mode::ReadWrite : storage::BlockFile::Mode::Create);
        storage::WritePicture(picture, *slot, record, 0);
        return;
    }
    // A student's answer file: the picture goes over the old content from
    // record 0 on, and the whole file replaces the old one.
    auto image = std::make_shared<std::vector<uint8_t>>();
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) *image = storage::ReadWholeFile(name);
    storage::BlockFile file;
    file.openImage(image, name);
    storage::WritePicture(picture, file, record, 0);
    file.close();
    storage::WriteWholeFile(name, *image);
}

void GridModel::WriteAnswerFile(const std::filesystem::path& name, bool shift, bool dbl, storage::BlockFile* slot) {
    storage::Picture picture = BuildPicture(shift, dbl);
    // No items, or a single item with code 0, count as nothing to analyse.
    if (picture.empty() || (picture.size() == 1 && picture[0].Code == 0)) throw GridError(kMsgNothingToAnalyze);
    writePicture(picture, name, slot);
}

void GridModel::WriteHintAnswer(const std::filesystem::path& name, storage::BlockFile* slot) {
    // A fixed picture: the letters H, I, N and T in cells 2 to 5 of row 2.
    storage::Picture picture = {item('H', kAnswerColorIndex, 2, 2), item('I', kAnswerColorIndex, 3, 2),
                       item('N', kAnswerColorIndex, 4, 2), item('T', kAnswerColorIndex, 5, 2)};
    writePicture(picture, name, slot);
}

void GridModel::ShowLoadedPicture(const storage::ReadPictureResult& picture) {
    // The probe pass clears the grid and tells whether all coordinates are even; such a picture is
    // taken as doubled and shown halved. Loading is not an edit, so the modified flag is reset.
    const bool even = ShowPicture(picture.items, true, true, false, picture.background);
    ShowPicture(picture.items, false, false, even, picture.background);
    repaint();
    SetModified(false);
}

void GridModel::LoadAnswerFile(const std::filesystem::path& name, int16_t record) {
    Clear();
    storage::BlockFile file;
    file.open(name, storage::BlockFile::Mode::ReadOnly);
    file.seek(record);
    storage::ReadPictureResult picture = storage::ReadPicture(file);
    file.close();
    ShowLoadedPicture(picture);
}

} // namespace vexlon::grid
