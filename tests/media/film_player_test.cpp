/*
 * Plays films, which are key records read from a file at a given offset, through a FilmPlayer
 * built on a recording engine and a recording film host. Each test checks the returned FilmReport,
 * the waits and notices the host recorded, and what the engine showed and said. The fixture writes
 * each record at byte 64 behind filler, which is why most tests pass 64 as the start. The host's
 * onWait hook runs during a pause, so tests can change the speed, drop the animating flag or start
 * a second film in the middle of a play. Plays that fail are checked to still give the closing
 * notice.
 */
#include "engine_fixture.h"
#include "film_fixture.h"
#include "media/film_player.h"
#include "storage/errors.h"
#include "storage/safe_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using test::Named;

namespace {

// Members are built in declaration order, so engine and host exist before player takes
// engine.state and host.
struct PlayerFixture : ::testing::Test {
    test::TempDir dir;
    test::RecordingEngine engine;
    test::RecordingFilmHost host;
    media::FilmPlayer player{engine.state, host};

    // A film one block into a file, as a task file holds it.
    std::filesystem::path filmFile(const std::vector<uint8_t>& record) {
        // The record starts at byte 64 behind 0xEE filler, and PlayFilm is given that 64 as the
        // start.
        std::vector<uint8_t> bytes(64 + record.size(), 0xEE);
        std::copy(record.begin(), record.end(), bytes.begin() + 64);
        auto path = dir / "film.str";
        storage::WriteWholeFile(path, bytes);
        return path;
    }
};

} // namespace

TEST_F(PlayerFixture, WaitsBeforeEveryKeyAtTheSpeedReadAtThatKey) {
    // Pauses 0, 255 and 3 before C, l and the two bytes of F8.
    std::vector<uint8_t> record{0, 0, 'C', 255, 'l', 3, 0, 0, 66};
    auto path = filmFile(record);
    // Each factor replays the same file with fresh waits. The expected list comes from
    // PauseMilliseconds with the same pause byte and factor, so the player must apply it key by
    // key. After the loop, waits holds the factor-64 play.
    for (double factor : {0.0, 0.0625, 0.25, 1.0, 4.0, 16.0, 64.0}) {
        host.waits.clear();
        host.speed = factor;
        media::FilmReport r = player.PlayFilm(path, 64);
        EXPECT_EQ(r.end, media::FilmEditor::End::F8);
        std::vector<int> expected;
        for (int d : {0, 255, 3, 0}) expected.push_back(media::PauseMilliseconds(static_cast<uint8_t>(d), factor));
        EXPECT_EQ(host.waits, expected) << factor;
    }
    // Slowest: a pause byte 255 waits 16,384 * 16 ms.
    EXPECT_EQ(host.waits[1], 262144);
    // A change of the speed box counts from the next key on.
    host.waits.clear();
    host.speed = 1;
    // Worked numbers: pause 0 waits 16 ms at speed 1 and 64 ms at speed 4, so the first two waits
    // kept speed 1 and the last two took speed 4.
    host.onWait = [&](size_t n) {
        if (n == 1) host.speed = 4;
    };
    player.PlayFilm(path, 64);
    EXPECT_EQ(host.waits, (std::vector<int>{16, 16384, 256, 64}));
}

TEST_F(PlayerFixture, NoticesEditorStateAndTheEmptyPaneAtTheEnd) {
    media::FilmEditor& editor = player.Editor();
    // These fields are set before the film so that the equality check below covers changed fields
    // after F3, C and Right have been played.
    editor.settings.working = 1;
    editor.settings.colour1 = 512 * 7;
    const media::EditorSettings before = editor.settings;
    auto path = filmFile(test::FilmOf(Named({"F3", "C", "Right", "F8"})));
    media::FilmReport r = player.PlayFilm(path, 64);
    EXPECT_EQ(r.end, media::FilmEditor::End::F8);
    EXPECT_EQ(host.notices, (std::vector<std::string>{"started", "Animation Finished."}));
    EXPECT_FALSE(host.animating);
    EXPECT_TRUE(editor.settings == before);
    EXPECT_TRUE(editor.Field.empty());
    ASSERT_FALSE(engine.display.events.empty());
    EXPECT_EQ(engine.display.events.back().kind, storage::RecordingDisplay::Event::Cleared);
    EXPECT_TRUE(engine.said("Кончили создание \"мультика\""));
}

// The first byte of the record is 1 instead of 0, so no key is played and no pause is waited, yet
// both notices still come.
TEST_F(PlayerFixture, MarkerOtherThanZeroPlaysNothing) {
    auto path = filmFile({1, 0, 'C', 0, 0, 0, 66});
    media::FilmReport r = player.PlayFilm(path, 64);
    EXPECT_EQ(r.result, media::FilmReport::Result::NotAFilm);
    EXPECT_EQ(r.keys, 0);
    EXPECT_TRUE(engine.said("Это не файл \"фильма\""));
    EXPECT_EQ(host.notices, (std::vector<std::string>{"started", "Animation Finished."}));
    EXPECT_TRUE(host.waits.empty());
}

TEST_F(PlayerFixture, MissingFileStillGivesBothNotices) {
    // Start 0 on a path that was never written.
    media::FilmReport r = player.PlayFilm(dir / "none.str", 0);
    EXPECT_EQ(r.result, media::FilmReport::Result::Missing);
    EXPECT_EQ(host.notices, (std::vector<std::string>{"started", "Animation Finished."}));
}

TEST_F(PlayerFixture, ClearedFlagTurnsTheNextKeysIntoF8) {
    // Ten symbols then F8; the flag is cleared during the third pause.
    std::vector<media::EngineKey> keys(10, media::EngineKey{'C', false});
    keys.push_back({66, true});
    auto path = filmFile(test::FilmOf(keys, 10));
    host.speed = 1;
    // Clearing the flag at the third call leaves exactly three waits recorded, because the player
    // stops waiting once the flag is down.
    host.onWait = [&](size_t n) {
        if (n == 3) host.animating = false;
    };
    media::FilmReport r = player.PlayFilm(path, 64);
    EXPECT_EQ(r.end, media::FilmEditor::End::F8);
    // Two symbols went in, then the replaced 0 and 66.
    EXPECT_EQ(r.keys, 4);
    EXPECT_EQ(host.waits.size(), 3u); // no more waiting once the flag is down
    EXPECT_EQ(host.notices.back(), "Animation Finished.");
}

TEST_F(PlayerFixture, SecondFilmCannotStartWhileOnePlays) {
    auto path = filmFile(test::FilmOf(Named({"C", "F8"})));
    std::optional<media::FilmReport> inner;
    // The nested call runs inside the outer play's first pause. It returns Busy and adds no
    // notices, so the list holds only one pair.
    host.onWait = [&](size_t n) {
        if (n == 1) inner = player.PlayFilm(path, 64);
    };
    media::FilmReport outer = player.PlayFilm(path, 64);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->result, media::FilmReport::Result::Busy);
    EXPECT_EQ(outer.end, media::FilmEditor::End::F8);
    EXPECT_EQ(host.notices, (std::vector<std::string>{"started", "Animation Finished."}));
}

TEST_F(PlayerFixture, FilmRunningPastItsFileEndsWithTheFileErrorAndStillEnds) {
    // C and D with no F8: the player reads past the record and the file. The I/O error reaches the
    // caller, yet Playing() is false again and the closing notice was given.
    auto path = filmFile(test::FilmOf(Named({"C", "D"})));
    EXPECT_THROW(player.PlayFilm(path, 64), storage::EngineIoError);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(host.notices.back(), "Animation Finished.");
}
