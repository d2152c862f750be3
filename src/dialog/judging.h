#pragma once
// Judging decides which vertex answers the drawn structure: the candidate
// structures of the waiting question are compared with the answer in block
// order, keys first.
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <cstdint>

namespace vexlon::dialog {

// Reads the answer from the answer structure file and compares it with stored
// structures. The real one works on structure graphs and keys; tests may
// stand in their own.
class AnswerMatcher {
public:
    enum class Reading { Unreadable, Empty, Ready };
    virtual ~AnswerMatcher() = default;
    // Reads the answer from block 0 of the state's answer file (with the
    // answer checks, which show their own messages).
    virtual Reading ReadAnswer(storage::EngineState& state) = 0;
    // Whether the structure record starting at `block` of `file` (its key
    // block, then the picture) equals the answer read last.
    virtual bool Matches(storage::EngineState& state, storage::BlockFile& file, int16_t block) = 0;
    virtual void FreeAnswer() = 0;
};

} // namespace vexlon::dialog
