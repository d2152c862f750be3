/*
 * Follows saving a text into a task file whose section has no room. SaveText writes a named text.
 * When the template's sections are full, EnlargeTaskFile rebuilds the file with larger S and T
 * sections, copies live records in catalog order through CopySection, and SaveText retries once.
 * listing() reads a section's catalog back for checks. Each Fixture starts from a fresh template
 * task in its own temporary directory.
 */
#include "storage/catalog_listing.h"
#include "storage/codepage.h"
#include "storage/engine_state.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "authoring/object_save.h"
#include "storage/task_file.h"
#include "storage/text_record.h"

#include "storage/save_fixtures.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::storage;
using vexlon::authoring::SaveText;
using vexlon::test::TempDir;

namespace {

// Reads the section bases from the header block and lists the T catalog when text is true,
// otherwise the S catalog.
CatalogListing listing(const std::filesystem::path& task, bool text) {
    BlockFile f;
    f.open(task, BlockFile::Mode::ReadOnly);
    TaskBases b = SectionBases(f.readBlockAt(0));
    return ReadCatalog(f, text ? b.t : b.s, text);
}

using vexlon::test::LinesOfBlocks;

struct Fixture {
    TempDir dir;
    RecordingSink sink;
    EngineState state{dir.path(), &sink};
    std::filesystem::path task = dir / "T.str";
    // NewTaskFile writes the 512-byte template, eight 64-byte blocks, before each test begins.
    Fixture() { NewTaskFile(task); }
};

} // namespace

TEST(SaveText, AFullTemplateIsEnlargedOnceAndTheTextThenFits) {
    Fixture f;
    EXPECT_EQ(std::filesystem::file_size(f.task), 8u * 64);
    // kLowerMarker inside a line must survive the write and read back unchanged.
    ASSERT_TRUE(SaveText(f.state, f.task, "1", {"@-50", "Hello", std::string("H") + kLowerMarker + "2O"}));
    // S and T grew by 40 blocks each and got a second catalog block; F is new.
    CatalogListing s = listing(f.task, false), t = listing(f.task, true);
    EXPECT_EQ(s.size, 42);
    EXPECT_EQ(s.catalogBlocks, 2);
    EXPECT_EQ(t.base, 43);
    EXPECT_EQ(t.size, 42);
    EXPECT_EQ(t.catalogBlocks, 2);
    // The size is (1 + 42 + 42 + 2 + 1) blocks of 64 bytes, so a second enlargement would change
    // it.
    EXPECT_EQ(std::filesystem::file_size(f.task), (1u + 42 + 42 + 2 + 1) * 64);
    // The old records were copied; the text reads back.
    ASSERT_EQ(s.entries.size(), 1u);
    EXPECT_EQ(s.entries[0].name, "+++");
    EXPECT_EQ(s.entries[0].position, 2);
    auto lines = ReadNamedText(f.task, "1");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (TextLines{"@-50", "Hello", std::string("H") + kLowerMarker + "2O"}));
    EXPECT_TRUE(f.sink.contains("Object written succesfully"));
    // No second copy of the old file is left anywhere.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "buffer.bib"));
    EXPECT_TRUE(CheckTaskFile(f.state, f.task));
}

TEST(SaveText, ATextLargerThanTheGrowthStillDoesNotFitAfterItsSingleRetry) {
    Fixture f;
    // 41 blocks are more than the 40 gained, so the single retry after growth also fails. SaveText
    // returns false without growing the file a second time.
    EXPECT_FALSE(SaveText(f.state, f.task, "BIG", LinesOfBlocks(41)));
    // The file grew once and holds no such record.
    EXPECT_EQ(listing(f.task, true).size, 42);
    EXPECT_EQ(listing(f.task, false).size, 42);
    EXPECT_FALSE(ReadNamedText(f.task, "BIG").has_value());
    // 39 blocks are free in T now (one is the authors record).
    EXPECT_TRUE(SaveText(f.state, f.task, "FIT", LinesOfBlocks(39)));
    EXPECT_EQ(listing(f.task, true).size, 42);
}

TEST(SaveText, AnInvalidNameWritesNothing) {
    Fixture f;
    auto before = std::filesystem::file_size(f.task);
    // A lower-case name and an empty name both fail before anything is written, so the file does
    // not grow either.
    EXPECT_FALSE(SaveText(f.state, f.task, "ab", {"x"}));
    EXPECT_FALSE(SaveText(f.state, f.task, "", {"x"}));
    EXPECT_EQ(std::filesystem::file_size(f.task), before);
}

TEST(SaveText, NoLinesWriteOneEmptyLine) {
    Fixture f;
    // An empty line list is stored as one empty line, not as an empty record.
    ASSERT_TRUE(SaveText(f.state, f.task, "E", {}));
    EXPECT_EQ(*ReadNamedText(f.task, "E"), TextLines{""});
}

TEST(EnlargeTaskFile, CopiesRecordsInCatalogOrderWithoutGapsAndKeepsTheReservedWord) {
    Fixture f;
    // Growing first leaves room, so the three saves below do not enlarge the file themselves.
    ASSERT_TRUE(EnlargeTaskFile(f.state, f.task));
    for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(SaveText(f.state, f.task, n, {n, n}));
    {
        // Remove B: a gap remains in the catalog.
        BlockFile file;
        file.open(f.task);
        Block h = file.readBlockAt(0);
        // Word 10 of the header is set to a marker, to show that EnlargeTaskFile carries it into
        // the rebuilt file.
        h.setWord(10, 777);
        file.writeBlockAt(0, h);
        RemoveRecord(file, SectionBases(h).t, NameFromString("B").code);
    }
    // The second growth adds 40 more blocks (42 to 82) and a third catalog block, and the copy
    // closes B's gap.
    ASSERT_TRUE(EnlargeTaskFile(f.state, f.task));
    CatalogListing t = listing(f.task, true);
    EXPECT_EQ(t.size, 82);
    EXPECT_EQ(t.catalogBlocks, 3);
    std::vector<std::string> names;
    for (const auto& e : t.entries) {
        EXPECT_FALSE(e.gap);
        names.push_back(e.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"+++", "A", "C"}));
    EXPECT_EQ(*ReadNamedText(f.task, "C"), (TextLines{"C", "C"}));
    BlockFile file;
    file.open(f.task, BlockFile::Mode::ReadOnly);
    EXPECT_EQ(file.readBlockAt(0).word(10), 777);
}

TEST(EnlargeTaskFile, AMissingFileIsReportedAndNotMade) {
    Fixture f;
    // A missing source throws EngineIoError, and the failed enlargement must not create the file.
    EXPECT_THROW(EnlargeTaskFile(f.state, f.dir / "missing.str"), EngineIoError);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "missing.str"));
}

TEST(CopySection, StopsWhenTheDestinationIsFull) {
    Fixture f;
    ASSERT_TRUE(SaveText(f.state, f.task, "A", LinesOfBlocks(20)));
    ASSERT_TRUE(SaveText(f.state, f.task, "B", LinesOfBlocks(15)));
    auto small = f.dir / "small.str";
    // The destination cannot take both records: A's 20 blocks are copied, and then B's 15 blocks
    // find no room.
    ASSERT_TRUE(CreateBlockFile(small, 10, 1, 25, 1, 2, 1));
    BlockFile src, dst;
    src.open(f.task);
    dst.open(small);
    EXPECT_FALSE(CopySection(f.state, src, SectionBases(src.readBlockAt(0)).t, dst, SectionBases(dst.readBlockAt(0)).t));
    dst.close();
    // The records copied before the full one stay.
    std::vector<std::string> names;
    for (const auto& e : listing(small, true).entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"+++", "A"}));
}

TEST(EnlargeTaskFile, LeavesNoSecondCopyInEitherFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "home");
    std::filesystem::create_directories(dir / "tasks");
    RecordingSink sink;
    EngineState state(dir / "home", &sink);
    auto task = dir / "tasks" / "T.str";
    NewTaskFile(task);
    ASSERT_TRUE(SaveText(state, task, "A", {"a"}));
    // The home directory must stay empty and the tasks folder must hold only T.str, so no
    // temporary copy is left beside either one.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "home"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "tasks"), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(*ReadNamedText(task, "A"), TextLines{"a"});
}
