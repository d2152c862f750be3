/*
 * Backs the drawing surface with a QPainter that records into a QPicture. canvas() creates the
 * painter at the first device call, and picture(), clear() and the destructor end it. The next
 * device call starts a new recording that replays the old picture first, so drawing accumulates
 * across reads. A single-shot timer, restarted at every change, calls onRefresh after kRefreshMs
 * without drawing if the picture is still changed.
 */
#include "spectra/picture_surface.h"

#include "storage/codepage.h"

#include <QFontMetrics>

namespace vexlon::spectra {

// Red is the low byte, green the next, blue the third: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

PictureSurface::PictureSurface() {
    timer_.setSingleShot(true);
    timer_.setInterval(kRefreshMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Checking the flag makes a late timeout after the owner has already repainted do nothing.
        if (changed() && onRefresh) onRefresh();
    });
    font_.setFamilies({QString::fromLatin1(kFontFace), QStringLiteral("Liberation Mono"),
                       QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Courier New")});
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPixelSize(kFontPixels);
}

PictureSurface::~PictureSurface() { endRecording(); }

QPainter& PictureSurface::canvas() {
    if (!painter_) {
        // Recording starts afresh on a QPicture: the picture so far goes in first.
        QPicture sofar = picture_;
        picture_ = QPicture();
        painter_ = std::make_unique<QPainter>(&picture_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        // A null picture, as at the start or after clear(), has nothing to replay.
        if (!sofar.isNull()) painter_->drawPicture(0, 0, sofar);
    }
    return *painter_;
}

void PictureSurface::endRecording() {
    if (!painter_) return;
    painter_->end();
    painter_.reset();
}

const QPicture& PictureSurface::picture() {
    endRecording();
    return picture_;
}

QRect PictureSurface::deviceBox() const {
    const BoundingBox& b = box();
    if (b.empty()) return {};
    return QRect(QPoint(b.minX, b.minY), QPoint(b.maxX, b.maxY));
}

void PictureSurface::clear() {
    endRecording();
    picture_ = QPicture();
    clearChanged();
    setBox({});
}

void PictureSurface::deviceLine(DevicePoint from, DevicePoint to) {
    QPainter& p = canvas();
    p.setPen(QPen(pen_, 1.0));
    p.drawLine(from.x, from.y, to.x, to.y);
}

void PictureSurface::deviceRectangle(DevicePoint a, DevicePoint b) {
    QPainter& p = canvas();
    p.setPen(QPen(pen_, 1.0));
    p.setBrush(brush_ ? QBrush(*brush_) : QBrush(Qt::NoBrush));
    // Normalising lets the corners come in any order.
    p.drawRect(QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized());
}

void PictureSurface::deviceText(DevicePoint at, const std::string& cp866, bool cell) {
    QPainter& p = canvas();
    p.setFont(font_);
    p.setPen(fontColour_);
    const QString text = QString::fromStdString(storage::Cp866ToUtf8(cp866));
    const QFontMetrics metrics(font_);
    if (cell) {
        const QRect r(at.x, at.y, kCellWidth, kCellHeight);
        if (brush_) p.fillRect(r, *brush_);
        p.save();
        // save() and restore() keep the clip from reaching later drawing.
        p.setClipRect(r);
        // drawText takes the baseline, so adding the ascent puts the text's top at at.y.
        p.drawText(at.x, at.y + metrics.ascent(), text);
        p.restore();
    } else {
        p.drawText(at.x, at.y + metrics.ascent(), text);
    }
}

TextExtent PictureSurface::measureText(const std::string& cp866) {
    const QFontMetrics metrics(font_);
    const QString text = QString::fromStdString(storage::Cp866ToUtf8(cp866));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void PictureSurface::setDevicePen(TColor colour) { pen_ = ToQColor(colour); }

void PictureSurface::setDeviceBrush(TColor colour) { brush_ = ToQColor(colour); }

void PictureSurface::setDeviceFont(TColor colour, int height) {
    fontColour_ = ToQColor(colour);
    // A set height gets one extra pixel, so 14 gives 15; 0 falls back to 13.
    font_.setPixelSize(height > 0 ? height + 1 : kFontPixels);
}

void PictureSurface::restartRefresh() {
    // Stopping and starting again restarts the countdown, so the timer fires only after a full
    // pause.
    timer_.stop();
    timer_.start();
}

} // namespace vexlon::spectra
