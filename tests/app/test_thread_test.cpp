/*
 * Runs TTestThread end to end on task files built in a temporary folder. The Runner fixture writes
 * a system library and an empty task file, wires the adapter and the recording view to one engine
 * state, and saves graphs and texts with the authoring calls. Open loads a task and shows its
 * first texts. Each answer is written as a picture to the answer file before Analyze judges it,
 * and the tests check the shown texts, the counts and the mark. Further tests cover files that
 * fail to open, library texts and structures, add-in masks and the shift database.
 */
#include "app/test_thread.h"

#include "app/recording_view.h"
#include "dialog/graph_drawing.h"
#include "authoring/builder.h"
#include "authoring/object_save.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"
#include "structure/library_fixture.h"
#include "structure/picture_builder.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vexlon;
using namespace vexlon::test;
using app::TTestThread;

namespace {

// One item per character at consecutive columns of row y, with the character code as the item
// code: "CH3" at (10, 10) fills columns 10 to 12.
storage::Picture row(const std::string& text, int x, int y) {
    storage::Picture p;
    for (char c : text) p.push_back({static_cast<int16_t>(c), 2, static_cast<int16_t>(x++), static_cast<int16_t>(y)});
    return p;
}

// Groups of a row joined by single long bonds from the end of one to the
// start of the next.
storage::Picture chain(const std::vector<std::string>& groups) {
    // For {"CH3", "CH2", "OH"}, CH3 takes columns 10 to 12, two items mark the bond at 12 and 16,
    // CH2 takes 16 to 18, the next bond runs from 18 to 22 and OH takes 22 and 23; no bond follows
    // the last group.
    storage::Picture p;
    int x = 10;
    for (size_t i = 0; i < groups.size(); ++i) {
        auto r = row(groups[i], x, 10);
        p.insert(p.end(), r.begin(), r.end());
        int end = x + static_cast<int>(groups[i].size()) - 1;
        x = end + 4;
        if (i + 1 < groups.size()) {
            p.push_back({501, 2, static_cast<int16_t>(end), 10});
            p.push_back({501, 2, static_cast<int16_t>(x), 10});
        }
    }
    return p;
}

const storage::Picture kEthanol = chain({"CH3", "CH2", "OH"});
const storage::Picture kMethylamine = chain({"CH3", "NH2"});
const storage::Picture kMethanol = chain({"CH3", "OH"});
const storage::Picture kHint = row("HINT", 2, 2);

// Members are built in the order they are declared: the library and adapter need dir, the engine
// state needs the adapter, and the runner needs both, so moving a member up would hand out an
// object not yet built.
struct Runner {
    TempDir dir;
    std::filesystem::path library = WriteSystemLibrary(dir.path());
    app::TTaskAdapter adapter{dir.path()};
    RecordingView view;
    storage::EngineState state{dir.path(), &adapter};
    TTestThread runner{state, adapter};
    std::filesystem::path task = dir / "T.str";
    int enabled = 0, disabled = 0;

    Runner() {
        view.wire(adapter);
        adapter.Attach(state);
        // Counts each enable and disable of the main window; tests expect the two counts to match
        // once a call returns.
        runner.SetMainWindowEnabled = [this](bool on) { ++(on ? enabled : disabled); };
        storage::NewTaskFile(task);
    }
    void text(const std::string& name, const storage::TextLines& lines, const std::filesystem::path& file = {}) {
        ASSERT_TRUE(authoring::SaveText(state, file.empty() ? task : file, name, lines));
    }
    void save(const std::string& name, const storage::Picture& p, const std::filesystem::path& file = {}) {
        ASSERT_TRUE(authoring::SaveObject(state, file.empty() ? task : file, name, p));
    }
    // Every answer is written to record 0 of the answer file and then judged, and the result is
    // the one Analyze gives.
    bool answer(const storage::Picture& p) {
        int16_t record = 0;
        storage::WritePicture(p, state.AnswerFile, record);
        return runner.Analyze();
    }
    // The worked example drawn as its author would.
    void example(const std::filesystem::path& file = {}) {
        // Root У gets text A and an arrow to the question ? (text Q). The question has arrows to
        // П, О, Н and И: П holds structure S1 (ethanol) and text R, О holds S2 (methylamine) and
        // text W, and Н and И hold two texts each.
        GraphDrawing g;
        auto u = g.vertex("У");
        auto a = g.vertex("Т", "A");
        auto q = g.vertex("?", "1");
        auto tq = g.vertex("Т", "Q");
        auto p = g.vertex("П");
        auto s1 = g.vertex("С", "S1");
        auto r = g.vertex("Т", "R");
        auto o = g.vertex("О", "2");
        auto s2 = g.vertex("С", "S2");
        auto w = g.vertex("Т", "W");
        auto n = g.vertex("Н");
        auto e1 = g.vertex("Т", "E1/1");
        auto e2 = g.vertex("Т", "E2/2");
        auto f = g.vertex("И");
        auto r0 = g.vertex("Т", "R0/0");
        auto r3 = g.vertex("Т", "R3/3");
        g.attach(u, a);
        g.arrow(u, q);
        g.attach(q, tq);
        for (auto to : {p, o, n, f}) g.arrow(q, to);
        g.attach(p, s1);
        g.attach(p, r);
        g.attach(o, s2);
        g.attach(o, w);
        g.attach(n, e1);
        g.attach(n, e2);
        g.attach(f, r0);
        g.attach(f, r3);
        save("+++", g.items, file);
        save("S1", kEthanol, file);
        save("S2", kMethylamine, file);
        // The first lines of R and W begin with @ and a number; the other texts hold a single
        // plain line.
        for (const auto& [name, lines] : std::vector<std::pair<std::string, storage::TextLines>>{
                 {"A", {"Ethanol"}}, {"Q", {"Draw it"}}, {"R", {"@50", "Right"}}, {"W", {"@-10", "Amine"}},
                 {"E1", {"e1"}}, {"E2", {"e2"}}, {"R0", {"r0"}}, {"R3", {"r3"}}})
            text(name, lines, file);
    }
};

} // namespace

TEST(ProblemRunner, TheWorkedExampleRunsOnRealStructures) {
    Runner r;
    r.example();
    ASSERT_TRUE(r.runner.Open(r.task)) << testing::PrintToString(r.view.log);
    // Opening shows text A and then the question text Q.
    EXPECT_EQ(r.view.texts, (std::vector<std::string>{"A", "Q"}));
    r.view.texts.clear();
    // The answers are one methylamine (S2's structure), three methanol (in neither S1 nor S2) and
    // then ethanol. Across all five answers the shown texts are expected as W, E1, E2, E2, R, R3,
    // with one correct and four wrong.
    EXPECT_FALSE(r.answer(kMethylamine));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.answer(kMethanol));
    EXPECT_TRUE(r.answer(kEthanol));
    EXPECT_EQ(r.view.texts, (std::vector<std::string>{"W", "E1", "E2", "E2", "R", "R3"}));
    EXPECT_TRUE(r.adapter.Finished());
    EXPECT_EQ(r.adapter.CurrentMark(), 990);
    EXPECT_EQ(r.adapter.CorrectCount(), 1);
    EXPECT_EQ(r.adapter.WrongCount(), 4);
    EXPECT_EQ(r.view.panel[3].back(), "Your Mark:990");
    // Every disable of the main window during Open and Analyze was matched by an enable.
    EXPECT_EQ(r.enabled, r.disabled);
    r.runner.Close();
    // Close unloads the problem and closes both the task file and the answer file.
    EXPECT_FALSE(r.runner.Loaded);
    EXPECT_FALSE(r.state.TaskMain.isOpen());
    EXPECT_FALSE(r.state.AnswerFile.isOpen());
}

TEST(ProblemRunner, AfterOpenTheAnswerFileHas81EmptyBlocks) {
    Runner r;
    r.example();
    ASSERT_TRUE(r.runner.Open(r.task));
    auto path = r.dir / "atom.stu";
    // The file holds 81 blocks of 64 bytes, 5184 bytes in all. Its first and last blocks start
    // with the word -1, and TaskBytes is opened with records of size 1.
    EXPECT_EQ(std::filesystem::file_size(path), 81u * 64);
    storage::BlockFile f;
    f.open(path, storage::BlockFile::Mode::ReadOnly);
    EXPECT_EQ(f.readBlockAt(0).word(0), -1);
    EXPECT_EQ(f.readBlockAt(80).word(0), -1);
    EXPECT_TRUE(r.state.TaskBytes.isOpen());
    EXPECT_EQ(r.state.TaskBytes.recordSize(), 1);
}

TEST(ProblemRunner, TheHintAnswerIsJudgedLikeADrawing) {
    Runner r;
    r.example();
    // A hint candidate: a known bad answer holding the word HINT, its text costing 20.
    GraphDrawing g;
    auto u = g.vertex("У");
    auto q = g.vertex("?");
    auto tq = g.vertex("Т", "Q");
    auto p = g.vertex("П");
    auto s1 = g.vertex("С", "S1");
    // The О branch of this question holds structure HNT (the word HINT) and text H, whose first
    // line is @-20.
    auto h = g.vertex("О", "0");
    auto sh = g.vertex("С", "HNT");
    auto th = g.vertex("Т", "H");
    g.arrow(u, q);
    g.attach(q, tq);
    g.arrow(q, p);
    g.attach(p, s1);
    g.arrow(q, h);
    g.attach(h, sh);
    g.attach(h, th);
    r.save("+++", g.items);
    r.save("HNT", kHint);
    r.text("H", {"@-20", "Two carbons."});
    ASSERT_TRUE(r.runner.Open(r.task));
    r.view.texts.clear();
    // The hint picture matches the О branch, so it is wrong and shows only H; ethanol then ends
    // the run at 980, which is 20 below the full mark of 1000.
    EXPECT_FALSE(r.answer(kHint));
    EXPECT_EQ(r.view.texts, std::vector<std::string>{"H"});
    EXPECT_TRUE(r.answer(kEthanol));
    EXPECT_EQ(r.adapter.CurrentMark(), 980);
}

TEST(ProblemRunner, AnEmptyAnswerSaysNoStructure) {
    Runner r;
    r.example();
    ASSERT_TRUE(r.runner.Open(r.task));
    r.view.log.clear();
    // An empty picture is logged as having no structure and is not counted as a wrong answer.
    EXPECT_FALSE(r.answer({}));
    EXPECT_TRUE(r.view.has("log Нет структуры !"));
    EXPECT_EQ(r.adapter.WrongCount(), 0);
}

TEST(ProblemRunner, ATaskFileThatFailsItsCheckDoesNotOpen) {
    Runner r;
    // Both a 100-byte and a 128-byte file of repeated 0x01 bytes fail the check; after each
    // attempt the task, answer and library files are all closed.
    for (size_t size : {size_t(100), size_t(128)}) {
        {
            std::ofstream bad(r.dir / "bad.str", std::ios::binary | std::ios::trunc);
            bad << std::string(size, '\x01');
        }
        r.view.log.clear();
        EXPECT_FALSE(r.runner.Open(r.dir / "bad.str"));
        EXPECT_TRUE(r.view.has("log Это не файл системы GRAMOL")) << size;
        EXPECT_FALSE(r.state.TaskMain.isOpen());
        EXPECT_FALSE(r.state.AnswerFile.isOpen());
        EXPECT_FALSE(r.state.LibraryOpen);
    }
    EXPECT_EQ(r.enabled, r.disabled);
}

TEST(ProblemRunner, AMissingRecordOfTheGraphStopsTheOpenBeforeAnythingIsShown) {
    Runner r;
    GraphDrawing g;
    auto u = g.vertex("У");
    // Text NO is never saved, so Open fails on the missing record before any text is shown and
    // leaves the task file closed.
    auto t = g.vertex("Т", "NO");
    g.attach(u, t);
    r.save("+++", g.items);
    r.view.log.clear();
    EXPECT_FALSE(r.runner.Open(r.task));
    EXPECT_TRUE(r.view.has("log There is uncompleted data in the task !"));
    EXPECT_TRUE(r.view.texts.empty());
    EXPECT_FALSE(r.runner.Loaded);
    EXPECT_FALSE(r.state.TaskMain.isOpen());
}

TEST(ProblemRunner, ABrokenGraphWithoutDataDoesNotOpen) {
    Runner r;
    GraphDrawing g;
    // The two vertices are not joined and the text has no name.
    g.vertex("У");
    g.vertex("Т"); // a text without a name
    r.save("+++", g.items);
    r.view.log.clear();
    EXPECT_FALSE(r.runner.Open(r.task));
    // 770 is 2 + 3 × 256, in the same column plus row times 256 form as the adapter's cells.
    EXPECT_TRUE(r.view.has("log No Name found @" + std::to_string(2 + 3 * 256)));
    EXPECT_TRUE(r.view.has("log Bad Graph"));
    EXPECT_TRUE(r.view.has("log There is uncompleted data in the task !"));
}

TEST(ProblemRunner, SystemLibraryTextsAreReadFromTheLibrary) {
    Runner r;
    // A text of the same name in the library and in the task file.
    {
        // LT is written to the library starting from the block given by word 14 of its block 0,
        // and lib is closed at the end of this scope, before the runner opens the library.
        storage::BlockFile lib;
        lib.open(r.library);
        ASSERT_TRUE(storage::WriteTextLines(r.state, lib, lib.readBlockAt(0).word(14), "LT", {"from the library"}));
    }
    r.text("LT", {"from the task"});
    r.state.SystemLibraryPath = r.library;
    GraphDrawing g;
    auto u = g.vertex("У");
    // The @ before LT sends the lookup to the system library, so the task's own LT is not the text
    // shown.
    auto t = g.vertex("Т", "@LT");
    g.attach(u, t);
    r.save("+++", g.items);
    ASSERT_TRUE(r.runner.Open(r.task));
    EXPECT_TRUE(r.view.has("conditions text LT: from the library"));
}

TEST(ProblemRunner, SecondOpenClosesTheFirstAndCountsAgain) {
    Runner r;
    r.example();
    auto second = r.dir / "U.str";
    storage::NewTaskFile(second);
    r.example(second);
    ASSERT_TRUE(r.runner.Open(r.task));
    // After the first open the methylamine answer counts as wrong; opening the second file closes
    // the first and sets the counts back to 0.
    r.answer(kMethylamine);
    EXPECT_EQ(r.adapter.WrongCount(), 1);
    ASSERT_TRUE(r.runner.Open(second));
    EXPECT_EQ(r.adapter.WrongCount(), 0);
    EXPECT_EQ(r.state.TaskMain.path(), second);
    EXPECT_EQ(r.runner.TaskFileName, second);
}

TEST(ProblemRunner, MasksOfTheAddinFileGoToTheAdapterWithTheirOwnerBlock) {
    Runner r;
    r.example();
    app::TAddinAccessor addins;
    // ZZZ names no object of the task, yet its mask is still handed over. S2's owner number is the
    // position of the object S2 in the task file.
    for (const char* owner : {"S2", "ZZZ"}) {
        auto m = std::make_unique<app::TStructureMaskBlock>();
        m->OwnedBy = owner;
        m->Mask = {1, 2, 3};
        addins.Add(std::move(m));
    }
    ASSERT_TRUE(addins.Save(app::AddinFileName(r.task)));
    ASSERT_TRUE(r.runner.Open(r.task));
    ASSERT_EQ(r.adapter.Masks().size(), 2u);
    EXPECT_EQ(r.adapter.Masks()[0]->OwnerRecordNumber, storage::ObjectPosition(r.task, "S2"));
    EXPECT_EQ(r.runner.Addins().Count(), 2u);
    // Without the add-in file the problem opens without masks.
    std::filesystem::remove(app::AddinFileName(r.task));
    ASSERT_TRUE(r.runner.Open(r.task));
    EXPECT_TRUE(r.adapter.Masks().empty());
}

TEST(ProblemRunner, AShownPictureChoosesItsMask) {
    Runner r;
    GraphDrawing g;
    auto u = g.vertex("У");
    // The К vertex shows picture P1 in the conditions pane at the object's position in the file,
    // and the mask owned by P1 is switched on and loaded.
    auto k = g.vertex("К", "P1");
    g.attach(u, k);
    r.save("+++", g.items);
    r.save("P1", kEthanol);
    app::TAddinAccessor addins;
    auto m = std::make_unique<app::TStructureMaskBlock>();
    m->OwnedBy = "P1";
    m->Mask = {7, 7};
    addins.Add(std::move(m));
    ASSERT_TRUE(addins.Save(app::AddinFileName(r.task)));
    ASSERT_TRUE(r.runner.Open(r.task));
    EXPECT_TRUE(r.view.has("use mask on"));
    EXPECT_TRUE(r.view.has("mask of 2 bytes"));
    EXPECT_TRUE(r.view.has("conditions picture P1 at " + std::to_string(storage::ObjectPosition(r.task, "P1")) +
                           " items " + std::to_string(kEthanol.size())));
}

TEST(ProblemRunner, AQuestionWhoseCorrectStructureIsInTheSystemLibraryIsAskedAndJudged) {
    Runner r;
    StoreStructure(r.state, r.library, "LS", kEthanol);
    r.state.SystemLibraryPath = r.library;
    GraphDrawing g;
    auto u = g.vertex("У");
    auto q = g.vertex("?", "1");
    auto tq = g.vertex("Т", "Q");
    auto p = g.vertex("П");
    // The @ sends the lookup for LS to the system library, where StoreStructure put ethanol.
    auto s = g.vertex("С", "@LS");
    auto t = g.vertex("Т", "R");
    g.arrow(u, q);
    g.attach(q, tq);
    g.arrow(q, p);
    g.attach(p, s);
    g.attach(p, t);
    r.save("+++", g.items);
    r.text("Q", {"Draw ethanol"});
    r.text("R", {"Right"});
    ASSERT_TRUE(r.runner.Open(r.task));
    EXPECT_EQ(r.view.texts, (std::vector<std::string>{"Q"}));
    EXPECT_FALSE(r.adapter.Finished());
    EXPECT_FALSE(r.answer(kMethanol));
    EXPECT_EQ(r.adapter.WrongCount(), 1);
    EXPECT_TRUE(r.answer(kEthanol));
    EXPECT_EQ(r.adapter.CorrectCount(), 1);
    EXPECT_TRUE(r.adapter.Finished());
}

TEST(ProblemRunner, ARunThatEndsDuringOpenIsFinishedAndJudgesNoAnswer) {
    Runner r;
    GraphDrawing g;
    // The graph holds only text A and no question, so the run is finished once Open returns, and a
    // later answer is counted neither right nor wrong.
    auto u = g.vertex("У");
    auto a = g.vertex("Т", "A");
    g.attach(u, a);
    r.save("+++", g.items);
    r.text("A", {"Nothing to answer"});
    ASSERT_TRUE(r.runner.Open(r.task));
    EXPECT_TRUE(r.adapter.Finished());
    EXPECT_FALSE(r.answer(kEthanol));
    EXPECT_TRUE(r.adapter.Finished());
    EXPECT_EQ(r.adapter.CorrectCount() + r.adapter.WrongCount(), 0);
}

// The shift database is read at every start from the program's folder, its
// fragments from the system library; the normalised copy is written beside it.
TEST(ProblemRunner, EveryStartLoadsTheShiftDatabase) {
    Runner r;
    std::string source;
    // Builds the library source: each table under a heading line, then its lines and a blank line;
    // the MET structure and its colours follow.
    auto table = [&](const char* name, const std::vector<std::string>& lines) {
        source += std::string("[table ") + name + "]\n";
        for (const auto& l : lines) source += l + "\n";
        source += "\n";
    };
    table("$VA", kValencyTableLines);
    table("$RE", kRingTableLines);
    table("$OP", kValueTableLines);
    source += "[structure MET]\n ~--~--r\n *  |\n    |\n    r\n\n[colors]\n       c\n d\n\n    c\n";
    std::vector<authoring::SourceError> errors;
    authoring::ProblemSource src = authoring::ParseProblemSource(source, errors);
    ASSERT_TRUE(errors.empty());
    ASSERT_TRUE(authoring::BuildLibrary(r.state, src, r.library, errors)) << errors.front().message;
    r.example();
    // MET is in the library built above and XYZ is not. The XYZ line is expected to be logged as a
    // failure, and only one group is loaded, with high value 1.1.
    storage::WriteWholeFile(r.dir / "sdvigi.txt", "MET   0.9  1.1\nXYZ   1.0  2.0\n");

    ASSERT_TRUE(r.runner.Open(r.task));
    ASSERT_EQ(r.runner.Shifts().size(), 1u);
    EXPECT_DOUBLE_EQ(r.runner.Shifts().groups[0][0].high, 1.1);
    EXPECT_NE(std::find(r.view.log.begin(), r.view.log.end(), "log  плохо Sdirpoisk   XYZ   1.0  2.0"), r.view.log.end())
        << testing::PrintToString(r.view.log);
    // The copy is expected byte for byte: the XYZ line is left out and the MET numbers are written
    // with two decimals.
    std::ifstream copy(r.dir / "SortBaza.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "GRUPPMET   0.90  1.10\nKONEC");

    // The next start reads the copy: the line that failed is gone from it.
    std::filesystem::last_write_time(r.dir / "sdvigi.txt",
                                     std::filesystem::last_write_time(r.dir / "SortBaza.txt") - std::chrono::seconds(1));
    r.view.log.clear();
    ASSERT_TRUE(r.runner.Open(r.task));
    EXPECT_EQ(r.runner.Shifts().size(), 1u);
    for (const auto& line : r.view.log) EXPECT_EQ(line.find("Sdirpoisk"), std::string::npos) << line;
}
