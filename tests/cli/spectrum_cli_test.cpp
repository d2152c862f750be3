// vexlon-cli spectrum and render on the spectra of a problem built from its source.
#include "cli_run.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vexlon::test;

namespace {

// Builds the problem's task file with the build command into a private folder for each test. A
// failed build is only recorded together with the CLI output, so construction goes on and the
// later commands fail on their own.
struct BuiltProblem {
    TempDir dir;
    // Members are initialised in declaration order, so dir already exists when task is formed from
    // it.
    std::string task = (dir / "ester.str").string();
    BuiltProblem() {
        CliResult r = RunCli("build " + Quote(std::string(VEXLON_TEST_SOURCE_DIR) + "/spectra/ethyl-acetate.vxp") +
                             " -o " + Quote(task), true);
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
};

} // namespace

TEST(SpectrumCommand, PrintsTheSpectrumAsTheViewsReadIt) {
    BuiltProblem p;
    CliResult mass = RunCli("spectrum " + Quote(p.task) + " M --json");
    ASSERT_EQ(mass.exitCode, 0);
    // The mass spectrum is all lines and no points. The expected output puts lower at 0, upper at
    // 88 (the highest line position) and full_scale at 100 (the largest intensity).
    EXPECT_EQ(mass.out,
              "{\"kind\": \"mass\", \"lines\": [{\"position\": 15, \"intensity\": 6}, {\"position\": 27, \"intensity\": 8}, "
              "{\"position\": 29, \"intensity\": 19}, {\"position\": 42, \"intensity\": 8}, {\"position\": 43, "
              "\"intensity\": 100}, {\"position\": 45, \"intensity\": 16}, {\"position\": 61, \"intensity\": 14}, "
              "{\"position\": 70, \"intensity\": 12}, {\"position\": 73, \"intensity\": 5}, {\"position\": 88, "
              "\"intensity\": 8}], \"points\": [], \"lower\": 0, \"upper\": 88, \"full_scale\": 100}\n");
    // The range line's bounds with 6 % of their width added on each side.
    CliResult proton = RunCli("spectrum " + Quote(p.task) + " H --json");
    ASSERT_EQ(proton.exitCode, 0);
    // -0.3 and 5.3 come from bounds 0 and 5, whose width of 5 gives a margin of 0.3 on each side.
    EXPECT_NE(proton.out.find("\"lower\": -0.3, \"upper\": 5.3, \"full_scale\": 3}"), std::string::npos) << proton.out;
    CliResult ir = RunCli("spectrum " + Quote(p.task) + " IR --json");
    ASSERT_EQ(ir.exitCode, 0);
    // rfind at position 0 is a prefix test: the IR spectrum has points instead of lines, starting
    // at x 0, and no bounds or scale.
    EXPECT_EQ(ir.out.rfind("{\"kind\": \"ir\", \"lines\": [], \"points\": [{\"x\": 0, \"y\": ", 0), 0u) << ir.out;
    EXPECT_NE(ir.out.find("\"lower\": null, \"upper\": null, \"full_scale\": null}"), std::string::npos);
}

TEST(SpectrumCommand, FailuresGiveTheEngineMessagesAndExitOne) {
    BuiltProblem p;
    const struct {
        std::string name, stderrText;
    } cases[] = {
        {"1", "Неправильный тип спектра A\nBad Spectrum Data\n"}, // text 1 is no spectrum
        {"XYZ", "No such Spectrum in the Task File\n"},
    };
    for (const auto& c : cases) {
        CliResult out = RunCli("spectrum " + Quote(p.task) + " " + c.name + " --json");
        EXPECT_EQ(out.exitCode, 1) << c.name;
        EXPECT_EQ(out.out, "") << c.name;
        // stderr is duplicated onto the captured pipe before stdout is sent to /dev/null, so only
        // the error text is compared. Swapping the two redirections would capture nothing.
        CliResult err = RunShell("(" + Quote(CliPath()) + " spectrum " + Quote(p.task) + " " + c.name + " 2>&1 >/dev/null)");
        EXPECT_EQ(err.out, c.stderrText) << c.name;
    }
}

TEST(SpectrumCommand, RenderDrawsAStoredSpectrum) {
    BuiltProblem p;
    for (const char* name : {"H", "M", "C", "IR", "UV"}) {
        const std::string png = (p.dir / (std::string(name) + ".png")).string();
        CliResult r = RunCli("render " + Quote(p.task + ":" + name) + " -o " + Quote(png) + " --json");
        ASSERT_EQ(r.exitCode, 0) << name;
        EXPECT_NE(r.out.find("\"width\": "), std::string::npos);
        std::ifstream in(png, std::ios::binary);
        char sig[4] = {};
        in.read(sig, 4);
        // A PNG file starts with one non-text byte followed by the letters PNG, so bytes 1 to 3
        // are compared. sig starts zeroed, so a short or missing file fails the check.
        EXPECT_EQ(std::string(sig + 1, 3), "PNG") << name;
    }
    // A structure of the same problem is still drawn as a structure.
    CliResult structure = RunCli("render " + Quote(p.task + ":1") + " -o " + Quote((p.dir / "s.png").string()) + " --json");
    ASSERT_EQ(structure.exitCode, 0);
    EXPECT_NE(structure.out.find("\"lines\": "), std::string::npos);
}
