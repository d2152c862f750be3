/*
 * Covers films written in a problem source. It checks how a [film] block's steps parse into
 * FilmPair lists and which line each mistake is reported at. It then builds a task or a library
 * holding a film and plays it through FilmPlayer, by name or by block. SourceFixture appends each
 * film text to kProblem, whose picture P and text 5 the films read by name. lint is checked to
 * play every film and to report both an unfinished film and a failed lookup.
 */
#include "built_library.h"
#include "authoring/builder.h"
#include "authoring/lint.h"
#include "authoring/problem_source.h"
#include "film_fixture.h"
#include "media/film_player.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vexlon;
using namespace vexlon::authoring;

namespace {

// A problem whose correct answer shows a film; the film reads picture P
// and text 5 of the task by name.
const char* kProblem = R"([graph]
 Т1          Т2
 |           |
 У           ?1



  Т3       Т4
  |        |
  П        Н    ФF1
  |
  С1

[arrows]
У -> ?1
?1 -> П
?1 -> Н
П - ФF1

[text 1]
A problem.
[text 2]
Draw ethanol.
[text 3]
Right.
[text 4]
Wrong.
[text 5]
Shown by the film.
[structure 1]
~-~-OH
[picture P]
H-Br
)";

// Every test's film goes after kProblem's blocks, in the same source.
struct SourceFixture : test::BuiltLibraryFixture {
    std::vector<SourceError> build(const std::string& film, const std::filesystem::path& out) {
        return BuiltLibraryFixture::build(std::string(kProblem) + film, out);
    }
};

} // namespace

TEST(FilmSource, StepsByNameRepeatsAndTypedText) {
    std::vector<SourceError> errors;
    // Worked steps: a named key such as 2 F2 makes two pairs, the pause with 0 and then 0 with the
    // key code, giving {2,0},{0,60}. x3 repeats the whole pair. Quoted text makes one pair per
    // character, each carrying the step's pause.
    ProblemSource src = ParseProblemSource("[film F1]\n# a comment\n 2 F2\n0 Left x3\n1 \"Br\"\n4 Alt+S\n9 F8\n", errors);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    ASSERT_EQ(src.films.size(), 1u);
    std::vector<media::FilmPair> expected{{2, 0}, {0, 60}, {0, 0}, {0, 75}, {0, 0}, {0, 75}, {0, 0}, {0, 75},
                                          {1, 'B'}, {1, 'r'}, {4, 0}, {0, 31}, {9, 0}, {0, 66}};
    EXPECT_EQ(src.films[0].pairs, expected);

    errors.clear();
    ParseProblemSource("[film F2]\n300 C\nx C\n1 Shift\n1 C x0\n1\n[text F2]\nclash\n", errors);
    std::vector<int> lines;
    for (const auto& e : errors) lines.push_back(e.line);
    // Line 1: the film has no step left.
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 1, 7}));
}

TEST_F(SourceFixture, BuiltFilmPlaysItsPictureAndTextCommands) {
    // Read P at the pivot, accept; show text 5; type a + after it.
    const char* film = R"(
[film F1]
0 F2
0 R
0 S
0 "P"
0 Enter
0 Enter
0 F2
0 R
0 T
0 "5"
0 Enter
0 Right x4
0 +
9 F8
)";
    auto task = dir / "p.str";
    std::vector<SourceError> errors = build(film, task);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    // A lint with no findings means the built film also plays without a problem.
    EXPECT_TRUE(lint(task).empty());

    storage::RecordingSink sink;
    storage::RecordingDisplay display;
    // sink and display are locals handed to state by pointer, and they outlive the player.
    state.sink = &sink;
    state.Display = &display;
    test::RecordingFilmHost host;
    media::FilmPlayer player(state, host);
    std::optional<media::FilmReport> r = player.PlayTaskFilm(task, "F1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->end, media::FilmEditor::End::F8);
    EXPECT_TRUE(r->faults.empty());
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].back(), "Shown by the film.");
    // H, the bond, Br at the pivot, then the + typed behind them.
    std::string shown;
    // Each cell's code is taken as a character in display order, so the typed sequence can be
    // searched.
    for (const auto& c : display.cells()) shown += static_cast<char>(c.code);
    EXPECT_NE(shown.find("HBr+"), std::string::npos) << shown;
    EXPECT_FALSE(player.PlayTaskFilm(task, "5")); // a text is no film
}

TEST_F(SourceFixture, LintPlaysEveryFilm) {
    auto task = dir / "q.str";
    // The film reads picture ZZ, which the problem lacks, and ends on C without F8.
    std::vector<SourceError> errors = build("[film F1]\n0 F2\n0 R\n0 S\n0 \"ZZ\"\n0 Enter\n0 C\n", task);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    std::vector<std::string> found = lint(task);
    // The end of the file is reported before the failed lookup.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "film F1: the keys do not end with F8 (the film runs past the end of the file)");
    EXPECT_EQ(found[1], "film F1: Нет записи с таким именем");
}

TEST_F(SourceFixture, LibraryFilmPlaysFromTheSystemLibrary) {
    // The shipped library with a film of its own, read through its catalog.
    std::vector<SourceError> errors;
    // The shipped system library source plus a film LF that types NO and ends with F8.
    ProblemSource src = ParseProblemSource(
        test::ReadWholeText(VEXLON_DATA_DIR "/system/system.vxp") + "\n[film LF]\n0 \"NO\"\n0 F8\n", errors);
    ASSERT_TRUE(errors.empty());
    auto withFilm = dir / "FILMS.BIB";
    ASSERT_TRUE(BuildLibrary(state, src, withFilm, errors)) << (errors.empty() ? "" : errors[0].message);
    state.SystemLibraryPath = withFilm;
    ASSERT_TRUE(storage::OpenLibraries(state, withFilm));
    storage::CatalogHit hit = storage::FindRecord(state.LibTexts, state.LibTextBase, storage::NameFromString("LF").code);
    ASSERT_TRUE(hit.found);
    // The film's block is the text base plus its catalog position, added with add16.
    const int16_t block = storage::add16(state.LibTextBase, hit.position);
    storage::CloseLibraries(state);

    storage::RecordingDisplay display;
    state.Display = &display;
    test::RecordingFilmHost host;
    media::FilmPlayer player(state, host);
    media::FilmReport r = player.PlayLibraryFilm(block);
    EXPECT_EQ(r.end, media::FilmEditor::End::F8);
    // The two typed letters give two cells.
    EXPECT_EQ(display.cells().size(), 2u);
    EXPECT_EQ(host.notices, (std::vector<std::string>{"started", "Animation Finished."}));
}
