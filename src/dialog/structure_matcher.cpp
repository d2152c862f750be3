#include "dialog/structure_matcher.h"

#include "structure/stored_structure.h"

namespace vexlon::dialog {

AnswerMatcher::Reading StructureMatcher::ReadAnswer(storage::EngineState& state) {
    answer_ = structure::ReadAnswer(state, state.AnswerFile, 0, true, true);
    if (!answer_.ok) return Reading::Unreadable;
    return answer_.graph.Empty() ? Reading::Empty : Reading::Ready;
}

bool StructureMatcher::Matches(storage::EngineState& state, storage::BlockFile& file, int16_t block) {
    return structure::MatchesStored(state, answer_, file, block);
}

} // namespace vexlon::dialog
