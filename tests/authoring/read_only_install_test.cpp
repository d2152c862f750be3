// A shared installation: the program's folder and its files may be read but
// not written. Every shipped problem must still be solved along its [check]
// paths, by the engine and by vexlon-cli, and a save must say it lacks write
// access. Run as root, the test drops to the user nobody in a child process.
#include "authoring/check_runner.h"
#include "authoring/object_save.h"
#include "authoring/problem_source.h"
#include "storage/errors.h"
#include "storage/safe_file.h"
#include "test_util.h"

#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexlon;
namespace fs = std::filesystem;

namespace {

struct Problem {
    std::string name;
    authoring::ProblemSource source;
};

std::vector<Problem> shippedProblems() {
    std::vector<Problem> out;
    for (const auto& e : fs::directory_iterator(fs::path(VEXLON_DATA_DIR) / "problems")) {
        if (e.path().extension() != ".vxp") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<authoring::SourceError> errors;
        out.push_back({e.path().stem().string(), authoring::ParseProblemSource(text.str(), errors)});
    }
    return out;
}

// Everything the child finds wrong, one line each, back to the parent.
struct Report {
    int fd;
    int failures = 0;
    void fail(const std::string& line) {
        ++failures;
        std::string l = line + "\n";
        if (::write(fd, l.data(), l.size()) < 0) {}
    }
};

void solveReadOnly(const fs::path& install, const std::vector<Problem>& problems, Report& report) {
    const fs::path task0 = install / (problems.front().name + ".str");
    const int probe = ::open(task0.c_str(), O_WRONLY);
    if (probe >= 0 || errno != EACCES) {
        report.fail("the installation is writable here; the test proves nothing");
        return;
    }
    char pattern[] = "/tmp/vexlon-ro-XXXXXX";
    if (!::mkdtemp(pattern)) {
        report.fail("no working folder");
        return;
    }
    const fs::path work = pattern;
    const fs::path library = install / "SYSTEM.BIB";
    for (const Problem& p : problems) {
        const fs::path task = install / (p.name + ".str");
        if (p.source.checks.empty()) report.fail(p.name + ": no [check] path to walk");
        for (const auto& check : p.source.checks) {
            authoring::CheckResult r = authoring::RunCheck(p.source, check, task, library, work);
            if (!r.passed(check)) {
                std::string log;
                for (const auto& l : r.log) log += " | " + l;
                report.fail(p.name + " check " + check.name + " fails read-only" + log);
            }
        }
        test::CliResult cli = test::RunShell(test::Quote((install / "vexlon-cli").string()) + " solve " + test::Quote(task.string()) +
                                             " --hint --system-library " + test::Quote(library.string()));
        if (cli.exitCode != 0 || cli.out.find("screen conditions") == std::string::npos)
            report.fail(p.name + ": vexlon-cli solve fails read-only (exit " + std::to_string(cli.exitCode) + ")");
    }
    // Authoring needs write access and says so.
    storage::RecordingSink sink;
    storage::EngineState state(work, &sink);
    state.SystemLibraryPath = library;
    try {
        authoring::SaveText(state, task0, "1", {"x"});
        report.fail("a save into the read-only installation succeeded");
    } catch (const storage::EngineIoError& e) {
        if (std::string(e.what()).find("permission denied") == std::string::npos)
            report.fail(std::string("a refused save does not say why: ") + e.what());
    }
    fs::remove_all(work);
}

} // namespace

TEST(ReadOnlyInstall, EveryShippedProblemIsSolvedFromFilesThatCannotBeWritten) {
    const std::vector<Problem> problems = shippedProblems();
    ASSERT_FALSE(problems.empty());
    test::TempDir dir;
    const fs::path install = dir / "vexlon";
    fs::create_directories(install);
    for (const auto& e : fs::directory_iterator(VEXLON_RUNTIME_DIR)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".str" && ext != ".sta" && e.path().filename() != "SYSTEM.BIB") continue;
        fs::copy_file(e.path(), install / e.path().filename());
        ASSERT_EQ(::chmod((install / e.path().filename()).c_str(), 0444), 0);
    }
    // The program comes with the installation, so that the user below can run
    // it wherever the build lives.
    fs::copy_file(test::CliPath(), install / "vexlon-cli");
    ASSERT_EQ(::chmod((install / "vexlon-cli").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(install.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        Report report{pipeFds[1]};
        // Root may write anything: become a user who may not.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            report.fail("cannot become the user nobody");
        else
            solveReadOnly(install, problems, report);
        ::_exit(report.failures == 0 ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    ASSERT_EQ(::chmod(install.c_str(), 0755), 0); // so that the folder can be removed
}
