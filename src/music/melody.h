#pragma once
// Melody records: a score of 16-bit symbol words, and the timed notes it
// plays as.
#include "storage/block_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexlon::music {

// Two header blocks come before the words; playback skips them.
constexpr int kMelodyHeaderBlocks = 2;
constexpr int16_t kMelodyEnd = 999;
constexpr int kMaxMelodyWords = 600;
// The note number sent is the semitone offset plus this.
constexpr int kMidiNoteBase = 48;
constexpr int kSilence = -1;

// Symbol codes (the middle digits of a symbol word plus 200).
enum SymbolCode : int {
    kWholeNote = 201,
    kHalfNote = 202, kHalfNoteDown = 203,
    kQuarterNote = 204, kQuarterNoteDown = 205,
    kEighthNote = 206, kEighthNoteDown = 207,
    kSixteenthNote = 208, kSixteenthNoteDown = 209,
    kWholeRest = 210, kHalfRest = 211, kQuarterRest = 212, kEighthRest = 213, kSixteenthRest = 214,
    kFlat = 215, kSharp = 216, kNatural = 217,
    kThirtySecondNote = 224, kThirtySecondNoteDown = 225,
    kThirtySecondRest = 226,
    kBarLine = 227, kBarLineDouble = 237, kRepeatOpen = 239, kRepeatClose = 241,
    kDot = 246,
};

// Articulation digits: the share of a note's length that sounds.
enum Articulation : int { kDetached = 1, kNormal = 2, kLegato = 3, kTied = 6 };

// Key signature kinds of the tempo word.
constexpr int kFlats = 5;
constexpr int kSharps = 6;

struct TempoWord {
    int tempo = 0; // quarter notes per minute
    int kind = 0;  // kFlats, kSharps or anything else for none
    int count = 0; // accidentals in the key signature
};
TempoWord DecodeTempo(int16_t word);
int16_t EncodeTempo(const TempoWord& t);

struct Symbol {
    int position = 0; // staff position 1 (E) to 23 (F)
    int code = 0;
    int articulation = 0;
};
Symbol DecodeSymbol(int16_t word);
int16_t EncodeSymbol(const Symbol& s);

// The semitone offset of a staff position (position 6, C, is 12), or -1
// outside 1 to 23.
int PositionOffset(int position);

// The words of a melody: the tempo word first, without the end word.
struct MelodyWords {
    std::vector<int16_t> words;
    std::string problem; // empty when the record holds a playable melody
};

// Reads the melody at `block` (its header blocks included) up to the end
// word. No end word within the first 600 words, or the file (or the record,
// when `endBlock` is given) ending first, is a problem; so is a tempo of
// zero or less.
MelodyWords ReadMelodyWords(storage::BlockFile& file, int16_t block, long endBlock = -1);

// One note of the melody as it is played: `note` is the semitone offset
// with its accidental (kSilence for a rest, a bar line or an unplayable
// symbol).
struct TimedNote {
    int note = kSilence;
    int soundMs = 0;
    int silentMs = 0;
    friend bool operator==(const TimedNote&, const TimedNote&) = default;
};

struct TimedMelody {
    int tempo = 0;
    std::vector<TimedNote> notes;
};

// The score walked into timed notes, repeats played out. `words` starts
// with the tempo word; a melody with no tempo gives no notes.
TimedMelody ScoreToNotes(const std::vector<int16_t>& words);

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundHalfEven(double value);

// The blocks of a melody record: the two header blocks (zero words, which
// also make the record read as a melody), then the words and the end word.
std::vector<storage::Block> MelodyRecordBlocks(const std::vector<int16_t>& words);

} // namespace vexlon::music
