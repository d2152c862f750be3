// vexlon-cli on damaged, strange and clashing files: a clear reason and the
// exit code README gives, never a loss, a hang or a false success.
#include "cli/cli_run.h"
#include "storage/safe_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace vexlon::test;
namespace fs = std::filesystem;

namespace {

// Builds the command text without running it, so a caller can put a pipe or a `timeout` in front
// and choose RunShell's stderr flag.
std::string cli(const std::string& args) { return Quote(CliPath()) + " " + args; }

// The whole file as bytes, so a test can check that a refused command left the file exactly as it
// was.
std::vector<uint8_t> bytesOf(const fs::path& p) { return vexlon::storage::ReadWholeFile(p); }

// Binary mode writes the text as given, with no newline translation.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

bool has(const CliResult& r, const std::string& what) { return r.out.find(what) != std::string::npos; }

// The commands listed by the tool's own help.
std::vector<std::string> commands() {
    std::vector<std::string> names;
    // A command is a help line that starts with exactly two spaces and then a non-space; its name
    // runs up to the next space. For example, "  inspect FILE" gives "inspect". A line with no
    // later space makes find return npos, and substr then takes the rest of the line.
    for (const auto& line : RunShell(cli("--help")).lines())
        if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

// Problem files are looked up beside the CLI binary, so VEXLON_CLI must name a path with a folder.
// The default "vexlon-cli" would give a bare relative "zaitsev.str".
fs::path shippedProblem(const std::string& name) { return fs::path(CliPath()).parent_path() / (name + ".str"); }

} // namespace

TEST(CliFiles, EveryCommandAnswersHelp) {
    const auto names = commands();
    // At least ten names keeps the loop below from passing with nothing to check if the help parse
    // finds no commands.
    ASSERT_GE(names.size(), 10u);
    for (const auto& name : names) {
        CliResult r = RunShell(cli(name + " --help"), true);
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out;
        // rfind at position 0 returning 0 means the output begins with the usage line.
        EXPECT_EQ(r.out.rfind("Usage: vexlon-cli " + name, 0), 0u) << r.out;
    }
}

TEST(CliFiles, ASaveIntoADamagedFileIsRefusedAndWritesNothing) {
    TempDir dir;
    const auto task = dir / "T.str";
    ASSERT_EQ(RunShell(cli("new " + Quote(task.string()))).exitCode, 0);
    auto bytes = bytesOf(task);
    bytes[64 + 6] = 0; // the S catalog's block count
    bytes[64 + 7] = 0;
    // The damaged bytes stay in `bytes`, so the last check can show the refused save changed
    // nothing.
    vexlon::storage::WriteWholeFile(task, bytes);
    writeText(dir / "t.txt", "Hello\n");
    // Stderr is joined so the reason for the refusal is in r.out.
    CliResult r = RunShell(cli("put-text " + Quote(task.string()) + " 1 " + Quote((dir / "t.txt").string())), true);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_TRUE(has(r, "damaged catalog")) << r.out;
    EXPECT_FALSE(has(r, "succesfully")) << r.out;
    EXPECT_FALSE(has(r, "saved text")) << r.out;
    EXPECT_EQ(bytesOf(task), bytes);
}

TEST(CliFiles, PutTextRefusesBadNamesAndZeroBytesWithTheReason) {
    TempDir dir;
    const auto task = dir / "T.str";
    ASSERT_EQ(RunShell(cli("new " + Quote(task.string()))).exitCode, 0);
    writeText(dir / "t.txt", "one\n");
    ASSERT_EQ(RunShell(cli("put-text " + Quote(task.string()) + " 1 " + Quote((dir / "t.txt").string()))).exitCode, 0);
    const auto before = bytesOf(task);
    // Each case pairs a record name, as the shell receives it, with a word the reason must
    // contain. The single quotes pass '&' and '1 X' as one argument each, and ABCD is four
    // characters long.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"'&'", "reserved"}, {"'1 X'", "blank"}, {"ABCD", "at most three"}};
    for (const auto& [name, why] : cases) {
        CliResult r = RunShell(cli("put-text " + Quote(task.string()) + " " + name + " " + Quote((dir / "t.txt").string())), true);
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_TRUE(has(r, why)) << r.out;
    }
    // The doubled backslash reaches printf as \000, so stdin gets "a", a zero byte, "b" and a
    // newline; "-" makes put-text read its text from stdin.
    CliResult nul = RunShell("printf 'a\\000b\\n' | " + cli("put-text " + Quote(task.string()) + " 2 -"), true);
    EXPECT_EQ(nul.exitCode, 2);
    EXPECT_TRUE(has(nul, "zero byte")) << nul.out;
    // This is compared with the bytes after the one good put-text, so none of the four refusals
    // wrote anything.
    EXPECT_EQ(bytesOf(task), before);
}

TEST(CliFiles, AFifoNamedLikeATaskFileNeverHangsACommand) {
    TempDir dir;
    const auto fifo = dir / "F.str";
    // Opening a named pipe for reading blocks until a writer appears, which is why every command
    // below could hang on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    writeText(dir / "t.txt", "x\n");
    const std::string f = Quote(fifo.string());
    for (const std::string& args : {"inspect " + f, "check " + f, "text " + f + " 1", "picture " + f + " +++",
                                    "lint " + f, "solve " + f, "put-text " + f + " 1 " + Quote((dir / "t.txt").string())}) {
        // timeout ends a command that hangs; its own exit code on timeout is 124, which fails the
        // check for 1 or 2.
        CliResult r = RunShell("timeout 20 " + cli(args), true);
        EXPECT_TRUE(r.exitCode == 1 || r.exitCode == 2) << args << " gave " << r.exitCode << ": " << r.out;
    }
    // No command replaced the pipe with a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(CliFiles, BuildRefusesAnOutputThatIsItsOwnAddinFileAndKeepsOutputsOfFailedBuilds) {
    TempDir dir;
    // The source problem comes from data/problems, next to the test source folder.
    const fs::path source = fs::path(VEXLON_TEST_SOURCE_DIR).parent_path() / "data" / "problems" / "zaitsev.vxp";
    const auto sta = dir / "X.sta";
    writeText(sta, "an older file");
    // A .sta output must be refused with "add-in" in the reason and no "built" line, and the old
    // content must stay.
    CliResult clash = RunShell(cli("build " + Quote(source.string()) + " -o " + Quote(sta.string())), true);
    EXPECT_EQ(clash.exitCode, 2) << clash.out;
    EXPECT_TRUE(has(clash, "add-in")) << clash.out;
    EXPECT_FALSE(has(clash, "built " + sta.string())) << clash.out;
    std::ifstream in(sta);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older file");

    // A build that fails (a record name of four characters) leaves the old output.
    const auto out = dir / "X.str";
    // A good build first, so its bytes are the reference a failed build must not touch.
    ASSERT_EQ(RunShell(cli("build " + Quote(source.string()) + " -o " + Quote(out.string()))).exitCode, 0);
    const auto built = bytesOf(out);
    std::ifstream src(source);
    std::string text(std::istreambuf_iterator<char>(src), {});
    // The shipped problem plus one text record with a four-character name, which the build must
    // reject.
    writeText(dir / "bad.vxp", text + "\n[text ABCD]\nfour letters\n");
    CliResult failed = RunShell(cli("build " + Quote((dir / "bad.vxp").string()) + " -o " + Quote(out.string())), true);
    EXPECT_NE(failed.exitCode, 0) << failed.out;
    EXPECT_EQ(bytesOf(out), built);
    // A file with ".build-" in its name would be scratch output that the failed build left behind.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".build-"), std::string::npos) << "scratch file left: " << e.path();
}

TEST(CliFiles, LintReadsTheFileAsARunWouldAndFindsWhatCannotBeSolved) {
    TempDir dir;
    const auto task = dir / "Z.str";
    fs::copy_file(shippedProblem("zaitsev"), task);
    ASSERT_EQ(RunShell(cli("lint " + Quote(task.string()))).exitCode, 0);

    // An empty drawing saved as the correct answer's structure.
    const auto empty = dir / "Empty.str";
    fs::copy_file(task, empty);
    // An empty stdin piped to draw gives an answer file with nothing drawn.
    ASSERT_EQ(RunShell("printf '' | " + cli("draw " + Quote((dir / "e.stu").string()) + " -")).exitCode, 0);
    ASSERT_EQ(RunShell(cli("put " + Quote(empty.string()) + " 1 " + Quote((dir / "e.stu").string()))).exitCode, 0);
    // Lint reports what it finds with exit 1, where refused saves above end with 2.
    CliResult hollow = RunShell(cli("lint " + Quote(empty.string())), true);
    EXPECT_EQ(hollow.exitCode, 1) << hollow.out;
    EXPECT_TRUE(has(hollow, "structure 1 is an empty drawing")) << hollow.out;

    // One damaged word: the S catalog's block count set to 0.
    auto bytes = bytesOf(task);
    const auto zeroCount = dir / "Zero.str";
    auto damaged = bytes;
    damaged[64 + 6] = damaged[64 + 7] = 0;
    vexlon::storage::WriteWholeFile(zeroCount, damaged);
    CliResult zero = RunShell(cli("lint " + Quote(zeroCount.string())), true);
    EXPECT_EQ(zero.exitCode, 1) << zero.out;
    EXPECT_TRUE(has(zero, "bad catalog size")) << zero.out;

    // Cut short at a block boundary: no longer a whole task file.
    ASSERT_GT(bytes.size(), 2816u);
    bytes.resize(2816);
    vexlon::storage::WriteWholeFile(task, bytes);
    CliResult cut = RunShell(cli("lint " + Quote(task.string())), true);
    EXPECT_EQ(cut.exitCode, 1) << cut.out;
    EXPECT_TRUE(has(cut, "cannot be read")) << cut.out;
}
