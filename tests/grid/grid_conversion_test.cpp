/*
 * Tests GridModel's conversion between the editing grid and storage::Picture items. BuildPicture
 * turns symbols and lines into coded items: symbols keep their character code, short bonds use
 * codes from 256, and long bonds use a start and end pair in the high 400s and 500s. ShowPicture
 * places such items back on the grid, and the answer-file routines write and read pictures through
 * BlockFile. Failures are checked both as thrown GridError and as messages or statuses recorded by
 * a listener.
 */
#include "grid/grid_model.h"
#include "grid_test_util.h"
#include "storage/block_file.h"
#include "storage/errors.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vexlon::grid;
namespace storage = vexlon::storage;
using vexlon::storage::BlockFile;

namespace {
// Three adjacent symbols in row 5, columns 10 to 12, which the later tests expect to stay one
// readable group.
void typeCH3(GridModel& g) {
    g.SetSymbol(10, 5, 'C');
    g.SetSymbol(11, 5, 'H');
    g.SetSymbol(12, 5, '3');
}
// Returns the first item with the code, or nullptr when none has it.
const storage::PictureItem* find(const storage::Picture& p, int code) {
    auto it = std::find_if(p.begin(), p.end(), [&](const auto& i) { return i.Code == code; });
    return it == p.end() ? nullptr : &*it;
}
} // namespace

// With no line on the grid, both flags set still leave every coordinate as typed.
TEST(BuildPicture, SymbolsOnlyAreWrittenUnscaledAndUnshifted) {
    GridModel g;
    typeCH3(g);
    storage::Picture p = g.BuildPicture(true, true);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(find(p, 'C')->X, 10);
    EXPECT_EQ(find(p, 'H')->X, 11);
    EXPECT_EQ(find(p, '3')->X, 12);
    EXPECT_EQ(find(p, '3')->Y, 5);
    EXPECT_EQ(find(p, 'C')->ColorIndex, 2);
    // Head first: the reverse of the walk (columns outer).
    EXPECT_EQ(p.front().Code, '3');
}

// Adding a line doubles the grid: C at (10, 5) goes to (20, 10). The rest of its row follows at
// single steps, so H lands at 21 and 3 at 22, not 24.
TEST(BuildPicture, WithALineTheGridIsDoubledAndRowsStayAdjacent) {
    GridModel g;
    typeCH3(g);
    g.SetSymbol(10, 9, 'O');
    g.AddLine(10, 5, 10, 9);
    // Both H symbols, at (11, 5) and (11, 9), must come out at X 21.
    g.SetSymbol(11, 9, 'H'); // right of a line end: shifted
    storage::Picture p = g.BuildPicture(true, true);
    EXPECT_EQ(find(p, 'C')->X, 20);
    EXPECT_EQ(find(p, 'C')->Y, 10);
    EXPECT_EQ(find(p, '3')->X, 22); // beside the H, so "CH3" still reads as one group
    int hs = 0;
    for (const auto& i : p)
        if (i.Code == 'H') {
            EXPECT_EQ(i.X, 21);
            ++hs;
        }
    EXPECT_EQ(hs, 2);
    // The O sits at a line end and is never shifted.
    EXPECT_EQ(find(p, 'O')->X, 20);
    // The long bond: start item first.
    auto it = std::find_if(p.begin(), p.end(), [](const auto& i) { return i.Code == 501; });
    ASSERT_NE(it, p.end());
    ASSERT_NE(it + 1, p.end());
    EXPECT_EQ(it->Y, 10);
    EXPECT_EQ((it + 1)->Code, 501);
    EXPECT_EQ((it + 1)->Y, 18);
}

// Bonds sit on the last symbol of each row, so the rows line up leftward from it. O at column 5
// doubles to 10 and H goes to 9. C at column 6 doubles to 12, then 3 goes to 11 and H to 10.
TEST(BuildPicture, ARowLinesUpBesideTheSymbolThatCarriesTheBond) {
    GridModel g;
    // "HO" and "H3C" with their bonds on the last symbol.
    g.SetSymbol(4, 2, 'H');
    g.SetSymbol(5, 2, 'O');
    g.SetSymbol(4, 6, 'H');
    g.SetSymbol(5, 6, '3');
    g.SetSymbol(6, 6, 'C');
    g.SetSymbol(9, 2, '~');
    g.AddLine(5, 2, 9, 2);
    g.AddLine(6, 6, 9, 2);
    storage::Picture p = g.BuildPicture(true, true);
    std::map<std::pair<int, int>, int> xs;
    for (const auto& i : p)
        if (i.Code < 256) xs[{i.Code, i.Y}] = i.X;
    EXPECT_EQ(xs[std::make_pair(int('O'), 4)], 10);
    EXPECT_EQ(xs[std::make_pair(int('H'), 4)], 9);
    EXPECT_EQ(xs[std::make_pair(int('C'), 12)], 12);
    EXPECT_EQ(xs[std::make_pair(int('3'), 12)], 11);
    EXPECT_EQ(xs[std::make_pair(int('H'), 12)], 10);
}

// C at column 6 doubles to 12, and the two O symbols follow at 13 and 14. The second line's start
// moves with the last O to 14 instead of 16, which gives ends at 4, 12, 14 and 24.
TEST(BuildPicture, ARowBetweenTwoBondsStaysOneRowAndItsBondsFollowIt) {
    GridModel g;
    // "~-COO-~": the row has a bond at each end.
    g.SetSymbol(2, 3, '~');
    g.SetSymbol(6, 3, 'C');
    g.SetSymbol(7, 3, 'O');
    g.SetSymbol(8, 3, 'O');
    g.SetSymbol(12, 3, '~');
    g.AddLine(2, 3, 6, 3);
    g.AddLine(8, 3, 12, 3);
    storage::Picture p = g.BuildPicture(true, true);
    std::vector<int> row;
    for (const auto& i : p)
        if (i.Code == 'C' || i.Code == 'O') row.push_back(i.X);
    std::sort(row.begin(), row.end());
    EXPECT_EQ(row, (std::vector<int>{12, 13, 14}));
    // The second line now ends on the last O where it stands in the picture.
    std::vector<int> ends;
    for (const auto& i : p)
        if (i.Code >= 500) ends.push_back(i.X);
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int>{4, 12, 14, 24}));
}

// Undoubled, a line spanning two cells becomes one short-bond item at its middle cell; for
// example, (3, 4) to (5, 6) yields X 4, Y 5. Doubled, the same line becomes a 501 pair at (6, 8)
// and (10, 12). A three-cell span has no middle cell, so it stays long even undoubled.
TEST(BuildPicture, ShortAndLongBonds) {
    struct Case {
        int x1, y1, x2, y2;
        bool dbl;
        std::vector<storage::PictureItem> expect;
    } cases[] = {
        {3, 4, 5, 6, false, {{265, 2, 4, 5}}},                 // falling diagonal: direction 3
        {3, 4, 5, 6, true, {{501, 2, 6, 8}, {501, 2, 10, 12}}},        // long when doubled
        {3, 4, 5, 4, false, {{256, 2, 4, 4}}},                         // horizontal
        {4, 2, 4, 4, false, {{256 + 6, 2, 4, 3}}},                     // vertical
        {5, 4, 3, 6, false, {{256 + 3, 2, 4, 5}}},                     // rising
        {3, 4, 6, 4, false, {{501, 2, 3, 4}, {501, 2, 6, 4}}},         // three cells: long
    };
    for (const auto& c : cases) {
        GridModel g;
        g.AddLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(g.BuildPicture(false, c.dbl), c.expect) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

// The listener must be set before the edits so both messages are recorded, in this order.
TEST(BuildPicture, DirectedShortBondsAndSymbolsUnderShortBondsAreLeftOut) {
    vexlon::test::RecordingGridListener rec;
    GridModel g;
    g.SetListener(&rec);
    auto* arrow = g.AddLine(3, 4, 5, 4);
    g.SetLineKind(arrow, 255);
    g.AddLine(3, 8, 5, 8);
    g.SetSymbol(4, 8, 'X');
    g.AddLine(20, 20, 24, 20);
    // The directed line and the line under X give no short-bond codes. Only the four-column line
    // at row 20 produces items, a single 501 pair.
    storage::Picture p = g.BuildPicture(false, false);
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0], kMsgDirectedShortBond);
    EXPECT_EQ(rec.messages[1], kMsgSymbolUnderShortBond);
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const auto& i) { return i.Code >= 256 && i.Code <= 267; }), 0);
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const auto& i) { return i.Code == 501; }), 2);
    // Directed kinds as long bonds: 253, 254, 255 give 497, 498, 499.
    GridModel h;
    // Kind 253 written as a long bond starts with code 497.
    h.SetLineKind(h.AddLine(1, 1, 9, 1), 253);
    EXPECT_EQ(h.BuildPicture(false, true)[0].Code, 497);
}

// In mask mode, only editable cells are converted; the plain C and the line must not add items.
TEST(BuildPicture, MaskModeListsEditableCellsInRowOrder) {
    GridModel g;
    g.SetCellColor(8, 2, clEditable);
    g.SetCellColor(3, 4, clEditable);
    g.SetCellColor(5, 2, clEditable); // stays empty: not listed
    g.SetSymbol(8, 2, '-');
    g.SetSymbol(3, 4, 'O');
    g.SetSymbol(1, 1, 'C'); // not editable
    g.AddLine(1, 1, 5, 5);  // lines are not converted
    g.UseMask = true;
    storage::Picture p = g.BuildPicture(true, true);
    // Items come head first, so the last one added is at index 0.
    ASSERT_EQ(p.size(), 4u);
    // Head first: the last added comes first.
    EXPECT_EQ(p[0], (storage::PictureItem{'_', 2, 5, 1}));
    EXPECT_EQ(p[1], (storage::PictureItem{'O', 2, 4, 1}));
    EXPECT_EQ(p[2], (storage::PictureItem{'_', 2, 3, 1}));
    EXPECT_EQ(p[3], (storage::PictureItem{'_', 2, 2, 1}));
}

// Doubling row 100 gives 200, past the 127 limit, so the drawing is moved up until C is at Y 0. X
// is still doubled to 20.
TEST(BuildPicture, DrawingLowOnTheGridIsMovedUpWhenDoubled) {
    GridModel g;
    g.SetSymbol(10, 100, 'C');
    g.AddLine(10, 100, 14, 100);
    storage::Picture p = g.BuildPicture(true, true);
    for (const auto& i : p) EXPECT_LE(i.Y, 127);
    EXPECT_EQ(find(p, 'C')->Y, 0);
    EXPECT_EQ(find(p, 501)->X, 20);
}

// With the first flag set, the call only reports whether every coordinate is even. (250, 200)
// passes although it lies past 127, so range is not checked here.
TEST(ShowPicture, ProbeLooksOnlyAtEvenness) {
    GridModel g;
    storage::Picture even = {{'C', 2, 250, 200}, {'O', 2, 4, 6}};
    storage::Picture odd = {{'C', 2, 4, 6}, {'O', 2, 5, 6}};
    EXPECT_TRUE(g.ShowPicture(even, true, true, false));
    EXPECT_FALSE(g.ShowPicture(odd, true, true, false));
}

// Colour index 4 gives clRed, code 278 gives the symbol '~' and 251 gives 'v'. The short bond at
// (4, 8) becomes a line from column 3 to 5, and the 499 pair in colour 9 becomes a kind 255 blue
// line.
TEST(ShowPicture, PlacesSymbolsBondsAndColours) {
    GridModel g;
    storage::Picture p = {{'C', 4, 3, 4}, {278, 2, 5, 4}, {256 + 1, 2, 4, 8}, {499, 9, 1, 1}, {499, 9, 9, 1}, {251, 2, 7, 7}};
    EXPECT_TRUE(g.ShowPicture(p, false, true, false));
    EXPECT_EQ(g.GetSymbol(3, 4), 'C');
    EXPECT_EQ(g.GetCellColor(3, 4), clRed);
    EXPECT_EQ(g.GetSymbol(5, 4), '~');
    EXPECT_EQ(g.GetSymbol(7, 7), 'v');
    ASSERT_EQ(g.Lines().size(), 2u);
    EXPECT_EQ(g.Lines()[0]->Kind, 2);
    EXPECT_EQ(g.Lines()[0]->X1, 3);
    EXPECT_EQ(g.Lines()[0]->X2, 5);
    EXPECT_EQ(g.Lines()[1]->Kind, 255);
    EXPECT_EQ(g.Lines()[1]->Color, clBlue);
    // A white bond erases the same bond in either direction.
    storage::Picture erase = {{499, 0, 9, 1}, {499, 0, 1, 1}};
    g.ShowPicture(erase, false, false, false);
    EXPECT_EQ(g.Lines().size(), 1u);
}

// Every bad picture throws GridError with kMsgCannotConvert, clears the Q placed beforehand and
// leaves kMsgUnableToConvert as the last status.
TEST(ShowPicture, UnconvertiblePicturesClearTheGridAndRaise) {
    struct Case {
        const char* what;
        storage::Picture p;
    } cases[] = {
        {"long bond of kind 0", {{'C', 2, 2, 2}, {500, 2, 4, 4}, {500, 2, 8, 4}}},
        {"outside the columns", {{'C', 2, 127, 2}}},
        {"long bond without its end", {{501, 2, 4, 4}}},
        {"short bond off the edge", {{256, 2, 0, 4}}},
        {"unknown code", {{505, 2, 4, 4}}},
    };
    for (const auto& c : cases) {
        vexlon::test::RecordingGridListener rec;
        GridModel g;
        g.SetListener(&rec);
        g.SetSymbol(60, 60, 'Q');
        try {
            g.ShowPicture(c.p, false, false, false);
            ADD_FAILURE() << c.what;
        } catch (const GridError& e) {
            EXPECT_STREQ(e.what(), kMsgCannotConvert) << c.what;
        }
        EXPECT_EQ(g.GetSymbol(60, 60), 0) << c.what;
        ASSERT_FALSE(rec.statuses.empty());
        EXPECT_EQ(rec.statuses.back(), kMsgUnableToConvert);
    }
}

// Column 126 would double to 252, yet loading halves the saved coordinates back to the typed
// cells. A fresh load leaves the model unmodified.
TEST(AnswerFile, SavedAnswerLoadsBackHalvedEvenNearTheEdge) {
    vexlon::test::TempDir dir;
    GridModel a;
    a.SetSymbol(120, 60, 'C');
    a.SetSymbol(126, 62, 'O');
    a.AddLine(120, 60, 126, 62, clGreen, 2);
    a.WriteAnswerFile(dir / "a.stu", false, true);

    GridModel b;
    b.LoadAnswerFile(dir / "a.stu", 0);
    EXPECT_EQ(b.GetSymbol(120, 60), 'C');
    EXPECT_EQ(b.GetSymbol(126, 62), 'O');
    ASSERT_EQ(b.Lines().size(), 1u);
    EXPECT_EQ(b.Lines()[0]->X2, 126);
    EXPECT_EQ(b.Lines()[0]->Kind, 2);
    EXPECT_FALSE(b.Modified());
}

// The short bond lands at (4, 4) and N at (3, 4); with odd coordinates present, nothing is halved
// on load.
TEST(AnswerFile, OddCoordinatesLoadUnhalved) {
    vexlon::test::TempDir dir;
    GridModel a;
    a.SetSymbol(3, 4, 'N');
    a.AddLine(3, 4, 5, 4); // a short bond at (4, 4) when saved unscaled
    storage::Picture p = a.BuildPicture(false, false);
    BlockFile f;
    f.open(dir / "t.bin", BlockFile::Mode::Create);
    int16_t rec = 5;
    storage::WritePicture(p, f, rec);
    f.close();
    GridModel b;
    b.LoadAnswerFile(dir / "t.bin", 5);
    EXPECT_EQ(b.GetSymbol(3, 4), 'N');
    ASSERT_EQ(b.Lines().size(), 1u);
    EXPECT_EQ(b.Lines()[0]->X1, 3);
}

// Every coordinate is even, so the picture is shown at half size: (20, 10) becomes (10, 5).
TEST(AnswerFile, AllEvenStructureIsShownAtHalfSize) {
    vexlon::test::TempDir dir;
    storage::Picture p = {{'C', 2, 20, 10}, {'O', 2, 24, 10}};
    BlockFile f;
    f.open(dir / "s.bin", BlockFile::Mode::Create);
    int16_t rec = 0;
    storage::WritePicture(p, f, rec);
    f.close();
    GridModel g;
    g.LoadAnswerFile(dir / "s.bin", 0);
    EXPECT_EQ(g.GetSymbol(10, 5), 'C');
    EXPECT_EQ(g.GetSymbol(12, 5), 'O');
}

// An empty grid throws kMsgNothingToAnalyze. The inner catch checks the text and rethrows, so
// EXPECT_THROW still sees the GridError.
TEST(AnswerFile, EmptyAnswerIsNothingToAnalyzeAndWritingNeverTruncates) {
    vexlon::test::TempDir dir;
    GridModel g;
    EXPECT_THROW(
        {
            try {
                g.WriteAnswerFile(dir / "atom.stu", true, true);
            } catch (const GridError& e) {
                EXPECT_STREQ(e.what(), kMsgNothingToAnalyze);
                throw;
            }
        },
        GridError);

    BlockFile slot;
    slot.open(dir / "atom.stu", BlockFile::Mode::Create);
    vexlon::storage::Block b;
    // Writing block 80 gives the slot 81 blocks; the answer written through it must keep that size
    // and leave the slot open.
    slot.writeBlockAt(80, b);
    g.SetSymbol(1, 1, 'C');
    g.WriteAnswerFile(dir / "atom.stu", true, true, &slot);
    EXPECT_TRUE(slot.isOpen());
    EXPECT_EQ(slot.sizeInBlocks(), 81);
    slot.seek(0);
    // Reading from block 0 finds the single C written through the slot.
    auto read = storage::ReadPicture(slot);
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].Code, 'C');
}

// Items are stored in reverse, so reading them back to front spells HINT, and the last item, H,
// sits at (2, 2).
TEST(AnswerFile, HintAnswerIsTheWordHint) {
    vexlon::test::TempDir dir;
    GridModel g;
    g.WriteHintAnswer(dir / "atom.stu");
    BlockFile f;
    f.open(dir / "atom.stu", BlockFile::Mode::ReadOnly);
    auto read = storage::ReadPicture(f);
    ASSERT_EQ(read.items.size(), 4u);
    std::string word;
    for (auto it = read.items.rbegin(); it != read.items.rend(); ++it) word.push_back(static_cast<char>(it->Code));
    EXPECT_EQ(word, "HINT");
    EXPECT_EQ(read.items.back().X, 2);
    EXPECT_EQ(read.items.back().Y, 2);
}

// A missing file raises the storage layer's EngineIoError, not GridError.
TEST(AnswerFile, MissingFileRaisesAnIoError) {
    vexlon::test::TempDir dir;
    GridModel g;
    EXPECT_THROW(g.LoadAnswerFile(dir / "none.stu", 0), vexlon::storage::EngineIoError);
}
