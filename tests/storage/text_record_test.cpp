/*
 * Tests how named text records are written to and read from a fresh task file, checking both the
 * stored byte stream and the lines read back. TextFixture creates the file, opens it as a
 * BlockFile and finds where the text section starts. Its two helpers work around the writer:
 * readRaw puts hand-made stream bytes on disk so the reader can be tested alone, and stream
 * returns a stored record's raw bytes. The tests cover CR LF line ends, the trailing NUL,
 * splitting after 77 characters, tab expansion, code-table conversion, the 300-line read limit and
 * writes that fail without leaving a record.
 */
#include "storage/engine_state.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::storage;
using vexlon::test::TempDir;

namespace {

// Each test gets its own temporary directory, engine state and task file, so records never leak
// between tests.
struct TextFixture {
    TempDir dir;
    EngineState state{dir.path()};
    BlockFile slot;
    TextFixture() {
        NewTaskFile(dir / "t.str");
        // The file must exist with its sections laid out before open; every helper below depends
        // on the text section this call makes.
        EXPECT_TRUE(CreateBlockFile(dir / "t.str", 4, 1, 60, 1, 2, 1));
        slot.open(dir / "t.str");
    }
    // The text section's first block is read again from block 0 on every call, not cached, so it
    // always matches what is on disk.
    int16_t base() { return SectionBases(slot.readBlockAt(0)).t; }
    // Writes raw stream bytes as record "R" and reads them back as lines.
    TextLines readRaw(const std::string& bytes) {
        // One block more than whole 64-byte blocks, so a NUL always follows the bytes. For
        // example, 64 bytes give 2 blocks and 80 bytes also give 2.
        int16_t len = static_cast<int16_t>(bytes.size() / 64 + 1);
        AddResult r = AddRecord(state, slot, base(), NameFromString("R").code, len);
        std::string padded = bytes;
        // The padding zeros become the stream terminator the reader stops at.
        padded.resize(len * 64, '\0');
        for (int b = 0; b < len; ++b) {
            Block blk;
            std::copy_n(padded.begin() + b * 64, 64, blk.bytes.begin());
            // AddRecord returns firstBlock as an absolute block number, so no section base is
            // added here.
            slot.writeBlockAt(r.firstBlock + b, blk);
        }
        // The reader starts from the absolute first block and does not look up the record by name.
        return ReadTextLines(slot, r.firstBlock);
    }
    std::string stream(const char* name) {
        CatalogHit h = FindRecord(slot, base(), NameFromString(name).code);
        std::string out;
        // FindRecord gives a position relative to the section base, so base() is added to each
        // block address.
        for (int b = 0; b < RecordLength(slot, h.catalogBlock, h.entry); ++b) {
            Block blk = slot.readBlockAt(base() + h.position + b);
            out.append(blk.bytes.begin(), blk.bytes.end());
        }
        // The result keeps the first NUL, which is why the expected strings in the tests end with
        // '\0'.
        return out.substr(0, out.find('\0') + 1);
    }
};

} // namespace

TEST(TextRecords, LinesAndEmptyLinesRoundTrip) {
    TextFixture f;
    TextLines lines = {"AB", "", "C"};
    ASSERT_TRUE(WriteTextLines(f.state, f.slot, f.base(), "T1", lines));
    // An empty line is stored as a bare CR LF, so the three lines take 9 bytes before the NUL.
    EXPECT_EQ(f.stream("T1"), std::string("AB\r\n\r\nC\r\n", 9) + '\0');
    EXPECT_EQ(ReadNamedText(f.dir / "t.str", "T1"), lines);
}

TEST(TextRecords, EmptyTextIsOneEmptyLine) {
    TextFixture f;
    ASSERT_TRUE(WriteTextLines(f.state, f.slot, f.base(), "E", {}));
    // An empty line list is still stored as one line end, and reading it back gives one empty
    // line, not an empty list.
    EXPECT_EQ(f.stream("E"), std::string("\r\n", 2) + '\0');
    EXPECT_EQ(*ReadNamedText(f.dir / "t.str", "E"), TextLines{""});
}

TEST(TextRecords, LongLinesSplitAt77) {
    TextFixture f;
    std::string eighty(80, 'x');
    ASSERT_TRUE(WriteTextLines(f.state, f.slot, f.base(), "L", {eighty}));
    TextLines back = *ReadNamedText(f.dir / "t.str", "L");
    // The first 77 characters form one line and the other 3 form the next; the reader does not
    // join them again.
    EXPECT_EQ(back, (TextLines{std::string(77, 'x'), "xxx"}));
    EXPECT_EQ(TextRecordLength({eighty}), 2); // 80 + 2*2 + 1 = 85 bytes
}

TEST(TextRecords, SeventySevenCharactersEndALineWithoutLineEnd) {
    TextFixture f;
    std::string l77(77, 'a');
    // After 77 characters the reader ends the line without a line end, so "X" starts a new line. A
    // CR LF right after those 77 characters adds an extra empty line.
    EXPECT_EQ(f.readRaw(l77 + "X\r\n"), (TextLines{l77, "X"}));
    EXPECT_EQ(f.readRaw(l77 + "\r\n"), (TextLines{l77, ""}));
}

TEST(TextRecords, TabsExpandToTheNextStop) {
    TextFixture f;
    // A tab in column 0 becomes 8 spaces. After 7 characters it becomes a single space, reaching
    // column 8.
    EXPECT_EQ(f.readRaw("\tA\r\n"), TextLines{"        A"});
    EXPECT_EQ(f.readRaw("1234567\tA\r\n"), TextLines{"1234567 A"});
}

TEST(TextRecords, IndexMarkersSurvive) {
    TextFixture f;
    // The control bytes inside these lines must round-trip as they are.
    TextLines water = {std::string("H\x19" "2O"), std::string("Na\x18+")};
    ASSERT_TRUE(WriteTextLines(f.state, f.slot, f.base(), "W", water));
    EXPECT_EQ(*ReadNamedText(f.dir / "t.str", "W"), water);
}

TEST(TextRecords, CyrillicGoesThroughTheCodeTables) {
    TextFixture f;
    TextLines ru = {"\xCF\xF0\xE8\xE2\xE5\xF2 v"}; // "Привет v" in CP1251
    ASSERT_TRUE(WriteTextLines(f.state, f.slot, f.base(), "RU", ru));
    std::string s = f.stream("RU");
    EXPECT_EQ(static_cast<uint8_t>(s[0]), 0x8F); // П in CP866
    // The stream check only shows the stored form; reading must turn both bytes back into the
    // CP1251 input.
    EXPECT_EQ(static_cast<uint8_t>(s[7]), 251);  // "v" is stored as the engine's 251
    EXPECT_EQ(*ReadNamedText(f.dir / "t.str", "RU"), ru);
}

TEST(TextRecords, ReadingKeepsThreeHundredLines) {
    TextFixture f;
    TextLines many;
    // 301 lines are written, but reading keeps only the first 300, so the last line read is "299".
    for (int i = 0; i < 301; ++i) many.push_back(std::to_string(i));
    ASSERT_TRUE(WriteTextLines(f.state, f.slot, f.base(), "M", many));
    TextLines back = *ReadNamedText(f.dir / "t.str", "M");
    ASSERT_EQ(back.size(), 300u);
    EXPECT_EQ(back.back(), "299");
}

TEST(TextRecords, InvalidNameOrNoRoomWritesNothing) {
    TextFixture f;
    // A lowercase name is refused before anything is written.
    EXPECT_FALSE(WriteTextLines(f.state, f.slot, f.base(), "bad", {"x"}));
    TextLines huge(200, std::string(70, 'y')); // about 228 blocks, more than the section
    EXPECT_FALSE(WriteTextLines(f.state, f.slot, f.base(), "H", huge));
    // The failed write leaves no record named "H".
    EXPECT_FALSE(ReadNamedText(f.dir / "t.str", "H").has_value());
    // An invalid name read from disk gives an empty optional, the same as a missing record.
    EXPECT_FALSE(ReadNamedText(f.dir / "t.str", "lower").has_value());
}
