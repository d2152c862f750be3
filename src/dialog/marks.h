#pragma once
// Run counters and the mark: answers are recorded once per judged step; the
// mark lines at the head of an answer's texts reward or penalise.
#include "dialog/graph.h"
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexlon::dialog {

// The value of a text's mark line from the record's first block: "@" and a
// decimal integer up to the first carriage return (or the block's end). None
// when the block has no mark line or the value is not a valid integer.
std::optional<int32_t> MarkLineValue(const storage::Block& first);

// The mark line of a resolved Text vertex, read from the task file or the
// system library.
std::optional<int32_t> TextMark(storage::EngineState& state, const DialogVertex& text);

class RunMarks {
public:
    int32_t correctCount = 0;
    int32_t wrongCount = 0;
    int32_t plusTotal = 0;
    int32_t minusTotal = 0;
    bool finished = false;
    std::chrono::system_clock::time_point startTime{};
    // Answer vertices already recorded as correct.
    std::vector<const DialogVertex*> countedAnswers;

    // One judged answer; `v` is none when nothing answered it.
    void Record(storage::EngineState& state, const DialogVertex* v);
    // The plus total while the run goes on; 1000 + the minus total once finished.
    int32_t CurrentMark() const;
    void Reset();
};

} // namespace vexlon::dialog
