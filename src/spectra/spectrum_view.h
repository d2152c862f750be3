#pragma once
// The spectrum views: proton and carbon NMR spectra as a curve over a shift
// axis falling from left to right, mass spectra as sticks over m/e, IR and UV
// spectra as a smooth curve through the author's points. They draw through
// a DrawSurface in the engine's coordinates of the spectrum window.
#include "spectra/draw_surface.h"
#include "spectra/spectrum.h"
#include "spectra/spectrum_window.h"
#include "structure/graph_operations.h"

#include <optional>
#include <string>
#include <vector>

namespace vexlon::dialog {
struct DialogVertex;
}

namespace vexlon::spectra {

// Colour numbers of the views. The old screen drew on black; on the white
// background of today's window its light colours (sky blue, lime, aqua,
// yellow) vanish, so the views keep to the palette's dark ones.
constexpr int kHeadingColour = 1;  // navy
constexpr int kCurveColour = 1;    // navy: curves and sticks
constexpr int kAxisColour = 15;    // black: axes, ticks and their labels
constexpr int kValueColour = 12;   // dark red: the shift written over a carbon line

// The problem's structure of a spectrum vertex: the first vertex its
// attachments reach that is a structure; none without one.
const dialog::DialogVertex* SpectrumStructure(const dialog::DialogVertex& spectrumVertex);

// Hydrogens per label of the problem's structure (the label table of a proton
// spectrum); nothing when the structure cannot be read.
std::optional<structure::LabelProtons> ReadLabelProtons(storage::EngineState& state, storage::BlockFile& file,
                                                        int16_t record);

// What the student reads above a spectrum: "1H NMR spectrum", "Mass
// spectrum", ... (UTF-8, with the superscripts).
std::string SpectrumTitle(int kind);

// The curve of a proton or carbon spectrum: n columns from the upper bound
// (column 1) down to the lower bound (column n); index 0 is unused.
std::vector<double> BuildCurve(const Spectrum& spectrum, int n);

// Tick step of the carbon axis over a window `width` units wide.
int C13TickStep(double lower, double upper, int width);
// Tick step of the mass and UV axes.
int AxisTickStep(double xFrom, double xTo, int width);

// A cubic through points of increasing x: the value at every whole x from the
// first point to the last (index 0 is the first point's column). The end
// slopes are those of the first and last segments. The inner slopes make
// first and second derivatives continuous (a tridiagonal system); with
// `monotone` they are instead kept from overshooting: such a spline rings
// where a steep band meets a flat base line, drawing bands that the points do
// not have, so the views use the monotone slopes (zero at a turning point,
// else the weighted harmonic mean of the two neighbouring secants).
std::vector<double> SplineColumns(const std::vector<int>& x, const std::vector<int>& y, bool monotone = false);
// The IR curve: split at every peak (a point higher in the picture, that is
// of smaller row, than both neighbours) and splined run by run, so that
// peaks keep their height.
std::vector<double> IrColumns(const std::vector<int>& x, const std::vector<int>& y, bool monotone = false);

// Draws a spectrum read and checked (line spectra with their range derived).
// `labels` are the hydrogens per label of a proton spectrum's structure,
// listed in the heading when the structure has labels.
void DrawSpectrum(DrawSurface& surface, const Spectrum& spectrum, const SpectrumWindow& window = kSpectrumWindow,
                  const structure::LabelProtons* labels = nullptr);

} // namespace vexlon::spectra
