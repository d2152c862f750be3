/*
 * Covers the block-file layer under task files. It tests the section catalog (AddRecord,
 * FindRecord, RemoveRecord, RecordLength, ListNames), the section bases read from the header
 * block, the 512-byte template and CheckTaskFile, record kinds read from a first block, and
 * BlockFile and BlockReader positioning. SectionFixture keeps one file open in its slot member,
 * and its helpers address the section whose base is block 1. A record at catalog position p
 * therefore starts at block 1 + p.
 */
#include "storage/engine_state.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "test_util.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace vexlon::storage;
using vexlon::test::TempDir;

namespace {

// A block file with one section S of `size` blocks and `cats` catalog blocks.
struct SectionFixture {
    TempDir dir;
    RecordingSink sink;
    EngineState state{dir.path(), &sink};
    BlockFile slot;
    // Only the first two arguments vary: the size of section S and its number of catalog blocks.
    explicit SectionFixture(int16_t size = 40, int16_t cats = 1) {
        EXPECT_TRUE(CreateBlockFile(dir / "t.str", size, cats, 4, 1, 2, 1));
        slot.open(dir / "t.str");
    }
    AddResult add(const char* name, int16_t length) { return AddRecord(state, slot, 1, NameFromString(name).code, length); }
    CatalogHit find(const char* name) { return FindRecord(slot, 1, NameFromString(name).code); }
    // Measures a record from its catalog entry; gaps behind the record are not counted, as the gap
    // test shows.
    int16_t length(const char* name) {
        CatalogHit h = find(name);
        return RecordLength(slot, h.catalogBlock, h.entry);
    }
};

} // namespace

TEST(Catalog, NewSectionFindsNothingAtFirstDataBlock) {
    // With two catalog blocks, the first free data position is 2, and this position is reported
    // even when nothing is found.
    SectionFixture f(40, 2);
    CatalogHit h = f.find("A");
    EXPECT_FALSE(h.found);
    EXPECT_EQ(h.position, 2);
}

TEST(Catalog, AppendsAndMeasuresRecords) {
    SectionFixture f;
    AddResult a = f.add("A", 3);
    AddResult b = f.add("B", 5);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.firstBlock, 2); // base 1 + position 1
    // B follows A's three blocks, at position 4, which is block 5.
    EXPECT_EQ(b.firstBlock, 5);
    EXPECT_EQ(f.length("A"), 3);
    EXPECT_EQ(f.length("B"), 5);
    // Success is reported through the sink in the console code page.
    EXPECT_TRUE(f.sink.contains(Cp866("Object written succesfully")));
}

TEST(Catalog, LengthSkipsGapsBehindTheRecord) {
    SectionFixture f;
    // Positions: A 1 (9 blocks), X 10 (5), G1 15 (3), G2 18 (2), B 20.
    f.add("A", 9);
    f.add("X", 5);
    f.add("G1", 3);
    f.add("G2", 2);
    f.add("B", 1);
    RemoveRecord(f.slot, 1, NameFromString("G1").code);
    RemoveRecord(f.slot, 1, NameFromString("G2").code);
    EXPECT_EQ(f.find("X").position, 10);
    EXPECT_EQ(f.find("B").position, 20);
    EXPECT_EQ(f.length("X"), 5); // 20 - 5 - 10
}

TEST(Catalog, ExactGapIsReusedOtherLengthsAppend) {
    SectionFixture f;
    f.add("A", 4);
    f.add("B", 2);
    RemoveRecord(f.slot, 1, NameFromString("A").code);
    AddResult c = f.add("C", 3); // does not fit the gap of 4
    // A's gap covers positions 1..4 and B occupies 5..6, so C is appended at position 7, block 8.
    EXPECT_EQ(c.firstBlock, 1 + 7);
    AddResult d = f.add("D", 4); // fits exactly
    EXPECT_EQ(d.firstBlock, 1 + 1);
    EXPECT_EQ(f.length("D"), 4);
    EXPECT_EQ(f.length("B"), 2);
}

TEST(Catalog, ReplacingWithSameLengthReusesItsOwnPlace) {
    SectionFixture f;
    f.add("A", 4);
    f.add("B", 2);
    // A replacement of the same length goes in place, so B does not move.
    AddResult again = f.add("A", 4);
    EXPECT_EQ(again.firstBlock, 2);
    EXPECT_EQ(f.find("B").position, 5);
}

TEST(Catalog, ReplaceThatDoesNotFitLeavesTheOldRecord) {
    SectionFixture f(10, 1);
    f.add("A", 4);
    // Without room for the larger record the add fails, and A keeps its position and length.
    AddResult big = f.add("A", 8);
    EXPECT_FALSE(big.ok);
    CatalogHit h = f.find("A");
    ASSERT_TRUE(h.found);
    EXPECT_EQ(h.position, 1);
    EXPECT_EQ(f.length("A"), 4);
}

TEST(Catalog, ThirteenthEntryFillsOneCatalogBlock) {
    SectionFixture f(100, 1);
    // Each record takes one block, so the section has room and only the catalog limit stops the
    // fourteenth add.
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(f.add(std::to_string(i + 1).c_str(), 1).ok) << i;
    // The messages are cleared so the overflow message can only come from the failing add.
    f.sink.messages.clear();
    EXPECT_FALSE(f.add("X", 1).ok);
    EXPECT_TRUE(f.sink.contains(Utf8ToCp1251("Переполнение каталога файла")));
}

TEST(Catalog, AppendCrossesIntoTheNextCatalogBlock) {
    SectionFixture f(100, 2);
    // Thirteen entries fill one catalog block, so twenty must continue into the second. With two
    // catalog blocks, positions start at 2 and step by 2.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(f.add(std::to_string(i + 1).c_str(), 2).ok) << i;
    for (int i = 0; i < 20; ++i) {
        std::string n = std::to_string(i + 1);
        CatalogHit h = f.find(n.c_str());
        ASSERT_TRUE(h.found) << n;
        EXPECT_EQ(h.position, 2 + 2 * i);
        EXPECT_EQ(RecordLength(f.slot, h.catalogBlock, h.entry), 2);
    }
    auto names = ListNames(f.slot, 1);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "1");
    EXPECT_EQ(names[1], "2"); // numbers by value, not as text
    EXPECT_EQ(names.back(), "20");
}

TEST(Catalog, NameOrderPutsNumbersFirstAndIgnoresCase) {
    // Numbers compare by value and sort before names, letters compare without regard to case, and
    // "$VA" sorts before "A".
    EXPECT_TRUE(NameLess("2", "10"));
    EXPECT_TRUE(NameLess("99", "A"));
    EXPECT_FALSE(NameLess("A", "99"));
    EXPECT_TRUE(NameLess("a1", "B"));
    EXPECT_TRUE(NameLess("$VA", "A"));
}

TEST(Catalog, SectionBasesReadingRule) {
    Block h;
    // The t base comes from word 14: 1226 is read as 2 and 1024 is kept as it is, while s reads 1
    // in both cases.
    h.setWord(14, 1226);
    EXPECT_EQ(SectionBases(h).t, 2);
    h.setWord(14, 1024);
    EXPECT_EQ(SectionBases(h).t, 1024);
    EXPECT_EQ(SectionBases(h).s, 1);
}

TEST(TaskTemplate, PassesTheCheckAndHoldsTheGraph) {
    TempDir dir;
    EngineState state(dir.path());
    NewTaskFile(dir / "a.str");
    // The template is eight 64-byte blocks.
    EXPECT_EQ(std::filesystem::file_size(dir / "a.str"), 512u);
    EXPECT_TRUE(CheckTaskFile(state, dir / "a.str"));
    ObjectLocation graph = FindObject(dir / "a.str", "+++");
    // The graph "+++" is a picture at block 2 in S, and the authors text is at block 4 in T.
    EXPECT_EQ(graph.firstBlock, 2);
    EXPECT_EQ(graph.kind, kDisplayPicture);
    ObjectLocation authors = FindText(dir / "a.str", "+++");
    EXPECT_EQ(authors.firstBlock, 4);
    EXPECT_EQ(authors.kind, kDisplayText);
    EXPECT_EQ(FindObject(dir / "a.str", "X").kind, kDisplayNotFound);
    // A name that is not found still gives a first block, 3.
    EXPECT_EQ(FindObject(dir / "a.str", "X").firstBlock, 3);
    // A lower-case name is never found, since it has no valid code.
    EXPECT_EQ(FindObject(dir / "a.str", "bad").kind, kDisplayNotFound);
    EXPECT_TRUE(HasName(dir / "a.str", Section::S, "+++"));
    EXPECT_FALSE(HasName(dir / "a.str", Section::S, "A"));
}

TEST(TaskTemplate, MeaningfulWordsAreAsSpecified) {
    const auto& t = NewTaskTemplate();
    ASSERT_EQ(t.size(), 512u);
    // Reads a little-endian 16-bit word at a byte offset within a 64-byte block of the template.
    auto word = [&](int block, int off) { return int16_t(t[block * 64 + off] | (t[block * 64 + off + 1] << 8)); };
    EXPECT_EQ(word(0, 0), -32001);
    EXPECT_EQ(word(0, 2), 7);
    // 31548, 31589 and 31015 are the codes of "$SS ", "$TT " and "$FF " in the name tests.
    EXPECT_EQ(word(0, 8), 31548);
    EXPECT_EQ(word(0, 12), 31589);
    EXPECT_EQ(word(0, 14), 3);
    EXPECT_EQ(word(0, 16), 31015);
    EXPECT_EQ(word(0, 18), 5);
    EXPECT_EQ(word(5, 8), 32767);
    EXPECT_EQ(word(5, 10), 1);
    EXPECT_EQ(word(7, 60), 32767);
    // Block 4 starts with CR, LF and 0, so the authors text is one empty line.
    EXPECT_EQ(t[4 * 64], 13);
    EXPECT_EQ(t[4 * 64 + 1], 10);
    EXPECT_EQ(t[4 * 64 + 2], 0);
}

TEST(TaskCheck, RejectionsWriteTheirReasonToTheConsole) {
    TempDir dir;
    EngineState state(dir.path());
    EXPECT_FALSE(CheckTaskFile(state, dir / "missing.str"));
    // Each rejection leaves its own reason in the console, in the console code page. The console
    // is cleared between cases so that only the latest reason is compared.
    EXPECT_EQ(state.console.text(), Cp866("Нет файла ") + (dir / "missing.str").string());

    // 100 bytes are refused with the size message.
    std::ofstream(dir / "short.str") << std::string(100, 'x');
    state.console.clear();
    EXPECT_FALSE(CheckTaskFile(state, dir / "short.str"));
    EXPECT_EQ(state.console.text(), Cp866("Плохой размер "));

    std::ofstream(dir / "zero.str") << std::string(128, '\0');
    state.console.clear();
    EXPECT_FALSE(CheckTaskFile(state, dir / "zero.str"));
    EXPECT_EQ(state.console.text(), "0  0  0  ");
}

TEST(RecordKinds, FromTheFirstBlock) {
    Block b;
    // Each case rewrites a pair in the first block and checks the kind again, so later cases build
    // on the earlier block contents.
    b.setPair(1, kIrSpectrumMark, 0);
    EXPECT_EQ(RecordKind(b), kLetterSpectrumIrUv);
    b.setPair(1, kGapCode, 0);
    EXPECT_EQ(RecordKind(b), kLetterStructure);
    Block melody;
    melody.setPair(1, 60, 4);
    EXPECT_EQ(RecordKind(melody), kLetterMelody);
    Block pic;
    pic.setPair(1, 67 + 512 * 2, 128 * 10 + 5);
    pic.setPair(2, -1, -32002);
    EXPECT_EQ(RecordKind(pic), kLetterPicture);
    pic.setPair(1, 67, 128 * 10 + 0); // row 0 is off the field
    EXPECT_EQ(RecordKind(pic), kLetterNone);
    pic.setPair(1, kPictureMark, 0);
    EXPECT_EQ(RecordKind(pic), kLetterPicture);
}

TEST(BlockFiles, ShortReadIsAnIoError) {
    TempDir dir;
    std::ofstream(dir / "f") << std::string(100, 'x');
    BlockFile f;
    f.open(dir / "f");
    Block b;
    // Block 0 lies within the 100 bytes, but block 1 has only 36. Reading it must throw and carry
    // a nonzero system error code.
    f.readBlockAt(0);
    try {
        f.readBlockAt(1);
        FAIL() << "no error";
    } catch (const EngineIoError& e) {
        EXPECT_NE(e.systemCode(), 0);
    }
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_TRUE(FileExists(dir / "f"));
}

TEST(BlockFiles, SlotsKeepTheirOwnPositions) {
    TempDir dir;
    NewTaskFile(dir / "a.str");
    BlockFile one, two;
    one.open(dir / "a.str");
    two.open(dir / "a.str");
    // Each BlockFile keeps its own position even on the same file, and each read moves it on by
    // one block.
    one.seek(2);
    two.seek(5);
    Block b;
    one.readBlock(b);
    two.readBlock(b);
    EXPECT_EQ(one.position(), 3);
    EXPECT_EQ(two.position(), 6);
    // Writing past the end extends the file with zero blocks.
    Block marked;
    marked.setWord(0, 42);
    one.writeBlockAt(10, marked);
    EXPECT_EQ(one.sizeInBlocks(), 11);
    // Block 9 was never written, so it reads back as zeros.
    EXPECT_EQ(one.readBlockAt(9).word(0), 0);
}

// BlockReader reads across chunk boundaries, yet afterwards the file position counts only the
// blocks taken through next: 20 after reading to the end, and 7 after two reads starting from 5.
TEST(BlockFiles, BlockReaderCrossesChunksAndFailsPastTheEnd) {
    TempDir dir;
    BlockFile f;
    f.open(dir / "f", BlockFile::Mode::Create);
    for (int b = 0; b < 20; ++b) {
        Block blk;
        blk.setWord(0, b);
        f.writeBlockAt(b, blk);
    }
    f.seek(3);
    {
        BlockReader reader(f);
        Block blk;
        for (int b = 3; b < 20; ++b) {
            reader.next(blk);
            EXPECT_EQ(blk.word(0), b);
        }
        EXPECT_THROW(reader.next(blk), EngineIoError);
    }
    EXPECT_EQ(f.position(), 20); // after the last block taken
    f.seek(5);
    {
        BlockReader reader(f);
        Block blk;
        reader.next(blk);
        reader.next(blk);
    }
    EXPECT_EQ(f.position(), 7);
}
