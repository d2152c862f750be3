// vexlon-cli draw, put, put-text and solve on good and bad input.
#include "cli/cli_run.h"
#include "storage/block_file.h"
#include "storage/codepage.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "structure/library_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vexlon;
using namespace vexlon::test;

namespace {

struct Cli {
    TempDir dir;
    // The library is set up in the constructor from `dir`, which is declared first and so already
    // exists.
    std::filesystem::path library = WriteSystemLibrary(dir.path());
    // Appended to commands that need the system library to check structures.
    std::string lib = " --system-library " + Quote(library.string());

    std::string path(const std::string& name) const { return Quote((dir / name).string()); }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream out(dir / name, std::ios::binary);
        out << content;
    }
    // Writes the description next to the answer file and runs draw with stderr joined.
    CliResult draw(const std::string& name, const std::string& description) const {
        write(name + ".txt", description);
        return RunCli("draw " + path(name) + " " + path(name + ".txt"), true);
    }
    // A problem with one question, one correct answer and an error answer.
    void simpleProblem(const std::string& task, bool withText = true) const {
        // The graph, the answer S1 and the texts Q, R and E are written in this order with
        // separate CLI calls.
        EXPECT_EQ(RunCli("new " + path(task)).exitCode, 0);
        // Labelled vertices joined by bonds. The labels end with the record names Q, S1, R and E
        // that the later put and put-text calls fill.
        EXPECT_EQ(draw("graph.stu", "TEXT 2 1 У 4\nTEXT 2 5 ? 4\nTEXT 10 5 ТQ 4\nTEXT 2 9 П 4\nTEXT 10 9 СS1 4\n"
                                    "TEXT 16 9 ТR 4\nTEXT 2 13 Н 4\nTEXT 10 13 ТE 4\n"
                                    "BOND 2 1 2 5 -1 4\nBOND 2 5 10 5 1 4\nBOND 2 5 2 9 -1 4\nBOND 2 9 10 9 1 4\n"
                                    "BOND 2 9 16 9 1 4\nBOND 2 5 2 13 -1 4\nBOND 2 13 10 13 1 4\n")
                      .exitCode,
                  0);
        EXPECT_EQ(RunCli("put " + path(task) + " +++ " + path("graph.stu") + lib).exitCode, 0);
        // The correct answer: CH3 and OH joined by a single bond.
        EXPECT_EQ(draw("s1.stu", "TEXT 10 10 CH3\nTEXT 16 10 OH\nBOND 12 10 16 10 1\n").exitCode, 0);
        EXPECT_EQ(draw("hint.stu", "TEXT 2 2 HINT\n").exitCode, 0);
        EXPECT_EQ(RunCli("put " + path(task) + " S1 " + path("s1.stu") + lib).exitCode, 0);
        // Without texts the problem cannot open; ProblemsThatCannotOpenSayWhy uses this.
        if (!withText) return;
        // The first line of R and of E is a mark line, @25 and @-5.
        for (const auto& [name, text] : {std::pair{"Q", "Draw methanol."}, std::pair{"R", "@25\nYes."},
                                         std::pair{"E", "@-5\nNo."}}) {
            write(std::string(name) + ".txt", text);
            EXPECT_EQ(RunCli("put-text " + path(task) + " " + name + " " + path(std::string(name) + ".txt")).exitCode, 0);
        }
    }
};

} // namespace

TEST(CliDraw, WritesThePictureAtRecordZeroWithLongBondsAsPairs) {
    Cli c;
    // A comment line, then one line each of ATOM, BOND, SHORT, SUPER and TEXT.
    auto r = c.draw("a.stu", "# comment\nATOM 3 4 C\nBOND 3 4 7 4 -2 4\nSHORT 5 6 259 1\nSUPER 8 8\nTEXT 1 1 Т_1 4\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    storage::BlockFile f;
    f.open(c.dir / "a.stu", storage::BlockFile::Mode::ReadOnly);
    storage::Block b = f.readBlockAt(0);
    // Pairs of block 0, read from index 1. Each second value is the first coordinate times 128
    // plus the second: ATOM 3 4 gives 3*128+4 = 388. The bond from (3,4) to (7,4) gives one entry
    // at each end.
    const std::vector<std::pair<int, int>> expected = {
        {'C' + 1024, 3 * 128 + 4}, {498 + 2048, 3 * 128 + 4}, {498 + 2048, 7 * 128 + 4}, {259 + 512, 5 * 128 + 6},
        {278 + 1024, 8 * 128 + 8}, {0x92 + 2048, 1 * 128 + 1}, {'1' + 2048, 3 * 128 + 1}, {-1, -32002}};
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(b.pairA(static_cast<int>(k + 1)), expected[k].first) << k;
        EXPECT_EQ(b.pairB(static_cast<int>(k + 1)), expected[k].second) << k;
    }
}

TEST(CliDraw, BadDescriptionsAreRefusedWithTheirLine) {
    Cli c;
    for (const char* bad : {"ATOM 1 2\n", "ATOM 300 1 C\n", "BOND 1 1 2 2 0\n", "ATOM 1 1 CC\n", "FOO 1\n",
                            "ATOM 1 1 C 40\n", "SHORT 1 1 300\n"}) {
        auto r = c.draw("b.stu", bad);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.out.find("line 1"), std::string::npos) << r.out;
    }
}

TEST(CliPutText, MarkersAndMarkLineSurvive) {
    Cli c;
    ASSERT_EQ(RunCli("new " + c.path("t.str")).exitCode, 0);
    // A mark line, then _ and ^ markers and the escaped \^ and \_.
    c.write("t.txt", "@-50\nH_2O and Fe^3^+, a \\^ and a \\_\n");
    auto r = RunCli("put-text " + c.path("t.str") + " T1 " + c.path("t.txt"), true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto lines = storage::ReadNamedText(c.dir / "t.str", "T1");
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0], "@-50");
    // Each _ marker is stored as byte 0x19 and each ^ as 0x18, while the escaped \^ and \_ become
    // plain characters. The mark line is stored as written.
    EXPECT_EQ((*lines)[1], std::string("H\x19" "2O and Fe\x18" "3\x18+, a ^ and a _"));
    auto shown = RunCli("text " + c.path("t.str") + " T1");
    // The text command turns the stored bytes back into markers.
    EXPECT_EQ(shown.out, "@-50\nH_2O and Fe^3^+, a ^ and a _\n");
}

TEST(CliPut, AnUnknownNameIsSavedAsAPictureWithTheInformationBox) {
    Cli c;
    c.simpleProblem("t.str", false);
    // XYZ is not in the graph, yet the put succeeds and prints the information message.
    auto r = RunCli("put " + c.path("t.str") + " XYZ " + c.path("s1.stu") + c.lib, true);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("info: This object doesn't exist in graph dialog."), std::string::npos) << r.out;
    auto listing = RunCli("inspect " + c.path("t.str"));
    EXPECT_NE(listing.out.find("XYZ"), std::string::npos);
}

TEST(CliPut, BadInputEndsCleanly) {
    Cli c;
    c.simpleProblem("t.str", false);
    c.write("junk.stu", "not blocks");
    // 100 bytes of 'x' are not a task file.
    c.write("bad.str", std::string(100, 'x'));
    struct Case {
        std::string args;
        int exit;
        std::string says;
    } cases[] = {
        {"put " + c.path("t.str") + " S1 " + c.path("junk.stu"), 2, "cannot read answer file"},
        {"put " + c.path("t.str") + " S1 " + c.path("none.stu"), 2, "cannot read answer file"},
        {"put " + c.path("t.str") + " ab " + c.path("s1.stu"), 2, "invalid record name"},
        {"put " + c.path("bad.str") + " S1 " + c.path("s1.stu"), 2, "not a task file"},
        {"put-text " + c.path("bad.str") + " T " + c.path("junk.stu"), 2, "not a task file"},
    };
    for (const auto& k : cases) {
        auto r = RunCli(k.args, true);
        EXPECT_EQ(r.exitCode, k.exit) << k.args << "\n" << r.out;
        EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
    }
}

TEST(CliPut, AStructureThatFailsItsChecksIsNotSaved) {
    Cli c;
    c.simpleProblem("t.str", false);
    // Carbon with five bonds.
    ASSERT_EQ(c.draw("bad.stu", "ATOM 10 10 C\nATOM 10 6 H\nATOM 10 14 H\nATOM 6 10 H\nATOM 14 10 H\nATOM 14 14 H\n"
                                "BOND 10 10 10 6 1\nBOND 10 10 10 14 1\nBOND 10 10 6 10 1\nBOND 10 10 14 10 1\n"
                                "BOND 10 10 14 14 1\n")
                  .exitCode,
              0);
    // A valency failure gives exit 1, not the usage exit 2.
    auto r = RunCli("put " + c.path("t.str") + " S1 " + c.path("bad.stu") + c.lib, true);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Incorrect valency"), std::string::npos) << r.out;
}

TEST(CliSolve, AHintCostsItsMarkAndTextModePrintsEveryStep) {
    Cli c;
    c.simpleProblem("t.str");
    // --hint is used at step 1, before the correct answer.
    auto r = RunCli("solve " + c.path("t.str") + " --hint --answer " + c.path("s1.stu") + c.lib, true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("screen conditions: text Q"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("step 1: hint"), std::string::npos);
    EXPECT_NE(r.out.find("screen errors: text E"), std::string::npos);
    // The hint leads to the error screen E. Its @-5 matches the 5 points between the 1000 of a
    // clean run and 995.
    EXPECT_NE(r.out.find("result: finished, mark 995, correct 1, wrong 1"), std::string::npos) << r.out;
}

TEST(CliSolve, AnswersAfterTheEndAreRefused) {
    Cli c;
    c.simpleProblem("t.str");
    // The first answer finishes the problem, so the second one comes after the end.
    auto r = RunCli("solve " + c.path("t.str") + " --answer " + c.path("s1.stu") + " --answer " + c.path("s1.stu") +
                        " --json" + c.lib,
                    true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(R"("event": "refused", "step": 2)"), std::string::npos) << r.out;
    // The refused extra answer leaves the result as a clean single-answer run would.
    EXPECT_EQ(r.lines().back(), R"({"event": "result", "finished": true, "mark": 1000, "correct": 1, "wrong": 0})");
}

TEST(CliSolve, AnAnswerSavedFromTheWindowIsJudgedAsTheWindowJudgesIt) {
    Cli c;
    c.simpleProblem("t.str");
    // "CH3-OH" as "Save to file..." writes it: doubled, without the shift
    // that keeps the rows together.
    ASSERT_EQ(c.draw("saved.stu", "ATOM 10 10 C\nATOM 12 10 H\nATOM 14 10 3\nATOM 18 10 O\nATOM 20 10 H\n"
                                  "BOND 14 10 18 10 1\n")
                  .exitCode,
              0);
    auto r = RunCli("solve " + c.path("t.str") + " --answer " + c.path("saved.stu") + c.lib, true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("result: finished, mark 1000, correct 1, wrong 0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Incorrect valency"), std::string::npos) << r.out;
}

TEST(CliSolve, TheEngineFindsAWorkingLibrary) {
    Cli c;
    c.simpleProblem("t.str");
    auto r = RunCli("solve " + c.path("t.str") + " --answer " + c.path("s1.stu") + c.lib, true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The library given with --system-library must be found, so this message must not appear.
    EXPECT_EQ(r.out.find("Нет рабочей библиотеки"), std::string::npos) << r.out;
}

TEST(CliSolve, ProblemsThatCannotOpenSayWhy) {
    Cli c;
    c.simpleProblem("missing.str", false); // texts Q, R, E were never written
    c.write("bad.str", std::string(100, 'x'));
    struct Case {
        std::string task;
        std::string says;
    } cases[] = {
        {"missing.str", "There is uncompleted data in the task !"},
        {"bad.str", "Это не файл системы GRAMOL"},
    };
    for (const auto& k : cases) {
        auto r = RunCli("solve " + c.path(k.task) + " --json" + c.lib, true);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
        // Even a task that fails to open produces an "open" event, with ok false.
        EXPECT_NE(r.out.find(R"("event": "open", "task": )"), std::string::npos);
        EXPECT_NE(r.out.find(R"("ok": false)"), std::string::npos);
    }
    // A task file that does not exist gives exit 2, while files that exist but fail to open give
    // 1.
    auto r = RunCli("solve " + c.path("none.str") + c.lib, true);
    EXPECT_EQ(r.exitCode, 2);
    // A missing answer file gives exit 2 before solving starts.
    r = RunCli("solve " + c.path("missing.str") + " --answer " + c.path("nothing.stu") + c.lib, true);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("cannot read answer file"), std::string::npos);
}
