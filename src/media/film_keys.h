#pragma once
// Film keys: a film record is a marker byte 0 followed by pairs of a pause
// byte and a key byte; a key byte 0 announces an extended key (PC scan code)
// in the next pair. Keys have readable names for the problem sources.
#include "structure/picture_operations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexlon::media {

using structure::EngineKey;

// Extended codes used by the editor.
namespace ext {
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81;
constexpr uint8_t AltT = 20, AltS = 31, AltD = 32, AltF = 33, AltZ = 44, AltV = 47;
} // namespace ext

constexpr uint8_t kEnter = 13, kTab = 9, kBackspace = 8, kSpace = 32;

// One pause byte and one key byte of a record.
struct FilmPair {
    uint8_t pause = 0;
    uint8_t key = 0;
    bool operator==(const FilmPair& o) const { return pause == o.pause && key == o.key; }
};

// The pairs of one key: an extended key takes two, the second with pause 0.
std::vector<FilmPair> KeyPairs(uint8_t pause, EngineKey key);

// The key written by name: "F2", "Alt+S", "Left", "PgDn", "Enter", "Tab",
// "Space", "Backspace", "Esc", "#154" (a key byte), or a single character
// ("3", "C", "~", a Cyrillic letter). Nothing for an unknown name.
std::optional<EngineKey> KeyFromName(const std::string& utf8);
std::string KeyName(EngineKey key);

// The bytes of a record: the marker 0 and the pairs.
std::vector<uint8_t> FilmRecordBytes(const std::vector<FilmPair>& pairs);

// Keys of a pair stream (extended keys joined); a trailing lone 0 is dropped.
std::vector<EngineKey> KeysOf(const std::vector<FilmPair>& pairs);
// True when the last key is F8 (the key 0 followed by 66).
bool EndsWithF8(const std::vector<FilmPair>& pairs);

// The pause before a key in milliseconds: (d + 1) times the speed factor
// times 16, cut to whole milliseconds.
int PauseMilliseconds(uint8_t pause, double speedFactor);

} // namespace vexlon::media
