#pragma once
// The engine's spectrum window: where the views draw, in engine coordinates,
// and how a chemist's units (cm-1, nm, per cent absorbance) become the
// screen coordinates that point records hold.
#include <cstdint>

namespace vexlon::spectra {

struct SpectrumWindow {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 560;
    int16_t bottom = 320;
    int width() const { return right - left; }
};

// The window every spectrum is drawn in: wide enough for the IR chart's 13
// labelled ticks of 4 characters each.
constexpr SpectrumWindow kSpectrumWindow{};

// The inner frame of a point spectrum (IR or UV); the points of its record
// are relative to the frame's left and top.
struct InnerFrame {
    int left = 0;
    int top = 0;
    int bottom = 0;
    int right = 0;
    int height() const { return bottom - top; }
};
InnerFrame PointFrame(int kind, const SpectrumWindow& w = kSpectrumWindow);

// Distance between two labelled ticks of the IR chart.
int IrTickStep(const SpectrumWindow& w = kSpectrumWindow);

// The chart's wavenumber scale: 4000 to 2000 cm-1 in steps of 500, then 2000
// to 400 in steps of 200, one tick step each.
constexpr double kIrHighest = 4000;
constexpr double kIrLowest = 400;
constexpr double kUvLongest = 800;

// Column (relative to the inner frame) of a wavenumber or wavelength.
int IrColumn(double wavenumber, const SpectrumWindow& w = kSpectrumWindow);
int UvColumn(double nanometres, const SpectrumWindow& w = kSpectrumWindow);
// Their inverses, for showing a stored point in the chemist's units.
double IrWavenumber(int column, const SpectrumWindow& w = kSpectrumWindow);
double UvWavelength(int column, const SpectrumWindow& w = kSpectrumWindow);

// Row (relative to the inner frame's top) of an absorbance in per cent of
// the frame's height: 0 on the base line, 100 at the top; the rows the curve
// may take run from 3 to height - 5.
int AbsorbanceRow(int kind, double percent, const SpectrumWindow& w = kSpectrumWindow);
double RowAbsorbance(int kind, int row, const SpectrumWindow& w = kSpectrumWindow);

} // namespace vexlon::spectra
