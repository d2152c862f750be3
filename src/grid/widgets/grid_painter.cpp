/*
 * Paints a GridModel into one viewport region. GridSymbolChar and GridFont supply the character
 * mapping and the font for a grid size, and Painter carries out a single paint pass. paint clears
 * the region, draws the grid lines and visible cells, then every model line, then drag ghosts and
 * the moving-block frame, so later layers cover earlier ones. While drawing it writes into the
 * model's UsedExtent the furthest content pixel reached by a drawn symbol or line stroke, which is
 * why the model is passed non-const.
 */
#include "grid/widgets/grid_painter.h"

#include "grid/widgets/bond_glyphs.h"
#include "grid/widgets/node_pictures.h"
#include "storage/codepage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vexlon::grid {

QChar GridSymbolChar(uint8_t symbol) {
    // Built once: codes below 32 stay null, and every other byte maps through the code page 1251
    // conversion to its first UTF-16 unit, or to null when the conversion yields nothing.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int i = 32; i < 256; ++i) {
            const std::string utf8 = storage::Cp1251ToUtf8(std::string(1, static_cast<char>(i)));
            const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
            t[i] = s.isEmpty() ? QChar() : s.at(0);
        }
        return t;
    }();
    return table[symbol];
}

QFont GridFont(int gridSize) {
    QFont font;
    font.setFamilies({"Courier New", "Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"});
    font.setStyleHint(QFont::TypeWriter);
    // Converts points to pixels at 96 per inch: a 9-point entry gives lround(12.0) = 12 pixels.
    font.setPixelSize(static_cast<int>(std::lround(GridSizeTable(gridSize).fontSize * 96.0 / 72.0)));
    return font;
}

namespace {

class Painter {
public:
    Painter(QPainter& p, GridModel& m, const QRect& client, QPoint scroll, const GridPaintOptions& o)
        : p_(p), m_(m), client_(client), scroll_(scroll), o_(o), geom_(m.Geometry()) {
        font_ = o.font;
        // Keeps the caller's font family but forces the pixel size of the current grid size.
        font_.setPixelSize(GridFont(m.GridSize()).pixelSize());
    }

    void paint() {
        // UsedExtent is reset here and grown by extend during this pass.
        m_.UsedExtent = {0, 0};
        p_.fillRect(client_, o_.background);
        const int cw = geom_.w + geom_.g, rh = geom_.h + geom_.g;
        const int lastCol = std::min(m_.ColCount, kStoreSize) - 1, lastRow = std::min(m_.RowCount, kStoreSize) - 1;
        // The visible cell range is the region plus scroll, divided by the cell pitch: with a
        // pitch of 11 and a horizontal scroll of 55, a region starting at x 0 begins at column 5.
        const int c0 = std::max(0, (client_.left() + scroll_.x()) / cw);
        const int c1 = std::min(lastCol, (client_.right() + scroll_.x()) / cw);
        const int r0 = std::max(0, (client_.top() + scroll_.y()) / rh);
        const int r1 = std::min(lastRow, (client_.bottom() + scroll_.y()) / rh);
        if (geom_.g > 0) {
            // Grid-line strips of width g lie to the right of and below each cell, cut off at the
            // grid's last column and row.
            const int right = geom_.Left(lastCol + 1) - scroll_.x(), bottom = geom_.Top(lastRow + 1) - scroll_.y();
            for (int c = c0; c <= c1; ++c)
                p_.fillRect(QRect(geom_.Left(c) + geom_.w - scroll_.x(), client_.top(), geom_.g,
                                  std::min(client_.height(), bottom - client_.top())), o_.gridLineColor);
            for (int r = r0; r <= r1; ++r)
                p_.fillRect(QRect(client_.left(), geom_.Top(r) + geom_.h - scroll_.y(),
                                  std::min(client_.width(), right - client_.left()), geom_.g), o_.gridLineColor);
        }
        p_.setFont(font_);
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) drawCell(c, r);
        for (const auto& line : m_.Lines()) drawLine(*line);
        const TGridMode mode = m_.Mode();
        if (mode == gmMovingFragment || mode == gmMovingBlock || mode == gmPlacingTemplate) drawGhosts();
        if (mode == gmMovingBlock) {
            const CellPos off = m_.DragOffset(), start = m_.BlockStart(), far = m_.FarCorner();
            const QPoint tl(geom_.Left(start.col + off.col), geom_.Top(start.row + off.row));
            const QPoint br(geom_.Left(far.col + off.col) + geom_.w, geom_.Top(far.row + off.row) + geom_.h);
            // The frame runs from the block start to its far corner, both shifted by the drag
            // offset.
            focusRect(QRect(tl - scroll_, br - scroll_ - QPoint(1, 1)));
        }
    }

private:
    QRect cellRect(int c, int r) const {
        return QRect(geom_.Left(c) - scroll_.x(), geom_.Top(r) - scroll_.y(), geom_.w, geom_.h);
    }

    void extend(int right, int bottom) {
        m_.UsedExtent.x = std::max(m_.UsedExtent.x, right);
        m_.UsedExtent.y = std::max(m_.UsedExtent.y, bottom);
    }

    void focusRect(const QRect& r) {
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, false);
        // XOR with a dotted white pen stays visible on any background.
        p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p_.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(r);
        p_.restore();
    }

    void drawCell(int c, int r) {
        // The bounds check matters because drawLine also calls this for a line's end cells.
        if (c < 0 || r < 0 || c >= m_.ColCount || r >= m_.RowCount || c >= kStoreSize || r >= kStoreSize) return;
        const QRect rect = cellRect(c, r);
        const TGridCell& cell = m_.Cell(c, r);
        TColor text = cell.Color;
        if (cell.Marked) text = m_.Anchor() == CellPos{c, r} ? clRed : clAqua;
        bool inverted = false;
        QColor background = o_.background;
        const TGridMode mode = m_.Mode();
        // The current cell and block-selected cells get a navy background and inverted text, so
        // 0x00FF00 becomes 0xFF00FF; this is skipped while a line is current or the grid is
        // read-only.
        if (!m_.CurrentLine() && (mode == gmSelect || mode == gmSelectingBlock) && !m_.Readonly() &&
            ((c == m_.Col() && r == m_.Row()) || m_.InSelectionBlock(c, r))) {
            background = ToQColor(clNavy);
            text = 0xFFFFFF - (text & 0xFFFFFF);
            inverted = true;
        } else if (text == clEditable) {
            background = ToQColor(clEditable);
            text = clBlack;
        }
        p_.fillRect(rect, background);
        const QColor colour = ToQColor(text);
        const uint8_t s = cell.Symbol;
        bool drawn = false;
        if (s == kSuperPointSymbol) {
            const int mx = rect.width() / 2 + rect.left(), my = rect.height() / 2 + rect.top();
            p_.fillRect(QRect(mx - 2, my - 2, 3, 3), colour);
            drawn = true;
        } else if (m_.IsGraph && NodeLetterIndex(s) >= 0) {
            const NodeImageList& images = o_.images ? *o_.images : DefaultNodeImages();
            const GridSizeRow& row = m_.SizeRow();
            // The node picture is centred in the cell at the size row's node size.
            const QRect target((rect.left() + rect.left() + rect.width() - row.nodeWidth) / 2,
                               (rect.top() + rect.top() + rect.height() - row.nodeHeight) / 2, row.nodeWidth,
                               row.nodeHeight);
            const QImage picture = images.Picture(NodeLetterIndex(s), target.size(), o_.devicePixelRatio);
            p_.save();
            // With either composition mode, white picture pixels leave the cell background as it
            // is.
            p_.setCompositionMode(inverted ? QPainter::RasterOp_NotSourceOrDestination
                                           : QPainter::RasterOp_SourceAndDestination);
            p_.drawImage(target, picture);
            p_.restore();
            drawn = true;
        } else if (IsBondGlyphCode(s) && DrawBondGlyph(p_, s, QRectF(rect), colour)) {
            drawn = true;
        } else if (s > 32) {
            const QChar ch = GridSymbolChar(s);
            if (!ch.isNull()) {
                const QFontMetrics fm(font_);
                const QString str(ch);
                // Centred by advance width and font height, and clipped so that wide glyphs stay
                // inside the cell.
                const int x = rect.left() + (geom_.w - fm.horizontalAdvance(str)) / 2;
                const int y = rect.top() + (geom_.h - fm.height()) / 2;
                p_.save();
                p_.setClipRect(rect);
                p_.setPen(colour);
                p_.drawText(QPoint(x, y + fm.ascent()), str);
                p_.restore();
            }
            // The cell counts as drawn even when the code has no character.
            drawn = true;
        }
        // The extent is kept in content coordinates, so the scroll offset is added back.
        if (drawn) extend(rect.right() + 1 + scroll_.x(), rect.bottom() + 1 + scroll_.y());
        // Typing and placing modes mark the cursor cell with the dotted frame instead of
        // inversion.
        if ((mode == gmTyping || mode == gmPlacingAtom) && c == m_.Col() && r == m_.Row())
            focusRect(rect.adjusted(0, 0, -1, -1));
    }

    // The half-pixel shift puts antialiased 1-pixel lines on pixel centres.
    QPointF client(PixelPoint pt) const { return QPointF(pt.x - scroll_.x() + 0.5, pt.y - scroll_.y() + 0.5); }

    void drawLine(const TEditedLine& line) {
        if (line.X1 < 0 && line.X2 < 0) return;
        QColor colour = ToQColor(line.Highlighted ? clAqua : line.Color);
        if (line.Selected) {
            // A selected line repaints its end cells and draws 5-by-5 handles at both centres,
            // then draws itself in blue.
            drawCell(line.X1, line.Y1);
            drawCell(line.X2, line.Y2);
            p_.save();
            p_.setRenderHint(QPainter::Antialiasing, false);
            p_.setPen(QPen(Qt::black, 1));
            p_.setBrush(Qt::NoBrush);
            for (PixelPoint c : {line.StartCentre, line.EndCentre})
                p_.drawRect(QRect(c.x - 3 - scroll_.x(), c.y - 3 - scroll_.y(), 5, 5));
            p_.restore();
            colour = ToQColor(clBlue);
        }
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setPen(QPen(colour, 1, Qt::SolidLine, Qt::RoundCap));
        const PixelPoint s = line.DrawnStart, e = line.DrawnEnd;
        // Mostly horizontal lines offset their parallel strokes vertically; all others offset them
        // horizontally.
        const bool acrossY = std::abs(line.Y1 - line.Y2) < std::abs(line.X1 - line.X2);
        const bool directed = IsDirectedKind(line.Kind);
        const double len = line.DrawnLength();
        auto stroke = [&](int offset) {
            const int ox = acrossY ? 0 : offset, oy = acrossY ? offset : 0;
            PixelPoint a{s.x + ox, s.y + oy}, b{e.x + ox, e.y + oy};
            if (directed && offset != 0) {
                // On directed kinds the side strokes stop short of the end: with a length of 100
                // and an offset of 2, the stroke ends 90% of the way along, leaving room for the
                // arrowhead.
                const int shorten = std::abs(offset) == 2 ? 10 : 15;
                b = {a.x + static_cast<int>(std::lround((e.x - s.x) * (len - shorten) / len)),
                     a.y + static_cast<int>(std::lround((e.y - s.y) * (len - shorten) / len))};
            }
            p_.drawLine(client(a), client(b));
            extend(std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
        };
        if (!(directed && len == 0) && !(s == e)) {
            switch (StrokeCount(line.Kind)) {
            case 1: stroke(0); break;
            // Double strokes sit 2 pixels on each side of the line; triple strokes add ±3 around a
            // centre stroke.
            case 2: stroke(2), stroke(-2); break;
            case 3: stroke(0), stroke(3), stroke(-3); break;
            default: break;
            }
            if (directed) {
                // The arrowhead is two strokes from the end point to the tips stored on the line.
                for (PixelPoint tip : {line.ArrowA, line.ArrowB}) {
                    p_.drawLine(client(e), client(tip));
                    extend(std::max(e.x, tip.x) + 1, std::max(e.y, tip.y) + 1);
                }
            }
        }
        p_.restore();
    }

    void drawGhosts() {
        const CellPos off = m_.DragOffset();
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setPen(QPen(ToQColor(clGray), 3, Qt::SolidLine, Qt::RoundCap));
        for (const auto& g : m_.GhostLines()) {
            // Ghost lines are model cell coordinates shifted by the drag offset and drawn between
            // cell centres.
            const PixelPoint a = geom_.Centre(g.x1 + off.col, g.y1 + off.row);
            const PixelPoint b = geom_.Centre(g.x2 + off.col, g.y2 + off.row);
            p_.drawLine(client(a), client(b));
        }
        p_.restore();
    }

    QPainter& p_;
    GridModel& m_;
    QRect client_;
    QPoint scroll_;
    const GridPaintOptions& o_;
    CellGeometry geom_;
    QFont font_;
};

} // namespace

void PaintGrid(QPainter& painter, GridModel& model, const QRect& client, QPoint scroll, const GridPaintOptions& options) {
    Painter(painter, model, client, scroll, options).paint();
}

} // namespace vexlon::grid
