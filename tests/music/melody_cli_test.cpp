// vexlon-cli melody on a problem built from a source with a melody.
#include "cli/cli_run.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vexlon::test;

namespace {

// Vertex МW links melody W into the graph. W has a one-sharp key, a dotted quarter, an eighth
// before a bar line and a legato half.
const char* kSource = R"([graph]
 Т1          МW          Т2
 |           |           |
 У           ?1          П    С1

[arrows]
У -> ?1
?1 -> П
П - С1

[text 1]
Draw ethane.

[text 2]
Right.

[structure 1]
~-~

[melody W]
tempo 120
key 1#
C4 1/4. F4 1/8 | G4 1/2_
)";

// Only what the tool says on stderr.
CliResult stderrOf(const std::string& args) { return RunShell("{ " + Quote(CliPath()) + " " + args + " 2>&1 >/dev/null; }"); }

// Each test first builds kSource into m.str, and without VEXLON_CLI set every test is skipped.
struct MelodyCli : ::testing::Test {
    TempDir dir;
    std::string task = (dir / "m.str").string();
    void SetUp() override {
        if (!std::getenv("VEXLON_CLI")) GTEST_SKIP() << "VEXLON_CLI not set";
        build(kSource);
    }
    void build(const std::string& source) {
        std::ofstream(dir / "m.vxp") << source;
        CliResult built = RunCli("build " + Quote((dir / "m.vxp").string()) + " -o " + Quote(task), true);
        // An ASSERT in a void helper returns only from build, so SetUp and the test still go on.
        ASSERT_EQ(built.exitCode, 0) << built.out;
    }
};

TEST_F(MelodyCli, PrintsTheTimedNotesAsJson) {
    // Worked times at tempo 120: the C4 dotted quarter takes 750 ms, 656 sounding and 94 silent.
    // The F#4 eighth minus 1/64 takes 218 ms, so the bar's 31 ms rest starts at 968. The legato G4
    // half sounds for all 1000 ms.
    CliResult r = RunCli("melody " + Quote(task) + " W --json");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // F is sharp by the key; the note before the bar line gives 1/64 to it.
    EXPECT_EQ(r.out,
              "{\"tempo\": 120, \"notes\": ["
              "{\"note\": 60, \"start_ms\": 0, \"sound_ms\": 656, \"silent_ms\": 94}, "
              "{\"note\": 66, \"start_ms\": 750, \"sound_ms\": 191, \"silent_ms\": 27}, "
              "{\"note\": -1, \"start_ms\": 968, \"sound_ms\": 31, \"silent_ms\": 0}, "
              "{\"note\": 67, \"start_ms\": 999, \"sound_ms\": 1000, \"silent_ms\": 0}]}\n");
}

TEST_F(MelodyCli, RefusesWhatIsNoPlayableMelodyWithOneLine) {
    // Record 1 is the structure, so the tool exits 1 with one line on stderr.
    CliResult notMelody = stderrOf("melody " + Quote(task) + " 1");
    EXPECT_EQ(notMelody.exitCode, 1);
    EXPECT_EQ(notMelody.out, "vexlon-cli melody: record 1 is not a melody\n");

    // The end word overwritten: the record ends without one.
    std::fstream f(task, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // G4 1/2_ (10023) and the end word 999, little-endian.
    const size_t at = bytes.find(std::string("\x27\x27\xe7\x03", 4));
    ASSERT_NE(at, std::string::npos);
    // Skip the note word and overwrite the end word that follows it.
    f.seekp(static_cast<std::streamoff>(at + 2));
    f.write("\x2a\x17", 2); // 5930: another note
    f.close();
    CliResult noEnd = stderrOf("melody " + Quote(task) + " W --json");
    EXPECT_EQ(noEnd.exitCode, 1);
    EXPECT_EQ(noEnd.out, "vexlon-cli melody: melody W: no end word 999 within 600 words\n");
}

TEST_F(MelodyCli, LintFindsAMusicVertexWithoutAMelody) {
    // The built source passes lint before the vertex is renamed to point at record 1.
    CliResult clean = RunCli("lint " + Quote(task));
    EXPECT_EQ(clean.exitCode, 0) << clean.out;
    std::string source = kSource;
    source.replace(source.find("МW"), std::string("МW").size(), "М1");
    build(source);
    CliResult r = RunCli("lint " + Quote(task));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("music vertex М1: record 1 is not a melody"), std::string::npos) << r.out;
}

} // namespace
