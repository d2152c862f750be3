// A music vertex plays its melody through the music interface when the run
// shows it, and only while the sound is on.
#include "app/recording_view.h"
#include "app/test_thread.h"
#include "authoring/builder.h"
#include "music/music_intf.h"
#include "structure/library_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;

namespace {

// Two legato quarters, C4 and E4, so each note waits 500 ms with no silent part.
const char* kSource = R"([graph]
 Т1          МW
 |           |
 У           ?1          П    С1

[arrows]
У -> ?1
?1 -> П
П - С1

[text 1]
Draw ethane.

[structure 1]
~-~

[melody W]
tempo 120
C4 1/4_ E4 1/4_
)";

// Note messages and waits, as a MIDI output and the timer see them.
struct Notes : music::MidiOutputs, music::MusicTimer {
    // Keeps note on and off messages as status and note only, and drops program changes. Start
    // fires at once, so a melody plays to its end inside the call.
    std::vector<std::string> log;
    std::vector<std::string> Names() override { return {"synth"}; }
    int BuiltIn() override { return 0; }
    bool Open(int) override { return true; }
    void Send(uint8_t s, uint8_t d1, uint8_t) override {
        if (s != music::TGramolMusicIntf::kProgramChange) log.push_back(std::to_string(s) + " " + std::to_string(d1));
    }
    void Close() override {}
    void Start(int ms, std::function<void()> fired) override {
        log.push_back("wait " + std::to_string(ms));
        fired();
    }
    void ProcessMessages() override {}
};

struct PlayingView : test::RecordingView {
    storage::EngineState* state = nullptr;
    Notes notes;
    music::TGramolMusicIntf music{notes, notes};
    // Plays the shown record from the system library's music file or from the task's data, at its
    // block.
    void PlayMusic(const app::ShownRecord& r) override {
        test::RecordingView::PlayMusic(r);
        music.PlayMelody(r.systemLibrary ? state->LibMusic : state->TaskData, r.block);
    }
};

// Before each test the view is wired to the adapter, state is attached, port 0 is set and the task
// is built. runner opens tasks against state and adapter.
struct MusicVertex : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path library = test::WriteSystemLibrary(dir.path());
    app::TTaskAdapter adapter{dir.path()};
    PlayingView view;
    storage::EngineState state{dir.path(), &adapter};
    app::TTestThread runner{state, adapter};
    std::filesystem::path task = dir / "M.str";

    void SetUp() override {
        view.state = &state;
        view.wire(adapter);
        adapter.Attach(state);
        view.music.SetPort(0);
        state.SystemLibraryPath = library;
        std::vector<authoring::SourceError> errors;
        authoring::ProblemSource src = authoring::ParseProblemSource(kSource, errors);
        ASSERT_TRUE(errors.empty()) << errors[0].message;
        ASSERT_TRUE(authoring::BuildProblem(state, src, task, errors)) << errors[0].message;
    }
};

TEST_F(MusicVertex, PlaysWhileTheSoundIsOn) {
    // Opening the task runs it, and the music vertex plays C4 as note 60 and E4 as note 64.
    ASSERT_TRUE(runner.Open(task)) << testing::PrintToString(view.log);
    EXPECT_EQ(view.notes.log, (std::vector<std::string>{"144 60", "wait 500", "128 60", "144 64", "wait 500", "128 64"}));
    runner.Close();

    view.notes.log.clear();
    // With SoundOn false, the same run sends no note and waits for nothing.
    state.SoundOn = false;
    ASSERT_TRUE(runner.Open(task));
    EXPECT_TRUE(view.notes.log.empty());
}

} // namespace
