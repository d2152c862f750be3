/*
 * Records a spectrum drawing once into a picture, with the box its strokes cover plus a margin,
 * then replays it fitted into any rectangle or into an image. DrawSpectrumPicture draws and hands
 * the surface to TakePicture; PaintSpectrum and SpectrumImage use only the picture and box.
 */
#include "spectra/spectrum_picture.h"

#include "spectra/picture_surface.h"
#include "spectra/spectrum_view.h"

#include <QPainter>

namespace vexlon::spectra {

namespace {
// Device units added on each side of the drawn box.
constexpr int kMargin = 12;
}

SpectrumPicture DrawSpectrumPicture(const Spectrum& spectrum, const structure::LabelProtons* labels) {
    PictureSurface surface;
    DrawSpectrum(surface, spectrum, kSpectrumWindow, labels);
    return TakePicture(surface);
}

SpectrumPicture TakePicture(PictureSurface& surface) {
    SpectrumPicture out;
    out.picture = surface.picture();
    const QRect box = surface.deviceBox();
    // An empty drawing keeps the default box of SpectrumPicture.
    if (!box.isEmpty()) out.box = box.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    return out;
}

void PaintSpectrum(QPainter& painter, const SpectrumPicture& picture, const QRectF& target) {
    painter.save();
    painter.fillRect(target, Qt::white);
    if (!picture.empty() && target.width() > 0 && target.height() > 0) {
        // Uniform scale fitting the box: a 200 by 100 box in a 400 by 400 target gives scale 2 and
        // a 400 by 200 drawing 100 below the top.
        const double scale = std::min(target.width() / picture.box.width(), target.height() / picture.box.height());
        const QSizeF size(picture.box.width() * scale, picture.box.height() * scale);
        const QPointF origin(target.x() + (target.width() - size.width()) / 2,
                             target.y() + (target.height() - size.height()) / 2);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.translate(origin);
        painter.scale(scale, scale);
        // Applied last, so the box's top-left corner lands on the centred origin.
        painter.translate(-picture.box.topLeft());
        painter.drawPicture(0, 0, picture.picture);
    }
    painter.restore();
}

QImage SpectrumImage(const SpectrumPicture& picture, double scale) {
    // An empty picture still yields a 1 by 1 white image.
    const QSize size = picture.empty() ? QSize(1, 1) : (QSizeF(picture.box.size()) * scale).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintSpectrum(painter, picture, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace vexlon::spectra
