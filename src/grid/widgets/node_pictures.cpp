/*
 * Draws the picture for each node letter: a shape filled in the colour of kDialogColorIndex,
 * chosen by letter index, with the letter's glyph centred in white. Picture returns an opaque
 * white image measured in device pixels and tagged with its ratio. Icon asks for the picture at
 * ratios 1 and 2 so that QIcon can pick one per screen. DefaultNodeImages hands out a single
 * shared instance.
 */
#include "grid/widgets/node_pictures.h"

#include "grid/grid_types.h"
#include "grid/widgets/grid_painter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace vexlon::grid {

namespace {
enum class Shape { Square, Circle, Diamond, Octagon };

// Indexes 5 to 7 give circles, 8 to 10 give diamonds and 11 gives an octagon. Every other index,
// including any out of range, gives a rounded square.
Shape shapeOf(int index) {
    switch (index) {
    case 5: case 6: case 7: return Shape::Circle;    // questions
    case 8: case 9: case 10: return Shape::Diamond;  // answers
    case 11: return Shape::Octagon;                  // final remark
    default: return Shape::Square;                   // data: music, picture, film, text, structure
    }
}
} // namespace

QImage NodeImageList::Picture(int index, QSize size, qreal dpr) const {
    // The logical size is multiplied by dpr and rounded, with at least one pixel per side. For
    // example, 16x16 at dpr 2 gives a 32x32 image.
    QImage image(QSize(std::max(1, int(std::lround(size.width() * dpr))), std::max(1, int(std::lround(size.height() * dpr)))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    // An index outside the letter table returns plain white before kNodeLetters is read.
    if (index < 0 || index >= kNodeLetterCount) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The half-pixel inset keeps antialiased edges inside the image.
    const QRectF r(0.5, 0.5, image.width() - 1.0, image.height() - 1.0);
    const QColor red = ToQColor(ColorOfIndex(kDialogColorIndex));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    switch (shapeOf(index)) {
    case Shape::Circle: p.drawEllipse(r); break;
    case Shape::Diamond: {
        QPolygonF d;
        d << QPointF(r.center().x(), r.top()) << QPointF(r.right(), r.center().y())
          << QPointF(r.center().x(), r.bottom()) << QPointF(r.left(), r.center().y());
        p.drawPolygon(d);
        break;
    }
    case Shape::Octagon: {
        // Each corner is cut back by 29% of the width. For a 32-pixel image r is 31 wide, so k is
        // about 9.
        const qreal k = r.width() * 0.29;
        QPolygonF o;
        o << QPointF(r.left() + k, r.top()) << QPointF(r.right() - k, r.top()) << QPointF(r.right(), r.top() + k)
          << QPointF(r.right(), r.bottom() - k) << QPointF(r.right() - k, r.bottom()) << QPointF(r.left() + k, r.bottom())
          << QPointF(r.left(), r.bottom() - k) << QPointF(r.left(), r.top() + k);
        p.drawPolygon(o);
        break;
    }
    default: p.drawRoundedRect(r, r.width() * 0.18, r.height() * 0.18); break;
    }
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // The diamond leaves less room inside, so its letter is 55% of the image height instead of
    // 72%, and never below 5 px. For a 32-pixel image that gives 17 px against 23 px.
    font.setPixelSize(std::max(5, int(image.height() * (shapeOf(index) == Shape::Diamond ? 0.55 : 0.72))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QString(GridSymbolChar(kNodeLetters[index])));
    p.end();
    // With the ratio set, painters draw the image at its logical size.
    image.setDevicePixelRatio(dpr);
    return image;
}

QIcon NodeImageList::Icon(int index, int size) const {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) icon.addPixmap(QPixmap::fromImage(Picture(index, QSize(size, size), dpr)));
    return icon;
}

const NodeImageList& DefaultNodeImages() {
    static const NodeImageList images;
    return images;
}

} // namespace vexlon::grid
