/*
 * Tests the text editing model through a small Editor that owns a model and a Recorder listener.
 * Each test loads or types text, edits or moves the cursor, and compares the stored lines the
 * model writes back. A stored text may begin with an "@n" mark line, and marker bytes stand before
 * raised or lowered characters; the marked helper writes these markers readably. The groups cover
 * the stored form, editing, the copy list, cursor moves, mouse selection, and the Modified and
 * Mark properties.
 */
#include "text/text_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexlon::text;
using vexlon::storage::TextLines;

namespace {

// Raw marker bytes, used to compare stored strings byte for byte with what the model writes.
constexpr char kUp = 24, kDown = 25;

// What the model told its view.
struct Recorder : TextListener {
    // Every level reported by CursorChange, in order, so a test can check the last one or see that
    // a move added none.
    std::vector<TEditorIndex> cursorChanges;
    int markChanges = 0;
    std::vector<bool> modifiedChanges;
    void CursorChange(TEditorIndex level) override { cursorChanges.push_back(level); }
    void MarkChange() override { ++markChanges; }
    void ModifiedChange(bool m) override { modifiedChanges.push_back(m); }
};

struct Editor {
    TextModel m;
    Recorder r;
    Editor() { m.SetListener(&r); }
    // Delegates first so the listener is set before LoadLines runs; the single mark notice in the
    // first stored-form test depends on this.
    explicit Editor(const TextLines& lines) : Editor() { m.LoadLines(lines); }
    void type(const std::string& s) {
        // Newlines go through Enter, not InsertChar, so typed text splits rows exactly as the
        // Enter key does.
        for (char c : s) c == '\n' ? m.Enter() : m.InsertChar(c);
    }
    TextLines lines() const { return m.StoredLines(); }
};

std::string marked(const std::string& s) {
    // "^x" raises x, "_x" lowers it: readable stored lines in the tests.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A trailing ^ or _ is copied unchanged. For example "H_2O" becomes H, the lower marker,
        // 2, O: four bytes.
        if ((s[i] == '^' || s[i] == '_') && i + 1 < s.size()) out += s[i] == '^' ? kUp : kDown;
        else out += s[i];
    }
    return out;
}

// The "@-50" first line becomes the mark rather than text, which leaves one row of nine
// characters; writing back puts the mark line first again.
TEST(TextStoredForm, MarkLineIsTakenAndWrittenBackFirst) {
    Editor e({"@-50", "Good work"});
    EXPECT_EQ(e.m.Mark(), -50);
    EXPECT_EQ(e.r.markChanges, 1);
    EXPECT_EQ(e.m.LineCount(), 1);
    EXPECT_EQ(e.m.RowLength(0), 9);
    EXPECT_EQ(e.lines(), (TextLines{"@-50", "Good work"}));
}

TEST(TextStoredForm, MarkLineThatIsNoNumberStaysText) {
    // None of these parses as a whole number, and the last is too large. Each stays an ordinary
    // first row, and the mark stays 0.
    for (const std::string bad : {"@", "@x", "@12a", "@-", "@99999999999"}) {
        Editor e({bad, "B"});
        EXPECT_EQ(e.m.Mark(), 0) << bad;
        EXPECT_EQ(e.m.LineCount(), 2) << bad;
        EXPECT_EQ(e.lines(), (TextLines{bad, "B"})) << bad;
    }
}

// A zero mark is dropped when the text is written, so "@0" vanishes; a nonzero mark brings its
// line back.
TEST(TextStoredForm, MarkZeroWritesNoMarkLine) {
    Editor e({"@0", "A"});
    EXPECT_EQ(e.lines(), (TextLines{"A"}));
    e.m.SetMark(7);
    EXPECT_EQ(e.lines(), (TextLines{"@7", "A"}));
}

TEST(TextStoredForm, MarkersDecodeToLevelsAndEncodeBack) {
    Editor e({marked("^2H"), marked("H_2O")});
    const TextItems& it = e.m.Items();
    // Markers are not items of their own: 2, H, return, then H, 2, O, return, so the lowered 2
    // sits at index 4.
    ASSERT_EQ(it.size(), 7u);
    EXPECT_EQ(it[0], (TextItem{'2', eiUp}));
    EXPECT_EQ(it[1], (TextItem{'H', eiNormal}));
    EXPECT_TRUE(it[2].IsReturn());
    EXPECT_EQ(it[4], (TextItem{'2', eiDown}));
    EXPECT_TRUE(it[6].IsReturn());
    EXPECT_EQ(e.lines()[0], std::string({kUp, '2', 'H'}));
    EXPECT_EQ(e.lines()[1], marked("H_2O"));
    // Longest line counts stored bytes, markers included.
    EXPECT_EQ(e.m.LongestLine(), 4);
}

TEST(TextStoredForm, TextWithoutFinalReturnGetsItsLastLine) {
    Editor e;
    // No return follows cd, yet cd is still written; the later Enter adds only an empty row, which
    // produces no extra stored line.
    e.type("ab\ncd");
    EXPECT_EQ(e.lines(), (TextLines{"ab", "cd"}));
    e.m.Enter();
    EXPECT_EQ(e.lines(), (TextLines{"ab", "cd"}));
}

TEST(TextStoredForm, LongLineIsNeverCutInsideAMarkerPair) {
    // 76 plain characters, then a raised 2: the 77-byte cut would fall
    // between the marker and its character.
    TextItems items(76, TextItem{'a', eiNormal});
    items.push_back({'2', eiUp});
    items.push_back({'b', eiNormal});
    // Mark 0 writes no mark line. The cut moves back before the marker, so the first line holds 76
    // bytes and the marker opens the second.
    const TextLines lines = StoredLines(items, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(76, 'a'));
    EXPECT_EQ(lines[1], std::string({kUp, '2', 'b'}));
    // Read back as two lines, the 2 still raised.
    EXPECT_EQ(DecodeLine(lines[1])[0], (TextItem{'2', eiUp}));
    // A plain long line is cut at 77 as the text record does.
    EXPECT_EQ(StoredLines(TextItems(80, TextItem{'x', eiNormal}), 0), (TextLines{std::string(77, 'x'), "xxx"}));
}

TEST(TextEditing, EnterInTheMiddleSplitsTheLine) {
    Editor e({"abcd"});
    // Positions are {column, row}; column 2 lies between b and c.
    e.m.SetCursor({2, 0});
    e.m.Enter();
    EXPECT_EQ(e.m.Cursor(), (TextPos{0, 1}));
    EXPECT_EQ(e.lines(), (TextLines{"ab", "cd"}));
    EXPECT_TRUE(e.m.Modified());
}

TEST(TextEditing, TypedCharactersTakeTheDefaultLevel) {
    Editor e;
    e.type("H");
    // The level applies only to characters typed after it, so only the 2 is lowered.
    e.m.SetDefaultIndexType(eiDown);
    e.type("2");
    e.m.SetDefaultIndexType(eiNormal);
    e.type("O");
    EXPECT_EQ(e.lines(), (TextLines{marked("H_2O")}));
    // Columns count items, not stored bytes: the stored line has four bytes, but the cursor is at
    // 3.
    EXPECT_EQ(e.m.Cursor(), (TextPos{3, 0}));
}

TEST(TextEditing, BackspaceAndDeleteJoinLinesAtTheirEnds) {
    Editor e({"ab", "cd"});
    e.m.SetCursor({0, 1});
    // At the start of row 1, Backspace removes the return between the rows and leaves the cursor
    // at the join, column 2.
    e.m.Backspace();
    EXPECT_EQ(e.lines(), (TextLines{"abcd"}));
    EXPECT_EQ(e.m.Cursor(), (TextPos{2, 0}));
    e.m.Delete();
    EXPECT_EQ(e.lines(), (TextLines{"abd"}));
    e.m.SetCursor({0, 0});
    e.m.Backspace(); // nothing before the first item
    EXPECT_EQ(e.lines(), (TextLines{"abd"}));
}

TEST(TextEditing, TypingReplacesTheSelection) {
    Editor e({"hello world"});
    e.m.SetCursor({0, 0});
    // The second argument extends from the anchor left by the previous call, which selects
    // "hello".
    e.m.SetCursor({5, 0}, true);
    e.type("bye");
    EXPECT_EQ(e.lines(), (TextLines{"bye world"}));
    EXPECT_FALSE(e.m.HasSelection());
}

TEST(TextEditing, DeleteRemovesTheSelectionAcrossLines) {
    Editor e({"abc", "def"});
    e.m.SetCursor({1, 0});
    // This selects indices 1 to 6 (b, c, return, d, e), so a and f end up joined.
    e.m.SetCursor({2, 1}, true);
    e.m.Delete();
    EXPECT_EQ(e.lines(), (TextLines{"af"}));
    EXPECT_EQ(e.m.Cursor(), (TextPos{1, 0}));
}

TEST(TextEditing, DefaultIndexTypeGivesTheSelectionItsLevelButNotReturns) {
    Editor e({"CO2", "x"});
    e.m.SetCursor({2, 0});
    e.m.SetCursor({0, 1}, true); // "2" and the return
    // Setting a level while text is selected rewrites the selected characters; the return keeps no
    // marker, and the x row stays as it was.
    e.m.SetDefaultIndexType(eiDown);
    EXPECT_EQ(e.lines(), (TextLines{marked("CO_2"), "x"}));
    EXPECT_TRUE(e.m.Modified());
}

TEST(TextCopyList, PasteAfterCopyOfNothingInsertsNothing) {
    Editor e({"abc"});
    e.m.SetCursor({1, 0});
    e.m.Copy();
    e.m.SetModified(false);
    // Copy with no selection leaves nothing to paste, so the text and the Modified flag stay
    // unchanged.
    e.m.Paste();
    EXPECT_EQ(e.lines(), (TextLines{"abc"}));
    EXPECT_FALSE(e.m.Modified());
}

TEST(TextCopyList, CopyPasteKeepsLevelsAndLinesAndMovesTheCursorAfter) {
    Editor e({marked("H_2O"), "end"});
    e.m.SetCursor({1, 0});
    e.m.SetCursor({0, 1}, true); // "_2O" and the return
    e.m.Copy();
    e.m.SetCursor({3, 1});
    e.m.Paste();
    // The pasted return splits row 1, which leaves an empty third row with the cursor at its
    // start.
    EXPECT_EQ(e.lines(), (TextLines{marked("H_2O"), marked("end_2O"), ""}));
    EXPECT_EQ(e.m.Cursor(), (TextPos{0, 2}));
    EXPECT_FALSE(e.m.HasSelection());
}

TEST(TextCopyList, CutNeedsASelection) {
    Editor e({"abc"});
    e.m.SetCursor({1, 0});
    e.m.SetCursor({3, 0}, true);
    e.m.Cut();
    EXPECT_EQ(e.lines(), (TextLines{"a"}));
    // The two cut items, b and c.
    EXPECT_EQ(e.m.CopyList().size(), 2u);
    e.m.Cut(); // nothing selected: the copy list stays
    EXPECT_EQ(e.m.CopyList().size(), 2u);
    e.m.SetCursor({0, 0});
    e.m.Paste();
    EXPECT_EQ(e.lines(), (TextLines{"bca"}));
}

TEST(TextCursor, LeftAndRightWrapAtLineEnds) {
    Editor e({"ab", "c"});
    e.m.SetCursor({2, 0});
    // Right at the end of a row crosses its return to the start of the next row.
    e.m.MoveCursor(TextModel::Move::Right);
    EXPECT_EQ(e.m.Cursor(), (TextPos{0, 1}));
    e.m.MoveCursor(TextModel::Move::Left);
    EXPECT_EQ(e.m.Cursor(), (TextPos{2, 0}));
    e.m.SetCursor({0, 0});
    e.m.MoveCursor(TextModel::Move::Left);
    EXPECT_EQ(e.m.Cursor(), (TextPos{0, 0}));
}

TEST(TextCursor, UpAndDownKeepTheDesiredColumn) {
    Editor e({"abcdef", "ab", "abcdef"});
    e.m.SetCursor({5, 0});
    // Row 1 is only two long, so the column clamps to 2; the remembered column 5 comes back on row
    // 2.
    e.m.MoveCursor(TextModel::Move::Down);
    EXPECT_EQ(e.m.Cursor(), (TextPos{2, 1}));
    e.m.MoveCursor(TextModel::Move::Down);
    EXPECT_EQ(e.m.Cursor(), (TextPos{5, 2}));
    // Up on the first row goes to column 0.
    e.m.SetCursor({3, 0});
    e.m.MoveCursor(TextModel::Move::Up);
    EXPECT_EQ(e.m.Cursor(), (TextPos{0, 0}));
}

TEST(TextCursor, DownOnTheLastRowGoesToItsEnd) {
    Editor e;
    e.type("ab\ncde");
    e.m.SetCursor({1, 1});
    // Typed text has no final return, so row 1 is the last row.
    e.m.MoveCursor(TextModel::Move::Down);
    EXPECT_EQ(e.m.Cursor(), (TextPos{3, 1}));
}

TEST(TextCursor, HomeEndAndShiftExtendFromTheAnchor) {
    Editor e({"abcd"});
    e.m.SetCursor({2, 0});
    // Shift moves keep the anchor at 2. Home then puts the cursor before the anchor, so the
    // selection's begin and end swap sides.
    e.m.MoveCursor(TextModel::Move::End, true);
    EXPECT_EQ(e.m.SelectionBegin(), 2u);
    EXPECT_EQ(e.m.SelectionEnd(), 4u);
    e.m.MoveCursor(TextModel::Move::Home, true);
    EXPECT_EQ(e.m.SelectionBegin(), 0u);
    EXPECT_EQ(e.m.SelectionEnd(), 2u);
    // Right without shift drops the selection and steps one item from the cursor at 0.
    e.m.MoveCursor(TextModel::Move::Right);
    EXPECT_FALSE(e.m.HasSelection());
    EXPECT_EQ(e.m.Cursor(), (TextPos{1, 0}));
}

TEST(TextCursor, LandingOnACharacterTakesItsLevel) {
    Editor e({marked("x^2y")});
    // Column 1 is the raised 2, so the model adopts eiUp and reports it through CursorChange.
    e.m.SetCursor({1, 0});
    EXPECT_EQ(e.m.DefaultIndexType(), eiUp);
    ASSERT_FALSE(e.r.cursorChanges.empty());
    EXPECT_EQ(e.r.cursorChanges.back(), eiUp);
    e.m.MoveCursor(TextModel::Move::Right);
    EXPECT_EQ(e.m.DefaultIndexType(), eiNormal);
    // At a line end there is no character: the level stays.
    e.m.SetDefaultIndexType(eiDown);
    const size_t before = e.r.cursorChanges.size();
    e.m.MoveCursor(TextModel::Move::End);
    EXPECT_EQ(e.m.DefaultIndexType(), eiDown);
    // An unchanged count means no CursorChange notice was sent.
    EXPECT_EQ(e.r.cursorChanges.size(), before);
}

TEST(TextCursor, PositionsBeyondALineEndClampToIt) {
    Editor e({"ab", "cdef"});
    // Clamp limits the column to the row's length and the row to the empty row after the last
    // return.
    EXPECT_EQ(e.m.Clamp({9, 0}), (TextPos{2, 0}));
    EXPECT_EQ(e.m.Clamp({9, 7}), (TextPos{0, 2})); // the empty row after the last return
    // Row 0 has three items including its return, and column 9 clamps to the four items of cdef,
    // giving 3 + 4 = 7.
    EXPECT_EQ(e.m.IndexOf({9, 1}), 7u);
    EXPECT_EQ(e.m.PosOf(7), (TextPos{4, 1}));
    // Only two rows are shown, even though Clamp accepts row 2.
    EXPECT_EQ(e.m.ShownRowCount(), 2);
}

TEST(TextMouse, DragSelectsAndDoubleClickSelectsTheWord) {
    struct Case {
        const char* line;
        int col;
        const char* word;
    };
    // The expected words show that -, =, space, +, /, backslash and . end a word, while digits
    // belong to it.
    for (const Case c : {Case{"CH3-CH2=CH2", 5, "CH2"}, Case{"a b", 0, "a"}, Case{"x+y/z", 2, "y"},
                         Case{"p\\q", 2, "q"}, Case{"end.", 1, "end"}}) {
        Editor e({c.line, "next"});
        e.m.MouseDown({c.col, 0});
        e.m.MouseUp();
        e.m.SelectWord();
        const TextItems& it = e.m.Items();
        std::string got;
        // SelectionBegin and SelectionEnd are item indices into Items.
        for (size_t i = e.m.SelectionBegin(); i < e.m.SelectionEnd(); ++i) got += it[i].Char;
        EXPECT_EQ(got, c.word) << c.line;
    }
    Editor e({"abc", "def"});
    e.m.MouseDown({1, 0});
    // Column 9 clamps to the end of def: 4 items for abc and its return, plus 3, gives index 7.
    e.m.MouseMove({9, 1});
    e.m.MouseUp();
    e.m.MouseMove({0, 0}); // button up: no change
    EXPECT_EQ(e.m.SelectionBegin(), 1u);
    EXPECT_EQ(e.m.SelectionEnd(), 7u);
}

TEST(TextProperties, ClearSetsModifiedAndLoadKeepsIt) {
    Editor e({"a"});
    e.m.SetModified(false);
    // Clear empties the items, resets the cursor and sets Modified even though it was just
    // cleared.
    e.m.Clear();
    EXPECT_TRUE(e.m.Modified());
    EXPECT_TRUE(e.m.Items().empty());
    EXPECT_EQ(e.m.Cursor(), (TextPos{0, 0}));
    // SetMark marks the text modified without a notice.
    e.m.SetModified(false);
    const size_t notices = e.r.modifiedChanges.size();
    e.m.SetMark(3);
    EXPECT_TRUE(e.m.Modified());
    EXPECT_EQ(e.r.modifiedChanges.size(), notices);
}

} // namespace
