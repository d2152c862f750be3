// vexlon-cli elements and constants, as an author or a script reads them.
#include "cli/cli_run.h"

#include <gtest/gtest.h>

using vexlon::test::RunCli;

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" in "aaa"
    // gives 2.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(ReferenceCli, ElementsListsAll118InNumberOrder) {
    const auto r = RunCli("elements");
    ASSERT_EQ(r.exitCode, 0);
    const auto lines = r.lines();
    // One line per element, with no title line.
    ASSERT_EQ(lines.size(), 118u);
    EXPECT_EQ(lines.front(), "1\tH\tHydrogen\t1.008");
    // Index 25 is the 26th line, iron.
    EXPECT_EQ(lines[25], "26\tFe\tIron\t55.845");
    // An unknown weight leaves the last tab-separated field empty.
    EXPECT_EQ(lines.back(), "118\tOg\tOganesson\t");
}

TEST(ReferenceCli, OneElementAsThePanelsShowIt) {
    // The shell passes ' c ' as one argument with spaces and lower case, and it still finds
    // carbon.
    const auto r = RunCli("elements ' c '");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("C  Carbon  ( Non-Metal )\nAtomic Number: 6\nAtomic Weight (u): 12.011\n"), std::string::npos)
        << r.out;
    // A property with no value still prints its label, followed by an empty value.
    EXPECT_NE(r.out.find("\nHeat of Fusion (kJ/mol):\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nThe oxide is mildly acidic.\nCrystals are hexagonal.\n"), std::string::npos) << r.out;
    EXPECT_EQ(RunCli("elements Xx").exitCode, 2);
}

TEST(ReferenceCli, JsonKeepsDigitsAndWritesUnknownAsNull) {
    const auto fluorine = RunCli("elements F --json");
    ASSERT_EQ(fluorine.exitCode, 0);
    // The weight keeps all its digits and is not rounded.
    EXPECT_NE(fluorine.out.find("\"ATOMWEIGHT\": 18.998403162,"), std::string::npos) << fluorine.out;
    EXPECT_NE(fluorine.out.find("\"TITLE\": \"Fluorine\""), std::string::npos);
    const auto og = RunCli("elements Og --json");
    EXPECT_NE(og.out.find("\"ATOMWEIGHT\": null,"), std::string::npos) << og.out;
    // No unknown value may show up as zero.
    EXPECT_EQ(og.out.find(": 0,"), std::string::npos) << og.out;
    EXPECT_EQ(Occurrences(RunCli("elements --json").out, "\"ELEMENT\":"), 118u);
}

TEST(ReferenceCli, ConstantsAsNameValuePairs) {
    const auto r = RunCli("constants --json");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(Occurrences(r.out, "\"NAME\":"), 10u);
    EXPECT_NE(r.out.find("{\"NAME\": \"Speed of Light Vacuo (c)\", \"VALUE\": \"299 792 458 m/s\"}"), std::string::npos)
        << r.out;
    // The plain listing names the gas constant, followed by a tab, on three lines.
    EXPECT_EQ(Occurrences(RunCli("constants").out, "Molar Gas Constant (R)\t"), 3u);
}
