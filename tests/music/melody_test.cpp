// Melody timing, the reading of melody records and the music interface
// playing them, on a recording output and a timer that only counts.
#include "music/melody.h"
#include "music/music_intf.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vexlon::music;
using vexlon::storage::Block;
using vexlon::storage::BlockFile;

namespace {

// One timing case: a label, the score words fed to ScoreToNotes and the timed notes expected back.
struct TimingCase {
    const char* what;
    std::vector<int16_t> words;
    std::vector<TimedNote> notes;
};

// Lets gtest name a failing parameter by its label.
void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.what; }

class MelodyTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(MelodyTiming, ScoreBecomesTimedNotes) {
    const TimingCase& c = GetParam();
    // Each expected note lists offset, sounding ms and silent ms, as in {12, 438, 62}.
    EXPECT_EQ(ScoreToNotes(c.words).notes, c.notes) << c.what;
}

// Position 6 is C (offset 12, note 60 sent); tempo 120 makes a whole note 2000 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, MelodyTiming,
    ::testing::Values(
        TimingCase{"quarter C, articulation 2: 437.5 and 62.5 round to even", {12000, 6042}, {{12, 438, 62}}},
        TimingCase{"one sharp in the key raises F", {12061, 2042}, {{6, 438, 62}}},
        TimingCase{"no key signature leaves F", {12000, 2042}, {{5, 438, 62}}},
        TimingCase{"two flats lower B and E but not A", {12052, 5043, 8043, 4043}, {{10, 500, 0}, {15, 500, 0}, {9, 500, 0}}},
        TimingCase{"a dotted quarter lasts 3/8", {12000, 6043, 6460}, {{12, 750, 0}}},
        TimingCase{"a note before a bar line loses 1/64, the bar line is 1/64 of silence",
                   {12000, 6043, 12270}, {{12, 469, 0}, {kSilence, 31, 0}}},
        TimingCase{"a sharp holds to the bar line; a natural cancels the key", {12061, 6160, 6043, 13043, 12270, 6043, 2170, 2043},
                   {{13, 500, 0}, {25, 469, 0}, {kSilence, 31, 0}, {12, 500, 0}, {5, 500, 0}}},
        TimingCase{"articulation 1 sounds three quarters", {12000, 6041}, {{12, 375, 125}}},
        TimingCase{"rests are silence of their length", {12000, 12120, 12130}, {{kSilence, 500, 0}, {kSilence, 250, 0}}},
        TimingCase{"a tie group plays once, first pitch, summed length, current share",
                   {12000, 6041, 6046, 7026, 6043}, {{12, 375, 125}, {12, 1125, 375}, {12, 500, 0}}},
        TimingCase{"a closing repeat replays from the opening bar line", {12000, 6043, 12390, 7043, 12410, 8043},
                   {{12, 469, 0}, {kSilence, 31, 0}, {14, 469, 0}, {kSilence, 31, 0}, {kSilence, 31, 0}, {14, 469, 0},
                    {16, 500, 0}}},
        TimingCase{"a closing repeat without an opening replays from the start", {12000, 6043, 12410},
                   {{12, 469, 0}, {kSilence, 31, 0}, {12, 469, 0}}},
        TimingCase{"tempo 60 doubles every length", {6000, 6043}, {{12, 1000, 0}}}));

// A block file in memory holding `blocks` from block 0.
BlockFile memoryFile(const std::vector<Block>& blocks) {
    // Block bytes are joined in order, so each block follows the one before directly, and the
    // whole is opened as an image named melody.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    for (const Block& b : blocks) bytes->insert(bytes->end(), b.bytes.begin(), b.bytes.end());
    BlockFile f;
    f.openImage(bytes, "melody");
    return f;
}

TEST(MelodyRecord, ReadsBackWhatTheWriterWrote) {
    const std::vector<int16_t> words = {12000, 6042, 12270, 7043};
    // Four score words take three blocks here.
    std::vector<Block> blocks = MelodyRecordBlocks(words);
    ASSERT_EQ(blocks.size(), 3u);
    // Zero words in the score are skipped.
    blocks[2].setWord(2 * 2, 0);
    blocks[2].setWord(2 * 3, 12270);
    blocks[2].setWord(2 * 4, 7043);
    blocks[2].setWord(2 * 5, kMelodyEnd);
    BlockFile f = memoryFile(blocks);
    MelodyWords read = ReadMelodyWords(f, 0);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.words, words);
}

TEST(MelodyRecord, ProblemsOfARecord) {
    struct Case {
        const char* what;
        std::vector<int16_t> words; // written without an end word
        bool endWord;
        std::string problem;
    };
    // full is 600 words, the most a record may hold before its end word; tooLong is one word over.
    const std::vector<int16_t> full(600, 6042);
    std::vector<int16_t> tooLong(601, 6042);
    const Case cases[] = {
        {"600 words then the end word", full, true, ""},
        {"601 words", tooLong, true, "no end word 999 within 600 words"},
        {"the file ends first", {12000, 6042}, false, "no end word 999 within 600 words"},
        {"tempo 0", {61, 6042}, true, "tempo word 61 gives no tempo"},
        {"only the end word", {}, true, "the melody has no tempo word"},
    };
    for (const Case& c : cases) {
        std::vector<Block> blocks = MelodyRecordBlocks(c.words);
        // Dropping the last block removes the end word, so the file ends before it.
        if (!c.endWord) blocks = std::vector<Block>(blocks.begin(), blocks.end() - 1);
        BlockFile f = memoryFile(blocks);
        EXPECT_EQ(ReadMelodyWords(f, 0).problem, c.problem) << c.what;
    }
    // The record's end bounds the reading when it is known.
    BlockFile f = memoryFile(MelodyRecordBlocks({12000, 6042}));
    // The same short record, read with 2 passed as its end, is reported as lacking its end word.
    EXPECT_EQ(ReadMelodyWords(f, 0, 2).problem, "no end word 999 within 600 words");
}

// Everything the interface does, in order: messages sent and waits.
struct Recorder : MidiOutputs, MusicTimer {
    // Serves as both the MIDI output and the timer, and logs opens, sends as status d1 d2, closes
    // and waits in call order. Start only stores its callback. The next ProcessMessages first runs
    // duringWait once and then the callback, so a test can act in the middle of a wait.
    std::vector<std::string> log;
    bool openFails = false;
    std::function<void()> duringWait;
    // Two ports, the second being the built-in one.
    std::vector<std::string> Names() override { return {"port A", "synth"}; }
    int BuiltIn() override { return 1; }
    bool Open(int device) override {
        log.push_back("open " + std::to_string(device));
        return !openFails;
    }
    std::string Problem() const override { return "no device"; }
    void Send(uint8_t s, uint8_t d1, uint8_t d2) override {
        log.push_back(std::to_string(s) + " " + std::to_string(d1) + " " + std::to_string(d2));
    }
    void Close() override { log.push_back("close"); }
    void Start(int ms, std::function<void()> fired) override {
        log.push_back("wait " + std::to_string(ms));
        fired_ = std::move(fired);
    }
    void ProcessMessages() override {
        // Each callback is taken out before it runs, so a nested play inside it finds no hook and
        // no stale callback.
        if (duringWait) std::exchange(duringWait, nullptr)();
        if (fired_) std::exchange(fired_, nullptr)();
    }

private:
    std::function<void()> fired_;
};

using Log = std::vector<std::string>;

TEST(MusicInterface, PlaysANoteOnTheOpenedPort) {
    Recorder r;
    TGramolMusicIntf music(r, r);
    music.SetPort(0);
    music.PlayNote(12, 438, 62);
    music.PlayNote(kSilence, 31, 0);
    // These are standard MIDI status bytes: 192 is a program change to instrument 0, 144 is note
    // on and 128 is note off. Offset 12 is sent as note 60 at velocity 127, and the silence sends
    // nothing and only waits.
    EXPECT_EQ(r.log, (Log{"open 0", "192 0 0", "144 60 127", "wait 438", "128 60 0", "wait 62", "wait 31"}));
}

TEST(MusicInterface, NoPortOrAFailedOneTakesNoTimeAndTellsOnce) {
    Recorder r;
    TGramolMusicIntf music(r, r);
    std::vector<std::string> told;
    music.OnMessage = [&](const std::string& m) { told.push_back(m); };
    // Without SetPort nothing opens and no time passes.
    music.PlayNote(12, 500, 0);
    EXPECT_TRUE(r.log.empty());
    r.openFails = true;
    music.SetPort(1);
    music.PlayNote(12, 500, 0);
    music.PlayNote(14, 500, 0);
    // A failing port is tried again on each note, but its Problem text is told only once.
    EXPECT_EQ(r.log, (Log{"open 1", "open 1"}));
    EXPECT_EQ(told, Log{"no device"});
}

TEST(MusicInterface, AnotherInstrumentSendsAProgramChangeBeforeTheNextNote) {
    Recorder r;
    TGramolMusicIntf music(r, r);
    music.SetPort(0);
    music.PlayNote(12, 10, 0);
    r.log.clear();
    music.SetInstrument(40);
    music.PlayNote(12, 10, 0);
    // The new instrument closes and reopens the port and sends program change 40. A silent part of
    // 0 ms logs no wait.
    EXPECT_EQ(r.log, (Log{"close", "open 0", "192 40 0", "144 60 127", "wait 10", "128 60 0"}));
    EXPECT_EQ(music.Instrument(), 40);
}

TEST(MusicInterface, AMelodyPlaysToItsEndUnlessStopped) {
    Recorder r;
    TGramolMusicIntf music(r, r);
    music.SetPort(0);
    // Three quarters at tempo 120 with a silent share of 0, so each waits 500 ms.
    BlockFile f = memoryFile(MelodyRecordBlocks({12000, 6043, 7043, 8043}));
    // A second melody asked for while one plays does not start.
    std::string second;
    // The nested request runs during the first wait.
    r.duringWait = [&] { second = music.PlayMelody(f, 0); };
    EXPECT_EQ(music.PlayMelody(f, 0), "");
    EXPECT_EQ(second, "a melody is playing");
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "wait 500"), 3);

    r.log.clear();
    // Stop during the first note's wait ends the melody after that note's note-off.
    r.duringWait = [&] { music.Stop(); };
    EXPECT_EQ(music.PlayMelody(f, 0), "");
    EXPECT_EQ(r.log, (Log{"144 60 127", "wait 500", "128 60 0"}));
    EXPECT_FALSE(music.Playing());
}

} // namespace
