/*
 * Tests TTaskAdapter against a RecordingView: the trace file it keeps in the task folder, where
 * messages go, which mask it chooses, the pane selection, the mark shown in panel 3 and the
 * animation flag. Each test makes its own temporary folder, so the trace files do not meet.
 */
#include "app/task_adapter.h"

#include "app/recording_view.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vexlon;
using app::TTaskAdapter;
using test::RecordingView;
using test::TempDir;

namespace {
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mask block owned by record owner, holding bytes bytes each set to 1; only its size shows in
// the log.
std::unique_ptr<app::TStructureMaskBlock> maskOf(int32_t owner, size_t bytes) {
    auto m = std::make_unique<app::TStructureMaskBlock>();
    m->OwnerRecordNumber = owner;
    m->Mask.assign(bytes, 1);
    return m;
}
} // namespace

TEST(TaskAdapter, TraceFileStartsEmptyAndTakesTraceLines) {
    TempDir dir;
    {
        // The old content has to be gone once the adapter is built, because the constructor leaves
        // an empty trace file.
        std::ofstream old(dir / "GraMol.log");
        old << "left over\n";
    }
    TTaskAdapter a(dir.path());
    EXPECT_TRUE(std::filesystem::exists(dir / "GraMol.log"));
    EXPECT_EQ(slurp(dir / "GraMol.log"), "");
    a.Trace("u6", "udalenie", "na");
    EXPECT_EQ(slurp(dir / "GraMol.log"), "Unit: u6 Procedure: udalenie Data: na\n");
}

TEST(TaskAdapter, MessagesGoToPanelZeroAndTheErrorLogWithTheirCell) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    RecordingView v;
    v.wire(a);
    // A cell of -1, -1 means no cell: the text goes only to panel 0, nothing is logged and the log
    // is not revealed.
    a.Message("Object written succesfully", -1, -1);
    EXPECT_EQ(v.panel[0].back(), "Object written succesfully");
    EXPECT_TRUE(v.log.empty());
    EXPECT_FALSE(v.revealed);

    // The expected cell 1797 is 5 + 7 × 256, that is, column plus row times 256.
    a.Message("Bad Graph Node", 5, 7);
    EXPECT_EQ(v.log.back(), "log Bad Graph Node @1797");
    EXPECT_TRUE(v.revealed);
    a.Message("Bad Graph", -1, -1);
    EXPECT_EQ(v.log.back(), "log Bad Graph");

    const size_t logged = v.log.size();
    // An empty message still replaces panel 0 but adds no log line.
    a.Message("", 0, 0);
    EXPECT_EQ(v.panel[0].back(), "");
    EXPECT_EQ(v.log.size(), logged);
}

TEST(TaskAdapter, EngineStatusMessagesArriveAsMessages) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    RecordingView v;
    v.wire(a);
    storage::EngineState state(dir.path(), &a);
    // The engine state reports through the adapter, so its status reaches the log in the same
    // form: 3 + 2 × 256 = 515.
    state.ShowStatusAt(storage::Cp866("No Name found"), 3, 2);
    EXPECT_EQ(v.log.back(), "log No Name found @515");
}

TEST(TaskAdapter, UnwiredControlsAreLeftAlone) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    // With nothing wired these calls must not fail; questions get false and there is no current
    // pane.
    a.Message("x", 1, 1);
    a.SetFinished(true);
    a.ChooseMask(3);
    a.AnimationStarted();
    EXPECT_FALSE(a.Ask("Show Spectr?"));
    EXPECT_EQ(a.CurrentPane(), nullptr);
}

TEST(TaskAdapter, CurrentPaneFollowsTheSelection) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    RecordingView v;
    v.wire(a);
    EXPECT_EQ(a.CurrentPane(), &v.conditions);
    a.SelectPane(1);
    EXPECT_EQ(a.CurrentPane(), &v.errors);
    // Only two panes are wired, so index 2 gives none.
    a.SelectPane(2);
    EXPECT_EQ(a.CurrentPane(), nullptr);
}

TEST(TaskAdapter, ChooseMaskTakesTheLastMaskOfTheRecordOrSwitchesMasksOff) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    RecordingView v;
    v.wire(a);
    a.AddMask(maskOf(12, 3));
    a.AddMask(maskOf(20, 4));
    // Two masks share owner 12 and the later one, of 5 bytes, is taken. Owner 13 has no mask,
    // which switches masks off without loading any.
    a.AddMask(maskOf(12, 5));
    a.ChooseMask(12);
    EXPECT_EQ(v.log, (std::vector<std::string>{"use mask on", "mask of 5 bytes"}));
    v.log.clear();
    a.ChooseMask(13);
    EXPECT_EQ(v.log, (std::vector<std::string>{"use mask off"}));
    a.ClearMasks();
    EXPECT_TRUE(a.Masks().empty());
}

TEST(TaskAdapter, MarkShowsInPanelThreeAndSwitchesAtTheEnd) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    RecordingView v;
    v.wire(a);
    a.Reset();
    EXPECT_EQ(v.panel[3].back(), "Your Mark:0");
    a.SetFinished(true);
    EXPECT_EQ(v.panel[3].back(), "Your Mark:1000");
    a.SetFinished(false);
    EXPECT_EQ(v.panel[3].back(), "Your Mark:0");
}

TEST(TaskAdapter, AnimationFlag) {
    TempDir dir;
    TTaskAdapter a(dir.path());
    RecordingView v;
    v.wire(a);
    EXPECT_DOUBLE_EQ(a.AnimationSpeed, 1.0);
    a.AnimationStarted();
    EXPECT_TRUE(a.Animating);
    EXPECT_TRUE(v.has("simple text Animating..."));
    a.AnimationFinished();
    EXPECT_FALSE(a.Animating);
    EXPECT_EQ(v.panel[0].back(), "Animation Finished.");
}
