/*
 * Implements the engine's drawing operations on the back end's device calls. Each one converts
 * engine coordinates to device pixels and draws through a virtual device call. It then raises the
 * changed flag, which restarts the back end's refresh, and widens the bounding box. Colour and
 * font setters map engine colour numbers through the palette. The font setters pass colour and
 * height together because the back end takes both in one call.
 */
#include "spectra/draw_surface.h"

#include <algorithm>

namespace vexlon::spectra {

TColor SurfaceColour(int number) { return grid::ColorOfIndex(number); }

// On the default box the first point sets all four sides, since any coordinate is below INT32_MAX
// and above INT32_MIN.
void BoundingBox::widen(int x, int y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void DrawSurface::markChanged() {
    changed_ = true;
    restartRefresh();
}

void DrawSurface::MoveTo(int16_t x, int16_t y) {
    moved_ = pen_ = ToDevice(x, y);
}

void DrawSurface::LineTo(int16_t x, int16_t y) {
    const DevicePoint end = ToDevice(x, y);
    // Drawing from the pen, which each LineTo advances, makes successive LineTo calls one
    // connected polyline.
    deviceLine(pen_, end);
    pen_ = end;
    markChanged();
    box_.widen(end.x, end.y);
    // Only the end and the last move point widen the box; earlier pen positions were ends of
    // earlier lines and are already in it.
    box_.widen(moved_.x, moved_.y);
}

void DrawSurface::Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const DevicePoint a = ToDevice(x1, y1), b = ToDevice(x2, y2);
    deviceRectangle(a, b);
    markChanged();
    box_.widen(a.x, a.y);
    box_.widen(b.x, b.y);
}

void DrawSurface::placeText(DevicePoint at, const std::string& text, bool cell) {
    markChanged();
    deviceText(at, text, cell);
    // The box takes the whole text even where the cell shows only its start.
    const TextExtent extent = measureText(text);
    box_.widen(at.x, at.y);
    // The 5-pixel margin pads the measured size: text at (30, 42) measuring 48 by 16 widens the
    // box to (83, 63).
    box_.widen(at.x + extent.width + 5, at.y + extent.height + 5);
}

void DrawSurface::TextCell(int column, int row, const std::string& text) {
    // Cell positions are character cells, not engine coordinates, so no 1.5 scaling applies here.
    placeText(CellCorner(column, row), text, true);
}

void DrawSurface::TextAt(int16_t x, int16_t y, const std::string& text) { placeText(ToDevice(x, y), text, false); }

void DrawSurface::SetPenColour(int number) { setDevicePen(SurfaceColour(number)); }

void DrawSurface::SetBrushColour(int number) { setDeviceBrush(SurfaceColour(number)); }

void DrawSurface::ColouredMove(int colour, int16_t x, int16_t y) {
    SetPenColour(colour);
    MoveTo(x, y);
}

void DrawSurface::ColouredLine(int colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    SetPenColour(colour);
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void DrawSurface::SetFontColour(int number) {
    fontColour_ = SurfaceColour(number);
    setDeviceFont(fontColour_, fontHeight_);
}

void DrawSurface::SetFontHeight(int height) {
    fontHeight_ = height;
    setDeviceFont(fontColour_, fontHeight_);
}

} // namespace vexlon::spectra
