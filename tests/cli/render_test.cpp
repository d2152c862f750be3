// vexlon-cli render, run as a separate program without a display.
#include "grid/grid_model.h"
#include "storage/task_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

struct Png {
    bool ok = false;
    uint32_t width = 0, height = 0;
};

// Reads the eight-byte PNG signature and then the IHDR width and height, stored big-endian at byte
// offsets 16 and 20.
Png readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), 24);
    Png p;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A short read or a wrong signature returns with ok still false.
    if (!in || std::memcmp(b, sig, 8) != 0) return p;
    p.ok = true;
    p.width = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
    p.height = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
    return p;
}

// Runs the tool with no display and no platform chosen; gives the exit code.
int render(const std::string& args, const std::filesystem::path& log) {
    const char* cli = std::getenv("VEXLON_CLI");
    // Returns -1 when VEXLON_CLI is unset; each test skips itself before that can happen.
    if (!cli) return -1;
    // env -u removes the platform and display variables, so the tool must draw with no display at
    // all. All output goes to `log` for the failure message.
    const std::string cmd = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(cli) + "' render " +
                            args + " >'" + log.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    // std::system returns a wait status, so a killed tool yields -1 rather than a code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(RenderCommand, DrawsTheTemplatesDialogGraph) {
    if (!std::getenv("VEXLON_CLI")) GTEST_SKIP() << "VEXLON_CLI not set";
    vexlon::test::TempDir dir;
    vexlon::storage::NewTaskFile(dir / "t.str");
    const auto png = dir / "graph.png";
    // ":+++" after the task path selects record +++ of the file.
    ASSERT_EQ(render("'" + (dir / "t.str").string() + ":+++' -o '" + png.string() + "'", dir / "log"), 0)
        << slurp(dir / "log");
    Png p = readPng(png);
    ASSERT_TRUE(p.ok);
    // Trimmed to the drawing: four vertices spread over about 17 x 9 cells.
    EXPECT_GT(p.width, 150u);
    EXPECT_LT(p.width, 400u);
    EXPECT_GT(p.height, 150u);
    EXPECT_LT(p.height, 400u);

    ASSERT_EQ(render("'" + (dir / "t.str").string() + ":+++' -o '" + png.string() + "' --size 3", dir / "log"), 0);
    // --size 3 must more than double the width, within 10%. For example, a 200-pixel default needs
    // more than 2*200*9/10 = 360.
    EXPECT_GT(readPng(png).width, 2 * p.width * 9 / 10);
}

TEST(RenderCommand, DrawsAnAnswerFileAndRefusesBadInput) {
    if (!std::getenv("VEXLON_CLI")) GTEST_SKIP() << "VEXLON_CLI not set";
    vexlon::test::TempDir dir;
    vexlon::grid::GridModel g;
    // Two symbols and a horizontal line, all in row 3.
    g.SetSymbol(3, 3, 'C');
    g.SetSymbol(4, 3, 'l');
    g.AddLine(3, 3, 9, 3, vexlon::grid::clGreen, 2);
    g.WriteAnswerFile(dir / "a.stu", false, true);
    const auto png = dir / "a.png";
    ASSERT_EQ(render("'" + (dir / "a.stu").string() + "' -o '" + png.string() + "' --size 1", dir / "log"), 0)
        << slurp(dir / "log");
    Png p = readPng(png);
    ASSERT_TRUE(p.ok);
    // Everything sits in row 3, so the picture is one row of cells tall.
    EXPECT_LT(p.height, 40u); // one row of cells
    const auto long_png = dir / "long.png";
    // The long --output form, placed before the input, must give the same picture as -o placed
    // after it.
    ASSERT_EQ(render("--output '" + long_png.string() + "' '" + (dir / "a.stu").string() + "' --size 1", dir / "log"), 0)
        << slurp(dir / "log");
    EXPECT_EQ(readPng(long_png).width, p.width);

    struct Case {
        std::string args;
        int code;
    } cases[] = {
        {"'" + (dir / "a.stu").string() + "' -o '" + png.string() + "' --size 4", 2},
        {"'" + (dir / "a.stu").string() + "'", 2},
        {"'" + (dir / "a.stu").string() + "' -o", 2},
        {"'" + (dir / "a.stu").string() + "' '" + (dir / "a.stu").string() + "' -o '" + png.string() + "'", 2},
        {"'" + (dir / "none.stu").string() + "' -o '" + png.string() + "'", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.args, dir / "log"), c.code) << c.args;

    vexlon::storage::NewTaskFile(dir / "t.str");
    // A task file without record ABC must fail and name the missing record.
    EXPECT_EQ(render("'" + (dir / "t.str").string() + ":ABC' -o '" + png.string() + "'", dir / "log"), 2);
    EXPECT_NE(slurp(dir / "log").find("no record ABC"), std::string::npos);
}
