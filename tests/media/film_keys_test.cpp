/*
 * Checks the mapping between key names and PC key codes, how keys become film record pairs and
 * bytes, and how a pause byte and the speed factor give a wait in milliseconds. The film fixture's
 * helpers build the records from key names.
 */
#include "film_fixture.h"
#include "media/film_keys.h"

#include <gtest/gtest.h>

using namespace vexlon;
using media::EngineKey;

TEST(FilmKeys, NamesGiveThePcKeyCodes) {
    struct Case {
        const char* name;
        uint8_t code;
        bool extended;
    } cases[] = {
        {"F1", 59, true},   {"F2", 60, true},    {"F8", 66, true},  {"F10", 68, true}, {"Home", 71, true},
        {"Up", 72, true},   {"PgUp", 73, true},  {"Left", 75, true}, {"Right", 77, true}, {"Down", 80, true},
        {"PgDn", 81, true}, {"Alt+S", 31, true}, {"Alt+T", 20, true}, {"Alt+Z", 44, true}, {"Enter", 13, false},
        {"Tab", 9, false},  {"Space", 32, false}, {"3", '3', false}, {"C", 'C', false}, {"c", 'c', false},
        {"~", '~', false},  {"#7", 7, false}, {"Д", 132, false},
    };
    for (const auto& c : cases) {
        std::optional<EngineKey> k = media::KeyFromName(c.name);
        ASSERT_TRUE(k) << c.name;
        EXPECT_EQ(k->code, c.code) << c.name;
        EXPECT_EQ(k->extended, c.extended) << c.name;
        // Each name must come back unchanged from its key, so case is kept ("c" and "C" differ)
        // and a Cyrillic letter round-trips through its single-byte code (Д is 132).
        EXPECT_EQ(media::KeyName(*k), c.name);
    }
    // Rejected names include an unknown function key, Alt with a digit, and "#0" and "#256", which
    // lie outside the numeric codes that "#" accepts.
    for (const char* bad : {"", "F11", "Alt+1", "#0", "#256", "Shift", "ab"}) EXPECT_FALSE(media::KeyFromName(bad)) << bad;
}

TEST(FilmKeys, ExtendedKeysTakeTwoPairsAndTheRecordStartsWithItsMarker) {
    // An extended key splits into two pairs: the pause with code 0, then pause 0 with the scan
    // code.
    std::vector<media::FilmPair> pairs = media::KeyPairs(7, {60, true});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (media::FilmPair{7, 0}));
    EXPECT_EQ(pairs[1], (media::FilmPair{0, 60}));
    std::vector<uint8_t> bytes = test::FilmOf(test::Named({"C", "F8"}), 3);
    // The leading 0 is the record marker, followed by the (pause, code) pairs flattened in order.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 3, 'C', 3, 0, 0, 66}));
    std::vector<media::FilmPair> record{{3, 'C'}, {3, 0}, {0, 66}};
    // The check needs the F8 pair as the last pair, so dropping it makes the record fail.
    EXPECT_TRUE(media::EndsWithF8(record));
    record.pop_back();
    EXPECT_FALSE(media::EndsWithF8(record));
}

TEST(FilmKeys, PauseAtEverySpeed) {
    // (d + 1) * factor * 16 ms, cut to whole milliseconds.
    struct Case {
        double factor;
        int pause0, pause3, pause255;
    } cases[] = {
        {0, 0, 0, 0},          {0.0625, 1, 4, 256},     {0.25, 4, 16, 1024},           {1, 16, 64, 4096},
        {4, 64, 256, 16384},   {16, 256, 1024, 65536}, {64, 1024, 4096, 262144},
    };
    // Worked example: pause byte 3 at factor 0.25 gives (3 + 1) × 0.25 × 16 = 16 ms.
    for (const auto& c : cases) {
        EXPECT_EQ(media::PauseMilliseconds(0, c.factor), c.pause0) << c.factor;
        EXPECT_EQ(media::PauseMilliseconds(3, c.factor), c.pause3) << c.factor;
        EXPECT_EQ(media::PauseMilliseconds(255, c.factor), c.pause255) << c.factor;
    }
}
