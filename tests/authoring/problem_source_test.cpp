/*
 * Tests ParseProblemSource: its block kinds, the lines its errors name, and how graph vertices,
 * slashes and check steps are read. Errors carry 1-based source lines and do not stop the parse,
 * so one call collects all of them. Errors in arrow names come after the other errors, as the
 * expected order shows.
 */
#include "authoring/problem_source.h"

#include <gtest/gtest.h>

using namespace vexlon::authoring;

TEST(ProblemSource, ReadsEveryKindOfBlock) {
    // Lines starting with # outside a text are comments, but inside [text 1] the # line is kept as
    // text.
    const char* text = R"(# Ethanol
[authors]
A. Teacher

[graph]
  Т1        Т2
  |         |
  У         П   С1
# arrows follow
[arrows]
У -> П
П - С1

[structure 1]
H3C-CH2-OH

[text 1]
@10
Draw C_2H_5OH.
# not a comment in a text
[mask for 1]
H3C-..-OH
)";
    std::vector<SourceError> errors;
    ProblemSource s = ParseProblemSource(text, errors);
    ASSERT_TRUE(errors.empty()) << errors[0].line << ": " << errors[0].message;
    ASSERT_TRUE(s.authors);
    EXPECT_EQ(s.authors->lines, std::vector<std::string>{"A. Teacher"});
    ASSERT_TRUE(s.graph);
    ASSERT_EQ(s.graph->drawing.lines.size(), 4u); // two short attachments, one arrow, one long attachment
    const ArtLine& arrow = s.graph->drawing.lines[2];
    EXPECT_EQ(arrow.kind, 255);
    // Graph coordinates are one more than the string index: У at index 2 and П at index 12 give x
    // 3 and 13.
    EXPECT_EQ(arrow.x1, 3);
    EXPECT_EQ(arrow.x2, 13);
    // The П - С1 line in [arrows] is a plain attachment of kind 1.
    EXPECT_EQ(s.graph->drawing.lines[3].kind, 1);
    ASSERT_EQ(s.structures.size(), 1u);
    EXPECT_EQ(s.structures[0].drawing.lines.size(), 2u);
    ASSERT_EQ(s.texts.size(), 1u);
    EXPECT_EQ(s.texts[0].lines.size(), 3u);
    ASSERT_EQ(s.masks.size(), 1u);
    EXPECT_EQ(s.masks[0].owner, "1");
}

TEST(ProblemSource, ErrorsNameTheirLines) {
    const char* text = "stray\n[graph]\n  У   ?1\n[arrows]\nУ -> ?2\nУ => ?1\n[structure]\n[structure A]\nC-\n[structure A]\nC\n[bogus x]\n";
    std::vector<SourceError> errors;
    ParseProblemSource(text, errors);
    std::vector<int> lines;
    for (const auto& e : errors) lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 6, 7, 10, 12, 5}));
}

TEST(ProblemSource, RepeatedVertexIsNamedByItsOrdinal) {
    const char* text = "[graph]\n  П     П\n\n\n  У\n[arrows]\nУ -> П\nУ -> П#2\nУ -> П#3\n";
    std::vector<SourceError> errors;
    ProblemSource s = ParseProblemSource(text, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 9);
    ASSERT_EQ(s.graph->drawing.lines.size(), 2u);
    EXPECT_EQ(s.graph->drawing.lines[0].x2, 3);
    EXPECT_EQ(s.graph->drawing.lines[1].x2, 9);
}

TEST(ProblemSource, NumbersAfterASlashBelongToTheVertex) {
    // /2 and /5 stay part of their vertices as cells, so only the | below Т3 becomes a line. The /
    // at index 4 of the first row is the cell at (5,1).
    const char* text = "[graph]\n  Т3/2  С@AB/5\n  |\n  Н\n";
    std::vector<SourceError> errors;
    ProblemSource s = ParseProblemSource(text, errors);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    EXPECT_EQ(s.graph->drawing.lines.size(), 1u); // only the attachment
    EXPECT_EQ(s.graph->drawing.cellAt(5, 1)->code, '/');
}

TEST(ProblemSource, ShowsLinesBelongToTheStepBeforeThem) {
    const char* text = "[answer a]\n~\n[check c]\nshows 1\nanswer a\nshows 3\nshows @VAL\nhint\nexpect finished mark 0 correct 0 wrong 0\n";
    std::vector<SourceError> errors;
    ProblemSource s = ParseProblemSource(text, errors);
    ASSERT_EQ(errors.size(), 1u); // the first "shows" has no step before it
    EXPECT_EQ(errors[0].line, 4);
    ASSERT_EQ(s.checks.size(), 1u);
    ASSERT_EQ(s.checks[0].steps.size(), 2u);
    EXPECT_EQ(s.checks[0].steps[0].shows, (std::vector<std::pair<std::string, int>>{{"3", 6}, {"@VAL", 7}}));
    EXPECT_TRUE(s.checks[0].steps[1].shows.empty());
}
