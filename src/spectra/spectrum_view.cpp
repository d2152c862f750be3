/*
 * Draws each kind of spectrum through a DrawSurface, and supplies the curve, tick-step and spline
 * helpers that the drawing uses. DrawSpectrum writes the heading for the kind, checks that the
 * record's numbers can be placed, and then picks a branch. Proton and carbon spectra get a frame,
 * a curve built by BuildCurve, and a shift axis. Mass spectra get sticks over an m/e axis. IR and
 * UV spectra get a curve splined through their points. Pen colour, font colour and font height are
 * state kept on the surface, so each helper sets them before it draws. Every coordinate passes
 * through e(), which holds it inside the engine's 16-bit range.
 */
#include "spectra/spectrum_view.h"

#include "dialog/graph.h"
#include "storage/codepage.h"
#include "structure/recognition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace vexlon::spectra {

namespace {

// Engine coordinates are 16-bit; a wild value is held at the edge.
int16_t e(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// The smaller font of the headings and the axis labels.
constexpr int kSmallFont = 10;

// Callers pass UTF-8 and the text is converted to the engine code page here. Widths must therefore
// be measured on the converted text, as centred does.
void text(DrawSurface& s, long x, long y, const std::string& utf8) { s.TextAt(e(x), e(y), storage::Cp866(utf8)); }

// A label centred on the tick at x.
void centred(DrawSurface& s, long x, long y, const std::string& utf8) {
    // The width depends on the current font height, so callers set the font before labelling
    // ticks.
    text(s, x - s.TextWidth(storage::Cp866(utf8)) / 2, y, utf8);
}

// The surface's current point is left at (x2, y2).
void line(DrawSurface& s, long x1, long y1, long x2, long y2) {
    s.MoveTo(e(x1), e(y1));
    s.LineTo(e(x2), e(y2));
}

// A value is aligned right by adding spaces on its left, and one that is already wide enough is
// returned whole, never cut. For example, padded("50", 3) gives " 50".
std::string padded(const std::string& value, size_t width) {
    return value.size() >= width ? value : std::string(width - value.size(), ' ') + value;
}

// A title whose leading superscript digits ("¹H", "¹³C") are written raised
// and small: the engine font has no superscripts.
void title(DrawSurface& s, long x, long y, int kind) {
    // Only proton and carbon titles have a raised part; the other kinds go straight to the title
    // text.
    std::string lead = kind == kPmr ? "1" : kind == kC13 ? "13" : "";
    if (!lead.empty()) {
        s.SetFontHeight(kSmallFont);
        text(s, x, y - 3, lead);
        x += s.TextWidth(lead);
        // Height 0 is the normal size that heading uses for the title line, so the rest of the
        // title goes back to it.
        s.SetFontHeight(0);
    }
    std::string t = SpectrumTitle(kind);
    // The title's own superscript bytes are skipped because lead has already written them raised.
    // A title without those bytes starts at position 0 and is written whole.
    text(s, x, y, t.substr(t.find_first_not_of("\xC2\xB9\xC2\xB3")));
}

// Writes three lines: the title at normal size, the second line below it, and the third line
// indented in the small font. It returns with pen and font in the axis colour and the font still
// small.
void heading(DrawSurface& s, const SpectrumWindow& w, int kind, const std::string& second, const std::string& third,
             long top) {
    s.SetPenColour(kHeadingColour);
    s.SetFontColour(kHeadingColour);
    s.SetFontHeight(0);
    title(s, w.left + 6, top + 10, kind);
    text(s, w.left + 6, top + 18, second);
    s.SetFontHeight(kSmallFont);
    text(s, w.left + 24, top + 27, third);
    s.SetPenColour(kAxisColour);
    s.SetFontColour(kAxisColour);
}

// Returns the first listed step strictly greater than g, and after the list the 1-2-5 series. For
// example, g = 14 gives 20 from the carbon list, and g = 250 against a list ending at 200 gives
// 500.
int firstStepAbove(double g, std::initializer_list<int> steps) {
    for (int step : steps)
        if (step > g) return step;
    // Past the list: 500, 1000, 2000, 5000, ...
    for (int step = 100; step <= 100000000; step *= 10)
        for (int m : {1, 2, 5})
            if (m * step > g) return m * step;
    // This is reached only when g is at least 500000000.
    return 1000000000;
}

// Numbers a view can place: a record may hold any run of digits.
bool drawable(const Spectrum& sp) {
    // NaN, infinities and magnitudes above one million are refused. Only the line spectra are
    // checked; IR and UV records always pass here.
    auto ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= 1e6; };
    if (sp.kind == kPmr || sp.kind == kC13 || sp.kind == kMass) {
        if (!ok(sp.lower) || !ok(sp.upper) || !ok(sp.fullScale)) return false;
        for (int i = 0; i < sp.lineCount; ++i)
            if (!ok(sp.lines[i].position) || !ok(sp.lines[i].intensity)) return false;
    }
    return true;
}

// --- proton and carbon spectra ---

double verticalScale(const Spectrum& sp, const SpectrumWindow& w) {
    // The window height less 88 units for the heading and the axis, spread over fullScale. With
    // the default window and fullScale 10 this gives 232 / 10 = 23.2 units per unit of intensity,
    // and NMR keeps 98% of that, 22.736.
    double scale = (w.bottom - w.top - 88) / sp.fullScale;
    return sp.kind == kMass ? scale : scale * 0.98;
}

// One column per unit of window width; curve[k] is plotted at left + k and rises from 14 units
// above the bottom. Values that would rise above top + 74 are held at the cut row, and their
// columns are marked. For example, curve 5 with scale 22.736 gives 320 − 113 − 14 = 193.
void drawCurve(DrawSurface& s, const Spectrum& sp, const SpectrumWindow& w) {
    const int n = w.width();
    std::vector<double> curve = BuildCurve(sp, n);
    const double vs = verticalScale(sp, w);
    const long cut = w.top + 75;
    s.SetPenColour(kCurveColour);
    std::vector<long> cuts;
    for (int k = 1; k <= n; ++k) {
        long height = w.bottom - static_cast<long>(std::floor(curve[k] * vs)) - 14;
        if (height < w.top + 74) {
            height = cut;
            cuts.push_back(w.left + k);
        }
        if (k == 1) s.MoveTo(e(w.left + 1), e(height));
        else s.LineTo(e(w.left + k), e(height));
    }
    // A short slanted stroke over each clipped column shows that the line there is taller than
    // drawn.
    for (long x : cuts) line(s, x - 2, cut - 3, x + 2, cut - 5);
}

void drawC13Axis(DrawSurface& s, const Spectrum& sp, const SpectrumWindow& w) {
    const long L = w.left, R = w.right, B = w.bottom;
    line(s, L, B - 9, R, B - 9);
    // With a 200 p.p.m. range over 560 units, g = trunc(40 × 200 / 560) = 14 and the step is 20,
    // so ticks fall at 200, 180 and so on down to 0.
    const int step = C13TickStep(sp.lower, sp.upper, w.width());
    const long U = static_cast<long>(std::trunc(sp.upper)), D = static_cast<long>(std::trunc(sp.lower));
    if (U == D) return; // a range within one p.p.m. has no whole ticks to place
    s.SetFontHeight(kSmallFont);
    for (long v = (U / step) * step; v >= D; v -= step) {
        // The whole-number shift is mapped linearly, with U at the left edge and D at the right.
        // For example, v = 180 in a 200-to-0 range lands 560 × 20 / 200 = 56 units in.
        const long x = L + (R - L) * (U - v) / (U - D);
        line(s, x, B - 9, x, B - 7);
        // d is the digit count plus one for a minus sign. The field's left edge is estimated at 8
        // units a character, so a label near either edge is left out while its tick is still
        // drawn.
        int d = (std::labs(v) < 10 ? 1 : std::labs(v) < 100 ? 2 : 3) + (v < 0 ? 1 : 0);
        long left = x - ((4 - d / 2) * 8 - (d % 2 ? 5 : 0));
        // Where the field of 4 characters would fit, the digits are centred on the tick.
        if (left > L && x + (d / 2) * 8 < R - 16) centred(s, x, B - 6, std::to_string(v));
    }
    // Each line's shift over its stick; a value that would cover one
    // written before moves up a row.
    const double hs = w.width() / (sp.upper - sp.lower), vs = verticalScale(sp, w);
    s.SetFontColour(kValueColour);
    struct Placed {
        long x1, x2, y;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < sp.lineCount; ++i) {
        const SpectrumLine& l = sp.lines[i];
        // Lines exactly on either bound, or outside the range, get no value.
        if (!(l.position > sp.lower && l.position < sp.upper)) continue;
        char value[32];
        // One decimal in a field of 5, so 77.0 is written as " 77.0".
        std::snprintf(value, sizeof value, "%5.1f", l.position);
        const long x = R - static_cast<long>(std::trunc((l.position - sp.lower) * hs)) + 2;
        long y = B - 11 - static_cast<long>(std::trunc(l.intensity * vs)) - 33;
        const long x2 = x + s.TextWidth(value);
        // A clash is an overlap in x with less than 10 units between rows. Each move only lowers
        // y, so the loop ends once the label sits above every label it overlaps.
        for (bool moved = true; moved;) {
            moved = false;
            for (const Placed& p : placed)
                if (x < p.x2 && p.x1 < x2 && std::labs(y - p.y) < 10) {
                    y = p.y - 10;
                    moved = true;
                }
        }
        placed.push_back({x, x2, y});
        text(s, x, y, value);
    }
    s.SetFontColour(kAxisColour);
}

// "3.4": a bound written by its whole part and its first decimal, cut.
std::string boundText(double bound) {
    // Digits are cut, not rounded: 3.47 gives "3.4", and -0.25 gives "-0.2".
    const double magnitude = std::fabs(bound);
    const long whole = static_cast<long>(std::trunc(magnitude));
    const long tenth = static_cast<long>(std::trunc((magnitude - whole) * 10)) % 10;
    return (bound < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
}

void drawPmrAxis(DrawSurface& s, const Spectrum& sp, const SpectrumWindow& w) {
    const double span = sp.upper - sp.lower;
    // A range under 0.1 p.p.m. gets no axis at all, not even the base line.
    if (span < 0.1) return;
    const long L = w.left, R = w.right, B = w.bottom;
    line(s, L, B - 9, R, B - 9);
    s.SetFontHeight(kSmallFont);
    // m is p.p.m. per column and is negative, because shifts fall from left to right.
    const double m = (sp.lower - sp.upper) / (R - L);
    long whole = static_cast<long>(std::trunc(sp.upper));
    long halfDone = LONG_MAX;
    for (long x = L; x <= R; ++x) {
        const double shift = sp.upper + (x - L + 1) * m;
        // Only the next whole value below the last tick is sought. A tick is drawn at the first
        // column within one column's width of it, and then the next lower whole value becomes the
        // target.
        if (std::fabs(shift - whole) < std::fabs(m)) {
            line(s, x, B - 9, x, B - 7);
            centred(s, x, B - 6, std::to_string(whole));
            --whole;
        }
        // One half tick each, though two columns may lie that close to it.
        if (std::fabs(shift - (whole + 0.5)) < std::fabs(m) && halfDone != whole) {
            line(s, x, B - 9, x, B - 8);
            halfDone = whole;
        }
    }
    // The bounds are written only for ranges between 0.1 and 2 p.p.m., where few whole ticks are
    // labelled.
    if (!(span > 0.1 && span < 2)) return;
    auto bound = [&](double b, bool upper) {
        const double k = std::nearbyint(b);
        long x = -1;
        // If the nearest whole value is outside the range, the bound goes at the edge. If that
        // whole value is inside but more than 0.1 away, the bound goes at the edge only when the
        // whole tick's label is clear of it. A bound within 0.1 of a whole tick is left to that
        // tick. For example, with 3.47 to 2.0 the tick 3 lies 179 units in, so "3.4" is written at
        // the left edge, and 2.0 has no inner whole tick, so "2.0" goes at the right.
        if (!(k > sp.lower && k < sp.upper)) {
            x = upper ? L : R - 17;
        } else if (std::fabs(k - b) > 0.1) {
            const long c = L + static_cast<long>(std::trunc((sp.upper - k) * (R - L) / span));
            if (upper && c > L + 20) x = L;
            if (!upper && c < R - 16) x = R - 16;
        }
        if (x >= 0) text(s, upper ? x : x - 6, B - 6, boundText(b));
    };
    bound(sp.upper, true);
    bound(sp.lower, false);
}

void drawLabels(DrawSurface& s, const SpectrumWindow& w, const structure::LabelProtons& labels) {
    if (labels.count == 0) return;
    std::string list = "Protons:";
    for (int i = 0; i < labels.count; ++i) {
        // Codes are taken modulo 512, and any result outside 32–255 is skipped, not written.
        const int code = labels.codes[i] % 512;
        if (code < 32 || code > 255) continue;
        list += " " + storage::Cp866ToUtf8(std::string(1, static_cast<char>(code))) + " " +
                std::to_string(labels.protons[i]) + "H";
    }
    s.SetFontHeight(kSmallFont);
    s.SetFontColour(kHeadingColour);
    // The list is right-aligned 4 units inside the window, on the row of the heading's second
    // line.
    text(s, w.right - s.TextWidth(storage::Cp866(list)) - 4, w.top + 18, list);
    s.SetFontColour(kAxisColour);
}

// --- mass and UV axes ---

struct Axis {
    // baseline is the row of the horizontal axis. xFrom and xTo are its value range. yLabel goes
    // above the upright ticks and xUnit at the right end. top and bottom are the per-cent range of
    // the upright axis.
    long baseline;
    double xFrom, xTo;
    std::string yLabel, xUnit;
    int top, bottom;
};

void drawAxis(DrawSurface& s, const SpectrumWindow& w, int kind, const Axis& a) {
    const long L = w.left, T = w.top, R = w.right;
    const long o = 26, x0 = L + o;
    s.SetPenColour(kAxisColour);
    s.SetFontColour(kAxisColour);
    s.SetFontHeight(kSmallFont);
    line(s, x0, a.baseline + 6, x0, T + 70);
    if (kind == kUv) {
        // Upright: one letter under the other.
        const std::string word = "ABSORBANCE";
        for (size_t i = 0; i < word.size(); ++i) text(s, L + 12, T + 90 + static_cast<long>(i) * 9, word.substr(i, 1));
    } else {
        long y = a.baseline;
        // q counts steps of 50 per cent, so top 100 and bottom 0 give ticks at 0, 50 and 100. With
        // baseline 309 and top 0, the 50 tick lands at 309 − 50 × 234 / 100 = 192.
        for (int q = a.bottom; q <= a.top / 50; ++q) {
            y = a.baseline - static_cast<long>(50.0 * q * (a.baseline - T - 75) / (a.top - a.bottom));
            line(s, x0, y, x0 - 2, y);
            text(s, L, y - 4, padded(std::to_string(50 * q), 3));
        }
        // The label is written 12 units above the last tick drawn, the highest one.
        text(s, L, y - 12, a.yLabel);
    }
    line(s, x0 - 4, a.baseline, R, a.baseline);
    const int width = w.width() - o;
    const int step = AxisTickStep(a.xFrom, a.xTo, width);
    // Mass ticks start at xFrom. UV ticks start at the next multiple of 10 above it, so 0 gives
    // 10.
    long v = kind == kMass ? static_cast<long>(a.xFrom) : static_cast<long>(a.xFrom) / 10 * 10 + 10;
    // The last step is left free for the unit text. For UV over 534 units, the step is
    // nearbyint(800 × 32 / 534) = 48, which gives 50, so the ticks run 10, 60 and so on up to 710.
    for (; v <= a.xTo - step; v += step) {
        const long x = L + o + static_cast<long>(std::floor((v - a.xFrom) * width / (a.xTo - a.xFrom)));
        line(s, x, a.baseline, x, a.baseline + 2);
        text(s, x - 10, a.baseline + 4, padded(std::to_string(v), 3));
    }
    text(s, R - 8 * static_cast<long>(a.xUnit.size()), a.baseline + 4, a.xUnit);
}

void drawMass(DrawSurface& s, const Spectrum& sp, const SpectrumWindow& w) {
    const long L = w.left, B = w.bottom;
    const long b = B - 11;
    // 26 units go to the upright axis and 24 are kept free at the right.
    const double xs = (w.width() - 26 - 24) / (sp.upper - sp.lower);
    const double ys = (w.bottom - w.top - 88) / sp.fullScale;
    const double last = sp.lines[sp.lineCount - 1].position;
    // The axis runs from 0 and extends 24 units past the last line. With 200 m/e over 510 units,
    // xs = 2.55 and xTo = floor(9.41 + 200) = 209. The last line is read here, so at least one
    // line is required; DrawSpectrum checks this.
    drawAxis(s, w, kMass, {b, 0, std::floor(24 / xs + last), " %", "m/e", 100, 0});
    s.SetPenColour(kCurveColour);
    for (int i = 0; i < sp.lineCount; ++i) {
        const long x = L + 26 + static_cast<long>(std::floor((sp.lines[i].position - sp.lower) * xs));
        line(s, x, b - 1, x, b - static_cast<long>(std::floor(sp.lines[i].intensity * ys)));
    }
}

// --- IR and UV ---

void drawIrAxes(DrawSurface& s, const SpectrumWindow& w) {
    const long L = w.left, T = w.top, R = w.right, B = w.bottom;
    s.SetPenColour(kAxisColour);
    s.SetFontColour(kAxisColour);
    s.SetFontHeight(kSmallFont);
    // The upright axis at L + 35 matches the left edge that PointFrame gives an IR frame.
    line(s, L + 35, T, L + 35, B - 23);
    line(s, L + 35, B - 23, R - 1, B - 23);
    const long label = L + 35 + (R - (L + 35) - 168) / 2;
    const std::string caption = "F R E Q U E N C Y  cm";
    text(s, label, B - 11, caption);
    // cm-1 with a raised "-1": the engine font's own glyph for it is gone.
    const long after = label + s.TextWidth(caption);
    s.SetFontHeight(kSmallFont - 2);
    text(s, after, B - 14, "-1");
    s.SetFontHeight(kSmallFont);
    // Above the upright axis, which would cross it at its place in the frame.
    text(s, L + 2, T - 12, "ABSORBANCE");
    // The 13 labels are spaced evenly although their wavenumber spacing changes at 2000 (500
    // above, 200 below). This is the same scale irTicks uses. With the default window, IrTickStep
    // gives (560 − 35) / 13 = 40.
    static const int kLabels[13] = {4000, 3500, 3000, 2500, 2000, 1800, 1600, 1400, 1200, 1000, 800, 600, 400};
    const int step = IrTickStep(w);
    for (int i = 0; i < 13; ++i) {
        const long x = L + 35 + i * step;
        line(s, x, B - 22, x, B - 20);
        // The last three labels have three digits padded to four, so they sit further left to stay
        // centred.
        text(s, x - (i < 10 ? 11 : 14), B - 20, padded(std::to_string(kLabels[i]), 4));
    }
}

void drawPoints(DrawSurface& s, const Spectrum& sp, const SpectrumWindow& w) {
    // The points are relative to this frame's left and top, as the record holds them.
    const InnerFrame f = PointFrame(sp.kind, w);
    if (sp.kind == kUv) {
        drawAxis(s, w, kUv, {w.bottom - 12, 0, kUvLongest, "", "nm", 100, 0});
    } else {
        drawIrAxes(s, w);
    }
    s.SetPenColour(kAxisColour);
    s.Rectangle(e(f.left + 1), e(f.top), e(w.right), e(f.bottom - 2));
    // With fewer than two points only the frame and axes are drawn.
    if (sp.pointCount < 2) return;
    std::vector<int> x(sp.x.begin(), sp.x.begin() + sp.pointCount), y(sp.y.begin(), sp.y.begin() + sp.pointCount);
    // IR is splined run by run between peaks, UV in one piece, both with monotone slopes.
    std::vector<double> columns = sp.kind == kIr ? IrColumns(x, y, true) : SplineColumns(x, y, true);
    // These are the same limits that AbsorbanceRow keeps, from 3 down to the frame's height minus
    // 5.
    const double lowest = 3, highest = f.height() - 5;
    s.SetPenColour(kCurveColour);
    for (size_t i = 0; i < columns.size(); ++i) {
        const double v = std::clamp(columns[i], lowest, highest);
        // Entry i of columns belongs to column x.front() + i, since the spline starts at the first
        // point.
        const long px = f.left + x.front() + static_cast<long>(i), py = f.top + std::lround(v);
        if (i == 0) s.MoveTo(e(px), e(py));
        else s.LineTo(e(px), e(py));
    }
}

} // namespace

const dialog::DialogVertex* SpectrumStructure(const dialog::DialogVertex& v) {
    // Arcs are searched in their stored order. An arc with no target, or with a target of another
    // kind, is passed over.
    for (const auto& a : v.arcs)
        if (a.type == dialog::kAttachment && a.target && a.target->kind == dialog::kStructure) return a.target;
    return nullptr;
}

std::optional<structure::LabelProtons> ReadLabelProtons(storage::EngineState& state, storage::BlockFile& file,
                                                        int16_t record) {
    file.seek(record);
    structure::StructureReading r = structure::RecogniseEntries(state, structure::ReadPictureEntries(file));
    // A failed recognition or graph build gives no table instead of a partial one.
    if (!r.ok) return std::nullopt;
    if (!structure::BuildGraph(state, r.graph, r.segments)) return std::nullopt;
    return structure::CountLabelProtons(state, r.labels, r.graph, true);
}

std::string SpectrumTitle(int kind) {
    switch (kind) {
    case kPmr: return "\xC2\xB9H NMR spectrum";
    case kC13: return "\xC2\xB9\xC2\xB3" "C NMR spectrum";
    case kMass: return "Mass spectrum";
    case kIr: return "IR spectrum";
    case kUv: return "UV spectrum";
    // An unknown kind still gets a generic title.
    default: return "Spectrum";
    }
}

std::vector<double> BuildCurve(const Spectrum& sp, int n) {
    // There are n + 1 zeros, at least two, so index n is always valid. With n under 2 nothing is
    // placed.
    std::vector<double> curve(static_cast<size_t>(std::max(n, 1)) + 1, 0.0);
    if (n < 2) return curve;
    const double step = (sp.lower - sp.upper) / (n - 1);
    for (int i = 0; i < sp.lineCount; ++i) {
        // On the grid of columns, then onto its column.
        const double k = std::nearbyint(std::fabs(sp.lines[i].position - sp.upper) / std::fabs(step));
        const double onGrid = sp.upper + step * k;
        const long column = std::lround(std::fabs(sp.upper - onGrid) / std::fabs(step));
        // Only columns 1 to n are accumulated; any line whose rounded column falls outside them is
        // dropped.
        if (column >= 1 && column <= n) curve[column] += sp.lines[i].intensity;
    }
    return curve;
}

int C13TickStep(double lower, double upper, int width) {
    // Aims for at least about 40 units between labelled ticks.
    const int g = static_cast<int>(std::trunc(40 * (upper - lower) / width));
    return firstStepAbove(g, {10, 20, 25, 50, 100, 200});
}

int AxisTickStep(double xFrom, double xTo, int width) {
    // Aims for at least about 32 units between labelled ticks.
    const double h = std::nearbyint((xTo - xFrom) * 32 / width);
    return firstStepAbove(h, {10, 20, 30, 40, 50, 100, 200});
}

std::vector<double> SplineColumns(const std::vector<int>& x, const std::vector<int>& y, bool monotone) {
    const size_t n = x.size();
    if (n == 0) return {};
    if (n == 1) return {static_cast<double>(y[0])};
    // x must strictly increase, since h divides each secant. d is computed in double because h is
    // double.
    std::vector<double> h(n - 1), d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        h[i] = x[i + 1] - x[i];
        d[i] = (y[i + 1] - y[i]) / h[i];
    }
    // Slopes: the ends from their segments, the inner ones from the
    // tridiagonal system of continuous second derivatives.
    std::vector<double> m(n);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    if (monotone) {
        for (size_t i = 1; i + 1 < n; ++i) {
            // A flat segment or a change of direction leaves the slope at its initial 0, so the
            // curve does not overshoot there.
            if (d[i - 1] * d[i] <= 0) continue;
            const double w1 = 2 * h[i] + h[i - 1], w2 = h[i] + 2 * h[i - 1];
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
        }
    } else if (n > 2) {
        // With exactly two points there are no inner slopes, and both end slopes equal the single
        // secant.
        const size_t k = n - 2; // unknowns m[1..n-2]
        std::vector<double> sub(k), diag(k), sup(k), rhs(k);
        for (size_t j = 0; j < k; ++j) {
            const size_t i = j + 1;
            sub[j] = h[i];
            diag[j] = 2 * (h[i - 1] + h[i]);
            sup[j] = h[i - 1];
            rhs[j] = 3 * (h[i] * d[i - 1] + h[i - 1] * d[i]);
        }
        // The known end slopes are folded into the right-hand side, so the system holds only the
        // inner unknowns.
        rhs[0] -= sub[0] * m[0];
        rhs[k - 1] -= sup[k - 1] * m[n - 1];
        // Forward elimination of the sub-diagonal.
        for (size_t j = 1; j < k; ++j) {
            const double f = sub[j] / diag[j - 1];
            diag[j] -= f * sup[j - 1];
            rhs[j] -= f * rhs[j - 1];
        }
        // Back-substitution, from the last unknown, m[n − 2], up to m[1].
        m[k] = rhs[k - 1] / diag[k - 1];
        for (size_t j = k - 1; j-- > 0;) m[j + 1] = (rhs[j] - sup[j] * m[j + 2]) / diag[j];
    }
    // The output has one value per column from x[0] up to x[n − 1] − 1 on the Hermite basis, then
    // the last point's y. For example, x {0, 2} with y {10, 20} gives {10, 15, 20}.
    std::vector<double> out;
    out.reserve(static_cast<size_t>(x.back() - x.front()) + 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int c = x[i]; c < x[i + 1]; ++c) {
            const double t = (c - x[i]) / h[i], t2 = t * t, t3 = t2 * t;
            out.push_back((2 * t3 - 3 * t2 + 1) * y[i] + (t3 - 2 * t2 + t) * h[i] * m[i] + (-2 * t3 + 3 * t2) * y[i + 1] +
                          (t3 - t2) * h[i] * m[i + 1]);
        }
    }
    out.push_back(y.back());
    return out;
}

std::vector<double> IrColumns(const std::vector<int>& x, const std::vector<int>& y, bool monotone) {
    std::vector<double> out;
    size_t start = 0;
    // Runs end at every peak and at the last point. Because each run's spline passes through its
    // end points, the peak is drawn at its own row.
    for (size_t i = 1; i < x.size(); ++i) {
        const bool peak = i + 1 < x.size() && y[i] < y[i - 1] && y[i] < y[i + 1];
        if (!peak && i + 1 < x.size()) continue;
        std::vector<int> rx(x.begin() + static_cast<long>(start), x.begin() + static_cast<long>(i) + 1);
        std::vector<int> ry(y.begin() + static_cast<long>(start), y.begin() + static_cast<long>(i) + 1);
        std::vector<double> run = SplineColumns(rx, ry, monotone);
        // The peak ends one run and starts the next: keep it once.
        if (!out.empty()) out.pop_back();
        out.insert(out.end(), run.begin(), run.end());
        start = i;
    }
    // A single point makes no run, so it is added by hand; an empty record gives an empty curve.
    if (x.size() == 1) out.push_back(y[0]);
    return out;
}

void DrawSpectrum(DrawSurface& s, const Spectrum& sp, const SpectrumWindow& w, const structure::LabelProtons* labels) {
    switch (sp.kind) {
    case kPmr:
        heading(s, w, kPmr, "Chemical shift, p.p.m. (TMS 0)", "line heights: numbers of protons", w.top);
        if (labels) drawLabels(s, w, *labels);
        break;
    case kC13:
        heading(s, w, kC13, "Chemical shift, p.p.m. (TMS 0)", "proton-decoupled: one line per kind of carbon", w.top);
        break;
    case kMass: heading(s, w, kMass, "Ions by m/e", "heights: per cent of the base peak", w.top); break;
    case kUv: heading(s, w, kUv, "Wavelength, nm", "absorbance against wavelength", w.top); break;
    // The IR frame fills the window from its top: the heading goes above it.
    case kIr: heading(s, w, kIr, "Wavenumber, cm-1", "absorption bands point up", w.top - 50); break;
    // An unknown kind draws nothing, not even a heading.
    default: return;
    }
    s.SetPenColour(kAxisColour);
    // The heading is drawn before this check, so a record with numbers that cannot be placed still
    // shows its title.
    if (!drawable(sp)) return;
    if (sp.kind == kPmr || sp.kind == kC13) {
        if (sp.upper <= sp.lower || sp.fullScale <= 0) return;
        // The frame starts 40 units down, below the heading.
        s.Rectangle(e(w.left), e(w.top + 40), e(w.right), e(w.bottom));
        drawCurve(s, sp, w);
        // drawCurve leaves the pen in the curve colour, and the axis must be drawn in the axis
        // colour.
        s.SetPenColour(kAxisColour);
        if (sp.kind == kC13) drawC13Axis(s, sp, w);
        else drawPmrAxis(s, sp, w);
    } else if (sp.kind == kMass) {
        // drawMass reads the last line, so an empty mass record stops here.
        if (sp.lineCount == 0 || sp.upper <= sp.lower || sp.fullScale <= 0) return;
        drawMass(s, sp, w);
    } else {
        drawPoints(s, sp, w);
    }
}

} // namespace vexlon::spectra
