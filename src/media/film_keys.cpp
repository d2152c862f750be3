/*
 * Converts between engine keys, their readable names in problem sources, and film records. A
 * record is a marker byte 0 and then pause and key pairs; an extended key takes two pairs, a key
 * byte 0 and then the scan code with pause 0. KeyPairs builds the pairs of one key,
 * FilmRecordBytes writes them out, and KeysOf reads keys back from pairs, which EndsWithF8 uses.
 * KeyFromName and KeyName both search the name table first, and PauseMilliseconds turns a pause
 * byte into a wait.
 */
#include "media/film_keys.h"

#include "storage/codepage.h"

#include <array>
#include <cmath>
#include <cstring>

namespace vexlon::media {

namespace {

struct NamedKey {
    const char* name;
    EngineKey key;
};

// The first match wins in both directions, so every name and key appears only once here.
constexpr std::array kNamed = {
    NamedKey{"F1", {ext::F1, true}},       NamedKey{"F2", {ext::F2, true}},     NamedKey{"F3", {ext::F3, true}},
    NamedKey{"F4", {ext::F4, true}},       NamedKey{"F5", {ext::F5, true}},     NamedKey{"F6", {ext::F6, true}},
    NamedKey{"F7", {ext::F7, true}},       NamedKey{"F8", {ext::F8, true}},     NamedKey{"F9", {ext::F9, true}},
    NamedKey{"F10", {ext::F10, true}},     NamedKey{"Home", {ext::Home, true}}, NamedKey{"End", {ext::End, true}},
    NamedKey{"Up", {ext::Up, true}},       NamedKey{"Down", {ext::Down, true}}, NamedKey{"Left", {ext::Left, true}},
    NamedKey{"Right", {ext::Right, true}}, NamedKey{"PgUp", {ext::PgUp, true}}, NamedKey{"PgDn", {ext::PgDn, true}},
    NamedKey{"Ins", {82, true}},           NamedKey{"Del", {83, true}},         NamedKey{"Enter", {kEnter, false}},
    NamedKey{"Tab", {kTab, false}},        NamedKey{"Space", {kSpace, false}},  NamedKey{"Backspace", {kBackspace, false}},
    NamedKey{"Esc", {27, false}},
};

// Scan codes of the letter keys A..Z, the codes that Alt with a letter gives.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

} // namespace

// A plain key is one pair carrying the pause. An extended key puts the pause on its 0 pair: F8
// with pause 5 gives {5, 0}, {0, 66}.
std::vector<FilmPair> KeyPairs(uint8_t pause, EngineKey key) {
    if (!key.extended) return {{pause, key.code}};
    return {{pause, 0}, {0, key.code}};
}

// Names are tried in order: an exact, case-sensitive table name; then "Alt+" with one letter in
// either case ("Alt+s": index 18, scan code 31 = ext::AltS); then "#" and a number; then one
// character.
std::optional<EngineKey> KeyFromName(const std::string& name) {
    for (const auto& k : kNamed)
        if (name == k.name) return k.key;
    if (name.size() == 5 && name.compare(0, 4, "Alt+") == 0) {
        char c = name[4];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return EngineKey{kLetterScan[static_cast<size_t>(c - 'A')], true};
        return std::nullopt;
    }
    // Only decimal digits are taken, and the check at each step stops before the value can pass
    // 255. "#154" gives byte 154; "#0", "#256" and "#1x" give nothing.
    if (name.size() > 1 && name[0] == '#') {
        int v = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return std::nullopt;
            v = v * 10 + (name[i] - '0');
            if (v > 255) return std::nullopt;
        }
        if (v == 0) return std::nullopt;
        return EngineKey{static_cast<uint8_t>(v), false};
    }
    // A single printable ASCII character other than Space; Space has its own name.
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) return EngineKey{static_cast<uint8_t>(name[0]), false};
    // Anything else must convert to exactly one byte from 128 up, such as a single Cyrillic
    // letter; longer text gives nothing.
    std::string cp866 = storage::Utf8ToCp866(name);
    if (cp866.size() == 1 && static_cast<uint8_t>(cp866[0]) >= 128) return EngineKey{static_cast<uint8_t>(cp866[0]), false};
    return std::nullopt;
}

// Table names come first. An extended key whose code is in kLetterScan is named "Alt+" and its
// letter (code 20 gives "Alt+T"), and any other extended key becomes "extended N", a form
// KeyFromName does not take.
std::string KeyName(EngineKey key) {
    for (const auto& k : kNamed)
        if (k.key.code == key.code && k.key.extended == key.extended) return k.name;
    if (key.extended) {
        for (size_t i = 0; i < kLetterScan.size(); ++i)
            if (kLetterScan[i] == key.code) return std::string("Alt+") + static_cast<char>('A' + i);
        return "extended " + std::to_string(key.code);
    }
    // Printable ASCII names itself, bytes from 128 up go through CP866 to UTF-8, and the rest
    // become "#N".
    if (key.code > 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
    if (key.code >= 128) return storage::Cp866ToUtf8(std::string(1, static_cast<char>(key.code)));
    return "#" + std::to_string(key.code);
}

// The record is 1 + 2n bytes: the marker, then pause and key for each pair in order.
std::vector<uint8_t> FilmRecordBytes(const std::vector<FilmPair>& pairs) {
    std::vector<uint8_t> bytes{0};
    for (const auto& p : pairs) {
        bytes.push_back(p.pause);
        bytes.push_back(p.key);
    }
    return bytes;
}

// Pauses are dropped. A nonzero key byte is a plain key, and a 0 joins the next pair's key as an
// extended one and skips that pair: {5,'A'}, {3,0}, {0,66} gives 'A' and extended 66. A 0 in the
// last pair is dropped.
std::vector<EngineKey> KeysOf(const std::vector<FilmPair>& pairs) {
    std::vector<EngineKey> keys;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].key != 0) {
            keys.push_back({pairs[i].key, false});
        } else if (i + 1 < pairs.size()) {
            keys.push_back({pairs[i + 1].key, true});
            ++i;
        }
    }
    return keys;
}

// Decodes the keys instead of looking at the last byte, so a plain key 66 ('B') at the end does
// not count.
bool EndsWithF8(const std::vector<FilmPair>& pairs) {
    std::vector<EngineKey> keys = KeysOf(pairs);
    return !keys.empty() && keys.back().extended && keys.back().code == ext::F8;
}

// Pause 0 still waits: (0 + 1) * 1.0 * 16 = 16 ms. Pause 255 at factor 1 gives 4096 ms, and pause
// 2 at factor 0.5 gives 24 ms; fractions are cut toward zero.
int PauseMilliseconds(uint8_t pause, double speedFactor) {
    return static_cast<int>(std::trunc((pause + 1) * speedFactor * 16.0));
}

} // namespace vexlon::media
