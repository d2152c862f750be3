/*
 * Turns the body lines of a melody block into 16-bit melody words. Each line is a tempo line, a
 * key line, or a run of note, rest and bar tokens. Every note or rest takes the next token as its
 * length. Its accidental and dot become separate symbols at the note's position. A tie stays open
 * across tokens and lines until the next note. At the end the key is folded into the tempo word,
 * which goes first, followed by the symbols.
 */
#include "authoring/melody_source.h"

#include "authoring/problem_source.h"
#include "music/melody.h"

#include <map>
#include <optional>
#include <sstream>

namespace vexlon::authoring {

namespace {

using namespace vexlon::music;

// Rests and bar lines sit on the middle line of the staff.
constexpr int kMiddleLine = 12;
constexpr int kMaxTempo = 326; // the tempo word must stay a 16-bit number

// The keys are bare lengths; the suffixes . ~ ! _ are stripped before the lookup.
const std::map<std::string, int> kNoteCodes = {
    {"1", kWholeNote}, {"1/2", kHalfNote}, {"1/4", kQuarterNote},
    {"1/8", kEighthNote}, {"1/16", kSixteenthNote}, {"1/32", kThirtySecondNote},
};
const std::map<std::string, int> kRestCodes = {
    {"1", kWholeRest}, {"1/2", kHalfRest}, {"1/4", kQuarterRest},
    {"1/8", kEighthRest}, {"1/16", kSixteenthRest}, {"1/32", kThirtySecondRest},
};
const std::map<std::string, int> kBarCodes = {
    {"|", kBarLine}, {"||", kBarLineDouble}, {"|:", kRepeatOpen}, {":|", kRepeatClose},
};

// "C4", "F#4", "Bb3", "En5": the staff position (E3 is 1, F6 is 23) and the
// accidental sign written before it (0 for none).
bool readPitch(const std::string& t, int& position, int& accidental) {
    // The letter's index in this string is its step within the octave.
    static const std::string letters = "CDEFGAB";
    if (t.size() < 2 || t.size() > 3) return false;
    const size_t letter = letters.find(t[0]);
    if (letter == std::string::npos) return false;
    accidental = 0;
    size_t at = 1;
    // A three-character token has its accidental in the middle: "F#4", "Bb3", "En5".
    if (t.size() == 3) {
        accidental = t[1] == '#' ? kSharp : t[1] == 'b' ? kFlat : t[1] == 'n' ? kNatural : -1;
        if (accidental < 0) return false;
        at = 2;
    }
    if (t[at] < '0' || t[at] > '9') return false;
    const int octave = t[at] - '0';
    // Position 6 is C4; each letter above it one step up.
    position = 6 + (octave - 4) * 7 + static_cast<int>(letter);
    return true;
}

} // namespace

SourceMelody ParseMelodyBlock(const std::string& name, int line, const std::vector<std::string>& body,
                              std::vector<SourceError>& errors) {
    SourceMelody melody;
    melody.name = name;
    melody.line = line;
    std::optional<TempoWord> tempo;
    TempoWord key;
    bool keySeen = false;
    std::vector<int16_t> symbols;
    bool tieOpen = false;
    int tieLine = 0;
    int lastLine = line;

    for (size_t k = 0; k < body.size(); ++k) {
        // Body line k sits one line below the header, plus k.
        const int at = line + 1 + static_cast<int>(k);
        std::istringstream in(body[k]);
        std::string word;
        // Blank lines are skipped and do not move lastLine, so a "no notes" error points at the
        // last line that held a word.
        if (!(in >> word)) continue;
        lastLine = at;
        if (word == "tempo") {
            int t = 0;
            std::string rest;
            // Rejects a non-number, any further word, or a value outside 1 to kMaxTempo.
            if (!(in >> t) || (in >> rest) || t < 1 || t > kMaxTempo) {
                errors.push_back({at, "tempo is a number of quarter notes per minute, 1 to " + std::to_string(kMaxTempo)});
                continue;
            }
            // A second tempo line is reported, but its value replaces the first.
            if (tempo) errors.push_back({at, "a second tempo line"});
            tempo = TempoWord{t, 0, 0};
            continue;
        }
        if (word == "key") {
            std::string k1, rest;
            in >> k1;
            const bool ok = !(in >> rest) &&
                            (k1 == "0" || (k1.size() == 2 && k1[0] >= '1' && k1[0] <= '7' && (k1[1] == '#' || k1[1] == 'b')));
            if (!ok) {
                errors.push_back({at, "key is 0, or 1 to 7 followed by # (sharps) or b (flats): key 1#, key 3b"});
                continue;
            }
            if (keySeen) errors.push_back({at, "a second key line"});
            keySeen = true;
            // "3b" gives a count of 3 and kFlats; "0" gives no signs.
            key.count = k1 == "0" ? 0 : k1[0] - '0';
            key.kind = k1 == "0" ? 0 : k1[1] == '#' ? kSharps : kFlats;
            continue;
        }
        // Notes, rests and bar lines, any number of them on a line.
        std::istringstream tokens(body[k]);
        std::vector<std::string> list;
        for (std::string t; tokens >> t;) list.push_back(t);
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string& t = list[i];
            // Bar tokens are matched first, so "|" and the others never reach readPitch.
            if (auto bar = kBarCodes.find(t); bar != kBarCodes.end()) {
                // A tie across a bar line takes the bar line into its group.
                symbols.push_back(EncodeSymbol({kMiddleLine, bar->second, tieOpen ? kTied : 0}));
                continue;
            }
            const bool rest = t == "R" || t == "rest";
            int position = kMiddleLine, accidental = 0;
            if (!rest && !readPitch(t, position, accidental)) {
                errors.push_back({at, "\"" + t + "\" is no note (C4, F#4, Bb3, En5), rest (R) or bar line (| || |: :|)"});
                continue;
            }
            if (!rest && PositionOffset(position) < 0) {
                errors.push_back({at, "note " + t + " is outside the staff (E3 to F6)"});
                // Skips the note's length token so that it is not read as a token of its own.
                ++i;
                continue;
            }
            if (i + 1 >= list.size()) {
                errors.push_back({at, t + " needs its length on the same line (1, 1/2, 1/4, 1/8, 1/16, 1/32)"});
                continue;
            }
            std::string length = list[++i];
            bool dotted = false, tied = false;
            int articulation = kNormal;
            // Suffixes are peeled from the end in any order: "1/4.~" sets tied, then dotted, and
            // leaves "1/4".
            while (!length.empty()) {
                const char c = length.back();
                if (c == '.') dotted = true;
                else if (c == '~') tied = true;
                else if (c == '!') articulation = kDetached;
                else if (c == '_') articulation = kLegato;
                else break;
                length.pop_back();
            }
            const auto& codes = rest ? kRestCodes : kNoteCodes;
            auto code = codes.find(length);
            if (code == codes.end()) {
                // The message quotes the length token as written, suffixes included.
                errors.push_back({at, "\"" + list[i] + "\" is no length (1, 1/2, 1/4, 1/8, 1/16, 1/32; then . ~ ! or _)"});
                continue;
            }
            if (tied && rest) {
                errors.push_back({at, "a tie (~) joins notes, not rests"});
                tied = false;
            }
            // The accidental symbol comes before the note, and the dot after it, all at the note's
            // position.
            if (accidental) symbols.push_back(EncodeSymbol({position, accidental, 0}));
            // A note that closes an open tie, or opens one, is marked kTied in place of its
            // articulation.
            symbols.push_back(EncodeSymbol({position, code->second, tieOpen || tied ? kTied : articulation}));
            if (dotted) symbols.push_back(EncodeSymbol({position, kDot, 0}));
            if (tieOpen && rest) errors.push_back({at, "a tie (~) must be followed by a note"});
            // The tie stays open into the next token, even on a later line; tieLine keeps where it
            // opened for the final error.
            tieOpen = tied;
            if (tied) tieLine = at;
        }
    }
    if (tieOpen) errors.push_back({tieLine, "a tie (~) must be followed by a note"});
    // Without a tempo the melody comes back with no words.
    if (!tempo) {
        errors.push_back({line, "melody " + name + " needs a tempo line (tempo 120)"});
        return melody;
    }
    if (symbols.empty()) errors.push_back({lastLine, "melody " + name + " has no notes"});
    // The fields come from the last valid key line; with no key line they stay as TempoWord
    // constructs them.
    tempo->kind = key.kind;
    tempo->count = key.count;
    melody.words.push_back(EncodeTempo(*tempo));
    melody.words.insert(melody.words.end(), symbols.begin(), symbols.end());
    // The count includes the tempo word.
    if (static_cast<int>(melody.words.size()) > kMaxMelodyWords)
        errors.push_back({line, "melody " + name + " takes " + std::to_string(melody.words.size()) + " words; a melody holds at most " +
                                    std::to_string(kMaxMelodyWords)});
    return melody;
}

} // namespace vexlon::authoring
