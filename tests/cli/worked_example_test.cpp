// The worked example of the dialog run, made and solved with vexlon-cli.
#include "cli/cli_run.h"
#include "structure/library_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::test;

namespace {
std::string scriptPath() { return std::string(VEXLON_TEST_SOURCE_DIR) + "/cli/worked_example.sh"; }
} // namespace

TEST(WorkedExample, MadeWithTheCommandLineAndSolvedWithMark990) {
    TempDir dir;
    auto library = WriteSystemLibrary(dir.path());
    CliResult r = RunShell("SYSLIB=" + Quote(library.string()) + " bash " + Quote(scriptPath()) + " " + Quote(CliPath()) +
                               " " + Quote(dir.path().string()),
                           true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto lines = r.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), R"({"event": "result", "finished": true, "mark": 990, "correct": 1, "wrong": 4})") << r.out;
    // The screens in order: the question, the bad answer's explanation, the
    // error texts e1, e2, e2, the right answer and the last remark.
    std::vector<std::string> texts;
    for (const auto& l : lines) {
        auto at = l.find(R"("kind": "text", "name": ")");
        if (l.find(R"("event": "screen")") == std::string::npos || at == std::string::npos) continue;
        at += std::string(R"("kind": "text", "name": ")").size();
        texts.push_back(l.substr(at, l.find('"', at) - at));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "Q", "W", "E1", "E2", "E2", "R", "R3"})) << r.out;
    EXPECT_NE(r.out.find(R"({"event": "screen", "pane": "errors", "kind": "text", "name": "R", )"), std::string::npos);
}
