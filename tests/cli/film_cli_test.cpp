// vexlon-cli film on a shipped problem: the frames of its film, and the
// refusal of a record that is no film.
#include "cli_run.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vexlon::test;

namespace {
std::string runtime(const std::string& file) { return std::string(VEXLON_RUNTIME_DIR) + "/" + file; }
} // namespace

TEST(CliFilm, WritesAFrameForEveryStepThatChangedThePane) {
    TempDir dir;
    CliResult r = RunCli("film " + Quote(runtime("nitration.str")) + " F --frames " + Quote((dir / "frames").string()) +
                         " --system-library " + Quote(runtime("SYSTEM.BIB")));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Benzene and NO2+, its arrow, the cleared pane, the arenium ion, its
    // charge, its arrow, the cleared pane, nitrobenzene.
    EXPECT_NE(r.out.find("wrote 8 frames"), std::string::npos) << r.out;
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d.png", i);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "frames" / name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "frames" / "frame-009.png"));
}

TEST(CliFilm, ATextIsNoFilm) {
    TempDir dir;
    CliResult r = RunCli("film " + Quote(runtime("nitration.str")) + " 1 --frames " + Quote((dir / "f").string()) +
                             " --system-library " + Quote(runtime("SYSTEM.BIB")),
                         true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Это не файл \"фильма\""), std::string::npos) << r.out;
}
