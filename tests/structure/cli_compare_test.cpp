// vexlon-cli compare on answer files and stored structures.
#include "engine_fixture.h"
#include "grid/grid_model.h"
#include "library_fixture.h"
#include "molecules.h"
#include "picture_builder.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <sys/wait.h>

using namespace vexlon;
namespace mol = vexlon::test::molecules;

namespace {

// exitCode stays -1 when the process did not exit normally.
struct CliRun {
    int exitCode = -1;
    std::string out;
};

// Runs the executable named by VEXLON_CLI through the shell, with stderr dropped. Stdout is
// collected in 4096-byte chunks until fread returns 0. The arguments are passed to the shell as
// they are, so callers quote paths with q().
CliRun cli(const std::string& args) {
    const char* exe = std::getenv("VEXLON_CLI");
    if (!exe) throw std::runtime_error("VEXLON_CLI is not set");
    std::string command = std::string("'") + exe + "' " + args + " 2>/dev/null";
    CliRun r;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    // A run ended by a signal gives -1, which never equals an expected code of 0, 1 or 2.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Single quotes keep temporary paths with spaces as one shell argument.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

class CompareCommand : public ::testing::Test {
protected:
    // Without the executable the whole suite is skipped, not failed. lib is appended to most
    // commands so they all use the same freshly written system library.
    void SetUp() override {
        if (!std::getenv("VEXLON_CLI")) GTEST_SKIP() << "VEXLON_CLI not set";
        library = test::WriteSystemLibrary(dir.path());
        lib = " --system-library " + q(library);
    }
    // Writes the picture as an answer file in the temporary directory and returns its path for use
    // on the command line.
    std::filesystem::path answer(const std::string& name, const storage::Picture& p) {
        std::filesystem::path path = dir / name;
        test::WriteAnswerFile(path, p);
        return path;
    }
    test::TempDir dir;
    std::filesystem::path library;
    std::string lib;
};

// Ethanol drawn in its chain order, starting at column 10.
storage::Picture ethanolLeftToRight() {
    test::Molecule m;
    int c1 = m.atom("~", 10, 10), c2 = m.atom("~", 14, 10), o = m.atom("O", 18, 10), h = m.atom("H", 20, 10);
    m.chain({c1, c2, o, h});
    return test::Draw(m);
}

// The same bonds as ethanolLeftToRight, placed elsewhere with the atoms created in reverse order,
// so only the drawing differs.
storage::Picture ethanolRightToLeft() {
    test::Molecule m;
    int h = m.atom("H", 30, 16), o = m.atom("O", 32, 16), c1 = m.atom("~", 36, 16), c2 = m.atom("~", 40, 16);
    m.chain({c2, c1, o, h});
    return test::Draw(m);
}

// Exit code 0 means equal and 1 means different. The JSON checks show that two Kekulé forms of
// o-xylene are judged equal as aromatic. The key starts with the gap code -32002 and then 0, the
// word a ring perception that found aromatic bonds leaves.
TEST_F(CompareCommand, AnswerFiles) {
    auto a = answer("a.stu", ethanolLeftToRight());
    auto b = answer("b.stu", ethanolRightToLeft());
    auto c = answer("c.stu", test::Draw(test::Relayout(mol::But1ene(), 3)));
    auto benzene1 = answer("k1.stu", test::Draw(test::Relayout(mol::OrthoXylene(0), 4)));
    auto benzene2 = answer("k2.stu", test::Draw(test::Relayout(mol::OrthoXylene(1), 5)));
    EXPECT_EQ(cli("compare " + q(a) + " " + q(b) + lib).out, "equal\n");
    EXPECT_EQ(cli("compare " + q(a) + " " + q(b) + lib).exitCode, 0);
    CliRun diff = cli("compare " + q(a) + " " + q(c) + lib);
    EXPECT_EQ(diff.out, "different\n");
    EXPECT_EQ(diff.exitCode, 1);
    CliRun aromatic = cli("compare " + q(benzene1) + " " + q(benzene2) + lib + " --json");
    EXPECT_EQ(aromatic.exitCode, 0);
    EXPECT_NE(aromatic.out.find("\"result\": \"equal\""), std::string::npos) << aromatic.out;
    EXPECT_NE(aromatic.out.find("\"aromatic\": true"), std::string::npos) << aromatic.out;
    EXPECT_NE(aromatic.out.find("\"answer_key\": [-32002, 0,"), std::string::npos) << aromatic.out;
}

// A refused answer exits with 2 and prints only the engine's own message. An empty picture gives
// the engine's "no structure" message.
TEST_F(CompareCommand, RefusedAnswerShowsTheEngineMessage) {
    auto bad = answer("bad.stu", test::PictureFromArt({"C-CH3"}));
    auto good = answer("good.stu", ethanolLeftToRight());
    CliRun r = cli("compare " + q(bad) + " " + q(good) + lib);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "Incorrect valency\n");
    auto empty = answer("empty.stu", {});
    CliRun e = cli("compare " + q(empty) + " " + q(good) + lib);
    EXPECT_EQ(e.exitCode, 2);
    EXPECT_EQ(e.out, "Нет структуры !\n");
}

// "file:NAME" names a structure stored in a task file. The stored key and picture are used as the
// reference, and an unknown name exits with 2.
TEST_F(CompareCommand, StoredStructuresUseTheirKeyBlocks) {
    std::filesystem::path task = dir / "TASK.str";
    test::MakeTaskFile(task);
    test::RecordingEngine e;
    test::StoreStructure(e.state, task, "ETH", ethanolRightToLeft());
    test::StoreStructure(e.state, task, "B1", test::Draw(test::Relayout(mol::But1ene(), 6)));
    auto a = answer("a.stu", ethanolLeftToRight());
    EXPECT_EQ(cli("compare " + q(a) + " " + q(task.string() + ":ETH") + lib).out, "equal\n");
    EXPECT_EQ(cli("compare " + q(a) + " " + q(task.string() + ":B1") + lib).out, "different\n");
    // A stored structure as the answer is read, checked and keyed afresh.
    EXPECT_EQ(cli("compare " + q(task.string() + ":ETH") + " " + q(a) + lib).out, "equal\n");
    CliRun missing = cli("compare " + q(a) + " " + q(task.string() + ":NO") + lib);
    EXPECT_EQ(missing.exitCode, 2);
}

// The batch file holds tab-separated pairs and gives one output line per pair. A refused answer
// and a missing file each produce a prefixed line and the run goes on. The final exit code is 2
// when such lines occur, even though other pairs succeeded.
TEST_F(CompareCommand, Batch) {
    auto a = answer("a.stu", ethanolLeftToRight());
    auto b = answer("b.stu", ethanolRightToLeft());
    auto c = answer("c.stu", test::Draw(test::Relayout(mol::But2ene(), 3)));
    auto bad = answer("bad.stu", test::PictureFromArt({"~-+"}));
    std::filesystem::path list = dir / "pairs.txt";
    {
        std::ofstream out(list);
        out << a.string() << "\t" << b.string() << "\n";
        out << a.string() << "\t" << c.string() << "\n";
        out << bad.string() << "\t" << a.string() << "\n";
        out << (dir / "none.stu").string() << "\t" << a.string() << "\n";
        out << b.string() << "\t" << a.string() << "\n";
    }
    CliRun r = cli("compare --batch " + q(list) + lib);
    EXPECT_EQ(r.out, "equal\ndifferent\nrefused: answer: Incorrect value\nerror: no such file: " +
                         (dir / "none.stu").string() + "\nequal\n");
    EXPECT_EQ(r.exitCode, 2);
}

// A description for `vexlon-cli draw`: separate saturated rings of super
// points, side by side.
std::string ringsDescription(const std::vector<int>& sizes) {
    // The corners of a triangle and a hexagon as grid offsets. Each ring is shifted 12 columns
    // right of the one before, which is wider than the hexagon's 8, so the rings never touch.
    static const std::vector<std::pair<int, int>> corners3 = {{0, 0}, {4, 0}, {2, 3}};
    static const std::vector<std::pair<int, int>> corners6 = {{2, 0}, {6, 0}, {8, 3}, {6, 6}, {2, 6}, {0, 3}};
    std::string out;
    int x0 = 2;
    for (int n : sizes) {
        const auto& c = n == 3 ? corners3 : corners6;
        // The first triangle, with x0 = 2, gets points (2,2), (6,2) and (4,5).
        auto at = [&](int i) { return std::to_string(x0 + c[i].first) + " " + std::to_string(2 + c[i].second); };
        for (int i = 0; i < n; ++i) out += "SUPER " + at(i) + "\n";
        // Each corner is bonded to the next, and the last to the first through the modulo, with
        // bond order 1.
        for (int i = 0; i < n; ++i) out += "BOND " + at(i) + " " + at((i + 1) % n) + " 1\n";
        x0 += 12;
    }
    return out;
}

// Both drawings have 24 points and 24 bonds, each point in exactly two bonds, so only how the
// points group into rings tells them apart. The comparison is checked in both directions.
TEST_F(CompareCommand, SeparateRingsDrawnWithDrawAreTold) {
    auto drawn = [&](const std::string& name, const std::vector<int>& sizes) {
        std::filesystem::path text = dir / (name + ".txt"), file = dir / (name + ".stu");
        std::ofstream(text) << ringsDescription(sizes);
        // The draw command builds the answer file from the text description; a failure here would
        // make the compare results below meaningless.
        EXPECT_EQ(cli("draw " + q(file) + " " + q(text)).exitCode, 0);
        return file;
    };
    auto sixAndThrees = drawn("six-and-threes", {6, 3, 3, 3, 3, 3, 3});
    auto threes = drawn("threes", {3, 3, 3, 3, 3, 3, 3, 3});
    auto threesAgain = drawn("threes-again", {3, 3, 3, 3, 3, 3, 3, 3});
    CliRun one = cli("compare " + q(sixAndThrees) + " " + q(threes) + lib);
    EXPECT_EQ(one.out, "different\n");
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(cli("compare " + q(threes) + " " + q(sixAndThrees) + lib).out, "different\n");
    EXPECT_EQ(cli("compare " + q(threes) + " " + q(threesAgain) + lib).out, "equal\n");
}

// Pictures whose counts overflow the key are still compared, but without keys, so the JSON shows
// answer_key as null. Renumber and Relayout make the second C54H110 a different drawing of the
// same molecule.
TEST_F(CompareCommand, AnswersTooLargeForAKeyAreComparedWithoutKeys) {
    // C54H110: 110 hydrogens do not fit the key.
    auto big = answer("big.stu", test::Draw(test::Relayout(mol::Alkane(54), 1)));
    auto bigAgain = answer("big2.stu", test::Draw(test::Relayout(test::Renumber(mol::Alkane(54), 3), 2)));
    auto bigger = answer("bigger.stu", test::Draw(test::Relayout(mol::Alkane(55), 4)));
    auto small = answer("small.stu", ethanolLeftToRight());
    EXPECT_EQ(cli("compare " + q(big) + " " + q(bigAgain) + lib).out, "equal\n");
    CliRun json = cli("compare " + q(big) + " " + q(bigAgain) + lib + " --json");
    EXPECT_NE(json.out.find("\"answer_key\": null"), std::string::npos) << json.out;
    EXPECT_EQ(cli("compare " + q(big) + " " + q(bigger) + lib).out, "different\n");
    EXPECT_EQ(cli("compare " + q(big) + " " + q(small) + lib).out, "different\n");
    EXPECT_EQ(cli("compare " + q(small) + " " + q(big) + lib).out, "different\n");

    // Against a stored structure the answer is refused, saying why.
    std::filesystem::path task = dir / "TASK.str";
    test::MakeTaskFile(task);
    test::RecordingEngine e;
    test::StoreStructure(e.state, task, "ETH", ethanolRightToLeft());
    // A stored structure can only be compared through its key, so a keyless answer is refused with
    // exit code 2.
    CliRun stored = cli("compare " + q(big) + " " + q(task.string() + ":ETH") + lib);
    EXPECT_EQ(stored.exitCode, 2);
    EXPECT_EQ(stored.out, "too many atoms of one element for a stored structure\n");
}

// Separately drawn O and H against the group text "OH": identity, the default, calls them equal,
// while --strict calls them different. Giving both flags is an error with exit code 2.
TEST_F(CompareCommand, IdentityByDefaultStrictOnRequest) {
    auto drawn = answer("drawn.stu", ethanolLeftToRight()); // ~-~-O-H
    auto groups = answer("groups.stu", test::PictureFromArt({"~-~-OH"}));
    EXPECT_EQ(cli("compare " + q(drawn) + " " + q(groups) + lib).out, "equal\n");
    EXPECT_EQ(cli("compare " + q(drawn) + " " + q(groups) + " --identity" + lib).exitCode, 0);
    CliRun strict = cli("compare " + q(drawn) + " " + q(groups) + " --strict" + lib);
    EXPECT_EQ(strict.out, "different\n");
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(cli("compare " + q(drawn) + " " + q(groups) + " --json" + lib).out.find("\"by\": \"identity\""),
              std::string::npos);
    // This case is checked only by its exit code.
    EXPECT_EQ(cli("compare " + q(drawn) + " " + q(groups) + " --strict --identity" + lib).exitCode, 2);
}

TEST_F(CompareCommand, AnAnswerSavedFromTheWindowReadsAsTheWindowLoadsIt) {
    // "~-~-OH" written as "Save to file..." writes it: doubled, no shift, so
    // that O and H stand two columns apart in the file.
    grid::GridModel model;
    // O at column 6 and H at column 7 sit side by side as the group "OH". The two lines join the
    // carbons and then the second carbon to O.
    model.SetSymbol(2, 2, '~');
    model.SetSymbol(4, 2, '~');
    model.SetSymbol(6, 2, 'O');
    model.SetSymbol(7, 2, 'H');
    model.AddLine(2, 2, 4, 2);
    model.AddLine(4, 2, 6, 2);
    std::filesystem::path saved = dir / "saved.stu";
    // With these flags the file is written in the layout the existing comment describes, so even a
    // strict comparison must match the plain art.
    model.WriteAnswerFile(saved, false, true);
    auto reference = answer("ref.stu", test::PictureFromArt({"~-~-OH"}));
    CliRun r = cli("compare " + q(saved) + " " + q(reference) + " --strict" + lib);
    EXPECT_EQ(r.out, "equal\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(CompareCommand, MissingSystemLibrary) {
    auto a = answer("a.stu", ethanolLeftToRight());
    // A system library path that does not exist ends the run with exit code 2 before any
    // comparison.
    EXPECT_EQ(cli("compare " + q(a) + " " + q(a) + " --system-library " + q(dir / "none.bib")).exitCode, 2);
}

} // namespace
