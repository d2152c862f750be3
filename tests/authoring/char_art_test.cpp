/*
 * Tests the conversion of character drawings into cells and lines, and of marked text into the
 * window encoding and back. ParseArt turns each symbol into a cell and each bond or arrow run into
 * a line whose kind is the bond order, or 255 for an arrow; each error carries the row it was
 * found on. MarkedToWindow replaces _ and ^ with lowering and raising markers placed before each
 * marked character. WindowToMarked prints those markers back, using braces for runs.
 */
#include "authoring/char_art.h"
#include "authoring/marked_text.h"

#include <gtest/gtest.h>

using namespace vexlon::authoring;

namespace {
// Without an error list, the helper expects a clean parse. With one, it hands the errors to the
// caller instead.
ArtDrawing parse(const std::vector<std::string>& art, std::vector<ArtError>* errs = nullptr) {
    std::vector<ArtError> e;
    ArtDrawing d = ParseArt(art, 2, {}, 0, errs ? *errs : e);
    if (!errs) {
        EXPECT_TRUE(e.empty()) << (e.empty() ? "" : e[0].message);
    }
    return d;
}
} // namespace

TEST(CharArt, SymbolsAndShortBonds) {
    ArtDrawing d = parse({"H3C-CH2-OH"});
    // Ten characters less two bond dashes leave eight cells. Each bond runs from the symbol before
    // its dash to the symbol after it, so the first runs from x 2 to x 4.
    ASSERT_EQ(d.cells.size(), 8u);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].x1, 2);
    EXPECT_EQ(d.lines[0].x2, 4);
    EXPECT_EQ(d.lines[0].kind, 1);
    EXPECT_EQ(d.lines[1].x1, 6);
    EXPECT_EQ(d.lines[1].x2, 8);
}

TEST(CharArt, LongAndMultipleBondsInEveryDirection) {
    ArtDrawing d = parse({
        "    C    ",
        "   ⫽ \\   ",
        "  C   C  ",
        "  |   ‖  ",
        "  C===C  ",
    });
    ASSERT_EQ(d.lines.size(), 5u);
    auto find = [&](int x1, int y1, int x2, int y2) -> const ArtLine* {
        for (const auto& l : d.lines)
            if (l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) return &l;
        return nullptr;
    };
    // Lines start at the end with the smaller x: the ⫽ line from (2,2) and the backslash line from
    // (4,0). Vertical lines start at their top end.
    ASSERT_TRUE(find(2, 2, 4, 0));
    EXPECT_EQ(find(2, 2, 4, 0)->kind, 2); // rising from lower left
    ASSERT_TRUE(find(4, 0, 6, 2));
    EXPECT_EQ(find(2, 2, 2, 4)->kind, 1);
    EXPECT_EQ(find(6, 2, 6, 4)->kind, 2);
    EXPECT_EQ(find(2, 4, 6, 4)->kind, 2); // long double bond over three cells
}

TEST(CharArt, MinusAtTheEndOfARowIsACharge) {
    // Only the dash between CH3 and COO is a bond. The last dash has no symbol after it, so it
    // stays as a charge cell.
    ArtDrawing d = parse({"CH3-COO-", "~"});
    EXPECT_EQ(d.lines.size(), 1u);
    ASSERT_NE(d.cellAt(7, 0), nullptr);
    EXPECT_EQ(d.cellAt(7, 0)->code, '-');
    EXPECT_EQ(d.cellAt(0, 1)->code, '~');
}

TEST(CharArt, BondWithoutSymbolAndUnknownCharacterAreReported) {
    std::vector<ArtError> errs;
    // Ж is a known character and ☺ is not. The | under the first C has only a blank row below it.
    parse({"C-C", "|", " ", "Ж☺"}, &errs);
    // Rows count from 0, and the unknown character is reported before the dangling bond.
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].line, 3); // the smiley
    EXPECT_EQ(errs[1].line, 1); // the bond that ends in nothing
}

TEST(CharArt, ColourOverlayAndCyrillic) {
    std::vector<ArtError> e;
    // Default colour 4 with one overlay row. The last argument shifts coordinates by one, so У
    // from column 0 sits at (1,1), and the overlay's 2 in column 2 colours Т at (3,1).
    ArtDrawing d = ParseArt({"У-Т1"}, 4, {"  2"}, 1, e);
    ASSERT_TRUE(e.empty());
    EXPECT_EQ(d.cellAt(1, 1)->code, 0xD3); // У in Windows-1251
    EXPECT_EQ(d.cellAt(1, 1)->colorIndex, 4);
    EXPECT_EQ(d.cellAt(3, 1)->colorIndex, 2);
}

TEST(MarkedText, RaisedLoweredAndEscapes) {
    // _ and ^ become the markers 0x19 and 0x18 before the next character, a backslash takes the
    // following character literally, and Cyrillic turns into single Windows-1251 bytes.
    EXPECT_EQ(MarkedToWindow("H_2O"), std::string("H\x19" "2O"));
    EXPECT_EQ(MarkedToWindow("Na^+"), std::string("Na\x18+"));
    EXPECT_EQ(MarkedToWindow("a\\_b"), "a_b");
    EXPECT_EQ(MarkedToWindow("Вода"), "\xC2\xEE\xE4\xE0");
    // Converting and then printing back returns the same marked text.
    for (const char* s : {"H_2SO_4", "CH_3COO^-", "x\\^y", "Бензол C_6H_6"})
        EXPECT_EQ(WindowToMarked(MarkedToWindow(s)), s);
    std::string bad;
    // Characters with no Windows-1251 byte are gathered in the second argument.
    MarkedToWindow("∑ ok", &bad);
    EXPECT_EQ(bad, "∑");
}

// Braces mark every character inside; the inverse gives runs back in braces.
TEST(MarkedText, BracesMarkEveryCharacterInside) {
    const std::string R(1, vexlon::storage::kRaiseMarker), L(1, vexlon::storage::kLowerMarker);
    // Each case gives a source, its expected window bytes and how those bytes print. A single
    // marked character prints without braces, as in C_n. A longer run prints inside braces. Braces
    // with no marker before them stay literal.
    struct Case {
        const char* marked;
        std::string window;
        const char* printed; // WindowToMarked of `window`
    } cases[] = {
        {"C_{n}H_{2n+2}", "C" + L + "nH" + L + "2" + L + "n" + L + "+" + L + "2", "C_nH_{2n+2}"},
        {"Cr_2O_7^{2-}", "Cr" + L + "2O" + L + "7" + R + "2" + R + "-", "Cr_2O_7^{2-}"},
        {"Cr^{3+}", "Cr" + R + "3" + R + "+", "Cr^{3+}"},
        {"SO_4^{2-} + Cu^{2+}", "SO" + L + "4" + R + "2" + R + "- + Cu" + R + "2" + R + "+", "SO_4^{2-} + Cu^{2+}"},
        {"a_{x\\}y}", "a" + L + "x" + L + "}" + L + "y", "a_{x\\}y}"},
        {"set {a}", "set {a}", "set {a}"},
        {"x\\{y", "x{y", "x{y"},
        {"^{}", "", ""},
        {"H_2O", "H" + L + "2O", "H_2O"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(MarkedToWindow(c.marked, nullptr, &error), c.window) << c.marked;
        EXPECT_EQ(error, "") << c.marked;
        EXPECT_EQ(WindowToMarked(c.window), c.printed) << c.marked;
        // The printed form, even where it differs from the source, must convert back to the same
        // bytes.
        EXPECT_EQ(MarkedToWindow(WindowToMarked(c.window)), c.window) << c.marked;
    }
    std::string error;
    // An unclosed brace still marks the rest of the text and reports the fault in the error
    // string.
    EXPECT_EQ(MarkedToWindow("x^{2+", nullptr, &error), "x" + R + "2" + R + "+");
    EXPECT_NE(error.find("not closed"), std::string::npos);
    EXPECT_EQ(WindowToMarked("x" + R), "x^"); // a marker that marks nothing
}

TEST(CharArt, ReactionArrowIsADirectedLine) {
    // The arrow is one line of kind 255 from its first '-' at 6 to the '>' at 9, not from symbol
    // to symbol as a bond is, and its characters make no cells.
    ArtDrawing d = parse({"A + B ---> C"});
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0].kind, 255);
    EXPECT_EQ(d.lines[0].x1, 6);
    EXPECT_EQ(d.lines[0].x2, 9);
    EXPECT_EQ(d.cells.size(), 4u); // A + B C
}
