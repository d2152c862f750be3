/*
 * Checks the layer that turns engine coordinates into device drawing calls. It uses a subclass
 * that records each device call instead of drawing it. The tests cover the one-and-a-half scale
 * from engine to device points, the pen position a move leaves behind, and how lines, rectangles
 * and texts widen the changed box and ask for refreshes. They also check how colour numbers map to
 * palette colours for pen and brush.
 */
#include "spectra/draw_surface.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vexlon::spectra;

namespace {

// Keeps what the surface asks of the device; text is 7 pixels a character.
class RecordingSurface : public DrawSurface {
public:
    struct Text {
        DevicePoint at;
        std::string text;
        bool cell;
    };
    // Each pair keeps the two device corners or ends exactly as the surface passed them, so tests
    // compare them with scaled engine points.
    std::vector<std::pair<DevicePoint, DevicePoint>> lines, rectangles;
    std::vector<Text> texts;
    TColor pen = 1, brush = 1;
    int refreshes = 0;

protected:
    void deviceLine(DevicePoint from, DevicePoint to) override { lines.emplace_back(from, to); }
    void deviceRectangle(DevicePoint a, DevicePoint b) override { rectangles.emplace_back(a, b); }
    void deviceText(DevicePoint at, const std::string& text, bool cell) override { texts.push_back({at, text, cell}); }
    // A fixed width of 7 per character and a height of 14 make the expected boxes easy to work
    // out: "CH3" measures 21 by 14.
    TextExtent measureText(const std::string& text) override { return {7 * static_cast<int>(text.size()), 14}; }
    void setDevicePen(TColor c) override { pen = c; }
    void setDeviceBrush(TColor c) override { brush = c; }
    void restartRefresh() override { ++refreshes; }
};

} // namespace

TEST(DrawSurface, EngineCoordinatesScaleByOneAndAHalfTowardZero) {
    // The factor of one and a half is cut toward zero on both sides of zero: 3 gives 4.5 and
    // becomes 4, -5 gives -7.5 and becomes -7.
    EXPECT_EQ(ToDevice(3, 5), (DevicePoint{4, 7}));
    EXPECT_EQ(ToDevice(-3, -5), (DevicePoint{-4, -7}));
    EXPECT_EQ(ToDevice(INT16_MIN, INT16_MAX), (DevicePoint{-49152, 49150}));
    EXPECT_EQ(CellCorner(2, 3), (DevicePoint{24, 33}));
}

TEST(DrawSurface, AMoveAloneChangesNothing) {
    RecordingSurface s;
    s.MoveTo(3, 5);
    // A move sets the start of the next line but draws nothing, so there is no change flag, no box
    // and no refresh.
    EXPECT_FALSE(s.changed());
    EXPECT_TRUE(s.box().empty());
    EXPECT_EQ(s.refreshes, 0);
    EXPECT_EQ(s.movedTo(), (DevicePoint{4, 7}));
}

TEST(DrawSurface, LinesRunOnFromTheirEndAndWidenTheBoxByTheMove) {
    RecordingSurface s;
    s.MoveTo(10, 10);
    // Each LineTo starts where the previous one ended, and each line asks for one refresh.
    s.LineTo(20, 4);
    s.LineTo(2, 30);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0], std::make_pair(DevicePoint{15, 15}, DevicePoint{30, 6}));
    EXPECT_EQ(s.lines[1], std::make_pair(DevicePoint{30, 6}, DevicePoint{3, 45}));
    EXPECT_TRUE(s.changed());
    EXPECT_EQ(s.refreshes, 2);
    // The box reads right, bottom, left, top: the largest x is 30, the largest y is 45, and the
    // smallest x and y are 3 and 6, all taken from the drawn ends.
    EXPECT_EQ(s.box(), (BoundingBox{30, 45, 3, 6}));
    // Clearing the change flag keeps the box. The rectangle from (-3,-3) to (1,1) only stretches
    // the box's left and top.
    s.clearChanged();
    s.Rectangle(-2, -2, 1, 1);
    EXPECT_TRUE(s.changed());
    EXPECT_EQ(s.box(), (BoundingBox{30, 45, -3, -3}));
}

TEST(DrawSurface, ACellShowsItsStartButTheBoxTakesTheWholeText) {
    RecordingSurface s;
    s.TextCell(2, 3, "CH3");
    ASSERT_EQ(s.texts.size(), 1u);
    EXPECT_EQ(s.texts[0].at, (DevicePoint{24, 33}));
    EXPECT_TRUE(s.texts[0].cell);
    EXPECT_TRUE(s.changed());
    // The text starts at (24,33) and measures 21 by 14. The box adds 5 more on the right and the
    // bottom, giving 50 and 52.
    EXPECT_EQ(s.box(), (BoundingBox{24 + 21 + 5, 33 + 14 + 5, 24, 33}));
    s.TextAt(3, 5, "7.26");
    EXPECT_FALSE(s.texts[1].cell);
    EXPECT_EQ(s.texts[1].at, (DevicePoint{4, 7}));
    // "7.26" at (4,7) reaches only 4 + 28 + 5 = 37 and 7 + 14 + 5 = 26, so it moves just the left
    // and top edges.
    EXPECT_EQ(s.box(), (BoundingBox{50, 52, 4, 7}));
}

TEST(DrawSurface, ColourNumbersOutsideThePaletteDrawGreen) {
    RecordingSurface s;
    const struct {
        int number;
        TColor colour;
    } cases[] = {{0, 0xFFFFFF}, {15, 0x000000}, {4, 0x0000FF}, {17, 0x008000}, {-1, 0x008000}};
    for (const auto& c : cases) {
        s.SetPenColour(c.number);
        EXPECT_EQ(s.pen, c.colour) << c.number;
        s.SetBrushColour(c.number);
        EXPECT_EQ(s.brush, c.colour) << c.number;
    }
    // ColouredLine sets the pen from the number before drawing, so an out-of-palette number still
    // draws, in 0x008000.
    s.ColouredLine(17, 0, 0, 2, 2);
    EXPECT_EQ(s.pen, 0x008000u);
    EXPECT_EQ(s.lines.back(), std::make_pair(DevicePoint{0, 0}, DevicePoint{3, 3}));
}
