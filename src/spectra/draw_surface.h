#pragma once
// The surface the engine's picture routines (the spectrum views, the menu
// boxes) draw on. They think in the old screen's coordinates and colour
// numbers; the surface scales them by 1.5 to device pixels, places text by
// 12 x 15 character cells, keeps the box of everything drawn and flags the
// picture as changed. The device drawing itself is left to a back end (a
// recording painter in the window program, a record of calls in tests).
#include "grid/grid_types.h"

#include <climits>
#include <cstdint>
#include <string>

namespace vexlon::spectra {

using grid::TColor;

struct DevicePoint {
    int x = 0;
    int y = 0;
    bool operator==(const DevicePoint&) const = default;
};

// Engine coordinates times 1.5, cut toward zero.
inline int ToDevice(int16_t engine) { return engine * 3 / 2; }
inline DevicePoint ToDevice(int16_t x, int16_t y) { return {ToDevice(x), ToDevice(y)}; }

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 15;
// Upper left corner of the character cell of column `column` and row `row`.
inline DevicePoint CellCorner(int column, int row) { return {kCellWidth * column, kCellWidth * row - 3}; }

// The palette colour of an engine colour number; green (0, 128, 0) for a
// number outside the palette.
TColor SurfaceColour(int number);

struct BoundingBox {
    int32_t maxX = INT32_MIN;
    int32_t maxY = INT32_MIN;
    int32_t minX = INT32_MAX;
    int32_t minY = INT32_MAX;
    bool empty() const { return minX > maxX || minY > maxY; }
    void widen(int x, int y);
    bool operator==(const BoundingBox&) const = default;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

class DrawSurface {
public:
    // The engine's character font, set on the canvas before any text.
    static constexpr const char* kFontFace = "GramolFont";
    static constexpr int kFontPoints = 12;

    virtual ~DrawSurface() = default;

    // Engine operations; coordinates are engine coordinates, texts CP866.
    void MoveTo(int16_t x, int16_t y);
    void LineTo(int16_t x, int16_t y);
    void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void TextCell(int column, int row, const std::string& text);
    // Labels of the spectrum views: a text cell's setup, not clipped.
    void TextAt(int16_t x, int16_t y, const std::string& text);
    void SetPenColour(int number);
    void SetBrushColour(int number);
    void ColouredMove(int colour, int16_t x, int16_t y);
    void ColouredLine(int colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    // The font of the texts that follow: its colour number, and its height in
    // device pixels (0: the engine font's own size).
    void SetFontColour(int number);
    void SetFontHeight(int height);
    // Width of a text in the current font, in engine units.
    int TextWidth(const std::string& cp866) { return measureText(cp866).width * 2 / 3; }

    // For the owner that shows the picture: only the owner lowers the flag
    // and resets the box.
    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }
    const BoundingBox& box() const { return box_; }
    void setBox(const BoundingBox& box) { box_ = box; }
    // The position remembered by the last move, in device pixels.
    DevicePoint movedTo() const { return moved_; }

protected:
    // Device drawing of the back end, in device pixels.
    virtual void deviceLine(DevicePoint from, DevicePoint to) = 0;
    virtual void deviceRectangle(DevicePoint corner1, DevicePoint corner2) = 0;
    // Text with its upper left corner at `at` in the engine font; clipped to
    // the cell from `at` when `cell` is set, the cell's background painted
    // with the current brush.
    virtual void deviceText(DevicePoint at, const std::string& cp866, bool cell) = 0;
    // Size of the whole text in the engine font.
    virtual TextExtent measureText(const std::string& cp866) = 0;
    virtual void setDevicePen(TColor colour) = 0;
    virtual void setDeviceBrush(TColor colour) = 0;
    virtual void setDeviceFont(TColor /*colour*/, int /*height*/) {}
    // Called after every change: the back end restarts its refresh timer so
    // that the picture is shown once drawing has paused.
    virtual void restartRefresh() {}

private:
    void markChanged();
    void placeText(DevicePoint at, const std::string& text, bool cell);

    bool changed_ = false;
    BoundingBox box_;
    DevicePoint moved_;  // remembered by a move
    DevicePoint pen_;    // where the next line starts
    TColor fontColour_ = 0;
    int fontHeight_ = 0;
};

} // namespace vexlon::spectra
