/*
 * Reads the answer picture from block 0 of the answer file into answer_ on each ReadAnswer; each
 * Matches call then compares a stored record against it, using the identity chosen at
 * construction.
 */
#include "dialog/structure_matcher.h"

namespace vexlon::dialog {

AnswerMatcher::Reading StructureMatcher::ReadAnswer(storage::EngineState& state) {
    state.AnswerFile.seek(0);
    answer_ = structure::ReadJudgedAnswer(state, structure::ReadPictureEntries(state.AnswerFile), identity_);
    if (!answer_.reading.ok) return Reading::Unreadable;
    return answer_.reading.graph.Empty() ? Reading::Empty : Reading::Ready;
}

bool StructureMatcher::Matches(storage::EngineState& state, storage::BlockFile& file, int16_t block) {
    return structure::MatchesStoredJudged(state, answer_, file, block, identity_);
}

} // namespace vexlon::dialog
