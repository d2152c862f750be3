/*
 * Exercises the picture record. WritePicture packs each item's code, colour, column and row into a
 * pair of 16-bit words, sixteen pairs per 64-byte block. It then closes the list with an end entry
 * and advances the caller's block index. ReadPicture reads from the file's current position up to
 * that end entry and returns the items in reverse order with the background. The last test checks
 * the two symbol code tables between the grid and the engine.
 */
#include "storage/picture.h"
#include "storage/symbol_codes.h"
#include "storage/errors.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::storage;
using vexlon::test::TempDir;

TEST(Pictures, SeventeenItemsTakeTwoBlocks) {
    TempDir dir;
    storage::BlockFile f;
    f.open(dir / "p", storage::BlockFile::Mode::Create);
    storage::Picture p;
    // Every item has code 67 and colour 2, at column i + 1 and row 5.
    for (int i = 0; i < 17; ++i) p.push_back({int16_t(67), 2, int16_t(i + 1), 5});
    int16_t record = 0;
    storage::WritePicture(p, f, record, 3);
    // record started at 0 and now points past the two blocks written.
    EXPECT_EQ(record, 2);
    EXPECT_EQ(f.sizeInBlocks(), 2);
    storage::Block second = f.readBlockAt(1);
    // The 17th item (X 17, Y 5) is pair 1 of the second block: 67 + 512*2 = 1091 and 128*17 + 5 =
    // 2181.
    EXPECT_EQ(second.pairA(1), 67 + 512 * 2);
    EXPECT_EQ(second.pairB(1), 128 * 17 + 5);
    // The end entry follows in pair 2, with -1 as its first word.
    EXPECT_EQ(second.pairA(2), -1);
    EXPECT_EQ(second.pairB(2), -32005);

    f.seek(0);
    storage::ReadPictureResult back = storage::ReadPicture(f);
    EXPECT_EQ(back.background, 3);
    ASSERT_EQ(back.items.size(), 17u);
    EXPECT_EQ(back.items.front().X, 17); // the engine's list comes back reversed
    EXPECT_EQ(back.items.back().X, 1);
}

TEST(Pictures, KeyBlockIsSkippedAndLongBondsKeepTheirDirection) {
    TempDir dir;
    storage::BlockFile f;
    f.open(dir / "p", storage::BlockFile::Mode::Create);
    storage::Block key;
    key.setWord(0, -32002);
    // A block starting with -32002 is recognised as a key block and skipped, so the picture is
    // written from block 1.
    f.writeBlockAt(0, key);
    // Code 499 marks both ends of a long bond; reversing the list must not swap those two ends.
    storage::Picture p = {{67, 2, 3, 4}, {499, 2, 3, 4}, {499, 2, 10, 8}, {79, 2, 10, 8}};
    int16_t record = 1;
    storage::WritePicture(p, f, record);
    f.seek(0);
    storage::ReadPictureResult back = storage::ReadPicture(f);
    EXPECT_TRUE(back.hadKeyBlock);
    ASSERT_EQ(back.items.size(), 4u);
    EXPECT_EQ(back.items[0].Code, 79);
    EXPECT_EQ(back.items[1].Code, 499);
    EXPECT_EQ(back.items[1].X, 3); // start first
    EXPECT_EQ(back.items[2].X, 10);
    EXPECT_EQ(back.items[3].Code, 67);
}

TEST(Pictures, ValuesThatDoNotFitRaiseARangeError) {
    TempDir dir;
    storage::BlockFile f;
    f.open(dir / "p", storage::BlockFile::Mode::Create);
    int16_t record = 0;
    storage::Picture p = {{67, 70, 1, 1}}; // 67 + 512*70 overflows a word
    // 67 + 512*70 = 35907, which exceeds 32767, so the write throws instead of wrapping.
    EXPECT_THROW(storage::WritePicture(p, f, record), storage::EngineRangeError);
}

TEST(Pictures, MissingEndEntryIsAnIoErrorNotAHang) {
    TempDir dir;
    storage::BlockFile f;
    f.open(dir / "p", storage::BlockFile::Mode::Create);
    storage::Block full;
    // Sixteen items fill the block and no end entry follows. The read runs into the end of the
    // file and must throw instead of looping.
    for (int k = 1; k <= 16; ++k) full.setPair(k, 67, 128 + 1);
    f.writeBlockAt(0, full);
    f.seek(0);
    EXPECT_THROW(storage::ReadPicture(f), storage::EngineIoError);
}

TEST(SymbolCodes, GridAndEngineTables) {
    struct Case {
        int grid, engine;
    } both[] = {{'v', 251}, {'C', 'C'}, {0xC0, 0x80}, {0xE0, 0xA0}, {0xF0, 0xE0}, {0xFF, 0xEF}, {'~', 278}, {0, 0}};
    // These pairs map in both directions; the checks after the loop map in one direction only.
    for (const auto& c : both) {
        EXPECT_EQ(storage::GridCodeToEngine(c.grid), c.engine) << c.grid;
        EXPECT_EQ(storage::EngineCodeToGrid(c.engine), c.grid) << c.engine;
    }
    EXPECT_EQ(storage::GridCodeToEngine(129), 269);
    EXPECT_EQ(storage::GridCodeToEngine(151), 320);
    EXPECT_EQ(storage::GridCodeToEngine(175), 383);
    EXPECT_EQ(storage::GridCodeToEngine(0xB0), 0xF8);
    EXPECT_EQ(storage::EngineCodeToGrid(269), 129);
    EXPECT_EQ(storage::EngineCodeToGrid(328), 159);
    EXPECT_EQ(storage::EngineCodeToGrid(0xB3), 0x97);
    EXPECT_EQ(storage::EngineCodeToGrid(0xF0), 0xA8); // Ё
    EXPECT_EQ(storage::EngineCodeToGrid(256), 0);     // bonds leave the cell empty
    EXPECT_EQ(storage::EngineCodeToGrid(300), 0);
}
