/*
 * Covers reading the library files. ParseTable turns whitespace-separated word and number text
 * into a fixed 128-entry LookupTable. OpenLibraries opens the system and working libraries in the
 * engine's directory, fills the EngineState bases and tables from them, and reports through the
 * message sink. makeLibrary builds a library block file and stores the valency text under "$VA",
 * which opening then parses into ValencyTable.
 */
#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::storage;
using vexlon::test::TempDir;

namespace {
// Entry words are fixed-width and padded with blanks to four characters, so comparisons use the
// padded form.
std::string word(const TableEntry& e) { return std::string(e.word.begin(), e.word.end()); }

// A library laid out by CreateBlockFile: K at block 1, E after it.
void makeLibrary(EngineState& state, const std::filesystem::path& path, const std::string& va) {
    ASSERT_TRUE(CreateBlockFile(path, 4, 1, 10, 1, 2, 1));
    BlockFile f;
    f.open(path);
    ASSERT_TRUE(WriteTextLines(state, f, 5, "$VA", {va}));
}
} // namespace

TEST(LookupTables, ParsesPairsAndSortsEmptyEntriesFirst) {
    // Pairs may be separated by CR LF, and the text may end in a NUL. Unused entries are blank
    // with value 0 and sort first, so the two real pairs land in the last slots, 126 and 127.
    std::string text = "C 4\r\nN 3";
    text.push_back('\0');
    LookupTable t = ParseTable(text);
    EXPECT_EQ(word(t[0]), "    ");
    EXPECT_EQ(t[0].value, 0);
    EXPECT_EQ(word(t[126]), "C   ");
    EXPECT_EQ(t[126].value, 4);
    EXPECT_EQ(word(t[127]), "N   ");
    EXPECT_EQ(t[127].value, 3);
}

TEST(LookupTables, KeepsTheFirst128PairsAndSortsByWordThenNumber) {
    std::string text;
    // This builds 130 pairs: X0..X99, then X0..X29 again. Only the first 128 are parsed.
    for (int i = 0; i < 130; ++i) text += "X" + std::to_string(i % 100) + " " + std::to_string(i % 10) + "\n";
    LookupTable t = ParseTable(text);
    int x0 = 0;
    for (const auto& e : t) x0 += word(e) == "X0  ";
    EXPECT_EQ(x0, 2); // pairs 0 and 100 are in, 128 and 129 (X28, X29 again) are not
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    // Equal words are ordered by their number, so "C 2" comes before "C 4", and both come before
    // "OH".
    LookupTable same = ParseTable("OH 1 C 4 C 2");
    EXPECT_EQ(word(same[125]), "C   ");
    EXPECT_EQ(same[125].value, 2);
    EXPECT_EQ(same[126].value, 4);
    EXPECT_EQ(word(same[127]), "OH  ");
}

TEST(Libraries, OpenFindsTheSystemLibraryWithoutRegardToCaseAndReadsTables) {
    TempDir dir;
    RecordingSink sink;
    EngineState state(dir.path(), &sink);
    // The file name is lower case, so finding it shows that the lookup ignores case.
    makeLibrary(state, dir / "system.bib", "C 4 O 2 H 1");
    ASSERT_TRUE(OpenLibraries(state));
    EXPECT_TRUE(state.LibraryOpen);
    EXPECT_FALSE(state.WorkLibOpen);
    // The missing working library is reported, but opening still succeeds.
    EXPECT_TRUE(sink.contains(Utf8ToCp1251("Нет рабочей библиотеки")));
    EXPECT_EQ(state.LibObjectBase, 1);
    EXPECT_EQ(state.LibTextBase, 5);
    EXPECT_EQ(word(state.ValencyTable[127]), "O   ");
    EXPECT_EQ(word(state.RingTable[127]), "    "); // "$RE" missing: table stays empty
    CloseLibraries(state);
    EXPECT_FALSE(state.LibObjects.isOpen());
}

TEST(Libraries, MissingSystemLibraryIsNotOkAndClosesTheWorkingOne) {
    TempDir dir;
    EngineState state(dir.path());
    // Only a working library exists here. Without the system library the open fails, and the
    // working library must not be left open.
    ASSERT_TRUE(CreateBlockFile(dir / "RABOTA.BIB", 10, 1, 2, 1, 2, 1));
    EXPECT_FALSE(OpenLibraries(state));
    EXPECT_FALSE(state.WorkLibOpen);
    EXPECT_FALSE(state.WorkLib.isOpen());
}
