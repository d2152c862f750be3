/*
 * Gives each test a temporary folder that holds SYSTEM.BIB, built in SetUp from system.vxp in the
 * data directory, plus helpers that build a source into a task file and lint one. build() and
 * lint() depend on SetUp having succeeded, since both use the library it writes. The fixture's own
 * state does the building, while lint() opens the library in a fresh state and closes it again
 * before returning.
 */
#pragma once
// The shipped system library, built into a private folder, with problems
// built from sources beside it and linted against it.
#include "authoring/builder.h"
#include "authoring/lint.h"
#include "authoring/problem_source.h"
#include "storage/libraries.h"
#include "test_util.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vexlon::test {

// Reads in binary mode so that every byte, line endings included, reaches the parser unchanged.
inline std::string ReadWholeText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BuiltLibraryFixture : ::testing::Test {
    // Declared before state and library, so the folder exists before they are built from its path.
    TempDir dir;
    storage::EngineState state{dir.path()};
    std::filesystem::path library = dir / "SYSTEM.BIB";
    void SetUp() override {
        std::vector<authoring::SourceError> errors;
        authoring::ProblemSource src =
            authoring::ParseProblemSource(ReadWholeText(VEXLON_DATA_DIR "/system/system.vxp"), errors);
        ASSERT_TRUE(errors.empty());
        ASSERT_TRUE(authoring::BuildLibrary(state, src, library, errors)) << (errors.empty() ? "" : errors[0].message);
        // Later builds through this state find the system library at this path.
        state.SystemLibraryPath = library;
    }
    std::vector<authoring::SourceError> build(const std::string& text, const std::filesystem::path& out) {
        std::vector<authoring::SourceError> errors;
        authoring::ProblemSource src = authoring::ParseProblemSource(text, errors);
        // Building is skipped when parsing fails, so the result holds the errors of whichever
        // stage failed; an empty result means the task file was written.
        if (errors.empty()) authoring::BuildProblem(state, src, out, errors);
        return errors;
    }
    std::vector<std::string> lint(const std::filesystem::path& task) {
        // A separate state keeps lint apart from the fixture's state. Only each finding's message
        // is kept; whether it was a warning is dropped.
        storage::EngineState s(dir.path());
        EXPECT_TRUE(storage::OpenLibraries(s, library));
        std::vector<std::string> out;
        for (const auto& f : authoring::LintTask(s, task)) out.push_back(f.what);
        storage::CloseLibraries(s);
        return out;
    }
};

} // namespace vexlon::test
