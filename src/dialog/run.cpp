/*
 * Walks the dialog graph as a stack of vertices and turns what it reaches into screens. Start and
 * AnswerStep call Descend, which pushes a vertex, queues one screen of its best text-like and
 * picture-like attachments and descends into those. When nothing is left to show, Advance climbs
 * the stack: it enters the next numbered Question, shows a Final, or pops finished entries into
 * answered_, and it stops at a question still waiting for a structure answer. Show then displays
 * the queued screens and keeps question groups in history_, dropping those of answered questions.
 */
#include "dialog/run.h"

#include "dialog/run_view.h"
#include "storage/picture.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/text_record.h"

#include <algorithm>
#include <iterator>

namespace vexlon::dialog {

using storage::add16;

// Example: numbers 2, 5, 5, 9 with threshold 4 give the second 5 as chosen, since <= lets a later
// equal number replace it, and 9 as largest; threshold 10 gives no chosen.
PickResult Pick(const std::vector<DialogVertex*>& candidates, int threshold) {
    PickResult r;
    for (DialogVertex* c : candidates) {
        if (c->number >= threshold && (!r.chosen || c->number <= r.chosen->number)) r.chosen = c;
        if (!r.largest || c->number >= r.largest->number) r.largest = c;
    }
    return r;
}

DialogRun::DialogRun(storage::EngineState& state, RunView& adapter, DialogGraph& graph, AnswerMatcher& matcher)
    : state_(state), adapter_(adapter), graph_(graph), matcher_(matcher) {}

std::vector<StackEntry> DialogRun::Path() const {
    if (stack_.empty()) return {};
    return {stack_.begin() + 1, stack_.end()};
}

bool DialogRun::OnPath(const DialogVertex* v) const {
    for (size_t i = 1; i < stack_.size(); ++i)
        if (stack_[i].vertex == v) return true;
    return false;
}

void DialogRun::Push(int16_t code, DialogVertex* v) {
    // The sentinel has a null vertex and kEndCode as its accumulator; it stays at index 0, so
    // StackEmpty, Path and OnPath can ignore it.
    if (stack_.empty()) stack_.push_back({0, storage::kEndCode, nullptr});
    stack_.push_back({code, 0, v});
}

// Pops the top; a Starting Question goes to the answered-questions list.
void DialogRun::PopToAnswered() {
    StackEntry top = stack_.back();
    stack_.pop_back();
    if (top.vertex->kind == kStartingQuestion) answered_.push_back(top);
}

void DialogRun::Free() {
    stack_.clear();
    answered_.clear();
    display_.clear();
    history_.clear();
    current = matched = nullptr;
    found = noAnswer = finished = false;
}

bool DialogRun::Start() {
    Free();
    current = graph_.First(kStartingQuestion);
    if (!current) return false;
    Descend(current);
    Show();
    return true;
}

void DialogRun::Descend(DialogVertex* p) {
    // A vertex already on the path is not entered again, which stops cycles; the walk goes on from
    // the top instead.
    if (OnPath(p)) {
        Advance();
        return;
    }
    // Read before the push, because a Final's threshold is the accumulator of the entry it was
    // reached from.
    const StackEntry before = stack_.empty() ? StackEntry{0, storage::kEndCode, nullptr} : stack_.back();
    Push(0, p);
    std::vector<DialogVertex*> textLike, pictureLike;
    for (const DialogArc& arc : p->arcs) {
        if (arc.type != kAttachment || OnPath(arc.target)) continue;
        if (IsTextLike(arc.target->kind)) textLike.push_back(arc.target);
        else if (IsPictureLike(arc.target->kind)) pictureLike.push_back(arc.target);
    }
    const int threshold = p->kind == kFinal ? before.accumulator : p->counter;
    PickResult a = Pick(textLike, threshold);
    PickResult b = Pick(pictureLike, threshold);
    DialogVertex* ta = a.chosen;
    DialogVertex* pb = b.chosen;
    // Final and Error Answer vertices fall back to their highest-numbered attachment, so they show
    // something whenever they have one.
    if (p->kind == kFinal || p->kind == kErrorAnswer) {
        if (!ta) ta = a.largest;
        if (!pb) pb = b.largest;
    }
    // With nothing to show, p stays on the stack and Advance decides where the walk goes from it.
    if (!ta && !pb) {
        Advance();
        return;
    }
    // Each showing raises the counter, which becomes the next threshold: with counter 0 the
    // smallest number >= 0 is shown, and next time the smallest >= 1.
    if (p->kind == kErrorAnswer) p->counter = add16(p->counter, 1);
    display_.push_back({ta, pb, p});
    if (ta) Descend(ta);
    if (pb) Descend(pb);
}

void DialogRun::Advance() {
    if (StackEmpty()) return;
    StackEntry& s = stack_.back();
    DialogVertex* v = s.vertex;
    if (v->kind == kStructure) {
        stack_.pop_back();
        return;
    }
    if (s.code < 0) {
        PopToAnswered();
        Advance();
        return;
    }
    // Below kCodeAnswered the expected answers are not yet all given: if any Correct Answer
    // transition still has an ungiven Structure attachment, the run waits here for the next
    // answer.
    if (s.code < kCodeAnswered) {
        for (const DialogArc& t : v->arcs) {
            if (t.type != kTransition || t.target->kind != kCorrectAnswer) continue;
            for (const DialogArc& at : t.target->arcs)
                if (at.type == kAttachment && at.target->kind == kStructure && !at.target->given) return;
        }
        if (v->kind == kQuestion) {
            s.code = add16(s.code, kCodeAnswered);
            answered_.push_back(s);
        }
    }
    std::vector<DialogVertex*> questions;
    for (const DialogArc& t : v->arcs)
        if (t.type == kTransition && t.target->kind == kQuestion) questions.push_back(t.target);
    // The low three digits hold the number of the last question entered from here. Example: code
    // 1003 looks for the smallest number >= 4, and choosing 7 makes the code 1007.
    PickResult next = Pick(questions, s.code % 1000 + 1);
    if (next.found()) {
        s.code = add16(storage::mul16(s.code / 1000, 1000), next.chosen->number);
        EnterQuestion(next.chosen);
        return;
    }
    // Entries pushed by EnterQuestion end here once no further question remains, skipping both the
    // Final and answered_.
    if (s.code >= kCodeNoAnswer) {
        stack_.pop_back();
        Advance();
        return;
    }
    // The first Final transition is shown, and code -1 sends this entry to answered_ when the walk
    // returns to it.
    for (const DialogArc& t : v->arcs) {
        if (t.type == kTransition && t.target->kind == kFinal) {
            s.code = kCodeFinalShown;
            Descend(t.target);
            return;
        }
    }
    PopToAnswered();
    Advance();
}

// A question expecting a structure answer is descended into and shown. Any other question is
// pushed with kCodeNoAnswer, and only its follow-on questions are walked, without a screen of its
// own.
void DialogRun::EnterQuestion(DialogVertex* x) {
    if (OnPath(x)) {
        Advance();
        return;
    }
    for (const DialogArc& t : x->arcs) {
        if (t.type != kTransition || t.target->kind != kCorrectAnswer) continue;
        for (const DialogArc& at : t.target->arcs) {
            if (at.type == kAttachment && at.target->kind == kStructure && !at.target->given) {
                Descend(x);
                return;
            }
        }
    }
    Push(kCodeNoAnswer, x);
    Advance();
}

void DialogRun::Show() {
    for (const Screen& s : display_) DisplayScreen(s);
    if (StackEmpty()) return;
    const bool questionShown =
        std::any_of(display_.begin(), display_.end(), [](const Screen& s) { return s.owner->kind == kQuestion; });
    bool removed = false;
    if (!answered_.empty()) {
        // For each answered entry, the latest group opened by that vertex leaves history_;
        // std::next(it).base() is the forward iterator of the element it points to.
        for (const StackEntry& e : answered_) {
            for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
                if (!it->empty() && it->front().owner == e.vertex) {
                    history_.erase(std::next(it).base());
                    break;
                }
            }
        }
        answered_.clear();
        removed = true;
    }
    // The waiting question's group, noted before new groups are pushed.
    std::optional<std::vector<Screen>> waiting;
    // Taken after those removals, so this is the latest group still open.
    if (!history_.empty()) waiting = history_.back();
    bool pushed = false;
    std::vector<Screen> group;
    // Screens before the first question-like owner are explanations, which are shown but never
    // kept; each question-like owner starts a new group.
    bool explanation = true;
    auto close = [&] {
        if (group.empty()) return;
        if (!explanation) {
            history_.push_back(group);
            pushed = true;
        }
        group.clear();
    };
    for (const Screen& s : display_) {
        if (IsQuestionLike(s.owner->kind)) {
            close();
            explanation = false;
        }
        group.push_back(s);
    }
    close();
    // When questions were answered but no new question screen came up, the group of the question
    // still open is displayed again.
    if (removed && !questionShown && !pushed && waiting) DisplayGroup(*waiting);
    display_.clear();
}

void DialogRun::DisplayGroup(const std::vector<Screen>& group) {
    for (const Screen& s : group) DisplayScreen(s);
}

namespace {
ShownRecord shown(const DialogVertex& v) {
    return {v.kind, storage::TrimmedName(v.nameCode), v.reference, v.source == -1};
}
} // namespace

void DialogRun::DisplayScreen(const Screen& screen) {
    // Question-like owners write into the conditions pane and all others into the errors pane; a
    // missing pane or media view skips that part.
    adapter_.SelectPane(IsQuestionLike(screen.owner->kind) ? RunView::kConditionsPane
                                                           : RunView::kErrorsPane);
    TaskPane* pane = adapter_.CurrentPane();
    MediaView* media = adapter_.Media();
    if (DialogVertex* a = screen.textLike) {
        const bool library = a->source == -1;
        if (a->kind == kText) {
            storage::TextLines lines = storage::ReadTextLines(library ? state_.LibTexts : state_.TaskTexts, a->reference);
            if (pane) pane->LoadText(lines, shown(*a));
        } else if (a->kind == kMusic) {
            if (state_.SoundOn && media) media->PlayMusic(shown(*a));
        } else if (a->kind == kSpectrumIrUv && !library) {
            if (adapter_.Ask("Show Spectr?") && media) media->ShowSpectrum(shown(*a));
        }
    }
    if (DialogVertex* b = screen.pictureLike) {
        const bool library = b->source == -1;
        if (b->kind == kFilm) {
            if (media) media->PlayFilm(shown(*b), static_cast<long>(b->reference) * storage::kBlockSize);
        } else if (b->kind == kSpectrumNmr) {
            if (!library && media) media->ShowSpectrum(shown(*b));
        } else if (b->kind == kPicture) {
            // The З letter names no resolved record and is not drawn.
            adapter_.ChooseMask(b->reference);
            storage::BlockFile& file = library ? state_.LibObjects : state_.TaskMain;
            file.seek(b->reference);
            storage::ReadPictureResult picture = storage::ReadPicture(file);
            if (pane) {
                pane->ClearGrid();
                pane->ShowPicture(picture.items, shown(*b));
            }
        }
    }
}

bool DialogRun::AnswerStep() {
    if (StackEmpty()) return true;
    Judge();
    if (noAnswer || !current) return false;

    // The arcs of the structure given join those of its answer vertex for
    // this step, and go back afterwards.
    struct MovedArcs {
        DialogVertex* from = nullptr;
        DialogVertex* to = nullptr;
        size_t count = 0;
        size_t before = 0; // how many of them stood before the arc back to `to`
        // Runs whenever AnswerStep returns, even through an exception, and undoes the move. The
        // first count arcs of to go back to from, and their partners point to from again; the
        // first before of them go in front of the arc back to to, and the rest go after it.
        ~MovedArcs() {
            if (!from || count == 0) return;
            std::list<DialogArc> back, after;
            back.splice(back.end(), to->arcs, to->arcs.begin(), std::next(to->arcs.begin(), static_cast<long>(count)));
            for (DialogArc& a : back)
                if (a.partner) a.partner->target = from;
            after.splice(after.end(), back, std::next(back.begin(), static_cast<long>(before)), back.end());
            auto keep = std::find_if(from->arcs.begin(), from->arcs.end(), [&](const DialogArc& a) { return a.target == to; });
            from->arcs.splice(keep, back);
            from->arcs.splice(keep == from->arcs.end() ? keep : std::next(keep), after);
        }
    } moved;
    // Example: matched arcs a, b, K, c, where K leads to current, give before 2 and taken a, b, c,
    // which go to the head of current's arcs; the destructor restores a, b, K, c. Splicing leaves
    // the iterator keep valid.
    if (found && matched) {
        auto keep = std::find_if(matched->arcs.begin(), matched->arcs.end(),
                                 [&](const DialogArc& a) { return a.target == current; });
        moved.from = matched;
        moved.to = current;
        moved.before = static_cast<size_t>(std::distance(matched->arcs.begin(), keep));
        std::list<DialogArc> taken;
        taken.splice(taken.end(), matched->arcs, matched->arcs.begin(), keep);
        if (keep != matched->arcs.end()) taken.splice(taken.end(), matched->arcs, std::next(keep), matched->arcs.end());
        moved.count = taken.size();
        for (DialogArc& a : taken)
            if (a.partner) a.partner->target = current;
        current->arcs.splice(current->arcs.begin(), taken);
    }
    Descend(current);
    Show();
    finished = StackEmpty();
    return finished;
}

} // namespace vexlon::dialog
