/*
 * Tests the path from problem source text to a built task file, and on to lint and scripted
 * checks, against a system library that the fixture builds fresh for each test. Most tests append
 * a [structure 1] block to kSmallProblem, build it through the fixture's build(), and then read
 * records back or lint the result. Build and lint are separate stages. A source can build without
 * errors and still draw several lint findings, while a valence error stops the build and leaves no
 * output file. The last test runs two checks over one build, each in its own work folder.
 */
#include "authoring/builder.h"
#include "authoring/check_runner.h"
#include "authoring/lint.h"
#include "authoring/problem_source.h"
#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "built_library.h"
#include "test_util.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace vexlon;
using namespace vexlon::authoring;
using vexlon::test::TempDir;

namespace {

using test::ReadWholeText;
using LibraryFixture = test::BuiltLibraryFixture;

// A minimal dialog. Т vertices refer to texts by number, У leads by an arrow to question ?1, and
// ?1's answers are П and Н. П hangs over С1, so a [structure 1] block must be appended before П
// has a structure.
const char* kSmallProblem = R"([graph]
 Т1          Т2
 |           |
 У           ?1



  Т3       Т4
  |        |
  П        Н
  |
  С1

[arrows]
У -> ?1
?1 -> П
?1 -> Н

[text 1]
Ethanol
[text 2]
Draw ethanol, C_2H_5OH.
[text 3]
@50
Right.
[text 4]
No.
)";

} // namespace

TEST_F(LibraryFixture, TheSystemLibraryCarriesItsTablesAndTexts) {
    ASSERT_TRUE(storage::OpenLibraries(state, library));
    // Looks for an exact entry. Table words are held as four characters padded with spaces, so the
    // searched words carry their trailing blanks.
    auto has = [](const storage::LookupTable& t, const char* word, int value) {
        for (const auto& e : t)
            if (std::string(e.word.begin(), e.word.end()) == word && e.value == value) return true;
        return false;
    };
    EXPECT_TRUE(has(state.ValencyTable, "C   ", 4));
    EXPECT_TRUE(has(state.ValencyTable, "CH3 ", 1));
    EXPECT_TRUE(has(state.RingTable, "CH  ", 3));
    EXPECT_TRUE(has(state.ValueTable, "+   ", 0));
    // VAL is looked up from the text base and BEN from the object base, both in the same
    // LibObjects file.
    storage::CatalogHit val = storage::FindRecord(state.LibObjects, state.LibTextBase, storage::NameFromString("VAL").code);
    EXPECT_TRUE(val.found);
    storage::CatalogHit ben = storage::FindRecord(state.LibObjects, state.LibObjectBase, storage::NameFromString("BEN").code);
    ASSERT_TRUE(ben.found);
    // A structure's first block is its key block, which starts with the gap code; this shows BEN
    // was stored as a structure and not as a bare picture.
    EXPECT_EQ(state.LibObjects.readBlockAt(state.LibObjectBase + ben.position).word(0), storage::kGapCode); // keyed
    storage::CloseLibraries(state);
}

TEST_F(LibraryFixture, AProblemBuildsAndLintsClean) {
    // Ethanol drawn as ~-~-OH gives П the structure that its С1 vertex names.
    std::string text = std::string(kSmallProblem) + "[structure 1]\n~-~-OH\n";
    EXPECT_TRUE(build(text, dir / "p.str").empty());
    EXPECT_TRUE(storage::CheckTaskFile(state, dir / "p.str"));
    auto lines = storage::ReadNamedText(dir / "p.str", "2");
    ASSERT_TRUE(lines);
    // Each underscore became the lowering marker 0x19 before the digit it marks. The literal is
    // split so that the digit after \x19 is not read as part of the hex escape.
    EXPECT_EQ((*lines)[0], "Draw ethanol, C\x19" "2H\x19" "5OH.");
    EXPECT_TRUE(lint(dir / "p.str").empty());
}

TEST_F(LibraryFixture, APentavalentCarbonIsRefusedWithItsLine) {
    // The central C has single bonds up, left and right, plus a double bond down to O: five in
    // all.
    std::string text = std::string(kSmallProblem) + "[structure 1]\n  ~\n  |\n~-C-~\n  ‖\n  O\n";
    std::vector<SourceError> errors = build(text, dir / "p.str");
    ASSERT_FALSE(errors.empty());
    int header = 1 + static_cast<int>(std::count(kSmallProblem, kSmallProblem + std::strlen(kSmallProblem), '\n'));
    EXPECT_EQ(errors[0].line, header); // the [structure 1] line
    EXPECT_NE(errors[0].message.find("Incorrect valency"), std::string::npos) << errors[0].message;
    // A refused build writes no task file.
    EXPECT_FALSE(std::filesystem::exists(dir / "p.str"));
}

TEST_F(LibraryFixture, LintReportsEveryFindingAtOnce) {
    const char* text = R"([graph]
 Т1          Т2              Т5
 |           |               |
 У           ?1              ?2



  Т3                Т6/2           Т7/2
  |                 |              |
  П        Н        И              И
  |
  Т9

[arrows]
У -> ?1
?1 -> П
?1 -> Н
?1 -> И
И - Т7/2

[text 1]
a
[text 2]
b
[text 3]
c
[text 5]
d
[text 6]
e
[text 7]
f
)";
    // This source breaks several lint rules and still builds without errors, because building does
    // not lint.
    EXPECT_TRUE(build(text, dir / "bad.str").empty());
    std::vector<std::string> found = lint(dir / "bad.str");
    auto has = [&](const std::string& part) {
        for (const auto& f : found)
            if (f.find(part) != std::string::npos) return true;
        return false;
    };
    // Т9 refers to text 9, which is never given. ?2 has no arrow into it. Н has no Т vertex. П has
    // Т vertices above and below it but no С. Т6/2 and Т7/2 carry the same number after the slash.
    EXPECT_TRUE(has("data vertex Т9: no record 9")) << testing::PrintToString(found);
    EXPECT_TRUE(has("question ?2 cannot be reached"));
    EXPECT_TRUE(has("answer Н has no text"));
    EXPECT_TRUE(has("correct answer П has no structure")) << testing::PrintToString(found);
    EXPECT_TRUE(has("share the number 2"));
    // One call returns all the findings instead of stopping at the first.
    EXPECT_GE(found.size(), 5u);
}

TEST_F(LibraryFixture, LintComparesTheCandidatesOfAQuestionAsMolecules) {
    const char* text = R"([graph]
 Т1          Т2
 |           |
 У           ?1



  Т3       Т4        Т6        Т8        Т7
  |        |         |         |         |
  П        О2        О3        О5        Н
  |        |         |         |
  С1       С2        С3        С5

[arrows]
У -> ?1
?1 -> П
?1 -> О2
?1 -> О3
?1 -> О5
?1 -> Н

[text 1]
a
[text 2]
Draw ethanol.
[text 3]
Right.
[text 4]
wrong
[text 6]
ether
[text 7]
no
[text 8]
ether again
[structure 1]
~-~-OH
[structure 2]
~-~-O-H
[structure 3]
~-O-~
[structure 5]
CH3-O-CH3
)";
    ASSERT_TRUE(build(text, dir / "m.str").empty());
    storage::EngineState s(dir.path());
    ASSERT_TRUE(storage::OpenLibraries(s, library));
    // LintTask is called directly because the fixture's lint() keeps only each finding's text and
    // drops its warning flag.
    std::vector<LintFinding> found = LintTask(s, dir / "m.str");
    storage::CloseLibraries(s);
    std::vector<std::string> failures, warnings;
    for (const auto& f : found) (f.warning ? warnings : failures).push_back(f.what);
    // П's ~-~-OH and О2's ~-~-O-H differ only in drawing the last hydrogen, so lint takes them as
    // one molecule. A correct answer matching a foreseen wrong one is a failure.
    ASSERT_EQ(failures.size(), 1u) << testing::PrintToString(failures);
    EXPECT_NE(failures[0].find("П (structure 1) and О2 (structure 2) are the same molecule, a foreseen wrong answer and a correct one"),
              std::string::npos)
        << failures[0];
    // О3 and О5 draw the same ether, once with ~ and once with CH3. Two alike wrong answers only
    // raise a warning.
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("О3 (structure 3) and О5 (structure 5) are the same molecule"), std::string::npos) << warnings[0];
}

TEST_F(LibraryFixture, LintNoticesAStoredKeyThatNoLongerFits) {
    std::string text = std::string(kSmallProblem) + "[structure 1]\n~-~-OH\n";
    ASSERT_TRUE(build(text, dir / "p.str").empty());
    // The first block of record 1 is its key block. Raising word 4 by one makes the stored key
    // disagree with the drawing, and lint reports exactly that one finding.
    storage::ObjectLocation s1 = storage::FindObject(dir / "p.str", "1");
    storage::BlockFile f;
    f.open(dir / "p.str");
    storage::Block key = f.readBlockAt(s1.firstBlock);
    key.setWord(4, key.word(4) + 1);
    f.writeBlockAt(s1.firstBlock, key);
    f.close();
    std::vector<std::string> found = lint(dir / "p.str");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("stored key differs"), std::string::npos);
}

TEST_F(LibraryFixture, LintWarnsOfACommentLeftInAText) {
    std::string text = std::string(kSmallProblem) + "\n# Structures follow.\n[structure 1]\n~-~-OH\n";
    ASSERT_TRUE(build(text, dir / "p.str").empty());
    auto lines = storage::ReadNamedText(dir / "p.str", "4");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->back(), "# Structures follow."); // a text keeps it
    std::vector<std::string> found = lint(dir / "p.str");
    ASSERT_EQ(found.size(), 1u) << testing::PrintToString(found);
    EXPECT_NE(found[0].find("text 4, line 3 starts with \"#\""), std::string::npos) << found[0];
}

// A check passes only when each step shows the texts its "shows" lines name.
TEST_F(LibraryFixture, ChecksNameTheTextsAStepShows) {
    // Check good expects text 4 (No.) after the wrong answer ethane and text 3 after ethanol.
    // Check bad claims text 3 after ethane, so that step misses what was really shown.
    std::string text = std::string(kSmallProblem) + "[structure 1]\n~-~-OH\n[answer ethanol]\n~-~-OH\n[answer ethane]\n~-~\n" +
                       "[check good]\nanswer ethane\nshows 4\nanswer ethanol\nshows 3\nexpect finished mark 1000 correct 1 wrong 1\n" +
                       "[check bad]\nanswer ethane\nshows 3\nanswer ethanol\nexpect finished mark 1000 correct 1 wrong 1\n";
    std::vector<SourceError> errors;
    ProblemSource src = ParseProblemSource(text, errors);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    ASSERT_TRUE(BuildProblem(state, src, dir / "p.str", errors));
    ASSERT_EQ(src.checks.size(), 2u);
    // Each run gets its own empty work folder, so the two checks share no files.
    std::filesystem::create_directories(dir / "work1");
    std::filesystem::create_directories(dir / "work2");
    CheckResult good = RunCheck(src, src.checks[0], dir / "p.str", library, dir / "work1");
    EXPECT_TRUE(good.passed(src.checks[0])) << testing::PrintToString(good.log);
    CheckResult bad = RunCheck(src, src.checks[1], dir / "p.str", library, dir / "work2");
    EXPECT_FALSE(bad.passed(src.checks[1]));
    ASSERT_EQ(bad.missing.size(), 1u);
    // The miss names the expected text and lists what the step actually showed.
    EXPECT_NE(bad.missing[0].find("text 3 was not shown (shown: 4)"), std::string::npos) << bad.missing[0];
}
