#pragma once
// The drawing surface on a QPainter that records into a QPicture: what the
// spectrum views draw is kept as vector drawing, shown at any size by the
// window and written to PNG by the command line.
#include "spectra/draw_surface.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>
#include <memory>

namespace vexlon::spectra {

class PictureSurface : public DrawSurface {
public:
    // The refresh fires once drawing has paused this long.
    static constexpr int kRefreshMs = 60;
    // Pixel sizes of the engine font: its own size, and per device pixel of
    // a height set by the views.
    static constexpr int kFontPixels = 13;

    PictureSurface();
    ~PictureSurface() override;

    // The picture recorded so far. Recording goes on on top of it at the
    // next operation.
    const QPicture& picture();
    // The box of everything drawn, in device pixels; empty before anything is.
    QRect deviceBox() const;
    // Forgets the picture, the box and the changed flag.
    void clear();
    // Called when the refresh timer fires while the picture is changed; the
    // owner repaints and lowers the flag.
    std::function<void()> onRefresh;

protected:
    void deviceLine(DevicePoint from, DevicePoint to) override;
    void deviceRectangle(DevicePoint corner1, DevicePoint corner2) override;
    void deviceText(DevicePoint at, const std::string& cp866, bool cell) override;
    TextExtent measureText(const std::string& cp866) override;
    void setDevicePen(TColor colour) override;
    void setDeviceBrush(TColor colour) override;
    void setDeviceFont(TColor colour, int height) override;
    void restartRefresh() override;

private:
    QPainter& canvas();
    void endRecording();

    QPicture picture_;
    std::unique_ptr<QPainter> painter_;
    QTimer timer_;
    QFont font_;
    QColor pen_ = Qt::black;
    QColor fontColour_ = Qt::black;
    std::optional<QColor> brush_; // none: shapes and text cells are not filled
};

// The QColor of a palette colour value.
QColor ToQColor(TColor colour);

} // namespace vexlon::spectra
