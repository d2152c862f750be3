/*
 * Tests loading, normalising and checking a database of chemical shift ranges, each keyed by a
 * fragment code from a structure library. The fixture builds a small library from text in SetUp
 * and opens it. Each test can then write a source file, call load(), and inspect three things: the
 * groups of entries, the messages in the recording sink, and the normalised copy written beside
 * the source. The later tests cover which fragments occur in which others, and the check that
 * reports any shift lying outside the range of a more general fragment.
 */
#include "spectra/shift_database.h"

#include "authoring/builder.h"
#include "authoring/problem_source.h"
#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vexlon;
using namespace vexlon::spectra;
using storage::Cp866;

namespace {

// Fragments drawn as the shipped library draws them: "*" in colour 13 labels
// the atom, "r" in colour 12 is any rest.
const char* kLibrarySource = R"(
[table $VA]
H 1  C 4  N 3  O 2  Cl 1

# CH3 on an sp3 carbon
[structure MET]
    r
    |
    |
 ~--~--r
 *  |
    |
    r

[colors]
    c


       c
 d

    c

# H-C-C(=O)-C
[structure KET]
       O  r
       ‖  |
       ‖  |
 r--~--~--~--r
   *|     |
    |     |
    r     r

[colors]
          c


 c           c
   d

    c     c

# any C-H: three open bonds
[structure CHX]
    r
    |
    |
 r--~--r
   *

[colors]
    c


 c     c
   d

# no label
[structure NOL]
 ~--~

# the label touches only a rest
[structure LRE]
 ~--r
     *

[colors]
    c
     d
)";

// The file is read in binary mode, so the expected text must match line ends and the missing final
// newline byte for byte.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ShiftFixture : ::testing::Test {
    test::TempDir dir;
    storage::RecordingSink sink;
    storage::EngineState state{dir.path(), &sink};
    ShiftDatabase db;

    void SetUp() override {
        std::vector<authoring::SourceError> errors;
        authoring::ProblemSource src = authoring::ParseProblemSource(kLibrarySource, errors);
        // The streamed errors[0] is evaluated only when the assertion fails, which is exactly when
        // the vector is not empty.
        ASSERT_TRUE(errors.empty()) << errors[0].line << ": " << errors[0].message;
        ASSERT_TRUE(authoring::BuildLibrary(state, src, dir / "SYSTEM.BIB", errors))
            << (errors.empty() ? "" : errors[0].message);
        ASSERT_TRUE(storage::OpenLibraries(state));
        // Library building may have sent messages; clearing them leaves tests to see only what the
        // load sends.
        sink.messages.clear();
    }
    // Closing here pairs with OpenLibraries in SetUp, so every test releases the library file even
    // when it fails early.
    void TearDown() override { storage::CloseLibraries(state); }

    void writeSource(const std::string& text) { storage::WriteWholeFile(dir / kShiftSourceName, text); }
    void load() { LoadShiftDatabase(state, ShiftFiles::ForRun(state), db); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& g : db.groups)
            for (const auto& e : g) out.push_back(storage::TrimmedName(e.code));
        return out;
    }
    const ShiftEntry& entry(const std::string& name) const {
        for (const auto& g : db.groups)
            for (const auto& e : g)
                if (storage::TrimmedName(e.code) == name) return e;
        // Throwing makes a missing code fail the test instead of returning a reference to nothing.
        throw std::runtime_error("no entry " + name);
    }
};

int hydrogensOn(const ShiftEntry& e, int v) {
    int n = 0;
    e.fragment.ForEachArc(v, [&](int a) {
        // Only the part of the vertex code below 512 is compared with the letter 'H'.
        if (e.fragment.vertices[e.fragment.arcs[a].Target].Code % 512 == 'H') ++n;
    });
    return n;
}

TEST_F(ShiftFixture, NeitherFileLeavesTheDatabaseEmptyAndWritesNothing) {
    load();
    // With neither the source nor the normalised copy present, the load yields no entries, creates
    // no copy and reports nothing.
    EXPECT_TRUE(db.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / kShiftNormalName));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ShiftFixture, SourceIsLoadedIntoOneGroupAndWrittenNormalisedInReadingOrder) {
    // The source mixes runs of blanks, a CRLF line end and a number with no leading digit, and all
    // three lines are still accepted.
    writeSource("KET   2.1  2.4\nMET  0.7 1.3\r\nCHX   .9  1.8\n");
    load();
    ASSERT_EQ(db.groups.size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"KET", "MET", "CHX"}));
    EXPECT_TRUE(sink.messages.empty());
    // The copy puts GRUPP before the first code, pads each code, and writes each value as five
    // characters with two decimals. It ends with KONEC and no newline.
    EXPECT_EQ(readFile(dir / kShiftNormalName), "GRUPPKET   2.10  2.40\nMET   0.70  1.30\nCHX   0.90  1.80\nKONEC");

    // The labelled atom with its hydrogens; the rests are gone, their bonds open.
    const ShiftEntry& met = entry("MET");
    EXPECT_EQ(met.fragment.vertices[met.labelled].Code % 512, 'C');
    EXPECT_EQ(hydrogensOn(met, met.labelled), 3);
    // The vertex list is walked from Head through Next until kNone, so no removed rest vertex can
    // hide anywhere in it.
    for (int v = met.fragment.Head; v != structure::kNone; v = met.fragment.vertices[v].Next)
        EXPECT_NE(met.fragment.vertices[v].Code, kRestCode);
    const ShiftEntry& chx = entry("CHX");
    EXPECT_EQ(hydrogensOn(chx, chx.labelled), 1);
    // The labelled carbon of CHX keeps three open bonds where its three rests were removed.
    EXPECT_EQ(chx.open[chx.labelled][1], 3);
    EXPECT_DOUBLE_EQ(entry("KET").high, 2.4);
}

TEST_F(ShiftFixture, BadLinesAreNamedAndSkippedTheOthersLoad) {
    struct Case {
        std::string line;
        std::string message; // UTF-8
    };
    const std::vector<Case> cases = {
        {"met   0.7  1.3", " плохо ChrKey  ***met ***"},
        {"XYZ   1.0  2.0", " плохо Sdirpoisk   XYZ   1.0  2.0"},
        {"NOL   1.0  2.0", " плохо GdeMetka  NOL   1.0  2.0"},
        {"LRE   1.0  2.0", " плохо GdeMetka  LRE   1.0  2.0"},
        {"MET   1.3  0.7", " плохо Sdvig   MET   1.3  0.7"},
        {"MET   abc  1.0", " плохо Sdvig   MET   abc  1.0"},
        {"MET   1.0", " плохо Sdvig   MET   1.0"},
        {"MET 1.5 2.0", " плохо Sdvig   MET 1.5 2.0"},
    };
    std::string text = "KET   2.1  2.4\n";
    for (const auto& c : cases) text += c.line + "\n";
    // The KONEC line is skipped without a message, CHX after it still loads, and the line of five
    // blanks ends the list, so the last MET is never read.
    text += "KONEC this line is skipped\nCHX   0.9  1.8\n     \nMET   0.7  1.3\n";
    writeSource(text);
    load();
    EXPECT_EQ(names(), (std::vector<std::string>{"KET", "CHX"})) << "the list ends at five blanks";
    // Each bad line gives exactly one message, in reading order, and good lines give none.
    ASSERT_EQ(sink.messages.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(storage::Cp1251ToUtf8(sink.messages[i].text), cases[i].message) << cases[i].line;
    // The renewed copy holds only the entries that loaded.
    EXPECT_EQ(readFile(dir / kShiftNormalName), "GRUPPKET   2.10  2.40\nCHX   0.90  1.80\nKONEC");
}

TEST_F(ShiftFixture, CurrentCopyIsReadInsteadOfTheSourceAStaleOneIsNot) {
    writeSource("MET   0.7  1.3\n");
    storage::WriteWholeFile(dir / kShiftNormalName, "GRUPPKET   2.10  2.40\nGRUPPMET   0.80  1.20\nKONEC");
    const auto now = std::filesystem::file_time_type::clock::now();
    // Setting both times explicitly makes the copy clearly newer, whatever the file system's time
    // resolution.
    std::filesystem::last_write_time(dir / kShiftSourceName, now - std::chrono::hours(1));
    std::filesystem::last_write_time(dir / kShiftNormalName, now);
    load();
    // The copy has GRUPP before each entry, so reading it yields two groups of one entry each,
    // while the source gave one group.
    ASSERT_EQ(db.groups.size(), 2u) << "each group word opens a group";
    EXPECT_EQ(names(), (std::vector<std::string>{"KET", "MET"}));
    EXPECT_DOUBLE_EQ(entry("MET").low, 0.8);
    EXPECT_EQ(readFile(dir / kShiftNormalName), "GRUPPKET   2.10  2.40\nGRUPPMET   0.80  1.20\nKONEC")
        << "a copy read is not written again";

    // The author edits the source afterwards: it is read and the copy renewed.
    std::filesystem::last_write_time(dir / kShiftNormalName, now - std::chrono::hours(2));
    load();
    EXPECT_EQ(names(), (std::vector<std::string>{"MET"}));
    EXPECT_DOUBLE_EQ(entry("MET").low, 0.7);
    EXPECT_EQ(readFile(dir / kShiftNormalName), "GRUPPMET   0.70  1.30\nKONEC");
}

TEST(ShiftFormat, TwoDecimalsInFiveCharactersCut) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.7, " 0.70"}, {12, "12.00"}, {2.345, " 2.35"}, {-1.5, "-1.50"}, {123.456, "123.4"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatShift(v), text) << v;
}

TEST_F(ShiftFixture, FragmentsOccurInMoreSpecialOnesOnly) {
    writeSource("MET   0.7  1.3\nKET   2.1  2.4\nCHX   0.9  1.8\n");
    load();
    const ShiftEntry &met = entry("MET"), &ket = entry("KET"), &chx = entry("CHX");
    // The first argument is the fragment looked for and the second the entry it is sought in;
    // every fragment occurs in itself.
    EXPECT_TRUE(FragmentOccursIn(chx, met));
    EXPECT_TRUE(FragmentOccursIn(chx, ket));
    EXPECT_TRUE(FragmentOccursIn(met, met));
    EXPECT_FALSE(FragmentOccursIn(met, chx)) << "three hydrogens are not in an open CH";
    EXPECT_FALSE(FragmentOccursIn(met, ket)) << "the carbonyl carbon is no sp3 carbon";
    EXPECT_FALSE(FragmentOccursIn(ket, met));
}

TEST_F(ShiftFixture, CheckNamesEveryShiftOutsideTheRangeOfAMoreGeneralFragment) {
    writeSource("MET   0.7  1.3\nKET   2.1  2.4\nCHX   0.9  1.8\n");
    load();
    sink.messages.clear();
    // Each contradiction names the entry, the offending value and the more general entry whose
    // range excludes it.
    std::vector<ShiftContradiction> found = CheckShiftDatabase(state, db);
    std::vector<std::string> seen;
    for (const auto& c : found)
        seen.push_back(storage::TrimmedName(c.entry->code) + " " + FormatShift(c.value) + " " +
                       storage::TrimmedName(c.general->code));
    // MET's 0.70 falls below CHX's 0.90 while 1.30 fits. Both KET values lie above 1.80. MET and
    // KET are never compared, since neither occurs in the other.
    EXPECT_EQ(seen, (std::vector<std::string>{"MET  0.70 CHX", "KET  2.10 CHX", "KET  2.40 CHX"}));
    // Besides one message per contradiction, the check sends a first message as it starts and a
    // last one when it ends.
    ASSERT_EQ(sink.messages.size(), found.size() + 2);
    EXPECT_EQ(storage::Cp1251ToUtf8(sink.messages.front().text), "Ищу противоречия в базе");
    EXPECT_EQ(storage::Cp1251ToUtf8(sink.messages.back().text), "Больше нет противоречий");
    // Each message gives the entry's code and range, the offending value, "<>", and then the
    // general entry's code and range.
    EXPECT_EQ(sink.messages[1].text, "MET   0.70  1.30   0.70 <> CHX   0.90  1.80");

    // Ranges that nest give nothing to report.
    writeSource("MET   0.9  1.0\nKET   1.0  1.7\nCHX   0.9  1.8\n");
    load();
    EXPECT_TRUE(CheckShiftDatabase(state, db).empty());
}

} // namespace

namespace {

TEST_F(ShiftFixture, ALibraryCutShortSpoilsItsLinesNotTheLoad) {
    // The library open, its tables read; then the file loses all but its
    // header and first catalog, so the drawings cannot be read.
    std::filesystem::resize_file(dir / "SYSTEM.BIB", 2 * 64);
    writeSource("MET   0.7  1.3\nKET   2.1  2.4\n");
    EXPECT_NO_THROW(load());
    EXPECT_TRUE(db.empty());
    ASSERT_EQ(sink.messages.size(), 2u);
    for (const auto& m : sink.messages) EXPECT_NE(storage::Cp1251ToUtf8(m.text).find(" плохо "), std::string::npos);
}

} // namespace
