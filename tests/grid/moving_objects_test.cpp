/*
 * Covers the moving list, the symbol and line items that a fragment, block, clipboard or ring
 * template carries. FragmentAt collects items by following lines from a cell; RotateList,
 * PlaceList and Extent work on a list; CutAt, CopyAt, PasteAt and RemoveSources apply one to the
 * grid; WriteMovingObject and ReadMovingObject store single items. An item is a line when hasline
 * is set and a symbol otherwise, which is how countLines and countSymbols split a list.
 */
#include "grid/grid_model.h"
#include "grid/ring_templates.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vexlon::grid;
using vexlon::storage::ByteReader;

namespace {
size_t countLines(const MovingList& l) {
    return std::count_if(l.begin(), l.end(), [](const auto& i) { return i.hasline; });
}
size_t countSymbols(const MovingList& l) { return l.size() - countLines(l); }

// A hexagon of six lines, each starting where the previous one ended.
void drawRing(GridModel& g) {
    // The seventh point repeats the first, so the last line closes the ring at (9,2), giving six
    // '~' vertices and six lines.
    const int pts[7][2] = {{9, 2}, {11, 4}, {11, 6}, {9, 8}, {7, 6}, {7, 4}, {9, 2}};
    for (int i = 0; i < 6; ++i) {
        g.SetSymbol(pts[i][0], pts[i][1], '~');
        g.AddLine(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]);
    }
}
} // namespace

// From each of three different vertices the walk finds all six lines and six vertices but not the
// unconnected O. It clears every line's Visited flag when done.
TEST(Fragment, ARingIsCollectedWholeFromAnyAtom) {
    GridModel g;
    drawRing(g);
    g.SetSymbol(30, 30, 'O'); // unconnected
    for (auto [c, r] : {std::pair{9, 2}, {11, 6}, {7, 4}}) {
        MovingList f = g.FragmentAt(c, r);
        EXPECT_EQ(countLines(f), 6u);
        EXPECT_EQ(countSymbols(f), 6u);
    }
    for (const auto& line : g.Lines()) EXPECT_FALSE(line->Visited);
}

// C followed by l at column 6 is one two-letter atom, so both cells come back. N followed by a,
// with a line starting at the a, gives only the N: the lower-case cell is not taken and its line
// is not followed.
TEST(Fragment, TwoLetterAtomsAndTheBondedExceptions) {
    GridModel g;
    g.SetSymbol(5, 5, 'C');
    g.SetSymbol(6, 5, 'l');
    MovingList cl = g.FragmentAt(5, 5);
    ASSERT_EQ(cl.size(), 2u);
    EXPECT_EQ(cl[1].sym_x, 6);

    g.SetSymbol(5, 8, 'N');
    g.SetSymbol(6, 8, 'a');
    g.AddLine(6, 8, 9, 8);
    MovingList n = g.FragmentAt(5, 8);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].cell.Symbol, 'N');

    // In column 0 the second letter is not taken.
    g.SetSymbol(0, 10, 'C');
    g.SetSymbol(1, 10, 'l');
    EXPECT_EQ(g.FragmentAt(0, 10).size(), 1u);
}

TEST(Fragment, EmptyCellGivesNothing) {
    GridModel g;
    EXPECT_TRUE(g.FragmentAt(3, 3).empty());
}

// The line (2,2)-(4,2) has its middle at (3,2); a quarter turn sends its ends to (3,1) and (3,3).
TEST(MovingList, RotatingALineAloneTurnsItAboutItsMiddle) {
    MovingList l = {TGramolMovingObject::Line(2, 2, 4, 2, clGreen, 1)};
    RotateList(l);
    EXPECT_EQ(l[0].line_x1, 3);
    EXPECT_EQ(l[0].line_y1, 1);
    EXPECT_EQ(l[0].line_x2, 3);
    EXPECT_EQ(l[0].line_y2, 3);
}

// Offset (1,-2) would put C at (6,-1), off the grid, and puts O at (6,3) with its red colour. The
// line would run (6,-1) to (6,3) and is dropped. Offset (1,0) keeps the line with Kind 2.
TEST(MovingList, PlacingDropsLinesThatLeaveTheGridButKeepsSymbolsThatFit) {
    GridModel g;
    MovingList l = {TGramolMovingObject::Symbol(5, 1, TGridCell{'C', clGreen, false}),
                    TGramolMovingObject::Symbol(5, 5, TGridCell{'O', clRed, false}),
                    TGramolMovingObject::Line(5, 1, 5, 5, clGreen, 2)};
    g.PlaceList(l, 1, -2);
    EXPECT_EQ(g.GetSymbol(6, 3), 'O');
    EXPECT_EQ(g.GetCellColor(6, 3), clRed);
    EXPECT_TRUE(g.Lines().empty());
    g.PlaceList(l, 1, 0);
    ASSERT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(g.Lines()[0]->Kind, 2);
}

// Cut moves C, O and the line, 3 items, to the clipboard and leaves both cells empty and clBlack.
// Typing with colour box entry 2 then gives the cut cell clGreen instead of black.
TEST(MovingList, CutLeavesBlackEmptyCellsAndRemovesTheLines) {
    GridModel g;
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(4, 2, 'O');
    g.AddLine(2, 2, 4, 2);
    g.SetCursor(2, 2);
    g.CutAt(2, 2);
    EXPECT_EQ(g.GetSymbol(2, 2), 0);
    EXPECT_EQ(g.GetCellColor(2, 2), clBlack);
    EXPECT_EQ(g.GetCellColor(4, 2), clBlack);
    EXPECT_TRUE(g.Lines().empty());
    EXPECT_EQ(g.ClipboardList().size(), 3u);
    // Typing into a cut cell takes the colour box's colour.
    g.AttachColorBox(true);
    g.SetMode(gmTyping);
    g.ShowColorBoxEntry(2);
    g.TypeKey('N');
    EXPECT_EQ(g.GetSymbol(2, 2), 'N');
    EXPECT_EQ(g.GetCellColor(2, 2), clGreen);
}

// The fragment recorded the line as (1,1)-(3,1). Once its end moves to (5,1) the recorded source
// no longer matches, and the line stays.
TEST(MovingList, RemovingASourceLineThatMovedDoesNothing) {
    GridModel g;
    auto* line = g.AddLine(1, 1, 3, 1);
    MovingList l = g.FragmentAt(1, 1);
    g.SetLineEnds(line, 1, 1, 5, 1);
    g.RemoveSources(l);
    EXPECT_EQ(g.Lines().size(), 1u);
}

// CopyAt marks the fragment's cells and highlights its line. PasteAt places the copy so that (2,2)
// lands on (10,6): the offset (8,4) sends O to (12,6), and the new line keeps Kind 2.
TEST(MovingList, CopyMarksAndPasteAtAnOffsetCopies) {
    GridModel g;
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(4, 2, 'O');
    g.AddLine(2, 2, 4, 2, clGreen, 2);
    g.SetCursor(2, 2);
    g.CopyAt(2, 2);
    EXPECT_TRUE(g.Cell(2, 2).Marked);
    EXPECT_TRUE(g.Cell(4, 2).Marked);
    EXPECT_TRUE(g.Lines()[0]->Highlighted);
    g.PasteAt(10, 6);
    EXPECT_EQ(g.GetSymbol(10, 6), 'C');
    EXPECT_EQ(g.GetSymbol(12, 6), 'O');
    ASSERT_EQ(g.Lines().size(), 2u);
    EXPECT_EQ(g.Lines()[1]->X1, 10);
    EXPECT_EQ(g.Lines()[1]->Kind, 2);
}

// Columns 4, 2 and 7 give the range 2..7, and rows 9, 3 and 5 give 3..9.
TEST(MovingList, ExtentCoversBothEndsOfLines) {
    MovingList l = {TGramolMovingObject::Line(4, 9, 2, 3, clGreen, 1),
                    TGramolMovingObject::Symbol(7, 5, TGridCell{})};
    ListExtent e = Extent(l);
    EXPECT_EQ(e.minCol, 2);
    EXPECT_EQ(e.maxCol, 7);
    EXPECT_EQ(e.minRow, 3);
    EXPECT_EQ(e.maxRow, 9);
}

// Item a is a line that also carries symbol fields; b is a symbol outside the grid at (200,-1).
// Reading consumes exactly the written bytes and keeps every field checked, and the symbol item
// reads back with line_color clBlack.
TEST(MovingList, StoredItemsRoundTrip) {
    TGramolMovingObject a = TGramolMovingObject::Line(57, 11, 57, 13, clGreen, 254);
    a.sym_x = a.sym_y = 7;
    a.cell = TGridCell{'~', clGreen, false};
    TGramolMovingObject b = TGramolMovingObject::Symbol(200, -1, TGridCell{'N', 0x123456, true});
    std::vector<uint8_t> bytes;
    WriteMovingObject(bytes, a);
    WriteMovingObject(bytes, b);
    ByteReader in(bytes);
    TGramolMovingObject ra, rb;
    ASSERT_TRUE(ReadMovingObject(in, ra));
    ASSERT_TRUE(ReadMovingObject(in, rb));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(ra.hasline);
    EXPECT_EQ(ra.line_y2, 13);
    EXPECT_EQ(ra.kind, 254);
    EXPECT_EQ(ra.cell, a.cell);
    EXPECT_FALSE(rb.hasline);
    EXPECT_EQ(rb.sym_x, 200);
    EXPECT_EQ(rb.sym_y, -1);
    EXPECT_EQ(rb.cell, b.cell);
    EXPECT_EQ(rb.line_color, clBlack);
}

// A name that is not built in gives nothing. SIXDBL is anchored at (9,5) and has six lines, three
// of them Kind 2; FIVEDBL holds an N symbol at column 22.
TEST(RingTemplates, EightBuiltInRingsWithTheirAnchors) {
    EXPECT_EQ(RingTemplateNames().size(), 8u);
    for (const auto& name : RingTemplateNames()) EXPECT_TRUE(RingTemplate(name)) << name;
    EXPECT_FALSE(RingTemplate("NINE"));
    auto six = RingTemplate("SIXDBL");
    ASSERT_TRUE(six);
    EXPECT_EQ(six->anchor, (CellPos{9, 5}));
    EXPECT_EQ(countLines(six->items), 6u);
    size_t doubles = std::count_if(six->items.begin(), six->items.end(), [](const auto& i) { return i.hasline && i.kind == 2; });
    EXPECT_EQ(doubles, 3u);
    auto fiveDbl = RingTemplate("FIVEDBL");
    EXPECT_TRUE(std::any_of(fiveDbl->items.begin(), fiveDbl->items.end(),
                            [](const auto& i) { return !i.hasline && i.cell.Symbol == 'N' && i.sym_x == 22; }));
}
