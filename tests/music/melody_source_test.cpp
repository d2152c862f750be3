// [melody] blocks of a problem source: the words they make and the
// mistakes they report.
#include "authoring/problem_source.h"
#include "music/melody.h"

#include <gtest/gtest.h>

using namespace vexlon::authoring;

namespace {

// Returns only the errors; out, when given, receives the parsed source.
std::vector<SourceError> parse(const std::string& text, ProblemSource* out = nullptr) {
    std::vector<SourceError> errors;
    ProblemSource src = ParseProblemSource(text, errors);
    if (out) *out = src;
    return errors;
}

TEST(MelodySource, NotesRestsBarsAndSignsBecomeWords) {
    ProblemSource src;
    // One melody shows every word kind: comment, tempo, key, sharp and flat signs, dotted, tied,
    // legato and detached lengths, a rest and each bar line form.
    const auto errors = parse("[melody W]\n"
                              "# a comment\n"
                              "tempo 120\n"
                              "key 1#\n"
                              "C4 1/4  F#4 1/8. |\n"
                              "R 1/4  Bb3 1/2~ | B3 1/4 :|\n"
                              "E3 1/16_ F6 1/32! || |: G4 1\n",
                              &src);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    ASSERT_EQ(src.melodies.size(), 1u);
    EXPECT_EQ(src.melodies[0].name, "W");
    const std::vector<int16_t> expected = {
        12061,                    // tempo 120, one sharp
        6042,                     // C4 quarter, normal
        9160, 9062, 9460,         // sharp sign, F4 eighth, dot
        12270,                    // bar line
        12122,                    // quarter rest
        5150, 5026,               // flat sign, B3 half tied
        12276,                    // the bar line inside the tie
        5046,                     // the tie's last note
        12410,                    // closing repeat
        1083, 23241,              // E3 sixteenth legato, F6 thirty-second detached
        12370, 12390, 10012,      // double bar, opening repeat, G4 whole
    };
    EXPECT_EQ(src.melodies[0].words, expected);
}

TEST(MelodySource, MistakesNameTheirLines) {
    struct Case {
        const char* body;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"C4 1/4", 1, "melody W needs a tempo line (tempo 120)"},
        {"tempo 0\nC4 1/4", 2, "tempo is a number of quarter notes per minute, 1 to 326"},
        {"tempo 90\nkey 8#\nC4 1/4", 3, "key is 0, or 1 to 7 followed by # (sharps) or b (flats): key 1#, key 3b"},
        {"tempo 90\nH4 1/4", 3, "\"H4\" is no note (C4, F#4, Bb3, En5), rest (R) or bar line (| || |: :|)"},
        {"tempo 90\nC7 1/4", 3, "note C7 is outside the staff (E3 to F6)"},
        {"tempo 90\nD3 1/4", 3, "note D3 is outside the staff (E3 to F6)"},
        {"tempo 90\nC4 1/3", 3, "\"1/3\" is no length (1, 1/2, 1/4, 1/8, 1/16, 1/32; then . ~ ! or _)"},
        {"tempo 90\nC4\n1/4", 3, "C4 needs its length on the same line (1, 1/2, 1/4, 1/8, 1/16, 1/32)"},
        {"tempo 90\nC4 1/4~", 3, "a tie (~) must be followed by a note"},
        {"tempo 90\nC4 1/4~ | R 1/4", 3, "a tie (~) must be followed by a note"},
        {"tempo 90\nR 1/4~ C4 1/4", 3, "a tie (~) joins notes, not rests"},
        {"tempo 90\nkey 0", 3, "melody W has no notes"},
    };
    // Only the first error of each body is checked, with its message and line.
    for (const Case& c : cases) {
        const auto errors = parse(std::string("[melody W]\n") + c.body + "\n");
        ASSERT_FALSE(errors.empty()) << c.body;
        EXPECT_EQ(errors[0].message, c.message) << c.body;
        EXPECT_EQ(errors[0].line, c.line) << c.body;
    }
}

TEST(MelodySource, AMelodyHoldsAtMost600Words) {
    // The tempo line is one word and each C4 1/4 adds one more. So 1 + 599 = 600 words fit, and
    // one more line gives 601.
    std::string body = "[melody W]\ntempo 90\n";
    for (int i = 0; i < 599; ++i) body += "C4 1/4\n";
    EXPECT_TRUE(parse(body).empty());
    const auto errors = parse(body + "C4 1/4\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "melody W takes 601 words; a melody holds at most 600");
}

TEST(MelodySource, AMelodySharesItsNameWithTheObjects) {
    const auto errors = parse("[structure W]\n~-~\n[melody W]\ntempo 90\nC4 1/4\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 3);
}

} // namespace
