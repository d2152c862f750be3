/*
 * Checks GridModel's palette lookups, the bounds of its cell store, the mask and graph rules for
 * symbols and colours, the grid size setting, the modified flag with its listener events, and the
 * colour box that recolours a selection and follows the cursor. Each test builds its own model;
 * tests that read events attach a RecordingGridListener first.
 */
#include "grid/grid_model.h"
#include "grid_test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::grid;

// The palette holds 0xFFFFFF at both 0 and 16, and the lookup returns the first, 0. Colours not in
// it, 0x123456 and clEditable, fall back to index 2, the same as 0x008000.
TEST(Palette, ColorIndexOfTakesTheFirstMatchAndFallsBackToTheAnswerColour) {
    EXPECT_EQ(ColorIndexOf(0xFFFFFF), 0); // never 16
    EXPECT_EQ(ColorIndexOf(0x008000), 2);
    EXPECT_EQ(ColorIndexOf(0x0000FF), 4);
    EXPECT_EQ(ColorIndexOf(0x000000), 15);
    EXPECT_EQ(ColorIndexOf(0x123456), 2);
    EXPECT_EQ(ColorIndexOf(clEditable), 2);
}

// Indexes 3 and 16 are inside the palette; 17 and -1 are outside and give clGreen.
TEST(Palette, ColorOfIndexOutsideThePaletteIsGreen) {
    EXPECT_EQ(ColorOfIndex(3), 0xF0CAA6u);
    EXPECT_EQ(ColorOfIndex(16), 0xFFFFFFu);
    EXPECT_EQ(ColorOfIndex(17), clGreen);
    EXPECT_EQ(ColorOfIndex(-1), clGreen);
}

// Column 127 is outside the store: writes are ignored, and reads give symbol 0 and colour clGreen,
// as for column -1. (126,126) is the last usable cell.
TEST(GridCells, OnlyColumnsAndRowsUpTo126AreUsed) {
    GridModel g;
    g.SetSymbol(127, 5, 'C');
    EXPECT_EQ(g.GetSymbol(127, 5), 0);
    EXPECT_EQ(g.Cell(127, 5).Symbol, 0);
    EXPECT_EQ(g.GetCellColor(127, 5), clGreen);
    EXPECT_EQ(g.GetCellColor(-1, 0), clGreen);
    g.SetSymbol(126, 126, 'C');
    EXPECT_EQ(g.GetSymbol(126, 126), 'C');
}

TEST(GridCells, MaskModeTakesSymbolsOnlyInEditableCells) {
    GridModel g;
    g.SetCellColor(3, 3, clEditable);
    g.UseMask = true;
    g.SetSymbol(2, 3, 'C');
    EXPECT_EQ(g.GetSymbol(2, 3), 0);
    g.SetSymbol(3, 3, 'C');
    EXPECT_EQ(g.GetSymbol(3, 3), 'C');
    EXPECT_EQ(g.GetCellColor(3, 3), clEditable);
    g.SetCellColor(3, 3, clRed); // colours cannot change in mask mode
    EXPECT_EQ(g.GetCellColor(3, 3), clEditable);
}

// Outside graph mode the node letter stays green. With IsGraph set it takes palette colour 4,
// while a plain C stays green. NodeLetterIndex gives -1 for 0, which is not a node letter.
TEST(GridCells, NodeLettersTurnRedOnlyInGraphMode) {
    const uint8_t P = 0xCF; // П
    GridModel g;
    g.SetSymbol(1, 1, P);
    EXPECT_EQ(g.GetCellColor(1, 1), clGreen);
    g.IsGraph = true;
    g.SetSymbol(2, 1, P);
    EXPECT_EQ(g.GetCellColor(2, 1), ColorOfIndex(4));
    g.SetSymbol(3, 1, 'C');
    EXPECT_EQ(g.GetCellColor(3, 1), clGreen);
    EXPECT_EQ(NodeLetterIndex(0xC8), 11); // И
    EXPECT_EQ(NodeLetterIndex('?'), 6);
    EXPECT_EQ(NodeLetterIndex(0), -1);
}

// 0 and 4 are ignored, so the default size 2 with column width 16 remains. Size 3 gives width 32
// and row height 52.
TEST(GridCells, GridSizeOutsideOneToThreeIsIgnored) {
    GridModel g;
    g.SetGridSize(0);
    g.SetGridSize(4);
    EXPECT_EQ(g.GridSize(), 2);
    EXPECT_EQ(g.DefaultColWidth(), 16);
    g.SetGridSize(3);
    EXPECT_EQ(g.DefaultColWidth(), 32);
    EXPECT_EQ(g.DefaultRowHeight(), 52);
}

// Resetting the flag before Clear shows that Clear itself sets Modified and reports true to the
// listener. The cell comes back equal to a default TGridCell.
TEST(GridCells, ClearEmptiesCellsAndLinesAndMarksModified) {
    vexlon::test::RecordingGridListener rec;
    GridModel g;
    g.SetListener(&rec);
    EXPECT_FALSE(g.Modified());
    g.SetSymbol(4, 4, 'O');
    g.SetCellColor(4, 4, clRed);
    g.AddLine(1, 1, 3, 3);
    g.SetModified(false);
    g.Clear();
    EXPECT_TRUE(g.Modified());
    EXPECT_EQ(g.Cell(4, 4), TGridCell{});
    EXPECT_TRUE(g.Lines().empty());
    ASSERT_FALSE(rec.modifiedChanges.empty());
    EXPECT_TRUE(rec.modifiedChanges.back());
}

// After BeginDestroy the listener hears no modified change, even for SetModified(true).
TEST(GridCells, DestroyingSilencesModifiedEvents) {
    vexlon::test::RecordingGridListener rec;
    GridModel g;
    g.SetListener(&rec);
    g.BeginDestroy();
    g.SetModified(true);
    EXPECT_TRUE(rec.modifiedChanges.empty());
}

// Entry 9 recolours every cell of the block (2,2)-(5,5), its far corner included, and the line
// lying wholly inside it. The line reaching (8,4) keeps clGreen. The choice also becomes
// CurrentLineColor.
TEST(ColourBox, ChoiceRecoloursTheBlockAndItsLines) {
    GridModel g;
    g.AttachColorBox(true);
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(4, 4, 'O');
    auto* inside = g.AddLine(2, 2, 4, 4);
    auto* outside = g.AddLine(4, 4, 8, 4);
    g.SetSelectionBlock(2, 2, 5, 5);
    g.ColorBoxChange(9); // blue
    EXPECT_EQ(g.GetCellColor(2, 2), clBlue);
    EXPECT_EQ(g.GetCellColor(5, 5), clBlue);
    EXPECT_EQ(inside->Color, clBlue);
    EXPECT_EQ(outside->Color, clGreen);
    EXPECT_EQ(g.CurrentLineColor, clBlue);
}

// Each move reports the colour box entry of the new cell: kColorBoxEditable for the editable
// (3,0), then 4 for the red (4,0).
TEST(ColourBox, ShowsTheCellColourWhenTheCursorMoves) {
    vexlon::test::RecordingGridListener rec;
    GridModel g;
    g.SetListener(&rec);
    g.AttachColorBox(true);
    g.SetCellColor(3, 0, clEditable);
    g.SetCellColor(4, 0, clRed);
    g.MoveCurrent(3, 0);
    g.MoveCurrent(4, 0);
    ASSERT_GE(rec.colorBoxEntries.size(), 2u);
    EXPECT_EQ(rec.colorBoxEntries[rec.colorBoxEntries.size() - 2], kColorBoxEditable);
    EXPECT_EQ(rec.colorBoxEntries.back(), 4);
}
