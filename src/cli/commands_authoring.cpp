// vexlon-cli commands for authors: build a problem or the system library
// from its source, and lint a built problem.
#include "authoring/builder.h"
#include "authoring/check_runner.h"
#include "authoring/lint.h"
#include "authoring/problem_source.h"
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "storage/engine_state.h"
#include "storage/libraries.h"
#include "storage/task_file.h"

#include <fstream>
#include <algorithm>
#include <iostream>
#include <sstream>

namespace vexlon::cli {

using namespace vexlon::storage;

namespace {

// The file is read whole in binary. Every parse error is printed to stderr as path:line: message,
// then one UsageError gives the count, so a source with errors is never returned.
authoring::ProblemSource readSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<authoring::SourceError> errors;
    authoring::ProblemSource source = authoring::ParseProblemSource(text.str(), errors);
    if (!errors.empty()) {
        for (const auto& e : errors) std::cerr << path << ":" << e.line << ": " << e.message << "\n";
        throw UsageError(std::to_string(errors.size()) + " error(s) in " + path);
    }
    return source;
}

int cmdBuild(const Args& a) {
    const std::string& sourcePath = a.at(0, "SOURCE");
    std::string out = a.value("-o");
    if (out.empty()) throw UsageError("give the output file with -o");
    authoring::ProblemSource source = readSource(sourcePath);
    PrivateFolder home;
    EngineState state(home.path());
    std::vector<authoring::SourceError> errors;
    bool library = a.has("--library");
    bool ok;
    // A library build needs no system library. A problem build needs an existing one, found
    // through --system-library or the runtime folder.
    if (library) {
        ok = authoring::BuildLibrary(state, source, out, errors);
    } else {
        state.SystemLibraryPath = SystemLibrary(a);
        if (!FileExists(state.SystemLibraryPath))
            throw UsageError("no system library at " + state.SystemLibraryPath.string() + " (give --system-library)");
        ok = authoring::BuildProblem(state, source, out, errors);
    }
    // Everything in errors is printed whether or not the build succeeded.
    for (const auto& e : errors) std::cerr << sourcePath << ":" << e.line << ": " << e.message << "\n";
    if (!ok) throw UsageError("not built: " + std::to_string(errors.size()) + " error(s)");
    std::cout << "built " << out << "\n";
    // Checks run only with --check and never for a library build.
    if (!a.has("--check") || library) return kExitOk;

    int failed = 0;
    for (const auto& check : source.checks) {
        // Each check gets a fresh PrivateFolder, removed at the end of the iteration, so no files
        // carry over from one check to the next.
        PrivateFolder work;
        authoring::CheckResult r = authoring::RunCheck(source, check, out, SystemLibrary(a), work.path());
        bool passed = r.passed(check);
        // Counts failed checks; each failure prints the expected values, then the missing and log
        // lines indented.
        failed += !passed;
        std::cout << (passed ? "ok    " : "FAIL  ") << "check " << check.name << ": "
                  << (r.finished ? "finished" : "not finished") << ", mark " << r.mark << ", correct " << r.correct
                  << ", wrong " << r.wrong;
        if (!passed)
            std::cout << " (expected " << (check.expectFinished ? "finished" : "not finished") << ", mark "
                      << check.expectMark << ", correct " << check.expectCorrect << ", wrong " << check.expectWrong << ")";
        std::cout << "\n";
        if (!passed) {
            for (const auto& l : r.missing) std::cout << "        " << l << "\n";
            for (const auto& l : r.log) std::cout << "        " << l << "\n";
        }
    }
    // Exit code 1 when any check failed, else 0.
    return failed ? kExitNegative : kExitOk;
}

int cmdLint(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    // Built only for its checks; a file that fails them throws before any library is opened.
    ReadOnlyTask check(task); // refuses what is no task file
    PrivateFolder home;
    EngineState state(home.path());
    std::filesystem::path lib = SystemLibrary(a);
    // The libraries must be open before LintTask and are closed right after it.
    if (!OpenLibraries(state, lib)) throw UsageError("no system library at " + lib.string() + " (give --system-library)");
    std::vector<authoring::LintFinding> findings = authoring::LintTask(state, task);
    CloseLibraries(state);
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("task", task).key("findings").beginArray();
        for (const auto& f : findings) {
            j.beginObject().field("text", f.what);
            if (f.warning) j.field("warning", true);
            // A negative x means the finding has no position.
            if (f.x >= 0) j.field("x", f.x).field("y", f.y);
            j.endObject();
        }
        j.endArray().endObject();
        std::cout << j.str() << "\n";
    } else {
        for (const auto& f : findings) {
            std::cout << task << ": " << (f.warning ? "warning: " : "") << f.what;
            if (f.x >= 0) std::cout << " (at " << f.x << "," << f.y << ")";
            std::cout << "\n";
        }
        if (findings.empty()) std::cout << task << ": no findings\n";
    }
    // Only findings that are not warnings give exit code 1; warnings alone exit 0.
    const bool failed = std::any_of(findings.begin(), findings.end(), [](const auto& f) { return !f.warning; });
    return failed ? kExitNegative : kExitOk;
}

} // namespace

// In each entry, the first set lists flags without values and the second lists options that take a
// value.
std::vector<Command> AuthoringCommands() {
    return {
        {"build", "build SOURCE -o OUT [--library] [--check] [--system-library PATH]",
         "build a problem (or with --library the system library) from its source; --check walks its [check] paths",
         {"--library", "--check"}, {"-o", "--system-library"}, cmdBuild},
        {"lint", "lint TASK.str [--json] [--system-library PATH]",
         "report every finding that would keep a problem from opening, judging or ending as meant",
         {"--json"}, {"--system-library"}, cmdLint},
    };
}

} // namespace vexlon::cli
