#pragma once
// A bond on the grid: a line from the centre of one cell to the centre of
// another, with its pixel geometry, hit test and kind cycle.
#include "grid/grid_types.h"

#include <cstdint>

namespace vexlon::grid {

// Line kinds: plain single, double, triple; directed (arrow at the end).
constexpr uint8_t kKindSingle = 1;
constexpr uint8_t kKindDouble = 2;
constexpr uint8_t kKindTriple = 3;
constexpr uint8_t kKindArrowSingle = 255;
constexpr uint8_t kKindArrowDouble = 254;
constexpr uint8_t kKindArrowTriple = 253;

inline bool IsDirectedKind(uint8_t kind) { return kind >= 253; }
inline bool IsValidKind(int kind) { return (kind >= 1 && kind <= 3) || (kind >= 253 && kind <= 255); }
// Number of parallel strokes of a kind; 0 for kinds that draw nothing.
int StrokeCount(uint8_t kind);
// The kind a double click gives: 1, 2, 3, then 255 with arrows (else 1);
// 255, 254, 253, then 1. Other kinds stay.
uint8_t NextKind(uint8_t kind, bool useArrows);

class TEditedLine {
public:
    explicit TEditedLine(uint64_t id) : id_(id) {}

    // Identity that survives the line's deletion (pointers may be reused).
    uint64_t Id() const { return id_; }

    int X1 = -1, Y1 = -1; // start cell; -1 when the line has no position
    int X2 = -1, Y2 = -1; // end cell
    TColor Color = clGreen;
    uint8_t Kind = kKindSingle;
    bool Selected = false;
    bool Highlighted = false;
    bool Visited = false;

    // Content pixels, recomputed by Recompute.
    PixelPoint StartCentre, EndCentre;
    PixelPoint DrawnStart, DrawnEnd;
    PixelPoint ArrowA, ArrowB;

    bool HasPosition() const { return !(X1 < 0 && X2 < 0); }
    bool StartsOrEndsAt(int col, int row) const {
        return (X1 == col && Y1 == row) || (X2 == col && Y2 == row);
    }
    void Recompute(const CellGeometry& geom);
    // True when the content pixel lies closer than 6 pixels to the drawn segment.
    bool HitTest(int x, int y) const;
    double DrawnLength() const;

private:
    uint64_t id_;
};

} // namespace vexlon::grid
