/*
 * Checks MarkLineValue, which reads the integer on an "@" line at the start of a block. It also
 * checks how the task adapter turns the marks on answer texts into counts and into the shown mark.
 * The Answers fixture writes texts with positive, negative and non-numeric mark lines and attaches
 * them to answer vertices. Each test opens the task before recording answers.
 */
#include "dialog/marks.h"

#include "dialog_fixture.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::dialog;
using test::DialogFixture;

namespace {
// Copies at most the first 64 bytes of the text into a block; the remaining bytes keep the Block's
// default contents.
storage::Block blockOf(const std::string& bytes) {
    storage::Block b;
    for (size_t i = 0; i < bytes.size() && i < 64; ++i) b.bytes[i] = static_cast<uint8_t>(bytes[i]);
    return b;
}
} // namespace

TEST(MarkLine, ValueUpToTheFirstCarriageReturn) {
    // A value is read only when "@" is the very first byte and the digits after it end at a
    // carriage return or at the block's end. Any other character, no digits at all, or a value
    // beyond int32 gives no value.
    const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
        {"@50\r\nText", 50},
        {"@-10\r\n", -10},
        {"@0\r\n", 0},
        {"@1000", 1000},              // no line end: up to the block's end
        {"@abc\r\n", std::nullopt},   // not an integer
        {"@5x\r\n", std::nullopt},
        {"@\r\n", std::nullopt},
        {"50\r\n", std::nullopt},     // no "@"
        {" @50\r\n", std::nullopt},
        {"@99999999999\r\n", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(MarkLineValue(blockOf(text)), value) << text;
    // A mark line filling the whole block.
    EXPECT_EQ(MarkLineValue(blockOf("@" + std::string(62, '0') + "7")), 7);
}

namespace {
// The mark lines are G +50 and G2 +25 on the correct answer (75 in all), B -50 on the known bad
// answer numbered 2, B2 -25 on the error answer, and a line of letters on the additional question.
struct Answers : DialogFixture {
    DialogVertex *good, *bad, *bad2, *letters;
    Answers() {
        text("G", {"@50", "good"});
        text("G2", {"@25", "also"});
        text("B", {"@-50", "bad"});
        text("B2", {"@-25", "worse"});
        text("L", {"@ten", "letters"});
        good = &graph.Add(kCorrectAnswer);
        attachText(*good, "G");
        attachText(*good, "G2");
        bad = &graph.Add(kKnownBadAnswer, 2);
        attachText(*bad, "B");
        bad2 = &graph.Add(kErrorAnswer);
        attachText(*bad2, "B2");
        letters = &graph.Add(kAdditionalQuestion);
        attachText(*letters, "L");
    }
};
} // namespace

TEST(RunMarks, PenaltiesMakeTheFinalMarkWhateverThePositives) {
    Answers a;
    ASSERT_TRUE(a.open().ok);
    a.adapter.RecordAnswer(a.state, a.good);
    a.adapter.RecordAnswer(a.state, a.bad);
    a.adapter.RecordAnswer(a.state, a.bad2);
    // Before the end the shown mark is the positive total, 50 + 25 = 75. Once the run is finished
    // it becomes 1000 plus the penalties, 1000 - 50 - 25 = 925, and the 75 no longer counts.
    EXPECT_EQ(a.adapter.CurrentMark(), 75);
    a.adapter.SetFinished(true);
    EXPECT_EQ(a.adapter.CurrentMark(), 925);
    EXPECT_EQ(a.view.panel[3].back(), "Your Mark:925");
}

TEST(RunMarks, OnlyPenaltiesShowZeroUntilTheEnd) {
    Answers a;
    ASSERT_TRUE(a.open().ok);
    a.adapter.RecordAnswer(a.state, a.bad);
    EXPECT_EQ(a.view.panel[3].back(), "Your Mark:0");
    EXPECT_EQ(a.adapter.WrongCount(), 1);
}

TEST(RunMarks, CorrectAnswersCountOnceAndWrongOnesEveryTime) {
    Answers a;
    ASSERT_TRUE(a.open().ok);
    for (int i = 0; i < 2; ++i) a.adapter.RecordAnswer(a.state, a.good);
    for (int i = 0; i < 3; ++i) a.adapter.RecordAnswer(a.state, a.bad2);
    a.adapter.RecordAnswer(a.state, nullptr);
    // The two identical correct answers count once, so plus stays at 75. Three error answers give
    // 3 × -25 = -75, and the null answer adds a fourth wrong count with no mark.
    EXPECT_EQ(a.adapter.CorrectCount(), 1);
    EXPECT_EQ(a.adapter.WrongCount(), 4);
    EXPECT_EQ(a.adapter.Marks().plusTotal, 75);
    EXPECT_EQ(a.adapter.Marks().minusTotal, -75);
}

TEST(RunMarks, AMarkLineOfLettersChangesNothing) {
    Answers a;
    ASSERT_TRUE(a.open().ok);
    a.adapter.RecordAnswer(a.state, a.letters);
    // A mark line of letters adds nothing to either total, yet the additional question still
    // counts as a correct answer.
    EXPECT_EQ(a.adapter.CorrectCount(), 1);
    EXPECT_EQ(a.adapter.Marks().plusTotal, 0);
    EXPECT_EQ(a.adapter.Marks().minusTotal, 0);
}

TEST(RunMarks, ResetStartsAgain) {
    Answers a;
    ASSERT_TRUE(a.open().ok);
    a.adapter.RecordAnswer(a.state, a.good);
    a.adapter.Reset();
    EXPECT_EQ(a.adapter.CorrectCount(), 0);
    // Reset also clears the list of counted answers, so the same answer counts again afterwards.
    EXPECT_TRUE(a.adapter.Marks().countedAnswers.empty());
    a.adapter.RecordAnswer(a.state, a.good);
    EXPECT_EQ(a.adapter.CorrectCount(), 1);
}
