#pragma once
// A spectrum drawn by its view into a recorded picture, and that picture
// painted at any size: the window's Spectrum page and the PNG files of the
// command line show it the same way.
#include "spectra/spectrum.h"
#include "structure/graph_operations.h"

#include <QImage>
#include <QPicture>
#include <QRect>

class QPainter;

namespace vexlon::spectra {

struct SpectrumPicture {
    QPicture picture;
    QRect box; // device pixels, with a margin around what was drawn
    bool empty() const { return box.isEmpty(); }
};

class PictureSurface;

SpectrumPicture DrawSpectrumPicture(const Spectrum& spectrum, const structure::LabelProtons* labels = nullptr);
// What a surface has recorded so far, framed by a margin.
SpectrumPicture TakePicture(PictureSurface& surface);

// Paints the picture on white into `target`, scaled to fit it whole with its
// proportions kept, and centred; a vector drawing, crisp at any scale.
void PaintSpectrum(QPainter& painter, const SpectrumPicture& picture, const QRectF& target);

// The picture as an image, `scale` times its device size.
QImage SpectrumImage(const SpectrumPicture& picture, double scale = 1.0);

} // namespace vexlon::spectra
