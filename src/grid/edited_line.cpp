/*
 * Gives a grid line's kind cycle and its pixel geometry. Recompute must run after the cells or the
 * geometry change: it takes the two cell centres, cuts the centre segment where it crosses each
 * end's symbol box and places two arrowhead points. DrawnLength and HitTest then use the cut ends.
 */
#include "grid/edited_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace vexlon::grid {

// Each directed kind draws as many strokes as its plain counterpart: 255 like 1, 254 like 2 and
// 253 like 3.
int StrokeCount(uint8_t kind) {
    switch (kind) {
    case 1: case 255: return 1;
    case 2: case 254: return 2;
    case 3: case 253: return 3;
    default: return 0;
    }
}

uint8_t NextKind(uint8_t kind, bool useArrows) {
    switch (kind) {
    case 1: return 2;
    case 2: return 3;
    case 3: return useArrows ? 255 : 1;
    case 255: return 254;
    case 254: return 253;
    case 253: return 1;
    default: return kind;
    }
}

namespace {

struct P {
    double x, y;
};

// Crossing of segments a-b and c-d, both with their ends.
std::optional<P> crossing(P a, P b, P c, P d) {
    // Solves a + t*(b-a) = c + u*(d-c); a crossing needs both t and u in [0, 1].
    double rx = b.x - a.x, ry = b.y - a.y;
    double sx = d.x - c.x, sy = d.y - c.y;
    double den = rx * sy - ry * sx;
    double qx = c.x - a.x, qy = c.y - a.y;
    if (den == 0) {
        // Parallel: only a collinear overlap counts; take the first common point.
        if (qx * ry - qy * rx != 0) return std::nullopt;
        double rr = rx * rx + ry * ry;
        if (rr == 0) return std::nullopt;
        // Projects c and d onto a-b as fractions of its length; the overlap is clipped to [0, 1],
        // and its low end is the common point nearest a.
        double t0 = (qx * rx + qy * ry) / rr;
        double t1 = ((d.x - a.x) * rx + (d.y - a.y) * ry) / rr;
        double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(1.0, std::max(t0, t1));
        if (lo > hi) return std::nullopt;
        return P{a.x + lo * rx, a.y + lo * ry};
    }
    double t = (qx * sy - qy * sx) / den;
    double u = (qx * ry - qy * rx) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
    return P{a.x + t * rx, a.y + t * ry};
}

// Where the centre segment leaves (or enters) a cell's symbol box; the sides
// are tried top, bottom, left, right.
PixelPoint boxCrossing(const CellGeometry& geom, int col, int row, PixelPoint from, PixelPoint to, PixelPoint fallback) {
    // The box is inset 2 pixels from the cell's left and top and 3 pixels from its right and
    // bottom.
    double l = geom.Left(col) + 2, t = geom.Top(row) + 2;
    double r = geom.Left(col) + geom.w - 3, b = geom.Top(row) + geom.h - 3;
    P a{double(from.x), double(from.y)}, z{double(to.x), double(to.y)};
    const P sides[4][2] = {{{l, t}, {r, t}}, {{l, b}, {r, b}}, {{l, t}, {l, b}}, {{r, t}, {r, b}}};
    // The first side crossed in this order wins, not the side nearest to from; with no crossing,
    // the fallback is kept.
    for (const auto& s : sides) {
        if (auto p = crossing(a, z, s[0], s[1]))
            return {static_cast<int>(std::lround(p->x)), static_cast<int>(std::lround(p->y))};
    }
    return fallback;
}

} // namespace

void TEditedLine::Recompute(const CellGeometry& geom) {
    StartCentre = geom.Centre(X1, Y1);
    EndCentre = geom.Centre(X2, Y2);
    if (X1 == X2 && Y1 == Y2) {
        // A line still being started: nothing to cross, nothing drawn.
        DrawnStart = DrawnEnd = StartCentre;
    } else {
        DrawnStart = boxCrossing(geom, X1, Y1, StartCentre, EndCentre, StartCentre);
        DrawnEnd = boxCrossing(geom, X2, Y2, StartCentre, EndCentre, EndCentre);
    }
    // Theta points from the drawn end back towards the start, and the arrow points lie 16 pixels
    // along it, turned by pi/8 each way. Example: a line drawn rightwards gives theta pi, so after
    // truncation ArrowA is end + (-14, 6) and ArrowB is end + (-14, -6).
    double theta = std::atan2(double(DrawnStart.y - DrawnEnd.y), double(DrawnStart.x - DrawnEnd.x));
    const double eighth = M_PI / 8;
    ArrowA = {DrawnEnd.x + static_cast<int>(std::trunc(16 * std::cos(theta - eighth))),
              DrawnEnd.y + static_cast<int>(std::trunc(16 * std::sin(theta - eighth)))};
    ArrowB = {DrawnEnd.x + static_cast<int>(std::trunc(16 * std::cos(theta + eighth))),
              DrawnEnd.y + static_cast<int>(std::trunc(16 * std::sin(theta + eighth)))};
}

double TEditedLine::DrawnLength() const {
    double dx = DrawnEnd.x - DrawnStart.x, dy = DrawnEnd.y - DrawnStart.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool TEditedLine::HitTest(int x, int y) const {
    const long long xs = DrawnStart.x, ys = DrawnStart.y, xe = DrawnEnd.x, ye = DrawnEnd.y;
    const long long dx = xe - xs, dy = ye - ys;
    const double len = std::sqrt(double(dx * dx + dy * dy));
    const long long n = static_cast<long long>(std::trunc(len));
    if (n == 0) return false;
    // The box margins grow by up to 3 pixels across the line's direction, in integer arithmetic,
    // and the bounds are exclusive. Example: from (0,0) to (10,0) gives mx 0 and my 3, so (5,2)
    // passes and its distance of 2 hits, while (5,3) fails the box.
    const long long mx = std::llabs(3 * dy / n), my = std::llabs(3 * dx / n);
    if (x >= std::max(xs, xe) + mx || x <= std::min(xs, xe) - mx) return false;
    if (y >= std::max(ys, ye) + my || y <= std::min(ys, ye) - my) return false;
    const double dist = std::fabs(double(y * dx - x * dy - ys * xe + xs * ye)) / len;
    return dist < 6;
}

} // namespace vexlon::grid
