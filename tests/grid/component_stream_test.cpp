/*
 * Tests the binary component stream. ComponentWriter appends a signature, a length-prefixed class
 * name and tagged properties to a byte vector. ReadComponent parses them back through a ByteReader
 * into a ComponentObject, whose typed getters yield nothing for absent or differently typed
 * values.
 */
#include "grid/component_stream.h"

#include <gtest/gtest.h>

using namespace vexlon::grid;

TEST(ComponentStream, IntegersTakeTheShortestTag) {
    std::vector<uint8_t> out;
    ComponentWriter w(out, "T");
    w.Integer("A", -1);
    w.Integer("B", 300);
    w.Integer("C", 70000);
    w.End();
    // Each integer takes the smallest tag that holds it: -1 fits one byte (tag 2, 0xFF), 300 is
    // 0x012C in two little-endian bytes (tag 3), and 70000 is 0x00011170 in four (tag 4).
    const std::vector<uint8_t> expect = {'T', 'P', 'F', '0', 1, 'T', 0,
                                         1, 'A', 2, 0xFF,
                                         1, 'B', 3, 0x2C, 0x01,
                                         1, 'C', 4, 0x70, 0x11, 0x01, 0x00,
                                         0, 0};
    EXPECT_EQ(out, expect);
}

TEST(ComponentStream, ColoursAreNamedWhenTheyHaveANameElseIntegers) {
    EXPECT_EQ(ColorToIdent(0x008000), "clGreen");
    EXPECT_EQ(ColorToIdent(0xF0CAA6), "clSkyBlue");
    EXPECT_EQ(ColorToIdent(0x808080), "clGray");
    EXPECT_FALSE(ColorToIdent(clEditable));
    EXPECT_EQ(IdentToColor("clDkGray"), 0x808080u);
    EXPECT_EQ(IdentToColor("CLRED"), 0x0000FFu);
    EXPECT_FALSE(IdentToColor("clNothing"));

    std::vector<uint8_t> out;
    ComponentWriter w(out, "X");
    w.Color("Color", clEditable);
    w.Color("Other", 0x800000);
    w.Boolean("On", true);
    w.End();
    ByteReader in(out);
    ComponentObject obj;
    ASSERT_TRUE(ReadComponent(in, obj));
    EXPECT_EQ(obj.className, "X");
    // clEditable has no name, so it travels as an integer; 0x800000 travels by name and reads back
    // as both value and ident.
    EXPECT_EQ(obj.Integer("Color"), static_cast<int64_t>(clEditable));
    EXPECT_EQ(obj.Integer("Other"), 0x800000);
    EXPECT_EQ(obj.properties["Other"].ident, "clNavy");
    EXPECT_EQ(obj.Boolean("On"), true);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ComponentStream, ReaderStepsOverOtherValuesAndRefusesDamage) {
    std::vector<uint8_t> s = {'T', 'P', 'F', '0', 1, 'T', 0,
                              1, 'S', 6, 2, 'h', 'i',        // short string
                              1, 'E', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // extended
                              1, 'N', 2, 7,
                              0, 0};
    ByteReader in(s);
    ComponentObject obj;
    ASSERT_TRUE(ReadComponent(in, obj));
    EXPECT_EQ(obj.Integer("N"), 7);
    // The string and extended values are stepped over by their sizes, so N is still found; S is
    // not an integer.
    EXPECT_FALSE(obj.Integer("S"));

    // Every truncated prefix must fail, even one cut inside a skipped value.
    for (size_t cut = 0; cut < s.size(); ++cut) {
        ByteReader part(s.data(), cut);
        ComponentObject o;
        EXPECT_FALSE(ReadComponent(part, o)) << cut;
    }
    std::vector<uint8_t> bad = {'T', 'P', 'F', '1', 0, 0, 0, 0};
    ByteReader b(bad);
    ComponentObject o;
    EXPECT_FALSE(ReadComponent(b, o));
}
