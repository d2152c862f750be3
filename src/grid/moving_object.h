#pragma once
// A piece of structure that is copied, cut, dragged, rotated or inserted as a
// template: a list of items, each one symbol cell or one line.
#include "grid/grid_types.h"
#include "storage/component_stream.h"

#include <cstdint>
#include <vector>

namespace vexlon::grid {

struct TGramolMovingObject {
    bool hasline = false;  // a line item; otherwise a symbol cell
    int line_x1 = 0, line_y1 = 0, line_x2 = 0, line_y2 = 0;
    TColor line_color = clBlack;
    int sym_x = -1, sym_y = -1;
    uint8_t kind = 1;      // the line's kind
    TGridCell cell;        // copy of the grid cell (symbol items)
    uint64_t line = 0;     // id of the grid line it was taken from; 0 none

    static TGramolMovingObject Symbol(int x, int y, const TGridCell& cell) {
        TGramolMovingObject o;
        o.sym_x = x, o.sym_y = y, o.cell = cell;
        return o;
    }
    static TGramolMovingObject Line(int x1, int y1, int x2, int y2, TColor colour, uint8_t kind, uint64_t from = 0) {
        TGramolMovingObject o;
        o.hasline = true;
        o.line_x1 = x1, o.line_y1 = y1, o.line_x2 = x2, o.line_y2 = y2;
        o.line_color = colour, o.kind = kind, o.line = from;
        return o;
    }
};

// Element 0 is the head of the list.
using MovingList = std::vector<TGramolMovingObject>;

struct ListExtent {
    int minCol = 0, maxCol = 0, minRow = 0, maxRow = 0;
    bool empty = true;
};
// The smallest and largest column and row over the list (both ends of lines).
ListExtent Extent(const MovingList& list);
// A quarter turn clockwise on the screen about the middle of the extent.
void RotateList(MovingList& list);

// The stored form of one item: its component stream, one kind byte and the
// 12-byte cell record.
void WriteMovingObject(std::vector<uint8_t>& out, const TGramolMovingObject& item);
bool ReadMovingObject(storage::ByteReader& in, TGramolMovingObject& item);

// The 12-byte cell record of grid streams and stored parts.
void WriteCellRecord(std::vector<uint8_t>& out, const TGridCell& cell);
bool ReadCellRecord(storage::ByteReader& in, TGridCell& cell);

} // namespace vexlon::grid
