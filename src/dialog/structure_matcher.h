#pragma once
// Judging's comparison on structure graphs: the answer is read once with its
// checks, key and molecule; each candidate is compared by key, then in full,
// and, by chemical identity, as a molecule.
#include "dialog/judging.h"
#include "structure/stored_structure.h"

namespace vexlon::dialog {

class StructureMatcher : public AnswerMatcher {
public:
    explicit StructureMatcher(structure::Identity identity = structure::Identity::Chemical) : identity_(identity) {}
    Reading ReadAnswer(storage::EngineState& state) override;
    bool Matches(storage::EngineState& state, storage::BlockFile& file, int16_t block) override;
    void FreeAnswer() override { answer_ = {}; }

private:
    structure::Identity identity_;
    structure::JudgedAnswer answer_;
};

} // namespace vexlon::dialog
