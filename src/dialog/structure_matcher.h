#pragma once
// Judging's comparison on structure graphs: the answer is read once with its
// checks and key; each candidate is compared by key, then in full.
#include "dialog/judging.h"
#include "structure/recognition.h"

namespace vexlon::dialog {

class StructureMatcher : public AnswerMatcher {
public:
    Reading ReadAnswer(storage::EngineState& state) override;
    bool Matches(storage::EngineState& state, storage::BlockFile& file, int16_t block) override;
    void FreeAnswer() override { answer_ = {}; }

private:
    structure::AnswerReading answer_;
};

} // namespace vexlon::dialog
