// Judging one answer: the candidates of the waiting question in block order.
#include "dialog/judging.h"

#include "dialog/run_view.h"
#include "dialog/run.h"
#include "storage/codepage.h"
#include "storage/errors.h"

#include <algorithm>

namespace vexlon::dialog {

namespace {
struct Candidate {
    DialogVertex* answer;
    DialogVertex* structure;
};

// Candidates of the waiting vertex in the order they are tried: by block,
// each block once, the first met in arc order winning.
std::vector<Candidate> candidatesOf(const DialogVertex& waiting) {
    // Each transition to an answer candidate adds one pair for every structure attached to that
    // candidate, in arc order.
    std::vector<Candidate> all;
    for (const DialogArc& t : waiting.arcs) {
        if (t.type != kTransition || !InSet(t.target->kind, LetterSet::AnswerCandidates)) continue;
        for (const DialogArc& a : t.target->arcs)
            if (a.type == kAttachment && a.target->kind == kStructure) all.push_back({t.target, a.target});
    }
    // stable_sort orders by block and keeps arc order among equal blocks, so the first pair met
    // wins: blocks 40, 12, 40 are tried as 12 then 40.
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate& x, const Candidate& y) { return x.structure->reference < y.structure->reference; });
    std::vector<Candidate> tried;
    for (const Candidate& c : all) {
        // References of 1 or less are skipped. A structure reached through two candidates is tried
        // once, while the same block number in the library and in the task file counts as two.
        if (c.structure->reference <= 1) continue;
        bool seen = std::any_of(tried.begin(), tried.end(), [&](const Candidate& t) {
            return t.structure->reference == c.structure->reference && t.structure->inLibrary == c.structure->inLibrary;
        });
        if (!seen) tried.push_back(c);
    }
    return tried;
}
} // namespace

void DialogRun::Judge() {
    DialogVertex* waiting = stack_.back().vertex;
    current = nullptr;
    matched = nullptr;
    AnswerMatcher::Reading reading;
    try {
        // An I/O error while reading the answer counts as an unreadable answer, with no status
        // message.
        reading = matcher_.ReadAnswer(state_);
    } catch (const storage::EngineIoError&) {
        reading = AnswerMatcher::Reading::Unreadable;
    }
    if (reading == AnswerMatcher::Reading::Unreadable) {
        noAnswer = true;
        return;
    }
    if (reading == AnswerMatcher::Reading::Empty) {
        state_.ShowStatus(storage::Cp866("Нет структуры !"), 0, false, 0);
        noAnswer = true;
        return;
    }
    noAnswer = false;
    found = false;
    Candidate hit{nullptr, nullptr};
    try {
        for (const Candidate& c : candidatesOf(*waiting)) {
            storage::BlockFile& file = c.structure->inLibrary ? state_.LibObjects : state_.TaskMain;
            if (matcher_.Matches(state_, file, c.structure->reference)) {
                found = true;
                hit = c;
                break;
            }
        }
    } catch (...) {
        // FreeAnswer runs on both the throwing and the normal path, so the answer read is released
        // whatever Matches does.
        matcher_.FreeAnswer();
        throw;
    }
    matcher_.FreeAnswer();

    if (found) {
        current = hit.answer;
        matched = hit.structure;
        // One structure drawn satisfies the whole answer vertex.
        for (const DialogArc& a : current->arcs)
            if (a.type == kAttachment && a.target->kind == kStructure) {
                // Every structure attached to the matched answer is marked given, not only the one
                // that matched.
                a.target->source = -1;
                a.target->given = true;
            }
    } else {
        // With no match, the first Error Answer reached by a transition becomes current, if there
        // is one.
        for (const DialogArc& t : waiting->arcs) {
            if (t.type == kTransition && t.target->kind == kErrorAnswer) {
                current = t.target;
                break;
            }
        }
    }

    if (current && InSet(current->kind, LetterSet::NegativeAnswers)) {
        // A negative answer adds its number to every stack entry but the first, e.g. number 3
        // raises each accumulator by 3.
        for (size_t i = 1; i < stack_.size(); ++i)
            stack_[i].accumulator = storage::add16(stack_[i].accumulator, current->number);
    } else if (!current) {
        // When nothing matched and no Error Answer exists, each accumulator but the first grows by
        // 1 and the pane's grid is cleared.
        for (size_t i = 1; i < stack_.size(); ++i) stack_[i].accumulator = storage::add16(stack_[i].accumulator, 1);
        if (TaskPane* pane = adapter_.CurrentPane()) pane->ClearGrid();
    }
    // The answer is recorded even when current is null.
    adapter_.RecordAnswer(state_, current);
}

} // namespace vexlon::dialog
