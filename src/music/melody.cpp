/*
 * Turns the 16-bit words of a melody record into timed notes, and words back into record blocks.
 * ReadMelodyWords gathers the words after the header blocks up to the end word. ScoreToNotes
 * decodes the tempo word and the symbol words and hands them to ScoreWalk, which plays them into
 * TimedNote entries with repeats played out. ScoreWalk carries the key, the measure's accidentals,
 * the sounding share and an open tie from one symbol to the next, so symbols must reach it in
 * score order.
 */
#include "music/melody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace vexlon::music {

namespace {

// Semitone offsets of positions 1 to 23, indexed by position minus 1: position 6 reads 12.
constexpr std::array<int, 23> kOffsets = {4,  5,  7,  9,  11, 12, 14, 16, 17, 19, 21, 23,
                                          24, 26, 28, 29, 31, 33, 35, 36, 38, 40, 41};

// Letters of the staff counted from E: E F G A B C D.
enum Letter { E, F, G, A, B, C, D };
// The first `count` letters of one order get the key's flat or sharp: two flats mark B and E, two
// sharps mark F and C.
constexpr std::array<int, 7> kFlatOrder = {B, E, A, D, G, C, F};
constexpr std::array<int, 7> kSharpOrder = {F, C, G, D, A, E, B};

// Position 1 is E, so position 6 gives 5 (C) and position 8 gives 0 (E again).
int letterOf(int position) { return (position - 1) % 7; }

bool isNote(int code) { return (code >= kWholeNote && code <= kSixteenthNoteDown) || code == kThirtySecondNote || code == kThirtySecondNoteDown; }
bool isBar(int code) { return code == kBarLine || code == kBarLineDouble || code == kRepeatOpen || code == kRepeatClose; }
bool isAccidental(int code) { return code == kFlat || code == kSharp || code == kNatural; }

// Length as a fraction of a whole note; 0 for symbols that take no time.
double lengthOf(int code) {
    switch (code) {
    case kWholeNote: case kWholeRest: return 1.0;
    case kHalfNote: case kHalfNoteDown: case kHalfRest: return 1.0 / 2;
    case kQuarterNote: case kQuarterNoteDown: case kQuarterRest: return 1.0 / 4;
    case kEighthNote: case kEighthNoteDown: case kEighthRest: return 1.0 / 8;
    case kSixteenthNote: case kSixteenthNoteDown: case kSixteenthRest: return 1.0 / 16;
    case kThirtySecondNote: case kThirtySecondNoteDown: case kThirtySecondRest: return 1.0 / 32;
    // A bar line takes 1/64 of a whole note as silence; Play shortens the symbol before it by as
    // much, so the measure keeps its length.
    default: return isBar(code) ? 1.0 / 64 : 0.0;
    }
}

std::optional<double> shareOf(int articulation) {
    switch (articulation) {
    case kDetached: return 0.75;
    case kNormal: return 0.875;
    case kLegato: return 1.0;
    default: return std::nullopt;
    }
}

class ScoreWalk {
public:
    // At tempo 120 a quarter lasts 500 ms and a whole note 2000 ms.
    ScoreWalk(const std::vector<Symbol>& symbols, const TempoWord& tempo, std::vector<TimedNote>& out)
        : symbols_(symbols), out_(out), whole_(60000.0 / tempo.tempo * 4) {
        key_.fill(0);
        const int count = tempo.count < 0 ? 0 : tempo.count > 7 ? 7 : tempo.count;
        for (int i = 0; i < count; ++i) {
            if (tempo.kind == kFlats) key_[kFlatOrder[i]] = -1;
            if (tempo.kind == kSharps) key_[kSharpOrder[i]] = +1;
        }
    }

    // Only one level replays: the stretch runs through Play directly, so a close met inside it is
    // not repeated again. An opening is used once, so a later close with no new opening repeats
    // from the start.
    void Run() {
        std::optional<size_t> opening;
        for (size_t i = 0; i < symbols_.size(); ++i) {
            Play(i);
            const int code = symbols_[i].code;
            if (code == kRepeatOpen) opening = i;
            if (code == kRepeatClose && i > 0) {
                // The stretch again, from the opening bar line (or the start)
                // to the symbol before this one.
                const size_t from = opening.value_or(0);
                opening.reset();
                measure_.fill(std::nullopt);
                for (size_t k = from; k < i; ++k) Play(k);
                measure_.fill(std::nullopt);
            }
        }
    }

private:
    const Symbol* next(size_t i) const { return i + 1 < symbols_.size() ? &symbols_[i + 1] : nullptr; }

    // The next symbol that takes time, past accidentals and dots, which
    // neither join nor break a tie group.
    const Symbol* nextTimed(size_t i) const {
        for (size_t k = i + 1; k < symbols_.size(); ++k)
            if (lengthOf(symbols_[k].code) > 0) return &symbols_[k];
        return nullptr;
    }

    // A measure accidental replaces the key's: with two sharps, position 6 (C, offset 12) gives
    // 13, and after a natural on C in that measure it gives 12.
    int pitch(const Symbol& s) const {
        const int offset = PositionOffset(s.position);
        if (offset < 0) return kSilence;
        const int letter = letterOf(s.position);
        return offset + measure_[letter].value_or(key_[letter]);
    }

    // With share 0.875 and 500 ms, 437.5 rounds to 438 ms sounding and 62.5 to 62 ms silent, so
    // the total stays 500 ms.
    void emit(int note, double d) {
        if (note == kSilence) {
            out_.push_back({kSilence, RoundHalfEven(d), 0});
        } else {
            out_.push_back({note, RoundHalfEven(d * share_), RoundHalfEven((1 - share_) * d)});
        }
    }

    void Play(size_t i) {
        const Symbol& s = symbols_[i];
        if (isBar(s.code)) measure_.fill(std::nullopt);
        if (isAccidental(s.code) && s.position >= 1 && s.position <= 23)
            measure_[letterOf(s.position)] = s.code == kFlat ? -1 : s.code == kSharp ? +1 : 0;
        double length = lengthOf(s.code);
        if (length == 0) return;
        const Symbol* after = next(i);
        // Both checks read the same next symbol, so at most one applies: a quarter before a bar
        // lasts 15/64, a quarter before a dot 3/8.
        if (after && isBar(after->code)) length -= 1.0 / 64;
        if (after && after->code == kDot) length *= 1.5;
        const int note = isNote(s.code) ? pitch(s) : kSilence;

        // Tied symbols add up into one entry that sounds the group's first note that is not
        // silent. A bar line takes time, so it ends the group unless it too carries kTied. The
        // entry uses the share already set, since a tied symbol sets none.
        if (s.articulation == kTied) {
            if (!tieOpen_) {
                tieOpen_ = true;
                tieNote_ = kSilence;
                tieLength_ = 0;
            }
            if (tieNote_ == kSilence) tieNote_ = note;
            tieLength_ += length;
            const Symbol* following = nextTimed(i);
            if (!following || following->articulation != kTied) {
                tieOpen_ = false;
                emit(tieNote_, whole_ * tieLength_);
            }
            return;
        }
        if (auto share = shareOf(s.articulation)) share_ = *share;
        emit(note, whole_ * length);
    }

    const std::vector<Symbol>& symbols_;
    std::vector<TimedNote>& out_;
    double whole_;
    std::array<int, 7> key_{};
    std::array<std::optional<int>, 7> measure_{};
    double share_ = 0.875; // until the score sets one
    bool tieOpen_ = false;
    int tieNote_ = kSilence;
    double tieLength_ = 0;
};

} // namespace

// Three decimal fields: 12062 gives tempo 120, kind 6 (sharps) and count 2.
TempoWord DecodeTempo(int16_t word) { return {word / 100, word / 10 % 10, word % 10}; }

int16_t EncodeTempo(const TempoWord& t) { return static_cast<int16_t>(t.tempo * 100 + t.kind * 10 + t.count); }

// Words of zero or below take no time and play nothing; 6042 gives position 6, code 204 (a quarter
// note) and articulation 2.
Symbol DecodeSymbol(int16_t word) {
    if (word <= 0) return {0, 0, 0};
    const int rest = word % 1000;
    return {word / 1000, 200 + rest / 10, rest % 10};
}

int16_t EncodeSymbol(const Symbol& s) {
    return static_cast<int16_t>(s.position * 1000 + (s.code - 200) * 10 + s.articulation);
}

int PositionOffset(int position) {
    return position >= 1 && position <= 23 ? kOffsets[static_cast<size_t>(position - 1)] : -1;
}

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Zero words are skipped. A 601st word stops reading with the end word unseen, so the end word
// counts as missing; exactly 600 words followed by the end word pass. Problems are checked in this
// order: end word, then words, then tempo.
MelodyWords ReadMelodyWords(storage::BlockFile& file, int16_t block, long endBlock) {
    MelodyWords result;
    const long blocks = endBlock >= 0 ? std::min(endBlock, file.sizeInBlocks()) : file.sizeInBlocks();
    bool ended = false, full = false;
    for (long at = static_cast<long>(block) + kMelodyHeaderBlocks; !ended && !full && at < blocks; ++at) {
        storage::Block b = file.readBlockAt(at);
        for (int k = 0; k < storage::kBlockSize && !ended && !full; k += 2) {
            const int16_t w = b.word(k);
            if (w == 0) continue;
            ended = w == kMelodyEnd;
            full = !ended && static_cast<int>(result.words.size()) == kMaxMelodyWords;
            if (!ended && !full) result.words.push_back(w);
        }
    }
    if (!ended) {
        result.problem = "no end word 999 within " + std::to_string(kMaxMelodyWords) + " words";
    } else if (result.words.empty()) {
        result.problem = "the melody has no tempo word";
    } else if (DecodeTempo(result.words.front()).tempo <= 0) {
        result.problem = "tempo word " + std::to_string(result.words.front()) + " gives no tempo";
    }
    return result;
}

TimedMelody ScoreToNotes(const std::vector<int16_t>& words) {
    TimedMelody melody;
    if (words.empty()) return melody;
    const TempoWord tempo = DecodeTempo(words.front());
    melody.tempo = tempo.tempo;
    if (tempo.tempo <= 0) return melody;
    std::vector<Symbol> symbols;
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i] != 0) symbols.push_back(DecodeSymbol(words[i]));
    ScoreWalk(symbols, tempo, melody.notes).Run();
    return melody;
}

// 32 words go in each block after the header blocks, end word included: 40 words and the end word
// fill one block and 9 words of the next.
std::vector<storage::Block> MelodyRecordBlocks(const std::vector<int16_t>& words) {
    std::vector<storage::Block> blocks(kMelodyHeaderBlocks);
    std::vector<int16_t> all = words;
    all.push_back(kMelodyEnd);
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 32 == 0) blocks.emplace_back();
        blocks.back().setWord(static_cast<int>(i % 32) * 2, all[i]);
    }
    return blocks;
}

} // namespace vexlon::music
