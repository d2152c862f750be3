/*
 * Drives a GridModel through the press, ClickCell, move, release and key calls a view would make,
 * using the Click, Drag and DoubleClick helpers, then checks its cells, lines, mode and cursor.
 * Many tests set a mode first (new bond, select, typing, template), because the same
 * press-move-release sequence then draws, selects, moves or places. Bond tests use barePoints to
 * count the '~' vertices a drag leaves behind. The tests also cover the once-per-grid duplicate
 * warning, the kind walk by double click, block moves, copy and paste, ring templates, mask mode
 * and deleting lines.
 */
#include "grid/grid_model.h"
#include "grid/ring_templates.h"
#include "grid_test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::grid;
using vexlon::test::Click;
using vexlon::test::Drag;

// Between the two atoms the drag passes columns 3, 4 and 5. None of them gets a symbol, and the
// mode stays gmNewBond so bonds can be drawn one after another.
TEST(Editing, DrawingABondLeavesNoVertexOnCrossedCells) {
    GridModel g;
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(6, 2, 'O');
    g.SetMode(gmNewBond);
    Drag(g, 2, 2, 6, 2);
    ASSERT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(g.Lines()[0]->X1, 2);
    EXPECT_EQ(g.Lines()[0]->X2, 6);
    EXPECT_EQ(g.GetSymbol(2, 2), 'C');
    EXPECT_EQ(g.GetSymbol(6, 2), 'O');
    for (int c = 3; c <= 5; ++c) EXPECT_EQ(g.GetSymbol(c, 2), 0) << c;
    EXPECT_EQ(g.Mode(), gmNewBond);
}

// Only the two ends get the bare vertex '~'; row 6, crossed on the way, stays empty.
TEST(Editing, BondToEmptyCellsPutsBareVertices) {
    GridModel g;
    g.SetMode(gmNewBond);
    Drag(g, 4, 4, 4, 8);
    EXPECT_EQ(g.GetSymbol(4, 4), '~');
    EXPECT_EQ(g.GetSymbol(4, 8), '~');
    EXPECT_EQ(g.GetSymbol(4, 6), 0);
}

TEST(Editing, DraggingAcrossAnAtomLeavesItInPlace) {
    GridModel g;
    g.SetSymbol(3, 2, 'O');
    g.SetMode(gmNewBond);
    Drag(g, 1, 2, 5, 2);
    EXPECT_EQ(g.GetSymbol(3, 2), 'O');
}

// (4,4) to (5,5) moves one cell each way and is dropped, while (4,4) to (6,4) spans two columns
// and is kept. The mode is unchanged either way.
TEST(Editing, ShortBondsAreDeletedAndNewBondStays) {
    GridModel g;
    g.SetMode(gmNewBond);
    Drag(g, 4, 4, 5, 5); // one cell diagonal
    EXPECT_TRUE(g.Lines().empty());
    EXPECT_EQ(g.Mode(), gmNewBond);
    Click(g, 9, 9); // a click alone
    EXPECT_TRUE(g.Lines().empty());
    Drag(g, 4, 4, 6, 4); // two cells: kept
    EXPECT_EQ(g.Lines().size(), 1u);
}

// The second identical drag is refused with kMsgDuplicateBond. DuplicateWarningShown then keeps
// later duplicates silent, so after three drags the listener holds one message.
TEST(Editing, DuplicateBondWarnsOncePerGrid) {
    vexlon::test::RecordingGridListener rec;
    GridModel g;
    g.SetListener(&rec);
    g.SetMode(gmNewBond);
    Drag(g, 2, 2, 6, 2);
    Drag(g, 2, 2, 6, 2);
    EXPECT_EQ(g.Lines().size(), 1u);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], kMsgDuplicateBond);
    EXPECT_TRUE(g.DuplicateWarningShown());
    Drag(g, 2, 2, 6, 2);
    EXPECT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(rec.messages.size(), 1u);
    // The reverse direction is another bond.
    Drag(g, 6, 2, 2, 2);
    // (6,2)->(2,2) is not matched against (2,2)->(6,2), so the line count rises to two.
    EXPECT_EQ(g.Lines().size(), 2u);
}

// Each double click on the line's middle at column 6 moves its Kind one step: 1, 2, 3, 255, 254,
// 253, then back to 1 on the sixth. With UseArrows off the walk ends at 3, so three clicks
// starting from 1 come back to 1.
TEST(Editing, DoubleClicksWalkTheKinds) {
    GridModel g;
    g.SetMode(gmNewBond);
    Drag(g, 2, 2, 10, 2);
    g.SetMode(gmSelect);
    auto mid = vexlon::test::CentreOf(g, 6, 2);
    std::vector<int> kinds;
    for (int i = 0; i < 5; ++i) {
        vexlon::test::DoubleClick(g, mid.x, mid.y);
        kinds.push_back(g.Lines()[0]->Kind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{2, 3, 255, 254, 253}));
    vexlon::test::DoubleClick(g, mid.x, mid.y);
    EXPECT_EQ(g.Lines()[0]->Kind, 1);

    g.UseArrows = false;
    for (int i = 0; i < 3; ++i) vexlon::test::DoubleClick(g, mid.x, mid.y);
    EXPECT_EQ(g.Lines()[0]->Kind, 1);
}

// After the click at (10,5), each typed byte goes into the cursor cell and moves the cursor one
// column right: C, H and 3 land in 10, 11 and 12, leaving it at 13. Backspace (8) steps back to 12
// and clears that cell.
TEST(Editing, TypingFillsCellsLeftToRight) {
    GridModel g;
    g.SetMode(gmTyping);
    Click(g, 10, 5);
    for (char ch : std::string("CH3")) g.TypeKey(static_cast<uint8_t>(ch));
    EXPECT_EQ(g.GetSymbol(10, 5), 'C');
    EXPECT_EQ(g.GetSymbol(11, 5), 'H');
    EXPECT_EQ(g.GetSymbol(12, 5), '3');
    EXPECT_EQ(g.Col(), 13);
    EXPECT_EQ(g.Row(), 5);
    g.TypeKey(8); // Backspace
    EXPECT_EQ(g.GetSymbol(12, 5), 0);
    EXPECT_EQ(g.Col(), 12);
    g.SetMode(gmSelect);
    g.TypeKey('X'); // only in typing mode
    EXPECT_EQ(g.GetSymbol(12, 5), 0);
}

// Double clicking a node letter reads its name from the cells to the right until the first empty
// one. Here 1 and 2 are taken, and the gap at column 6 stops the read before the 9, giving "12".
// The letter decides the kind: Structure for S, Text for T.
TEST(Editing, DoubleClickOnANamedCellAsksToShowIt) {
    GridModel g;
    const uint8_t S = 0xD1, T = 0xD2; // С, Т
    g.SetSymbol(3, 3, S);
    g.SetSymbol(4, 3, '1');
    g.SetSymbol(5, 3, '2');
    g.SetSymbol(7, 3, '9');
    auto p = vexlon::test::CentreOf(g, 3, 3);
    ShowRequest r = vexlon::test::DoubleClick(g, p.x, p.y);
    EXPECT_EQ(r.kind, ShowRequest::Kind::Structure);
    EXPECT_EQ(r.name, "12");
    g.SetSymbol(3, 6, T);
    // Six A's follow T, but only four come back, so the name is read from at most four cells.
    for (int c = 4; c <= 9; ++c) g.SetSymbol(c, 6, 'A');
    p = vexlon::test::CentreOf(g, 3, 6);
    r = vexlon::test::DoubleClick(g, p.x, p.y);
    EXPECT_EQ(r.kind, ShowRequest::Kind::Text);
    EXPECT_EQ(r.name, "AAAA");
}

// The first click only selects (2,2). The second press on that selected cell grabs the whole
// fragment, so the bonded O and the line move five rows with it, and the cursor follows to (2,7).
TEST(Editing, MovingAFragmentByDragging) {
    GridModel g;
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(6, 2, 'O');
    g.AddLine(2, 2, 6, 2);
    Click(g, 2, 2);  // select the cell
    Drag(g, 2, 2, 2, 7); // second press on it: move the fragment
    EXPECT_EQ(g.GetSymbol(2, 2), 0);
    EXPECT_EQ(g.GetSymbol(2, 7), 'C');
    EXPECT_EQ(g.GetSymbol(6, 7), 'O');
    ASSERT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(g.Lines()[0]->Y1, 7);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 7);
    EXPECT_EQ(g.Mode(), gmSelect);
    // After the release, no button is reported down.
    EXPECT_FALSE(g.LeftDown());
}

// In select mode, a drag from (1,1) to (5,5) marks a block. Grabbing it at (5,3) and dropping at
// (15,3) shifts its contents by 10 columns: C goes from 2 to 12, O from 4 to 14, the cursor from
// the block's near column 1 to 11, and the far corner from (5,5) to (15,5).
TEST(Editing, SelectingAndMovingABlock) {
    GridModel g;
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(4, 4, 'O');
    g.AddLine(2, 2, 4, 4);
    Drag(g, 1, 1, 5, 5); // select the block
    EXPECT_EQ(g.FarCorner(), (CellPos{5, 5}));
    EXPECT_EQ(g.Mode(), gmSelect);
    Drag(g, 5, 3, 15, 3); // move it 10 to the right (grabbed beside the line)
    EXPECT_EQ(g.GetSymbol(12, 2), 'C');
    EXPECT_EQ(g.GetSymbol(14, 4), 'O');
    EXPECT_EQ(g.GetSymbol(2, 2), 0);
    ASSERT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(g.Lines()[0]->X1, 12);
    EXPECT_EQ(g.Col(), 11);
    EXPECT_EQ(g.FarCorner(), (CellPos{15, 5}));
    // Delete removes the block's contents; a single cell is not deleted.
    g.CommandDelete();
    EXPECT_EQ(g.GetSymbol(12, 2), 0);
    EXPECT_TRUE(g.Lines().empty());
    g.SetSymbol(30, 30, 'N');
    Click(g, 30, 30);
    g.CommandDelete();
    EXPECT_EQ(g.GetSymbol(30, 30), 'N');
}

// Paste puts the copied fragment so that its source cell (2,2) lands on (20,10). The offset (18,8)
// sends the O at (4,2) to (22,10), and the new line is added beside the original.
TEST(Editing, CopyAndPasteAtAnOffset) {
    GridModel g;
    g.SetSymbol(2, 2, 'C');
    g.SetSymbol(4, 2, 'O');
    g.AddLine(2, 2, 4, 2);
    Click(g, 2, 2);
    g.CommandCopy();
    g.CommandPaste(20, 10);
    EXPECT_EQ(g.GetSymbol(20, 10), 'C');
    EXPECT_EQ(g.GetSymbol(22, 10), 'O');
    EXPECT_EQ(g.Lines().size(), 2u);
    // The source stays, marked.
    EXPECT_EQ(g.GetSymbol(2, 2), 'C');
    EXPECT_TRUE(g.Cell(2, 2).Marked);
}

// InsertTemplate only arms placement (gmTemplateReady), and each click then drops a copy with the
// anchor (9,5) on the clicked cell. At (30,20) the offset is (21,15), so the template atom at
// (7,7) lands at (28,22), and the mode stays ready for another copy.
TEST(Editing, RingTemplatePlacedAndTurned) {
    GridModel g;
    auto six = RingTemplate("SIXDBL");
    g.InsertTemplate(six->items, six->anchor);
    EXPECT_EQ(g.Mode(), gmTemplateReady);
    Click(g, 30, 20);
    EXPECT_EQ(g.Mode(), gmTemplateReady);
    EXPECT_EQ(g.GetSymbol(30, 20), '~'); // the top atom
    EXPECT_EQ(g.GetSymbol(28, 22), '~');
    EXPECT_EQ(g.Lines().size(), 6u);

    // A right click while the template is held turns it a quarter.
    auto p = vexlon::test::CentreOf(g, 60, 20);
    // A press followed by ClickCell with no release holds the template (gmPlacingTemplate). While
    // it is held, MouseDown for the right button returns false, and the copy is placed on the left
    // release.
    g.MouseDown(MouseButton::Left, p.x, p.y);
    g.ClickCell(p.x, p.y);
    EXPECT_EQ(g.Mode(), gmPlacingTemplate);
    EXPECT_FALSE(g.MouseDown(MouseButton::Right, p.x, p.y));
    g.MouseUp(MouseButton::Right);
    g.MouseUp(MouseButton::Left);
    EXPECT_EQ(g.Lines().size(), 12u);
    // Turned about the middle of its extent (9, 8): the top atom (9, 5) goes
    // to (12, 8) and the bottom one (9, 11) to (6, 8), both shifted by the
    // click's offset (51, 15) from the anchor.
    EXPECT_EQ(g.GetSymbol(63, 23), '~');
    EXPECT_EQ(g.GetSymbol(57, 23), '~');
    // The click cell held the anchor, the template's top atom, before the turn; after the turn
    // that atom is at (63,23), so the cell is empty.
    EXPECT_EQ(g.GetSymbol(60, 20), 0);
}

// With UseMask on, drawing a bond adds nothing, and typed symbols are stored only in clEditable
// cells. The C typed at (4,5) is dropped, the O ends up in (5,5), and that cell keeps its editable
// colour.
TEST(Editing, MaskModeAllowsOnlyTypingIntoEditableCells) {
    GridModel g;
    g.SetCellColor(5, 5, clEditable);
    g.UseMask = true;
    g.SetMode(gmNewBond);
    Drag(g, 2, 2, 8, 2);
    EXPECT_TRUE(g.Lines().empty());
    g.SetMode(gmTyping);
    Click(g, 4, 5);
    g.TypeKey('C');
    g.TypeKey('O');
    EXPECT_EQ(g.GetSymbol(4, 5), 0);
    EXPECT_EQ(g.GetSymbol(5, 5), 'O');
    EXPECT_EQ(g.GetCellColor(5, 5), clEditable);
}

// Deleting the current line makes the next one current; deleting the last leaves no current line.
TEST(Editing, DelDeletesTheCurrentLineAndSelectsTheNext) {
    GridModel g;
    auto* a = g.AddLine(1, 1, 5, 1);
    auto* b = g.AddLine(1, 3, 5, 3);
    g.SelectLine(a);
    g.DeleteCurrentLine();
    EXPECT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(g.CurrentLine(), b);
    g.DeleteCurrentLine();
    EXPECT_EQ(g.CurrentLine(), nullptr);
    EXPECT_TRUE(g.Lines().empty());
}

// Clicking the line's middle at (5,2) makes it current without leaving select mode. A drag that
// starts on its end (8,2) then moves only that end, to (8,6).
TEST(Editing, DraggingALineEndHandle) {
    GridModel g;
    g.SetMode(gmNewBond);
    Drag(g, 2, 2, 8, 2);
    g.SetMode(gmSelect);
    auto mid = vexlon::test::CentreOf(g, 5, 2);
    Click(g, 5, 2); // on the line: it becomes current
    ASSERT_NE(g.CurrentLine(), nullptr);
    EXPECT_EQ(g.Mode(), gmSelect);
    (void)mid;
    Drag(g, 8, 2, 8, 6); // the end handle
    EXPECT_EQ(g.Lines()[0]->X2, 8);
    EXPECT_EQ(g.Lines()[0]->Y2, 6);
    EXPECT_EQ(g.GetSymbol(8, 6), '~');
    EXPECT_EQ(g.GetSymbol(8, 2), 0); // the bare vertex travelled with the end
    EXPECT_EQ(g.Mode(), gmSelect);
}

// In graph mode PlaceLetters writes the letter at the cursor in red and the ID after it in green:
// (4,4) is red, A is at (5,4), and B's cell (6,4) is green. A plain two-letter symbol such as Cl
// is green in both cells.
TEST(Editing, PlacingLettersAndIds) {
    GridModel g;
    g.IsGraph = true;
    g.SetCursor(4, 4);
    g.PlaceLetters("\xD1", "AB"); // С with an ID
    EXPECT_EQ(g.GetSymbol(4, 4), 0xD1);
    EXPECT_EQ(g.GetCellColor(4, 4), clRed);
    EXPECT_EQ(g.GetSymbol(5, 4), 'A');
    EXPECT_EQ(g.GetCellColor(6, 4), clGreen);
    g.SetCursor(4, 8);
    g.PlaceLetters("Cl", "");
    EXPECT_EQ(g.GetSymbol(5, 8), 'l');
    EXPECT_EQ(g.GetCellColor(4, 8), clGreen);
    g.SetCursor(4, 4);
    // At (4,4) the cells near the cursor hold the letters just placed; at (4,10) the row is empty.
    EXPECT_FALSE(g.CellsFreeForId(1, 2));
    g.SetCursor(4, 10);
    EXPECT_TRUE(g.CellsFreeForId(2, 3));
}

namespace {
// Counts bare vertices '~' over columns and rows 0 to 126, the part of the grid the model uses.
int barePoints(const GridModel& g) {
    int n = 0;
    for (int c = 0; c < 127; ++c)
        for (int r = 0; r < 127; ++r) n += g.GetSymbol(c, r) == '~';
    return n;
}
} // namespace

// Each case presses at the first cell, moves through the rest and releases. None may leave a line,
// a '~' or a changed mode, so any vertex put down during the drag, such as on the three-cell trip
// out and back, must be gone after the release.
TEST(Editing, AnAbortedBondLeavesNoPointItPutDown) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> path; // cells the pointer passes, pressed at the first
    };
    for (const Case& c : {Case{"dragged back to its own cell", {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {7, 5}, {6, 5}, {5, 5}}},
                          Case{"a click", {{5, 5}}},
                          Case{"one cell away", {{5, 5}, {6, 6}}}}) {
        GridModel g;
        g.SetMode(gmNewBond);
        auto p = vexlon::test::CentreOf(g, c.path[0].first, c.path[0].second);
        g.MouseDown(MouseButton::Left, p.x, p.y);
        g.ClickCell(p.x, p.y);
        for (size_t i = 1; i < c.path.size(); ++i) {
            auto q = vexlon::test::CentreOf(g, c.path[i].first, c.path[i].second);
            g.MouseMove(q.x, q.y);
        }
        g.MouseUp(MouseButton::Left);
        EXPECT_TRUE(g.Lines().empty()) << c.what;
        EXPECT_EQ(barePoints(g), 0) << c.what;
        EXPECT_EQ(g.Mode(), gmNewBond) << c.what;
    }
}

// An aborted bond must keep the vertex it started on, whether an atom (C at 5,5) or a kept bond's
// bare end (9,5); only the empty cell it reached stays empty. The refused duplicate also keeps the
// first bond's two ends, so two '~' remain.
TEST(Editing, AnAbortedBondKeepsWhatWasThereBefore) {
    GridModel g;
    g.SetSymbol(5, 5, 'C');
    g.SetMode(gmNewBond);
    Drag(g, 9, 5, 13, 5); // a bond to keep: two bare ends
    Drag(g, 5, 5, 6, 5);  // from the atom, too short
    EXPECT_EQ(g.GetSymbol(5, 5), 'C');
    EXPECT_EQ(g.GetSymbol(6, 5), 0);
    Drag(g, 9, 5, 10, 6); // from the kept bond's end, too short
    EXPECT_EQ(g.GetSymbol(9, 5), '~');
    EXPECT_EQ(g.GetSymbol(10, 6), 0);
    EXPECT_EQ(g.Lines().size(), 1u);
    Drag(g, 9, 5, 13, 5); // a duplicate: dropped, the first bond's ends stay
    EXPECT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(barePoints(g), 2);
}

// Dragging the lone bond's end (6,2) onto its other end (2,2) removes the line and both its bare
// vertices, and (3,2), crossed on the way, stays empty.
TEST(Editing, ABondEndDraggedOntoItsOtherEndTakesItsPointsAlong) {
    GridModel g;
    g.SetMode(gmNewBond);
    Drag(g, 2, 2, 6, 2);  // a lone bond
    Drag(g, 2, 8, 6, 8);  // a chain of two
    Drag(g, 6, 8, 10, 8);
    g.SetMode(gmSelect);
    Click(g, 4, 2);
    ASSERT_NE(g.CurrentLine(), nullptr);
    Drag(g, 6, 2, 2, 2);
    EXPECT_EQ(g.Lines().size(), 2u);
    EXPECT_EQ(g.GetSymbol(2, 2), 0);
    EXPECT_EQ(g.GetSymbol(3, 2), 0);
    EXPECT_EQ(g.GetSymbol(6, 2), 0);
    // In the chain the shared vertex stays for the other bond.
    g.SetMode(gmSelect);
    Click(g, 8, 8);
    ASSERT_NE(g.CurrentLine(), nullptr);
    // In the chain, the end (10,8) dragged onto (6,8) removes that bond and its far vertex. (6,8)
    // still belongs to (2,8)-(6,8), so the two '~' at (2,8) and (6,8) remain.
    Drag(g, 10, 8, 6, 8);
    EXPECT_EQ(g.Lines().size(), 1u);
    EXPECT_EQ(g.GetSymbol(6, 8), '~');
    EXPECT_EQ(g.GetSymbol(7, 8), 0);
    EXPECT_EQ(barePoints(g), 2);
}

// Clear drops the block spanning (9,9) to (13,12), and the selection goes back to a single cell.
TEST(Editing, ClearTakesTheSelectionBlockAway) {
    GridModel g;
    g.SetSymbol(10, 10, 'X');
    Drag(g, 9, 9, 13, 12);
    ASSERT_TRUE(g.InSelectionBlock(12, 11));
    g.Clear();
    EXPECT_FALSE(g.InSelectionBlock(12, 11));
    EXPECT_TRUE(g.BlockIsSingleCell());
}
