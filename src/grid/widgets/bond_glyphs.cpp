/*
 * Draws grid symbol codes in the bond glyph range as vector shapes scaled to the cell rectangle.
 * DrawBondGlyph picks a family by code: box pieces from the boxArms bitmask, bond segments of one
 * to three parallel strokes through strokes(), arrowheads, a circle, a wave, a centre square and
 * half blocks. It saves and restores the painter around its pen and brush changes. It returns
 * false for the codes it leaves to character drawing.
 */
#include "grid/widgets/bond_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace vexlon::grid {

namespace {

// Box-drawing arms of the pieces that code page 866 box characters map to.
enum Arm : unsigned { N = 1, S = 2, W = 4, E = 8 };

// Returns a bitmask of the arms a box piece draws from the cell centre to its edges; it is 0 for
// codes that are not box pieces, which sends DrawBondGlyph on to its other families.
unsigned boxArms(uint8_t code) {
    switch (code) {
    case 0x97: return N | S;         // │
    case 0x98: return N | S | W;     // ┤
    case 0x99: return S | W;         // ┐
    case 0x9A: return N | W;         // ┘
    case 0x9B: return N | E;         // └
    case 0x9C: return N | W | E;     // ┴
    case 0x9D: return S | W | E;     // ┬
    case 0x9E: return N | S | E;     // ├
    case 0x9F: return W | E;         // ─
    case 0xA0: return N | S | W | E; // ┼
    case 0xA1: return S | E;         // ┌
    default: return 0;
    }
}

// Parallel strokes between a and b, `count` of them, `gap` apart.
void strokes(QPainter& p, QPointF a, QPointF b, int count, qreal gap) {
    QPointF d = b - a;
    qreal len = std::hypot(d.x(), d.y());
    if (len == 0) return;
    // This is the unit normal to a–b, scaled by gap; a zero length would divide by zero, hence the
    // early return.
    QPointF n(-d.y() / len * gap, d.x() / len * gap);
    for (int i = 0; i < count; ++i) {
        // Offsets are centred on the line: count 3 gives k = -1, 0, 1 and count 2 gives -0.5, 0.5,
        // so a double bond sits half a gap on each side.
        qreal k = i - (count - 1) / 2.0;
        p.drawLine(a + n * k, b + n * k);
    }
}

} // namespace

bool DrawBondGlyph(QPainter& p, uint8_t code, const QRectF& r, const QColor& colour) {
    if (!IsBondGlyphCode(code)) return false;
    // Pen width grows with cell height and is at least 1: a 30-pixel cell gives round(1.5) = 2,
    // which puts parallel strokes 6 apart.
    const qreal unit = std::max<qreal>(1.0, std::round(r.height() / 20.0));
    QPen pen(colour, unit, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = r.center();
    const qreal gap = 3 * unit;
    bool drawn = true;

    if (unsigned arms = boxArms(code)) {
        // Box pieces are drawn without antialiasing from a floored centre, so arms from
        // neighbouring cells meet on the same pixel rows and columns.
        p.setRenderHint(QPainter::Antialiasing, false);
        const qreal cx = std::floor(c.x()), cy = std::floor(c.y());
        if (arms & N) p.drawLine(QPointF(cx, r.top()), QPointF(cx, cy));
        if (arms & S) p.drawLine(QPointF(cx, cy), QPointF(cx, r.bottom()));
        if (arms & W) p.drawLine(QPointF(r.left(), cy), QPointF(cx, cy));
        if (arms & E) p.drawLine(QPointF(cx, cy), QPointF(r.right(), cy));
    } else if (code >= 0x85 && code <= 0x90) {
        // Bond segments: four directions, single, double, triple.
        const int dir = (code - 0x85) / 3, count = (code - 0x85) % 3 + 1;
        QPointF a, b;
        // Code 0x8A has offset 5, which gives dir 1 (vertical) and count 3 (triple).
        switch (dir) {
        case 0: a = {r.left(), c.y()}, b = {r.right(), c.y()}; break;     // horizontal
        case 1: a = {c.x(), r.top()}, b = {c.x(), r.bottom()}; break;     // vertical
        case 2: a = r.bottomLeft(), b = r.topRight(); break;              // rising
        default: a = r.topLeft(), b = r.bottomRight(); break;             // falling
        }
        strokes(p, a, b, count, gap);
    } else if (code >= 0x91 && code <= 0x94) {
        // Arrowheads pointing right, left, up, down.
        const qreal s = std::min(r.width(), r.height()) * 0.4;
        QPolygonF head;
        switch (code) {
        case 0x91: head << c + QPointF(s, 0) << c + QPointF(-s, -s * 0.6) << c + QPointF(-s, s * 0.6); break;
        case 0x92: head << c + QPointF(-s, 0) << c + QPointF(s, -s * 0.6) << c + QPointF(s, s * 0.6); break;
        case 0x93: head << c + QPointF(0, -s) << c + QPointF(-s * 0.6, s) << c + QPointF(s * 0.6, s); break;
        default: head << c + QPointF(0, s) << c + QPointF(-s * 0.6, -s) << c + QPointF(s * 0.6, -s); break;
        }
        // The brush set here fills the arrowhead; restore() drops it again.
        p.setBrush(colour);
        p.drawPolygon(head);
    } else if (code == 0x95) {
        const qreal s = std::min(r.width(), r.height()) * 0.3;
        p.drawEllipse(c, s, s);
    } else if (code == 0x96) {
        QPainterPath wave(QPointF(r.left(), c.y()));
        // Four quadratic arcs each span a quarter of the width, with their control points
        // alternating above and below the centre line.
        const qreal amp = r.height() * 0.12, step = r.width() / 4;
        for (int i = 0; i < 4; ++i)
            wave.quadTo(QPointF(r.left() + step * (i + 0.5), c.y() + (i % 2 ? amp : -amp)),
                        QPointF(r.left() + step * (i + 1), c.y()));
        p.drawPath(wave);
    } else if (code == 0x80) {
        // The square is never smaller than 2 pixels, so it stays visible in small cells.
        const qreal s = std::max<qreal>(2.0, std::min(r.width(), r.height()) * 0.25);
        p.fillRect(QRectF(c.x() - s / 2, c.y() - s / 2, s, s), colour);
    } else if (code >= 0x81 && code <= 0x84) {
        // Half blocks: left, right, lower, upper.
        QRectF half = r;
        switch (code) {
        case 0x81: half.setRight(c.x()); break;
        case 0x82: half.setLeft(c.x()); break;
        case 0x83: half.setTop(c.y()); break;
        default: half.setBottom(c.y()); break;
        }
        p.fillRect(half, colour);
    } else {
        drawn = false; // 0xA2, 0xA3 show their characters
    }
    p.restore();
    return drawn;
}

} // namespace vexlon::grid
