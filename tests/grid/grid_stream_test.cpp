/*
 * Checks GridModel's byte stream. It starts with three 32-bit values (two 127s and the cell count)
 * and one entry per stored cell, followed by a line count and, for each line, an 84-byte component
 * stream plus a 4-byte kind word. saved() and load() wrap the model's save and load. The tests
 * then cut, patch or build streams by hand with AppendI32, WriteCellRecord and ComponentWriter to
 * cover kindless lines, truncation, out-of-range cells and lines, and unknown kinds.
 */
#include "grid/grid_model.h"

#include <gtest/gtest.h>

using namespace vexlon::grid;
using vexlon::storage::AppendI32;
using vexlon::storage::ByteReader;
using vexlon::storage::ComponentWriter;

namespace {
std::vector<uint8_t> saved(const GridModel& g) {
    std::vector<uint8_t> out;
    g.SaveToStream(out);
    return out;
}
void load(GridModel& g, const std::vector<uint8_t>& bytes) {
    ByteReader in(bytes);
    g.LoadFromStream(in);
}
} // namespace

// The empty cell at (9,9) is stored only because it is editable. Saving the loaded copy must give
// the same bytes, so nothing is lost or reordered.
TEST(GridStream, RoundTripKeepsCellsEditableCellsLinesAndKinds) {
    GridModel a;
    a.SetSymbol(3, 4, 'C');
    a.SetCellColor(3, 4, clRed);
    a.SetCellColor(9, 9, clEditable); // empty but editable: stored
    a.SetCellMarked(3, 4, true);
    a.AddLine(3, 4, 7, 4, clGreen, 254);
    a.AddLine(7, 4, 7, 8, 0x123456, 3);
    std::vector<uint8_t> bytes = saved(a);

    GridModel b;
    load(b, bytes);
    EXPECT_EQ(b.Cell(3, 4), a.Cell(3, 4));
    EXPECT_EQ(b.GetCellColor(9, 9), clEditable);
    ASSERT_EQ(b.Lines().size(), 2u);
    EXPECT_EQ(b.Lines()[0]->Kind, 254);
    EXPECT_EQ(b.Lines()[1]->Color, 0x123456u);
    EXPECT_EQ(b.Lines()[1]->Y2, 8);
    EXPECT_EQ(saved(b), bytes);
}

TEST(GridStream, LineEntriesAreComponentStreams) {
    GridModel g;
    g.AddLine(1, 2, 3, 4);
    std::vector<uint8_t> bytes = saved(g);
    // Header 12 bytes, no cells, the line count, then the line.
    ASSERT_EQ(bytes.size(), 12u + 4u + 84u + 4u);
    // Bytes 16 to 99 hold the line's component stream: TPF0, the type name with its length byte,
    // then named properties such as Color and X1, ending in two zero bytes.
    const std::string text(bytes.begin() + 16, bytes.begin() + 16 + 84);
    EXPECT_EQ(text.substr(0, 4), "TPF0");
    EXPECT_EQ(text.substr(4, 12), std::string("\x0bTEditedLine", 12));
    EXPECT_NE(text.find(std::string("\x05" "Color\x07\x07" "clGreen", 15)), std::string::npos);
    EXPECT_NE(text.find(std::string("\x02X1\x02\x01", 5)), std::string::npos);
    EXPECT_EQ(text.substr(82, 2), std::string("\0\0", 2));
}

// Copying bytes 16..99 and 104..187 leaves out the kind words at 100..103 and 188..191, so exactly
// 168 = 2 x 84 bytes follow the line count. The loader takes that size to mean lines without kind
// words and gives each Kind 1.
TEST(GridStream, LinesWithoutKindWordsAreRecognisedByTheirSize) {
    GridModel a;
    a.AddLine(1, 1, 5, 1, clGreen, 3);
    a.AddLine(5, 1, 5, 5, clGreen, 2);
    std::vector<uint8_t> bytes = saved(a);
    // Drop both kind words: the remaining bytes after M are exactly 2 x 84.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 16);
    old.insert(old.end(), bytes.begin() + 16, bytes.begin() + 16 + 84);
    old.insert(old.end(), bytes.begin() + 16 + 88, bytes.begin() + 16 + 88 + 84);
    GridModel b;
    load(b, old);
    ASSERT_EQ(b.Lines().size(), 2u);
    EXPECT_EQ(b.Lines()[0]->Kind, 1);
    EXPECT_EQ(b.Lines()[1]->Kind, 1);
    EXPECT_EQ(b.Lines()[1]->Y2, 5);
}

// Each cell entry is 20 bytes (column, row and a 12-byte record), and each line is 88 (84 plus its
// kind word). Cutting at 37 ends inside the second cell, so one symbol is kept; cutting at
// 12+40+4+88+50 ends inside the second line, so only the first line is kept. A line that loses
// only its kind word stays.
TEST(GridStream, TruncatedStreamsKeepWhatWasRead) {
    GridModel a;
    a.SetSymbol(1, 1, 'A');
    a.SetSymbol(2, 1, 'B');
    a.AddLine(1, 1, 9, 9);
    a.AddLine(9, 9, 9, 1);
    const std::vector<uint8_t> full = saved(a);
    struct Case {
        size_t keep;
        int symbols;
        size_t lines;
    } cases[] = {
        {8, 0, 0},                       // header cut short
        {12 + 20 + 5, 1, 0},             // inside the second cell entry
        {12 + 40 + 4 + 88 + 50, 2, 1},   // inside the second line
        {full.size() - 2, 2, 2},         // second line's kind word cut: the line stays
        {full.size(), 2, 2},
    };
    for (const auto& c : cases) {
        GridModel b;
        load(b, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(c.keep)));
        EXPECT_EQ((b.GetSymbol(1, 1) != 0) + (b.GetSymbol(2, 1) != 0), c.symbols) << c.keep;
        EXPECT_EQ(b.Lines().size(), c.lines) << c.keep;
    }
}

// The second cell is at column 127, past the last column, so loading stops there. The Z at (6,6),
// written after it, never arrives, while the X before it stays.
TEST(GridStream, CellOutsideTheColumnsStopsLoading) {
    std::vector<uint8_t> bytes;
    AppendI32(bytes, 127);
    AppendI32(bytes, 127);
    AppendI32(bytes, 3);
    auto cell = [&](int c, int r, uint8_t s) {
        AppendI32(bytes, c);
        AppendI32(bytes, r);
        WriteCellRecord(bytes, TGridCell{s, clGreen, false});
    };
    cell(4, 4, 'X');
    cell(127, 5, 'Y');
    cell(6, 6, 'Z');
    AppendI32(bytes, 0);
    GridModel g;
    load(g, bytes);
    EXPECT_EQ(g.GetSymbol(4, 4), 'X');
    EXPECT_EQ(g.GetSymbol(6, 6), 0);

    // A negative position stops loading as well instead of writing outside the store.
    bytes.clear();
    AppendI32(bytes, 127);
    AppendI32(bytes, 127);
    AppendI32(bytes, 2);
    cell(-3, 4, 'X');
    cell(6, 6, 'Z');
    GridModel h;
    load(h, bytes);
    EXPECT_EQ(h.GetSymbol(6, 6), 0);
}

// size-4 is the first byte of the last line's kind word. Writing 9 there gives a kind no line has,
// which loads as 1.
TEST(GridStream, LinesOutsideTheGridAndUnknownKindsAreMended) {
    GridModel a;
    a.AddLine(1, 1, 3, 3);
    a.AddLine(2, 2, 4, 4);
    std::vector<uint8_t> bytes = saved(a);
    // The second line's kind word becomes 9, which no line has.
    size_t kindAt = bytes.size() - 4;
    bytes[kindAt] = 9;
    GridModel b;
    load(b, bytes);
    ASSERT_EQ(b.Lines().size(), 2u);
    EXPECT_EQ(b.Lines()[1]->Kind, 1);

    // A line whose end lies far outside the grid is left out.
    std::vector<uint8_t> far;
    // A hand-built stream with no cells and one line whose X2 is 5000, followed by its kind word
    // 1. The line is dropped while loading.
    AppendI32(far, 127);
    AppendI32(far, 127);
    AppendI32(far, 0);
    AppendI32(far, 1);
    ComponentWriter w(far, "TEditedLine");
    w.Integer("X1", 1);
    w.Integer("Y1", 1);
    w.Integer("X2", 5000);
    w.Integer("Y2", 1);
    w.End();
    AppendI32(far, 1);
    GridModel c;
    load(c, far);
    EXPECT_TRUE(c.Lines().empty());
}
