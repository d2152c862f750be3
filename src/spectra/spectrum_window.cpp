/*
 * Converts between a chemist's units and the frame-relative columns and rows that point records
 * hold, as pairs of inverse functions. All sizes come from the window through PointFrame and
 * IrTickStep. The IR scale is split into two pieces: 500 cm-1 per tick above 2000 and 200 per tick
 * below.
 */
#include "spectra/spectrum_window.h"

#include "spectra/spectrum.h"

#include <algorithm>
#include <cmath>

namespace vexlon::spectra {

InnerFrame PointFrame(int kind, const SpectrumWindow& w) {
    if (kind == kUv) return {w.left + 26, w.top + 70, w.bottom - 12, w.right};
    return {w.left + 35, w.top, w.bottom - 22, w.right};
}

int IrTickStep(const SpectrumWindow& w) { return (w.width() - 35) / 13; }

namespace {
// Tick steps from the left end of the IR chart.
double irTicks(double wavenumber) {
    // For example, 3000 gives 2 ticks and 1000 gives 4 + 5 = 9, which is column 360 at a step of
    // 40.
    if (wavenumber >= 2000) return (kIrHighest - wavenumber) / 500;
    return 4 + (2000 - wavenumber) / 200;
}
} // namespace

int IrColumn(double wavenumber, const SpectrumWindow& w) {
    return static_cast<int>(std::lround(irTicks(wavenumber) * IrTickStep(w)));
}

double IrWavenumber(int column, const SpectrumWindow& w) {
    const double ticks = static_cast<double>(column) / IrTickStep(w);
    return ticks <= 4 ? kIrHighest - 500 * ticks : 2000 - 200 * (ticks - 4);
}

int UvColumn(double nanometres, const SpectrumWindow& w) {
    return static_cast<int>(std::lround(nanometres * (w.width() - 26) / kUvLongest));
}

double UvWavelength(int column, const SpectrumWindow& w) { return column * kUvLongest / (w.width() - 26); }

int AbsorbanceRow(int kind, double percent, const SpectrumWindow& w) {
    const int usable = PointFrame(kind, w).height() - 8;
    // The per-cent value is clamped to 0–100 first. For the IR frame of height 298, usable is 290,
    // so 50% gives row 3 + 145 = 148. RowAbsorbance does not clamp.
    return 3 + static_cast<int>(std::lround((100 - std::clamp(percent, 0.0, 100.0)) * usable / 100));
}

double RowAbsorbance(int kind, int row, const SpectrumWindow& w) {
    const int usable = PointFrame(kind, w).height() - 8;
    return 100.0 - (row - 3) * 100.0 / usable;
}

} // namespace vexlon::spectra
