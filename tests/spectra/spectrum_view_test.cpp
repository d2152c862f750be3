/*
 * Tests how spectra are turned into pictures: the column curve built from line spectra, tick steps
 * for the axes, spline and monotone interpolation of point spectra, and the full DrawSpectrum
 * output for each kind. The recording surface keeps every line with the pen it was drawn in. It
 * keeps every text as UTF-8 with leading blanks removed. This lets the tests pick out the curve by
 * colour, texts by row, and ticks by where they sit on the shift axis.
 */
#include "spectra/spectrum_view.h"

#include "storage/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vexlon;
using namespace vexlon::spectra;

namespace {

// Keeps every line with its pen and every text as the views draw them.
class RecordingSurface : public DrawSurface {
public:
    struct Line {
        DevicePoint from, to;
        TColor pen;
    };
    struct Text {
        DevicePoint at;
        std::string text; // UTF-8, blanks trimmed
    };
    std::vector<Line> lines;
    std::vector<Text> texts;

    // Lines drawn in a colour number.
    std::vector<Line> linesIn(int colour) const {
        std::vector<Line> out;
        for (const auto& l : lines)
            if (l.pen == SurfaceColour(colour)) out.push_back(l);
        return out;
    }
    // Texts whose top edge lies on the engine row y, from left to right.
    std::vector<std::string> textsOnRow(int16_t y) const {
        std::vector<Text> row;
        for (const auto& t : texts)
            if (t.at.y == ToDevice(y)) row.push_back(t);
        // The sort is stable, so texts at the same x keep the order in which they were drawn.
        std::stable_sort(row.begin(), row.end(), [](const Text& a, const Text& b) { return a.at.x < b.at.x; });
        std::vector<std::string> out;
        for (const auto& t : row) out.push_back(t.text);
        return out;
    }
    bool hasText(const std::string& t) const {
        return std::any_of(texts.begin(), texts.end(), [&](const Text& x) { return x.text == t; });
    }

protected:
    void deviceLine(DevicePoint from, DevicePoint to) override { lines.push_back({from, to, pen_}); }
    void deviceRectangle(DevicePoint, DevicePoint) override {}
    void deviceText(DevicePoint at, const std::string& cp866, bool) override {
        std::string t = storage::Cp866ToUtf8(cp866);
        // When a text is all blanks, find_first_not_of gives npos and the erase clears it to an
        // empty string.
        t.erase(0, t.find_first_not_of(' '));
        texts.push_back({at, t});
    }
    // 9 per character and 15 high, which differs from the other surface test, so layout positions
    // here depend on these numbers.
    TextExtent measureText(const std::string& text) override { return {9 * static_cast<int>(text.size()), 15}; }
    void setDevicePen(TColor c) override { pen_ = c; }
    void setDeviceBrush(TColor) override {}

private:
    TColor pen_ = 0;
};

Spectrum lineSpectrum(int kind, std::vector<SpectrumLine> lines, double lower, double upper, double full) {
    Spectrum s;
    s.kind = kind;
    // Lines are copied without a check against kMaxLines, so callers pass only a few.
    for (const auto& l : lines) s.lines[s.lineCount++] = l;
    s.lower = lower, s.upper = upper, s.fullScale = full;
    return s;
}

// Upright ticks of the shift axis: short lines starting on the axis at B - 9.
std::vector<int> ticksOfLength(const RecordingSurface& r, const SpectrumWindow& w, int length) {
    std::vector<int> xs;
    for (const auto& l : r.lines)
        if (l.from.x == l.to.x && l.from.y == ToDevice(w.bottom - 9) && l.to.y == ToDevice(w.bottom - 9 + length))
            xs.push_back(l.from.x);
    return xs;
}

} // namespace

TEST(SpectrumView, LinesOnOneColumnAddUp) {
    // Column 300 stands for 10 - 300 * 10 / 599 = 4.99165 p.p.m.
    Spectrum s = lineSpectrum(kPmr, {{4.9912, 2}, {4.9922, 3}, {1.0, 1}}, 0, 10, 5);
    std::vector<double> curve = BuildCurve(s, 600);
    // A width of 600 gives 601 columns, 0 through 600.
    ASSERT_EQ(curve.size(), 601u);
    const long column = 300;
    EXPECT_EQ(curve[column], 5);
    EXPECT_EQ(std::count_if(curve.begin(), curve.end(), [](double v) { return v != 0; }), 2);
    // A line at exactly the upper bound adds nothing.
    EXPECT_EQ(BuildCurve(lineSpectrum(kPmr, {{10, 4}}, 0, 10, 4), 600)[0], 0);
}

TEST(SpectrumView, TickSteps) {
    EXPECT_EQ(C13TickStep(0, 220, 400), 25);   // g = 22
    EXPECT_EQ(C13TickStep(0, 50, 400), 10);    // g = 5
    EXPECT_EQ(C13TickStep(0, 2200, 400), 500); // past the list: 500, 1000, 2000, ...
    EXPECT_EQ(AxisTickStep(0, 800, 624), 50);  // h = 41
    EXPECT_EQ(AxisTickStep(0, 60, 534), 10);   // h = 4
    EXPECT_EQ(AxisTickStep(0, 600, 534), 40);  // h = 36
}

TEST(SpectrumView, TheSplineGoesThroughItsPointsWithContinuousSlopes) {
    std::vector<double> v = SplineColumns({0, 10, 20}, {0, 10, 0});
    // Points at 0 and 20 give one value for each column from 0 through 20.
    ASSERT_EQ(v.size(), 21u);
    EXPECT_DOUBLE_EQ(v[0], 0);
    EXPECT_DOUBLE_EQ(v[10], 10);
    EXPECT_DOUBLE_EQ(v[20], 0);
    // End slopes 1 and -1 from the segments, 0 at the middle: the Hermite value halfway.
    EXPECT_DOUBLE_EQ(v[5], 6.25);
    EXPECT_DOUBLE_EQ(v[15], 6.25);
    // Points on a straight line give that line.
    std::vector<double> straight = SplineColumns({0, 3, 9, 10}, {5, 11, 23, 25});
    for (int x = 0; x <= 10; ++x) EXPECT_NEAR(straight[x], 5 + 2 * x, 1e-9) << x;
}

TEST(SpectrumView, MonotoneSlopesDrawNoBandsBetweenThePoints) {
    // A steep band falling onto a flat base line (rows grow downwards).
    const std::vector<int> x = {0, 10, 14, 40, 80, 120}, y = {300, 300, 40, 295, 300, 300};
    // The third argument selects slopes that keep each segment between its two end rows.
    std::vector<double> c2 = SplineColumns(x, y), monotone = SplineColumns(x, y, true);
    ASSERT_EQ(monotone.size(), 121u);
    auto leaves = [&](const std::vector<double>& v) {
        // leaves reports whether any column between two neighbouring points lies outside the rows
        // of those points.
        for (size_t i = 0; i + 1 < x.size(); ++i)
            for (int c = x[i]; c <= x[i + 1]; ++c)
                if (v[c] < std::min(y[i], y[i + 1]) - 1e-9 || v[c] > std::max(y[i], y[i + 1]) + 1e-9) return true;
        return false;
    };
    EXPECT_TRUE(leaves(c2)); // the smooth spline rings
    EXPECT_FALSE(leaves(monotone));
    for (size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(monotone[x[i]], y[i]);
}

TEST(SpectrumView, IrPeaksKeepTheirHeight) {
    // Rows grow downwards: the point at x = 10 is a peak.
    const std::vector<int> x = {0, 4, 20, 30}, y = {100, 20, 100, 100};
    std::vector<double> smooth = SplineColumns(x, y), ir = IrColumns(x, y);
    // Points from 0 to 30 give 31 columns. The lowest row stays exactly at the peak's 20, unlike
    // the smooth spline.
    ASSERT_EQ(ir.size(), 31u);
    EXPECT_LT(*std::min_element(smooth.begin(), smooth.end()), 20); // one spline overshoots the peak
    EXPECT_DOUBLE_EQ(*std::min_element(ir.begin(), ir.end()), 20);
    EXPECT_DOUBLE_EQ(ir[4], 20);
    EXPECT_DOUBLE_EQ(ir[30], 100);
}

TEST(SpectrumView, ProtonAxisLabelsWholeShiftsFallingToTheRight) {
    const SpectrumWindow w;
    // With bounds 0.5–10.5 the labels run from 10 down to 1; with 0–10 they run from 10 down to 0.
    // Every label has one full tick.
    for (auto [lower, upper, first, last] : {std::tuple{0.5, 10.5, 10, 1}, std::tuple{0.0, 10.0, 10, 0}}) {
        RecordingSurface r;
        DrawSpectrum(r, lineSpectrum(kPmr, {{7.26, 1}, {2.1, 3}}, lower, upper, 3), w);
        std::vector<std::string> labels = r.textsOnRow(w.bottom - 6);
        ASSERT_EQ(labels.size(), static_cast<size_t>(first - last + 1)) << lower;
        for (int v = first; v >= last; --v) EXPECT_EQ(labels[first - v], std::to_string(v));
        EXPECT_EQ(ticksOfLength(r, w, 2).size(), labels.size());
        // A half tick between each two, and where the bounds leave room, one beyond.
        const size_t halves = ticksOfLength(r, w, 1).size();
        EXPECT_GE(halves, labels.size() - 1);
        EXPECT_LE(halves, labels.size() + 1);
    }
}

TEST(SpectrumView, TheTallestLineReachesItsFullScaleHeight) {
    const SpectrumWindow w;
    RecordingSurface r;
    DrawSpectrum(r, lineSpectrum(kPmr, {{4.12, 2}, {2.05, 3}, {1.26, 3}}, 0, 5, 3), w);
    std::vector<RecordingSurface::Line> curve = r.linesIn(kCurveColour);
    ASSERT_FALSE(curve.empty());
    int top = INT32_MAX;
    for (const auto& l : curve) top = std::min({top, l.from.y, l.to.y});
    // The vertical scale is the frame height less 88, divided by the full scale 3 and shrunk by
    // 2%. The tallest line, intensity 3, reaches floor(3 × vs) above the bottom, less 14 more.
    const double vs = (w.bottom - w.top - 88) / 3.0 * 0.98;
    EXPECT_EQ(top, ToDevice(static_cast<int16_t>(w.bottom - static_cast<int>(std::floor(3 * vs)) - 14)));
    EXPECT_TRUE(r.hasText("Chemical shift, p.p.m. (TMS 0)"));
    // Without label counts no proton line is drawn.
    EXPECT_FALSE(r.hasText("Protons:"));
    // The protons per label of the problem's structure head the spectrum.
    structure::LabelProtons labels;
    labels.count = 2;
    labels.codes[0] = 'a', labels.protons[0] = 3;
    labels.codes[1] = 'b', labels.protons[1] = 2;
    RecordingSurface labelled;
    // The label counts are passed as the fourth argument, and they add a heading text listing each
    // label with its proton count.
    DrawSpectrum(labelled, lineSpectrum(kPmr, {{4.12, 2}, {2.05, 3}}, 0, 5, 3), w, &labels);
    EXPECT_TRUE(labelled.hasText("Protons: a 3H b 2H"));
}

TEST(SpectrumView, CarbonTicksAndShiftsOverTheLines) {
    const SpectrumWindow w{0, 0, 400, 320};
    RecordingSurface r;
    DrawSpectrum(r, lineSpectrum(kC13, {{171.1, 1}, {60.5, 1}, {14.2, 1}}, 0, 220, 1), w);
    std::vector<int> ticks = ticksOfLength(r, w, 2);
    // A step of 25 over 0–220 in a frame 400 wide gives nine ticks. The first, for 200, lies 20 of
    // 220 from the left; the last, for 0, lies at x = 400.
    ASSERT_EQ(ticks.size(), 9u); // 200, 175, ..., 0
    EXPECT_EQ(ticks.front(), ToDevice(static_cast<int16_t>(400 * 20 / 220)));
    EXPECT_EQ(ticks.back(), ToDevice(400));
    EXPECT_TRUE(r.hasText("171.1"));
    EXPECT_TRUE(r.hasText("14.2"));
    EXPECT_TRUE(r.hasText("175"));
}

TEST(SpectrumView, MassSticksStandOnTheMassAxis) {
    const SpectrumWindow w;
    RecordingSurface r;
    DrawSpectrum(r, lineSpectrum(kMass, {{15, 20}, {43, 100}, {58, 40}}, 0, 58, 100), w);
    std::vector<RecordingSurface::Line> sticks = r.linesIn(kCurveColour);
    ASSERT_EQ(sticks.size(), 3u);
    const int b = w.bottom - 11;
    // Sticks stand on b - 1. Their x is 26 plus the mass times (width − 50) / 58, and their height
    // is the intensity times (height − 88) / 100, both cut down.
    const double xs = (w.width() - 50) / 58.0, ys = (w.bottom - w.top - 88) / 100.0;
    const auto x43 = static_cast<int16_t>(26 + std::floor(43 * xs));
    EXPECT_EQ(sticks[1].from, ToDevice(x43, static_cast<int16_t>(b - 1)));
    EXPECT_EQ(sticks[1].to, ToDevice(x43, static_cast<int16_t>(b - std::floor(100 * ys))));
    // The axis runs to 58 plus 24 columns' worth (60), ticked every 10 up to 50.
    std::vector<std::string> row = r.textsOnRow(static_cast<int16_t>(b + 4));
    EXPECT_EQ(row, (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "m/e"}));
}

TEST(SpectrumView, PointSpectraGetTheirAxesAndACurveFromTwoPointsOn) {
    const SpectrumWindow w;
    Spectrum ir;
    ir.kind = kIr;
    ir.pointCount = 1;
    ir.x[0] = 100, ir.y[0] = 50;
    RecordingSurface one;
    DrawSpectrum(one, ir, w);
    // A single point draws no curve but still draws the axis, with labels stepping by 500 down to
    // 2000 and then by 200 down to 400.
    EXPECT_TRUE(one.linesIn(kCurveColour).empty());
    std::vector<std::string> labels = one.textsOnRow(static_cast<int16_t>(w.bottom - 20));
    EXPECT_EQ(labels, (std::vector<std::string>{"4000", "3500", "3000", "2500", "2000", "1800", "1600", "1400", "1200",
                                                "1000", "800", "600", "400"}));
    ir.pointCount = 2;
    ir.x[1] = 140, ir.y[1] = 1000; // below the frame: held at its bottom
    RecordingSurface two;
    DrawSpectrum(two, ir, w);
    std::vector<RecordingSurface::Line> curve = two.linesIn(kCurveColour);
    // Points at x = 100 and x = 140 give one segment per column, 40 in all.
    EXPECT_EQ(curve.size(), 40u);
    const InnerFrame f = PointFrame(kIr, w);
    // A y of 1000 lies below the frame, so the curve's last point is held at five above the inner
    // frame's bottom.
    EXPECT_EQ(curve.back().to, ToDevice(static_cast<int16_t>(f.left + 140), static_cast<int16_t>(f.bottom - 5)));

    Spectrum uv;
    uv.kind = kUv;
    RecordingSurface u;
    DrawSpectrum(u, uv, SpectrumWindow{0, 0, 650, 320});
    // The UV axis labels stand on row 312 of a 320-high window, begin at 10, step by 50, and end
    // with the unit "nm".
    std::vector<std::string> nm = u.textsOnRow(static_cast<int16_t>(320 - 12 + 4));
    ASSERT_GE(nm.size(), 3u);
    EXPECT_EQ(nm[0], "10");
    EXPECT_EQ(nm[1], "60"); // a step of 50 nm
    EXPECT_EQ(nm.back(), "nm");
}
