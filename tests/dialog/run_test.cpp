/*
 * Drives DialogRun on graphs built in memory through DialogFixture and checks what is shown, in
 * which pane, and how answers are counted. Each test writes its texts and structures into the task
 * file and links vertices with Add, Arrow and Attach. It then calls open() to resolve the graph,
 * followed by Start() and answer() in that order. answer() writes the drawn picture to the answer
 * file and runs one step: the PictureMatcher compares it with structure records, the recording
 * view logs the texts per pane, and the task adapter keeps counts and marks. Pick, which chooses a
 * text by number, is also checked directly.
 */
#include "dialog/run.h"

#include "dialog_fixture.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::dialog;
using test::DialogFixture;
using test::symbolPicture;
using Texts = std::vector<std::string>;

namespace {

// The example problem: a starting question with a text, one question with a
// correct answer, a known bad answer numbered 2, an error answer with two
// texts and a final vertex with remarks numbered 0 and 3.
struct Example : DialogFixture {
    DialogVertex *start, *q, *p, *o, *n, *f, *s1, *s2;
    Example() {
        text("A", {"Problem A"});
        text("Q", {"Question Q"});
        text("R", {"@50", "Right"});
        text("W", {"@-10", "Wrong"});
        text("E1", {"Error one"});
        text("E2", {"Error two"});
        text("R0", {"Remark zero"});
        text("R3", {"Remark three"});
        structure("S1", symbolPicture('C'));
        structure("S2", symbolPicture('N'));
        // q is numbered 1 and o is numbered 2; the worked example shows o's number added as weight
        // to the path when o is chosen.
        start = &graph.Add(kStartingQuestion);
        q = &graph.Add(kQuestion, 1);
        p = &graph.Add(kCorrectAnswer);
        o = &graph.Add(kKnownBadAnswer, 2);
        n = &graph.Add(kErrorAnswer);
        f = &graph.Add(kFinal);
        attachText(*start, "A");
        graph.Arrow(*start, *q);
        attachText(*q, "Q");
        // The correct, known bad and error answers and the final vertex all hang off q by arrows,
        // so one answer step on q can reach any of them.
        for (auto* v : {p, o, n, f}) graph.Arrow(*q, *v);
        s1 = &attachStructure(*p, "S1");
        attachText(*p, "R");
        s2 = &attachStructure(*o, "S2");
        attachText(*o, "W");
        // The error texts are numbered 1 and 2 and the final remarks 0 and 3; Pick chooses among
        // them by these numbers.
        attachText(*n, "E1", 1);
        attachText(*n, "E2", 2);
        attachText(*f, "R0", 0);
        attachText(*f, "R3", 3);
    }
};

} // namespace

TEST(DialogRun, TheWorkedExampleEndsWithMark990) {
    Example e;
    ASSERT_TRUE(e.open().ok);
    ASSERT_TRUE(e.run.Start());
    // Start walks from the starting question to q and shows both texts in the conditions pane; the
    // path then ends at q.
    EXPECT_EQ(e.view.log, (std::vector<std::string>{"conditions text A: Problem A", "conditions text Q: Question Q"}));
    e.view.texts.clear();
    ASSERT_EQ(e.run.History().size(), 2u);
    EXPECT_EQ(e.run.Path().back().vertex, e.q);

    e.view.log.clear();
    EXPECT_FALSE(e.answer(symbolPicture('N')));
    // N matches S2 on o, so W is shown in the errors pane with its mark line as written, and its
    // -10 is counted.
    EXPECT_EQ(e.view.log, (std::vector<std::string>{"errors text W: @-10 Wrong"}));
    EXPECT_EQ(e.s2->source, -1);
    auto path = e.run.Path();
    ASSERT_EQ(path.size(), 2u);
    // o is numbered 2, so weight 2 is added to the accumulators of both the starting question and
    // q.
    EXPECT_EQ(path[0].accumulator, 2);
    EXPECT_EQ(path[1].accumulator, 2);
    EXPECT_EQ(e.adapter.WrongCount(), 1);
    EXPECT_EQ(e.adapter.Marks().minusTotal, -10);
    // While the run is unfinished and only penalties exist, the shown mark stays 0.
    EXPECT_EQ(e.view.panel[3].back(), "Your Mark:0");
    e.view.texts.clear();

    // No structure is drawn as O, so each of these answers falls to the error answer n. The texts
    // shown fit thresholds 1, 2 and 3: threshold 3 finds no text numbered 3 or more, so Pick falls
    // back to the largest, E2.
    for (const char* expected : {"E1", "E2", "E2"}) {
        EXPECT_FALSE(e.answer(symbolPicture('O')));
        EXPECT_EQ(e.shownTexts(), Texts{expected});
    }
    EXPECT_EQ(e.n->counter, 4);
    // Three unrecognised answers add 1 each to q's accumulator: 2 + 3 = 5.
    EXPECT_EQ(e.run.Path()[1].accumulator, 5);

    EXPECT_TRUE(e.answer(symbolPicture('C')));
    // R3 is the final remark because no remark is numbered 5 or more, so the largest number, 3, is
    // used.
    EXPECT_EQ(e.shownTexts(), (Texts{"R", "R3"}));
    EXPECT_TRUE(e.run.StackEmpty());
    EXPECT_EQ(e.adapter.CorrectCount(), 1);
    // The four wrong answers are one known bad answer and three unrecognised ones.
    EXPECT_EQ(e.adapter.WrongCount(), 4);
    EXPECT_EQ(e.adapter.Marks().plusTotal, 50);
    // Finished with a penalty, the mark is 1000 - 10 = 990; the +50 is not added.
    EXPECT_EQ(e.adapter.CurrentMark(), 990);
    EXPECT_EQ(e.view.panel[3].back(), "Your Mark:990");
}

TEST(DialogRun, AnswersShowInTheErrorsPaneAndQuestionsInTheConditionsPane) {
    Example e;
    ASSERT_TRUE(e.open().ok);
    e.run.Start();
    e.view.log.clear();
    e.answer(symbolPicture('C'));
    // With no wrong answers the weight is 0, so the remark numbered 0 follows the right answer,
    // and both go to the errors pane.
    EXPECT_EQ(e.view.log, (std::vector<std::string>{"errors text R: @50 Right", "errors text R0: Remark zero"}));
}

TEST(DialogRun, FinalRemarkIsTheSmallestNumberAtOrAboveTheWeight) {
    // weight gathered by the question -> remark shown
    const std::vector<std::pair<int, std::string>> cases = {{0, "R0"}, {1, "R2"}, {2, "R2"}, {3, "R5"}, {5, "R5"}, {6, "R5"}};
    for (const auto& [wrongs, remark] : cases) {
        DialogFixture f;
        f.text("Q", {"q"});
        for (const char* r : {"R0", "R2", "R5"}) f.text(r, {r});
        f.structure("S1", symbolPicture('C'));
        auto& st = f.graph.Add(kStartingQuestion);
        auto& q = f.graph.Add(kQuestion, 1);
        auto& p = f.graph.Add(kCorrectAnswer);
        auto& fin = f.graph.Add(kFinal);
        f.graph.Arrow(st, q);
        f.attachText(q, "Q");
        f.graph.Arrow(q, p);
        f.graph.Arrow(q, fin);
        f.attachStructure(p, "S1");
        f.attachText(fin, "R0", 0);
        f.attachText(fin, "R2", 2);
        f.attachText(fin, "R5", 5);
        ASSERT_TRUE(f.open().ok);
        f.run.Start();
        for (int i = 0; i < wrongs; ++i) EXPECT_FALSE(f.answer(symbolPicture('X'))); // no error answer: weight 1 each
        f.shownTexts();
        EXPECT_TRUE(f.answer(symbolPicture('C')));
        // Weights 1 and 2 lead to R2 and weights 3 and 5 to R5. Weight 6 is above every number, so
        // the run falls back to the largest, R5.
        EXPECT_EQ(f.shownTexts(), Texts{remark}) << "weight " << wrongs;
    }
}

TEST(DialogRun, AQuestionWithTwoCorrectAnswersWaitsForBoth) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.text("R1", {"one"});
    f.text("R2", {"two"});
    f.structure("S1", symbolPicture('C'));
    f.structure("S2", symbolPicture('N'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion, 1);
    auto& p1 = f.graph.Add(kCorrectAnswer);
    auto& p2 = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p1);
    f.graph.Arrow(q, p2);
    f.attachStructure(p1, "S1");
    f.attachText(p1, "R1");
    f.attachStructure(p2, "S2");
    f.attachText(p2, "R2");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.shownTexts();
    // Matching the second correct answer shows its text, but q stays current because p1 is still
    // unanswered, so answer() returns false.
    EXPECT_FALSE(f.answer(symbolPicture('N')));
    EXPECT_EQ(f.shownTexts(), Texts{"R2"});
    EXPECT_EQ(f.run.Path().back().vertex, &q);
    EXPECT_TRUE(f.answer(symbolPicture('C')));
    EXPECT_EQ(f.shownTexts(), Texts{"R1"});
    EXPECT_EQ(f.adapter.CorrectCount(), 2);
}

TEST(DialogRun, ChildQuestionsAreVisitedByNumberAndNumberZeroNever) {
    DialogFixture f;
    for (const char* t : {"Q0", "Q2", "Q5"}) f.text(t, {t});
    f.structure("S0", symbolPicture('A'));
    f.structure("S2", symbolPicture('B'));
    f.structure("S5", symbolPicture('C'));
    auto& st = f.graph.Add(kStartingQuestion);
    // Added in the order 5, 0, 2 so that neither list order nor arc order helps.
    for (auto [num, name] : {std::pair{5, "5"}, std::pair{0, "0"}, std::pair{2, "2"}}) {
        auto& q = f.graph.Add(kQuestion, static_cast<int16_t>(num));
        auto& p = f.graph.Add(kCorrectAnswer);
        f.graph.Arrow(st, q);
        f.attachText(q, std::string("Q") + name);
        f.graph.Arrow(q, p);
        f.attachStructure(p, std::string("S") + name);
    }
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    // Start asks the child with the smallest non-zero number, 2; Q5 follows once Q2 is answered,
    // and the question numbered 0 is never asked.
    EXPECT_EQ(f.shownTexts(), Texts{"Q2"});
    EXPECT_FALSE(f.answer(symbolPicture('B')));
    EXPECT_EQ(f.shownTexts(), Texts{"Q5"});
    EXPECT_TRUE(f.answer(symbolPicture('C')));
    // With no final vertex, finishing the run shows no text.
    EXPECT_TRUE(f.shownTexts().empty());
}

TEST(DialogRun, AnErrorAnswerShowsItsTextsInTurnAndThenRepeatsTheLast) {
    DialogFixture f;
    f.text("Q", {"q"});
    for (const char* t : {"E1", "E2", "E3"}) f.text(t, {t});
    f.structure("S1", symbolPicture('C'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& p = f.graph.Add(kCorrectAnswer);
    auto& n = f.graph.Add(kErrorAnswer);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p);
    f.graph.Arrow(q, n);
    f.attachStructure(p, "S1");
    // The texts are attached in the order 3, 1, 2, yet they are shown by number.
    f.attachText(n, "E3", 3);
    f.attachText(n, "E1", 1);
    f.attachText(n, "E2", 2);
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.shownTexts();
    for (const char* expected : {"E1", "E2", "E3", "E3"}) {
        EXPECT_FALSE(f.answer(symbolPicture('O')));
        EXPECT_EQ(f.shownTexts(), Texts{expected});
    }
    // Every unrecognised answer counts as wrong, and once E3 is reached the largest number is
    // reused.
    EXPECT_EQ(f.adapter.WrongCount(), 4);
}

TEST(DialogRun, AFollowUpWithNothingPendingShowsOnlyItsChildQuestion) {
    DialogFixture f;
    for (const char* t : {"Q1", "Q2", "Q3"}) f.text(t, {t});
    f.structure("S1", symbolPicture('A'));
    f.structure("S3", symbolPicture('C'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q1 = f.graph.Add(kQuestion, 1);
    auto& p1 = f.graph.Add(kCorrectAnswer);
    auto& q2 = f.graph.Add(kQuestion, 1);
    auto& p2 = f.graph.Add(kCorrectAnswer);
    auto& q3 = f.graph.Add(kQuestion, 1);
    auto& p3 = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q1);
    f.attachText(q1, "Q1");
    f.graph.Arrow(q1, p1);
    f.attachStructure(p1, "S1");
    // After q1, the correct answer p1 leads to q2, whose only structure is
    // S1 again on the same vertex: already given.
    f.graph.Arrow(p1, q2);
    f.attachText(q2, "Q2");
    f.graph.Arrow(q2, p2);
    f.graph.Attach(p2, *p1.arcs.front().target); // the very Structure vertex of p1
    f.graph.Arrow(q2, q3);
    f.attachText(q3, "Q3");
    f.graph.Arrow(q3, p3);
    f.attachStructure(p3, "S3");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    EXPECT_EQ(f.shownTexts(), Texts{"Q1"});
    EXPECT_FALSE(f.answer(symbolPicture('A')));
    // q2 is entered without its text; its child q3 is asked.
    EXPECT_EQ(f.shownTexts(), Texts{"Q3"});
    EXPECT_TRUE(f.answer(symbolPicture('C')));
}

TEST(DialogRun, AfterAFollowUpTheWaitingOuterQuestionIsShownAgain) {
    DialogFixture f;
    for (const char* t : {"Q1", "Q2", "R"}) f.text(t, {t});
    f.structure("S1", symbolPicture('A'));
    f.structure("SD", symbolPicture('D'));
    f.structure("S2", symbolPicture('B'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q1 = f.graph.Add(kQuestion, 1);
    auto& p1 = f.graph.Add(kCorrectAnswer);
    // d is an additional question: its attached structure makes it a candidate answer to q1, and
    // its own arrow leads to q2.
    auto& d = f.graph.Add(kAdditionalQuestion);
    auto& q2 = f.graph.Add(kQuestion, 1);
    auto& p2 = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q1);
    f.attachText(q1, "Q1");
    f.graph.Arrow(q1, p1);
    f.attachStructure(p1, "S1");
    // An additional question: a candidate answer with a question of its own.
    f.graph.Arrow(q1, d);
    f.attachStructure(d, "SD");
    f.graph.Arrow(d, q2);
    f.attachText(q2, "Q2");
    f.graph.Arrow(q2, p2);
    f.attachStructure(p2, "S2");
    f.attachText(p2, "R");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    EXPECT_EQ(f.shownTexts(), Texts{"Q1"});
    EXPECT_FALSE(f.answer(symbolPicture('D')));
    EXPECT_EQ(f.shownTexts(), Texts{"Q2"});
    // Answering with d's structure counts as a correct answer and opens q2.
    EXPECT_EQ(f.adapter.CorrectCount(), 1);
    f.view.log.clear();
    EXPECT_FALSE(f.answer(symbolPicture('B')));
    // The explanation R, then the waiting question q1 again.
    EXPECT_EQ(f.view.log, (std::vector<std::string>{"errors text R: R", "conditions text Q1: Q1"}));
    // q1 is still open, so its own correct answer ends the run.
    EXPECT_TRUE(f.answer(symbolPicture('A')));
}

TEST(DialogRun, ACycleOfTransitionsDoesNotLoop) {
    DialogFixture f;
    for (const char* t : {"Q1", "Q2"}) f.text(t, {t});
    f.structure("S1", symbolPicture('A'));
    f.structure("S2", symbolPicture('B'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q1 = f.graph.Add(kQuestion, 1);
    auto& p1 = f.graph.Add(kCorrectAnswer);
    auto& q2 = f.graph.Add(kQuestion, 1);
    auto& p2 = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q1);
    f.attachText(q1, "Q1");
    f.graph.Arrow(q1, p1);
    f.attachStructure(p1, "S1");
    f.graph.Arrow(q1, q2);
    f.attachText(q2, "Q2");
    f.graph.Arrow(q2, p2);
    f.attachStructure(p2, "S2");
    f.graph.Arrow(q2, q1); // back to the outer question, which is on the path
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    EXPECT_EQ(f.shownTexts(), Texts{"Q1"});
    // A answers q1 and moves on to q2. The arrow from q2 back to q1 is not followed while q1 is on
    // the path, so Q1 is not asked again.
    EXPECT_FALSE(f.answer(symbolPicture('A')));
    EXPECT_EQ(f.shownTexts(), Texts{"Q2"});
    EXPECT_TRUE(f.answer(symbolPicture('B')));
}

TEST(DialogRun, AHintIsJudgedLikeAnyAnswerAndCostsItsMark) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.text("H", {"@-25", "Think of carbon"});
    f.text("R", {"@100", "Yes"});
    f.structure("S1", symbolPicture('C'));
    f.structure("HNT", test::hintPicture());
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& p = f.graph.Add(kCorrectAnswer);
    // The hint is a known bad answer numbered 0: matching it shows H and counts as wrong with a
    // mark of -25.
    auto& hint = f.graph.Add(kKnownBadAnswer, 0);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p);
    f.graph.Arrow(q, hint);
    f.attachStructure(p, "S1");
    f.attachText(p, "R");
    f.attachStructure(hint, "HNT");
    f.attachText(hint, "H");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.shownTexts();
    EXPECT_FALSE(f.answer(test::hintPicture()));
    EXPECT_EQ(f.shownTexts(), Texts{"H"});
    EXPECT_EQ(f.adapter.WrongCount(), 1);
    // With only a penalty so far the shown mark is 0; after the correct answer it becomes 1000 -
    // 25 = 975, and the +100 is not added.
    EXPECT_EQ(f.adapter.CurrentMark(), 0);
    EXPECT_TRUE(f.answer(symbolPicture('C')));
    EXPECT_EQ(f.adapter.CurrentMark(), 975);
}

TEST(DialogRun, AHintWhereNoneIsOfferedIsAnUnrecognisedAnswer) {
    Example e;
    ASSERT_TRUE(e.open().ok);
    e.run.Start();
    e.shownTexts();
    // The hint picture matches no structure in this graph, so the error answer's first text is
    // shown.
    EXPECT_FALSE(e.answer(test::hintPicture()));
    EXPECT_EQ(e.shownTexts(), Texts{"E1"});
    EXPECT_EQ(e.adapter.WrongCount(), 1);
}

TEST(DialogRun, TheSameCorrectAnswerTwiceCountsOnce) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.text("R", {"@50", "good"});
    f.structure("S1", symbolPicture('C'));
    f.structure("S2", symbolPicture('N'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& p = f.graph.Add(kCorrectAnswer);
    auto& p2 = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p);
    f.graph.Arrow(q, p2);
    f.attachStructure(p, "S1");
    f.attachText(p, "R");
    f.attachStructure(p2, "S2");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    // The first C matches p and counts. The second matches again but adds neither a count nor a
    // mark, and p2 keeps the question open until N is given.
    EXPECT_FALSE(f.answer(symbolPicture('C')));
    EXPECT_FALSE(f.answer(symbolPicture('C')));
    EXPECT_EQ(f.adapter.CorrectCount(), 1);
    EXPECT_EQ(f.adapter.CurrentMark(), 50);
    EXPECT_TRUE(f.answer(symbolPicture('N')));
    EXPECT_EQ(f.adapter.CorrectCount(), 2);
}

TEST(DialogRun, AnEmptyAnswerIsRefusedWithoutCounting) {
    Example e;
    ASSERT_TRUE(e.open().ok);
    e.run.Start();
    e.view.log.clear();
    // An empty picture is refused before judging: noAnswer is set and the refusal is logged, while
    // the wrong count and q's weight stay unchanged.
    EXPECT_FALSE(e.answer({}));
    EXPECT_TRUE(e.run.noAnswer);
    EXPECT_EQ(e.view.log, (std::vector<std::string>{"log Нет структуры !"}));
    EXPECT_EQ(e.adapter.WrongCount(), 0);
    EXPECT_EQ(e.run.Path()[1].accumulator, 0);
}

TEST(DialogRun, WithoutAnErrorAnswerAnUnrecognisedAnswerShowsNothingButCounts) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.structure("S1", symbolPicture('C'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& p = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p);
    f.attachStructure(p, "S1");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.view.log.clear();
    // With pane 0 selected, the unrecognised answer only clears that pane's grid. It still counts
    // as wrong and adds weight 1 to both path entries.
    f.adapter.SelectPane(0);
    EXPECT_FALSE(f.answer(symbolPicture('X')));
    EXPECT_EQ(f.view.log, (std::vector<std::string>{"conditions clear grid"}));
    EXPECT_EQ(f.adapter.WrongCount(), 1);
    auto path = f.run.Path();
    EXPECT_EQ(path[0].accumulator, 1);
    EXPECT_EQ(path[1].accumulator, 1);
}

TEST(DialogRun, OfTwoCandidatesOnTheSameRecordOnlyTheFirstInArcOrderIsSelected) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.text("R1", {"first"});
    f.text("R2", {"second"});
    f.structure("S1", symbolPicture('C'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& p1 = f.graph.Add(kCorrectAnswer);
    auto& p2 = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p1);
    f.graph.Arrow(q, p2); // newest arc first: p2 comes first in q's list
    f.attachStructure(p1, "S1");
    f.attachText(p1, "R1");
    f.attachStructure(p2, "S1");
    f.attachText(p2, "R2");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.shownTexts();
    f.answer(symbolPicture('C'));
    EXPECT_EQ(f.shownTexts(), Texts{"R2"});
    // Both candidates sit on the same S1 record, which is compared once; the match goes to the
    // candidate listed first in q's arcs.
    EXPECT_EQ(f.matcher.comparisons, 1);
}

TEST(DialogRun, TheGivenStructuresAttachmentsAreShownWithTheAnswerAndGoBackAfterwards) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.text("R", {"general"});
    f.text("X", {"about this structure"});
    f.structure("S1", symbolPicture('C'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& o = f.graph.Add(kKnownBadAnswer, 1);
    auto& p = f.graph.Add(kCorrectAnswer);
    f.structure("S2", symbolPicture('N'));
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, o);
    f.graph.Arrow(q, p);
    f.attachStructure(p, "S2");
    auto& s1 = f.attachStructure(o, "S1");
    // X, numbered 2, is attached to the structure s1 rather than to o, while R on o is numbered 3.
    f.attachText(o, "R", 3);
    auto& x = f.attachText(s1, "X", 2);
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.shownTexts();
    const size_t before = o.arcs.size();
    f.answer(symbolPicture('C'));
    // The structure's text competes with the answer's own, and wins by number.
    EXPECT_EQ(f.shownTexts(), Texts{"X"});
    // After the answer o keeps its arc count, and s1 still holds its two arcs, with x's arc
    // pointing at s1.
    EXPECT_EQ(o.arcs.size(), before);
    ASSERT_EQ(s1.arcs.size(), 2u);
    EXPECT_EQ(x.arcs.front().target, &s1);
}

TEST(DialogRun, AGraphWithoutAStartingQuestionDoesNotStart) {
    DialogFixture f;
    f.graph.Add(kQuestion);
    ASSERT_TRUE(f.open().ok);
    // Resolve succeeds on this graph, yet Start refuses because there is no starting question.
    EXPECT_FALSE(f.run.Start());
}

TEST(Pick, SmallestAtOrAboveTheThresholdAndTheLastListedOnTies) {
    DialogGraph g;
    auto& a = g.Add(kText, 3);
    auto& b = g.Add(kText, 1);
    auto& c = g.Add(kText, 3);
    auto& d = g.Add(kText, 7);
    std::vector<DialogVertex*> list{&a, &b, &c, &d};
    // a and c tie at 3, the smallest number at or above 2, and c is listed last. Threshold 0 picks
    // b's 1. Above every number nothing is chosen and largest gives d, and an empty list gives
    // neither.
    EXPECT_EQ(Pick(list, 2).chosen, &c);
    EXPECT_EQ(Pick(list, 0).chosen, &b);
    EXPECT_EQ(Pick(list, 8).chosen, nullptr);
    EXPECT_EQ(Pick(list, 8).largest, &d);
    EXPECT_EQ(Pick({}, 0).largest, nullptr);
}

TEST(DialogRun, TheFirstStartingQuestionInTheListStartsAndArrowHeadsAreNeverFollowed) {
    DialogFixture f;
    for (const char* t : {"A", "B", "Q"}) f.text(t, {t});
    f.structure("S1", symbolPicture('C'));
    auto& first = f.graph.Add(kStartingQuestion);
    auto& second = f.graph.Add(kStartingQuestion);
    f.attachText(first, "A");
    f.attachText(second, "B");
    auto& q = f.graph.Add(kQuestion);
    auto& p = f.graph.Add(kCorrectAnswer);
    f.attachText(q, "Q");
    f.graph.Arrow(q, p);
    f.attachStructure(p, "S1");
    // q points at the starting question: from there only the arrow's head leads to q.
    f.graph.Arrow(q, first);
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    // Only A, the first starting question's text, is shown, and the stack is empty: the head arc
    // on first does not lead to q.
    EXPECT_EQ(f.shownTexts(), Texts{"A"});
    EXPECT_TRUE(f.run.StackEmpty());
}

TEST(DialogRun, AnAnswerStepOnAFinishedRunDoesNothing) {
    Example e;
    ASSERT_TRUE(e.open().ok);
    e.run.Start();
    EXPECT_TRUE(e.answer(symbolPicture('C')));
    const auto wrong = e.adapter.WrongCount();
    // On a finished run the step returns true at once and records nothing more.
    EXPECT_TRUE(e.answer(symbolPicture('X')));
    EXPECT_EQ(e.adapter.WrongCount(), wrong);
}

TEST(DialogRun, CandidatesAreTriedInBlockOrderWhateverTheirArcOrder) {
    DialogFixture f;
    f.text("Q", {"q"});
    f.text("LOW", {"low block"});
    f.text("HI", {"high block"});
    f.structure("S1", symbolPicture('C')); // the smaller block
    f.structure("S2", symbolPicture('C'));
    f.structure("S3", symbolPicture('N'));
    auto& st = f.graph.Add(kStartingQuestion);
    auto& q = f.graph.Add(kQuestion);
    auto& low = f.graph.Add(kKnownBadAnswer);
    auto& high = f.graph.Add(kKnownBadAnswer);
    f.graph.Arrow(st, q);
    f.attachText(q, "Q");
    f.graph.Arrow(q, low);
    f.graph.Arrow(q, high); // listed first in q's arcs
    f.attachStructure(low, "S1");
    f.attachText(low, "LOW");
    f.attachStructure(high, "S2");
    f.attachText(high, "HI");
    auto& p = f.graph.Add(kCorrectAnswer);
    f.graph.Arrow(q, p);
    f.attachStructure(p, "S3");
    ASSERT_TRUE(f.open().ok);
    f.run.Start();
    f.shownTexts();
    f.answer(symbolPicture('C'));
    // S1 and S2 both hold C. S1 sits in the smaller block and is tried first, so its candidate
    // wins after one comparison, although high is listed first.
    EXPECT_EQ(f.shownTexts(), Texts{"LOW"});
    EXPECT_EQ(f.matcher.comparisons, 1);
}
