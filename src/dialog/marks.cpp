/*
 * Parses the mark line of a text record and keeps the counters of one run. MarkLineValue reads
 * "@", optional spaces, an optional sign and decimal digits from a record's first block, and
 * TextMark fetches that block from the library or task texts. RunMarks::Record counts each judged
 * answer and adds the marks of the answer's attached Text vertices to plusTotal or minusTotal,
 * every sum passing through add32.
 */
#include "dialog/marks.h"

#include "storage/errors.h"

#include <algorithm>
#include <limits>

namespace vexlon::dialog {

namespace {
int32_t add32(int32_t a, int32_t b) {
    // Sums in 64 bits so that an int32 overflow is caught and thrown rather than wrapped.
    long long s = static_cast<long long>(a) + b;
    if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
        throw storage::EngineRangeError("mark total out of range");
    return static_cast<int32_t>(s);
}
} // namespace

std::optional<int32_t> MarkLineValue(const storage::Block& first) {
    if (first.bytes[0] != '@') return std::nullopt;
    int at = 1;
    while (at < storage::kBlockSize && first.bytes[at] == ' ') ++at;
    bool negative = false;
    // The sign must follow the spaces directly: "@ -7" parses, but "@- 7" does not, because the
    // space after the sign then fails the digit test.
    if (at < storage::kBlockSize && (first.bytes[at] == '-' || first.bytes[at] == '+')) negative = first.bytes[at++] == '-';
    long long value = 0;
    int digits = 0;
    for (; at < storage::kBlockSize; ++at) {
        uint8_t c = first.bytes[at];
        if (c == 13 || c == 0) break;
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stops before the value can grow without bound; 2147483648 is let through so that
        // "-2147483648" fits, and the range check below rejects it when positive.
        if (value > 2147483648LL) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> TextMark(storage::EngineState& state, const DialogVertex& text) {
    storage::BlockFile& slot = text.source == -1 ? state.LibTexts : state.TaskTexts;
    return MarkLineValue(slot.readBlockAt(text.reference));
}

void RunMarks::Record(storage::EngineState& state, const DialogVertex* v) {
    const bool wrong = v == nullptr || InSet(v->kind, LetterSet::NegativeAnswers);
    if (!wrong) {
        // A correct vertex is counted once, and a repeat adds neither to correctCount nor its
        // marks again; wrong answers count every time.
        if (std::find(countedAnswers.begin(), countedAnswers.end(), v) != countedAnswers.end()) return;
        correctCount = add32(correctCount, 1);
        countedAnswers.push_back(v);
    } else {
        wrongCount = add32(wrongCount, 1);
    }
    if (!v) return;
    for (const DialogArc& arc : v->arcs) {
        if (arc.type != kAttachment || arc.target->kind != kText) continue;
        std::optional<int32_t> mark = TextMark(state, *arc.target);
        if (!mark) continue;
        if (*mark > 0)
            plusTotal = add32(plusTotal, *mark);
        else
            minusTotal = add32(minusTotal, *mark);
    }
}

// Example: a minusTotal of -150 reads as 850 once the run is finished.
int32_t RunMarks::CurrentMark() const { return finished ? add32(1000, minusTotal) : plusTotal; }

void RunMarks::Reset() {
    correctCount = wrongCount = plusTotal = minusTotal = 0;
    countedAnswers.clear();
    startTime = std::chrono::system_clock::now();
}

} // namespace vexlon::dialog
