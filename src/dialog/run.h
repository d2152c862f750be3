#pragma once
// The dialog run: a path stack of visited vertices, a queue of screens to
// show and a history of question screens, driven by the student's answers.
#include "dialog/graph.h"
#include "dialog/judging.h"
#include "dialog/run_view.h"
#include "storage/engine_state.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vexlon::dialog {

// Entry codes of the path stack.
constexpr int16_t kCodeAnswered = 1000;   // + k: all expected answers given
constexpr int16_t kCodeNoAnswer = 10000;  // + k: entered without a pending answer
constexpr int16_t kCodeFinalShown = -1;

struct StackEntry {
    int16_t code = 0;
    int16_t accumulator = 0; // error weight gathered while on the stack
    DialogVertex* vertex = nullptr;
};

struct Screen {
    DialogVertex* textLike = nullptr;
    DialogVertex* pictureLike = nullptr;
    DialogVertex* owner = nullptr;
};

struct PickResult {
    DialogVertex* chosen = nullptr;  // smallest number >= the threshold
    DialogVertex* largest = nullptr; // largest number
    bool found() const { return chosen != nullptr; }
};
// Candidates in arc order; among equal numbers the one listed last wins.
PickResult Pick(const std::vector<DialogVertex*>& candidates, int threshold);

class DialogRun {
public:
    DialogRun(storage::EngineState& state, RunView& adapter, DialogGraph& graph, AnswerMatcher& matcher);

    // Shows the starting question's screens. False when the graph has no
    // Starting Question vertex.
    bool Start();
    // One answer: judge, follow the dialog, show its screens. True when the
    // run has finished.
    bool AnswerStep();
    void Free();

    bool StackEmpty() const { return stack_.size() <= 1; }
    // Entries above the sentinel, bottom first.
    std::vector<StackEntry> Path() const;
    const std::vector<std::vector<Screen>>& History() const { return history_; }

    // Run variables.
    DialogVertex* current = nullptr; // the start vertex, then the answer vertex
    DialogVertex* matched = nullptr; // the Structure vertex that matched
    bool found = false;
    bool noAnswer = false;
    bool finished = false;

private:
    void Descend(DialogVertex* p);
    void Advance();
    void EnterQuestion(DialogVertex* x);
    void Show();
    void DisplayScreen(const Screen& screen);
    void DisplayGroup(const std::vector<Screen>& group);
    void Judge();

    bool OnPath(const DialogVertex* v) const;
    void Push(int16_t code, DialogVertex* v);
    void PopToAnswered();

    storage::EngineState& state_;
    RunView& adapter_;
    DialogGraph& graph_;
    AnswerMatcher& matcher_;

    // stack_[0] is the sentinel once the first push made it.
    std::vector<StackEntry> stack_;
    std::vector<StackEntry> answered_;
    std::vector<Screen> display_;
    std::vector<std::vector<Screen>> history_; // back is the top
};

} // namespace vexlon::dialog
