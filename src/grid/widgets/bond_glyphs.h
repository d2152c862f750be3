#pragma once
// The bond glyph pieces, grid codes 128..163, drawn as vector shapes that
// fill the cell so that neighbouring pieces join, crisp at every size.
#include <QColor>
#include <QRectF>

#include <cstdint>

class QPainter;

namespace vexlon::grid {

inline bool IsBondGlyphCode(uint8_t code) { return code >= 128 && code <= 163; }
// Draws the piece; false for codes that have no shape (drawn as characters).
bool DrawBondGlyph(QPainter& painter, uint8_t code, const QRectF& cell, const QColor& colour);

} // namespace vexlon::grid
