#include "grid/edited_line.h"
#include "grid/grid_model.h"

#include <gtest/gtest.h>

using namespace vexlon::grid;

namespace {
TEditedLine drawnLine(int xs, int ys, int xe, int ye) {
    TEditedLine l(1);
    l.DrawnStart = {xs, ys};
    l.DrawnEnd = {xe, ye};
    return l;
}
} // namespace

// The line runs 40 right and 30 down (length 50); the test points sit
// beside its middle at the given distance.
TEST(EditedLine, HitsAtFivePixelsAndMissesAtSix) {
    TEditedLine l = drawnLine(100, 100, 140, 130);
    EXPECT_TRUE(l.HitTest(120 - 3, 115 + 4));  // 5 pixels off
    EXPECT_FALSE(l.HitTest(120 - 6, 115 + 3)); // 6 pixels off
    EXPECT_TRUE(l.HitTest(120, 115));
}

TEST(EditedLine, BoundingBoxLimitsTheHitAlongTheLine) {
    // A horizontal line: 3 pixels of slack across it from the box test.
    TEditedLine l = drawnLine(100, 100, 200, 100);
    EXPECT_TRUE(l.HitTest(150, 102));
    EXPECT_FALSE(l.HitTest(150, 103));
    EXPECT_FALSE(l.HitTest(200, 100)); // the end itself lies on the box edge
}

TEST(EditedLine, ZeroLengthIsNeverHit) {
    TEditedLine l = drawnLine(50, 50, 50, 50);
    EXPECT_FALSE(l.HitTest(50, 50));
}

TEST(EditedLine, KindStepWithAndWithoutArrows) {
    struct Case {
        uint8_t from;
        bool arrows;
        uint8_t to;
    } cases[] = {{1, true, 2}, {2, true, 3}, {3, true, 255}, {3, false, 1}, {255, true, 254},
                 {254, false, 253}, {253, true, 1}, {7, true, 7}};
    for (const auto& c : cases) EXPECT_EQ(NextKind(c.from, c.arrows), c.to) << int(c.from);
}

TEST(EditedLine, GeometryCrossesTheSymbolBoxes) {
    CellGeometry geom{16, 25, 1};
    TEditedLine l(1);
    l.X1 = 2, l.Y1 = 3, l.X2 = 6, l.Y2 = 3;
    l.Recompute(geom);
    // Centres: x = c * 17 + 7, y = 3 * 26 + 11.
    EXPECT_EQ(l.StartCentre, (PixelPoint{41, 89}));
    EXPECT_EQ(l.EndCentre, (PixelPoint{109, 89}));
    // The start box's right side is at 34 + 16 - 3, the end box's left side at 102 + 2.
    EXPECT_EQ(l.DrawnStart, (PixelPoint{47, 89}));
    EXPECT_EQ(l.DrawnEnd, (PixelPoint{104, 89}));
    // Arrow points lie behind the end, left of it, one above and one below.
    EXPECT_LT(l.ArrowA.x, l.DrawnEnd.x);
    EXPECT_LT(l.ArrowB.x, l.DrawnEnd.x);
    EXPECT_EQ(l.ArrowA.y + l.ArrowB.y, 2 * l.DrawnEnd.y);
}

TEST(EditedLine, GraphModeRecoloursByKind) {
    GridModel g;
    g.IsGraph = true;
    TEditedLine* l = g.AddLine(1, 1, 5, 1, clBlue);
    g.SetLineKind(l, 255);
    EXPECT_EQ(l->Color, clRed);
    g.SetLineKind(l, 2);
    EXPECT_EQ(l->Color, clGreen);
}
