/*
 * Draws the palette's button glyphs as vector shapes laid out on an 18-unit design square and
 * scaled to the requested size. ToolIcon paints the named glyph into transparent pixmaps at scales
 * 1 and 2 and tags each with its ratio so that QIcon can choose one per screen. paint dispatches
 * on the name to a pointer arrow, a letter with a text cursor, magnifiers, a bond, or a ring
 * looked up in a table. A name found nowhere leaves the icon transparent.
 */
#include "grid/widgets/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace vexlon::grid {

namespace {

// A regular ring of n corners, its top corner up, inside the square.
QPolygonF ring(int n, QRectF r) {
    // The corners start at angle -π/2, which is the top, and step by 2π/n clockwise because screen
    // y points down. With n = 4 the corners fall at top, right, bottom and left, which makes a
    // diamond, so a square needs turning later.
    QPolygonF poly;
    const QPointF c = r.center();
    const double rad = std::min(r.width(), r.height()) / 2;
    for (int i = 0; i < n; ++i) {
        const double a = -M_PI / 2 + 2 * M_PI * i / n;
        poly << c + QPointF(rad * std::cos(a), rad * std::sin(a));
    }
    return poly;
}

void paint(QPainter& p, const QString& which, double s) {
    const QColor ink(0x20, 0x20, 0x20);
    const QColor bond(0x00, 0x80, 0x00);
    // u is one design unit in pixels: s = 18 gives 1 and s = 36 gives 2.
    const double u = s / 18.0;
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ink, 1.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (which == "select") {
        QPolygonF arrow;
        // The arrow's points are given in design units and scaled by u just below.
        arrow << QPointF(4, 2) << QPointF(4, 15) << QPointF(7.5, 11.5) << QPointF(10, 16.5) << QPointF(12, 15.5)
              << QPointF(9.5, 10.5) << QPointF(14, 10.5);
        for (auto& pt : arrow) pt *= u;
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
    } else if (which == "text") {
        QFont f("DejaVu Serif");
        f.setPixelSize(int(13 * u));
        f.setBold(true);
        p.setFont(f);
        // The letter fills the left 12 units, and the I-beam stands at x = 14 with serifs 1.5
        // units to each side.
        p.drawText(QRectF(0, 0, 12 * u, s), Qt::AlignCenter, QStringLiteral("A"));
        p.drawLine(QPointF(14 * u, 3 * u), QPointF(14 * u, 15 * u));
        p.drawLine(QPointF(12.5 * u, 3 * u), QPointF(15.5 * u, 3 * u));
        p.drawLine(QPointF(12.5 * u, 15 * u), QPointF(15.5 * u, 15 * u));
    } else if (which == "zoomin" || which == "zoomout") {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7.5 * u, 7.5 * u), 5 * u, 5 * u);
        p.setPen(QPen(ink, 2.2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.3 * u, 11.3 * u), QPointF(16 * u, 16 * u));
        p.setPen(QPen(ink, 1.4 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5 * u, 7.5 * u), QPointF(10 * u, 7.5 * u));
        // Both magnifiers get the horizontal bar. Only the zoom-in magnifier adds the vertical one
        // that turns the bar into a plus.
        if (which == "zoomin") p.drawLine(QPointF(7.5 * u, 5 * u), QPointF(7.5 * u, 10 * u));
    } else if (which == "bond") {
        p.setPen(QPen(bond, 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5 * u, 14.5 * u), QPointF(14.5 * u, 3.5 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(3.5 * u, 14.5 * u), 1.8 * u, 1.8 * u);
        p.drawEllipse(QPointF(14.5 * u, 3.5 * u), 1.8 * u, 1.8 * u);
    } else {
        // The names must match the template names passed in by the palette. Only FIVEDBL is
        // flipped and labelled N.
        static const struct {
            const char* name;
            int corners;
            bool doubled;
            bool nitrogen;
        } rings[] = {{"THREE", 3, false, false}, {"FOUR", 4, false, false},  {"FIVE", 5, false, false},
                     {"SIX", 6, false, false},   {"SEVEN", 7, false, false}, {"EIGHT", 8, false, false},
                     {"FIVEDBL", 5, true, true}, {"SIXDBL", 6, true, false}};
        for (const auto& r : rings) {
            if (which != r.name) continue;
            // The ring is inset by 2 units on every side.
            QPolygonF poly = ring(r.corners, QRectF(2 * u, 2 * u, s - 4 * u, s - 4 * u));
            // The square and the eight-ring stand on a flat side, the others
            // on a corner: a seven- and an eight-ring then differ in outline.
            if (r.corners == 4 || r.corners == 8) {
                QTransform t;
                // The ring turns by 180/n degrees about the centre. That is 45° for the four-ring,
                // turning the diamond into a square, and 22.5° for the eight-ring, putting a flat
                // side on top.
                t.translate(s / 2, s / 2).rotate(180.0 / r.corners).translate(-s / 2, -s / 2);
                poly = t.map(poly);
            }
            p.setPen(QPen(bond, 1.3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            if (r.nitrogen) {
                // Point down: the nitrogen at the bottom, the flat side on top.
                for (auto& pt : poly) pt.setY(s - pt.y());
            }
            p.drawPolygon(poly);
            if (r.doubled) {
                // Inner strokes on alternate sides (the two side edges of the five-ring).
                const QPointF c = poly.boundingRect().center();
                // Edge i runs from corner i to corner i+1. The six-ring draws edges 0, 2 and 4.
                // The nitrogen ring starts at 1 and stops after 3, so it draws only edges 1 and 3.
                // Each inner stroke is shrunk toward the centre to 72% of its distance.
                for (int i = r.nitrogen ? 1 : 0; i < r.corners; i += 2) {
                    if (r.nitrogen && i > 3) break;
                    QPointF a = poly[i], b = poly[(i + 1) % r.corners];
                    a = c + (a - c) * 0.72;
                    b = c + (b - c) * 0.72;
                    p.drawLine(a, b);
                }
            }
            // Plain rings of five or more corners show their size. The three- and four-rings are
            // left bare.
            if (!r.doubled && r.corners >= 5) {
                // The ring size, small inside the larger rings.
                QFont f("DejaVu Sans");
                f.setPixelSize(int(7.5 * u));
                f.setBold(true);
                p.setFont(f);
                p.setPen(ink);
                p.drawText(poly.boundingRect(), Qt::AlignCenter, QString::number(r.corners));
            }
            if (r.nitrogen) {
                QFont f("DejaVu Sans");
                f.setPixelSize(int(7 * u));
                f.setBold(true);
                p.setFont(f);
                p.setPen(ink);
                // After the flip, corner 0 is the bottom corner. The N is centred on it in an
                // 8-unit box.
                const QPointF n = poly[0];
                p.drawText(QRectF(n.x() - 4 * u, n.y() - 4 * u, 8 * u, 8 * u), Qt::AlignCenter, QStringLiteral("N"));
            }
        }
    }
}

} // namespace

QIcon ToolIcon(const QString& which, int size) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(size * scale, size * scale);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(p, which, size * scale);
        }
        // The pixmap holds size×scale pixels. The ratio makes it count as size logical pixels.
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace vexlon::grid
