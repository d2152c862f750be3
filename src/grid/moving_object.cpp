/*
 * Computes the bounding extent of a moving list, turns a list a quarter turn about the middle of
 * that extent, and writes and reads the stored form of items. Each stored item is a named-field
 * component stream, then one kind byte, then a 12-byte cell record; reading goes back through the
 * same three parts in that order.
 */
#include "grid/moving_object.h"

#include <algorithm>

namespace vexlon::grid {

using storage::AppendI32;
using storage::ByteReader;
using storage::ComponentObject;
using storage::ComponentWriter;
using storage::ReadComponent;

// A line item counts both of its ends. An empty list keeps empty true and all bounds at zero.
ListExtent Extent(const MovingList& list) {
    ListExtent e;
    auto take = [&](int x, int y) {
        if (e.empty) {
            e.minCol = e.maxCol = x;
            e.minRow = e.maxRow = y;
            e.empty = false;
            return;
        }
        e.minCol = std::min(e.minCol, x), e.maxCol = std::max(e.maxCol, x);
        e.minRow = std::min(e.minRow, y), e.maxRow = std::max(e.maxRow, y);
    };
    for (const auto& item : list) {
        if (item.hasline) {
            take(item.line_x1, item.line_y1);
            take(item.line_x2, item.line_y2);
        } else {
            take(item.sym_x, item.sym_y);
        }
    }
    return e;
}

void RotateList(MovingList& list) {
    ListExtent e = Extent(list);
    if (e.empty) return;
    // Integer division truncates, so columns 3..6 give a centre column of 4.
    const int cx = (e.minCol + e.maxCol) / 2, cy = (e.minRow + e.maxRow) / 2;
    auto turn = [&](int& x, int& y) {
        // Maps (x, y) to (cx - (y - cy), cy + (x - cx)). With the centre at (4, 4), the point (6,
        // 4) goes to (4, 6); rows grow downward, so this turn is clockwise on screen.
        int nx = cx - (y - cy), ny = cy + (x - cx);
        x = nx, y = ny;
    };
    for (auto& item : list) {
        if (item.hasline) {
            turn(item.line_x1, item.line_y1);
            turn(item.line_x2, item.line_y2);
        } else {
            turn(item.sym_x, item.sym_y);
        }
    }
}

// Layout: symbol at byte 0, three zero bytes, colour at bytes 4..7, marked flag at byte 8, three
// zero bytes. These offsets must match ReadCellRecord.
void WriteCellRecord(std::vector<uint8_t>& out, const TGridCell& cell) {
    out.push_back(cell.Symbol);
    out.insert(out.end(), 3, 0);
    AppendI32(out, static_cast<int32_t>(cell.Color));
    out.push_back(cell.Marked ? 1 : 0);
    out.insert(out.end(), 3, 0);
}

bool ReadCellRecord(ByteReader& in, TGridCell& cell) {
    uint8_t b[12];
    if (!in.read(b, 12)) return false;
    cell.Symbol = b[0];
    // Builds the colour little-endian from bytes 4..7; the padding bytes are ignored.
    cell.Color = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    cell.Marked = b[8] != 0;
    return true;
}

void WriteMovingObject(std::vector<uint8_t>& out, const TGramolMovingObject& item) {
    ComponentWriter w(out, "TGramolMovingObject");
    w.Integer("line_x1", item.line_x1);
    w.Integer("line_y1", item.line_y1);
    w.Integer("line_x2", item.line_x2);
    w.Integer("line_y2", item.line_y2);
    w.Color("line_color", item.line_color);
    w.Boolean("hasline", item.hasline);
    w.Integer("sym_x", item.sym_x);
    w.Integer("sym_y", item.sym_y);
    w.End();
    out.push_back(item.kind);
    WriteCellRecord(out, item.cell);
}

bool ReadMovingObject(ByteReader& in, TGramolMovingObject& item) {
    ComponentObject obj;
    if (!ReadComponent(in, obj)) return false;
    // A field missing from the component keeps the value item already held.
    auto num = [&](const char* name, int& field) {
        if (auto v = obj.Integer(name)) field = static_cast<int>(*v);
    };
    num("line_x1", item.line_x1);
    num("line_y1", item.line_y1);
    num("line_x2", item.line_x2);
    num("line_y2", item.line_y2);
    if (auto c = obj.Integer("line_color")) item.line_color = static_cast<TColor>(*c);
    if (auto h = obj.Boolean("hasline")) item.hasline = *h;
    num("sym_x", item.sym_x);
    num("sym_y", item.sym_y);
    // Fails when the kind byte or the cell record is cut short. The source line id is not part of
    // the stored form.
    return in.u8(item.kind) && ReadCellRecord(in, item.cell);
}

} // namespace vexlon::grid
