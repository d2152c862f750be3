#pragma once
// Paints a grid model with QPainter: cells with their backgrounds, symbols,
// bare vertices, node pictures and bond glyphs, then the bond lines with
// their strokes, arrowheads and handles, and the grey ghosts of a drag.
// Needs QtGui only, so the command-line tool can draw without a display.
#include "grid/grid_model.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

namespace vexlon::grid {

class NodeImageList;

inline QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

struct GridPaintOptions {
    QColor background = Qt::white;          // the grid's Color
    QColor gridLineColor = QColor(0xD8, 0xD8, 0xD8);
    QFont font;                             // the grid's Font; its pixel size follows GridSize
    const NodeImageList* images = nullptr;  // node pictures of graph mode
    qreal devicePixelRatio = 1.0;
};

// The grid's font: "Courier New" or its metric twin, at the grid size's point
// size (taken at 96 dots per inch, as the cell sizes are).
QFont GridFont(int gridSize);

// Paints the part of the grid seen through `client` (client pixels), the
// content being scrolled by `scroll` pixels; keeps the model's used extent.
void PaintGrid(QPainter& painter, GridModel& model, const QRect& client, QPoint scroll, const GridPaintOptions& options);

// The character a grid symbol shows (CP1251), or a null QChar.
QChar GridSymbolChar(uint8_t symbol);

} // namespace vexlon::grid
