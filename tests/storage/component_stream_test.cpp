/*
 * Checks the binary component stream in both directions. ComponentWriter appends a signature, a
 * class name and tagged properties to a byte vector, then closes them with end markers.
 * ReadComponent parses such bytes from a ByteReader into a ComponentObject. Most tests build the
 * expected bytes by hand, so each one also shows the layout: 'TPF0', a length-prefixed class name,
 * a zero byte, then for each property a length-prefixed name, a one-byte tag and its payload, and
 * finally two zero bytes. The reader must keep integers, booleans, colours and strings, step over
 * extended values and collections, and refuse any truncated or wrongly signed stream.
 */
#include "storage/component_stream.h"

#include <gtest/gtest.h>

using namespace vexlon::storage;

namespace {
// A colour without an identifier (the grid's editable-cell colour).
constexpr uint32_t clEditable = 0x00B1FEFE;
} // namespace

// Each integer is written with the smallest tag whose payload can hold it, in little-endian order.
// -1 fits one byte (tag 2, FF). 300 = 0x012C needs two bytes (tag 3, 2C 01). 70000 = 0x011170
// needs four bytes (tag 4, 70 11 01 00).
TEST(ComponentStream, IntegersTakeTheShortestTag) {
    std::vector<uint8_t> out;
    ComponentWriter w(out, "T");
    w.Integer("A", -1);
    w.Integer("B", 300);
    w.Integer("C", 70000);
    w.End();
    // After the header 'TPF0' comes the class name 'T' with its length 1, then a zero byte. Each
    // property is a name length, the name, a tag and the payload. The last two zeros end the
    // properties and then the children.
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
    // A colour with no identifier gives an empty optional, so the writer must fall back to an
    // integer for it.
    EXPECT_FALSE(ColorToIdent(clEditable));
    EXPECT_EQ(IdentToColor("clDkGray"), 0x808080u);
    // IdentToColor matches identifiers without regard to case, as "CLRED" shows.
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
    // Both colours read back as integers, and the named one also keeps its identifier in the
    // property's ident field.
    EXPECT_EQ(obj.Integer("Color"), static_cast<int64_t>(clEditable));
    EXPECT_EQ(obj.Integer("Other"), 0x800000);
    EXPECT_EQ(obj.properties["Other"].ident, "clNavy");
    EXPECT_EQ(obj.Boolean("On"), true);
    // No bytes remain, so the reader consumed the trailer exactly.
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ComponentStream, ReaderStepsOverOtherValuesAndRefusesDamage) {
    // Tag 6 is a short string with one length byte, tag 5 takes a fixed ten-byte payload, and tag
    // 2 is a one-byte integer.
    std::vector<uint8_t> s = {'T', 'P', 'F', '0', 1, 'T', 0,
                              1, 'S', 6, 2, 'h', 'i',        // short string
                              1, 'E', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // extended
                              1, 'N', 2, 7,
                              0, 0};
    ByteReader in(s);
    ComponentObject obj;
    ASSERT_TRUE(ReadComponent(in, obj));
    EXPECT_EQ(obj.Integer("N"), 7);
    // A string property gives no integer, so Integer returns an empty optional instead of
    // converting the value.
    EXPECT_FALSE(obj.Integer("S"));

    // Every strict prefix must fail, from no bytes up to one byte short of the full stream. If a
    // cut stream returned true, the caller would get a partial object.
    for (size_t cut = 0; cut < s.size(); ++cut) {
        ByteReader part(s.data(), cut);
        ComponentObject o;
        EXPECT_FALSE(ReadComponent(part, o)) << cut;
    }
    // A wrong signature byte is refused even though the rest is a well-formed empty object.
    std::vector<uint8_t> bad = {'T', 'P', 'F', '1', 0, 0, 0, 0};
    ByteReader b(bad);
    ComponentObject o;
    EXPECT_FALSE(ReadComponent(b, o));
}

TEST(ComponentStream, StringsAreShortUpTo255BytesAndLongBeyond) {
    std::vector<uint8_t> out;
    ComponentWriter w(out, "T");
    w.String("A", "hi");
    w.String("B", std::string(256, 'x'));
    w.End();
    // The 256-byte string does not fit a one-byte length, so it is written as tag 12 with a
    // four-byte little-endian length, 00 01 00 00 = 256. Only this prefix is compared; the 256
    // payload bytes follow it.
    std::vector<uint8_t> head = {'T', 'P', 'F', '0', 1, 'T', 0, 1, 'A', 6, 2, 'h', 'i', 1, 'B', 12, 0, 1, 0, 0};
    ASSERT_GE(out.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(head.size())), head);
    ByteReader in(out);
    ComponentObject obj;
    ASSERT_TRUE(ReadComponent(in, obj));
    EXPECT_EQ(obj.String("A"), "hi");
    EXPECT_EQ(obj.String("B"), std::string(256, 'x'));
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ComponentStream, EveryStringFormReadsInTheWindowCodePage) {
    // "Ж" is 0xC6 in the window code page, U+0416 in UTF-16, D0 96 in UTF-8.
    struct Case {
        const char* name;
        std::vector<uint8_t> value; // tag and payload
    };
    // Tags 6 and 12 carry the bytes unchanged. Tag 20 carries UTF-8 with its byte count (3). Tag
    // 18 carries UTF-16 with its length in code units (2, so four payload bytes). All four forms
    // must come out as the same code-page bytes.
    const Case cases[] = {
        {"short", {6, 2, 'a', 0xC6}},
        {"long", {12, 2, 0, 0, 0, 'a', 0xC6}},
        {"utf8", {20, 3, 0, 0, 0, 'a', 0xD0, 0x96}},
        {"wide", {18, 2, 0, 0, 0, 'a', 0, 0x16, 0x04}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> s = {'T', 'P', 'F', '0', 1, 'T', 0, 1, 'S'};
        s.insert(s.end(), c.value.begin(), c.value.end());
        s.insert(s.end(), {0, 0});
        ByteReader in(s);
        ComponentObject obj;
        ASSERT_TRUE(ReadComponent(in, obj)) << c.name;
        EXPECT_EQ(obj.String("S"), std::string("a\xC6")) << c.name;
    }
    // A length beyond the stream is refused, however large.
    std::vector<uint8_t> huge = {'T', 'P', 'F', '0', 1, 'T', 0, 1, 'S', 12, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 0};
    // Only one payload byte follows a declared length of 0x7FFFFFFF, so the read must fail.
    ByteReader in(huge);
    ComponentObject obj;
    EXPECT_FALSE(ReadComponent(in, obj));
}

TEST(ComponentStream, CollectionsAndChildrenAreSteppedOver) {
    // Tag 14 opens a collection. Each item starts with 1 for a plain item, or 2 for an indexed
    // item whose index comes before its properties. Each item holds a property list ended by 0,
    // and one more 0 ends the collection. A child follows the parent's properties with its own
    // class name, zero byte and properties.
    std::vector<uint8_t> s = {'T', 'P', 'F', '0', 1, 'T', 0,
                              1, 'C', 14,                         // collection
                              1, 1, 'x', 2, 5, 0,                 // item: list of x=5
                              2, 3, 1, 1, 'y', 9, 0,              // indexed item: y=true
                              0,                                  // end of the collection
                              1, 'N', 2, 7,
                              0,                                  // end of the properties
                              1, 'K', 0, 1, 'Z', 2, 1, 0, 0,      // one child with Z=1
                              0};                                 // end of the children
    ByteReader in(s);
    ComponentObject obj;
    ASSERT_TRUE(ReadComponent(in, obj));
    EXPECT_EQ(obj.Integer("N"), 7);
    // Z belongs to the child, so it does not appear among the parent's properties; the child is
    // only counted.
    EXPECT_FALSE(obj.Integer("Z"));
    EXPECT_EQ(obj.childCount, 1u);
    EXPECT_EQ(in.remaining(), 0u);
}
