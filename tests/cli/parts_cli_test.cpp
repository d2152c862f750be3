// vexlon-cli parts: the parts database as an author or a script reads it.
#include "cli/cli_run.h"
#include "parts/moving_object_dm.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>

using vexlon::test::Quote;
using vexlon::test::RunCli;

namespace {

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder whose fragments.xml holds the user's own "SIX" (two atoms and a bond).
void storeUserSix(const std::filesystem::path& folder) {
    using vexlon::grid::TGramolMovingObject;
    // Parts are stored in `folder`; the CLI later finds them through --folder.
    vexlon::parts::TMovingObjectDM dm(folder);
    // Three items, two symbols and a line, which the listing and the render expect as "items": 3.
    dm.StorePart("SIX", "ethane",
                 {TGramolMovingObject::Symbol(3, 5, {'C', vexlon::grid::clGreen, false}),
                  TGramolMovingObject::Symbol(5, 5, {'C', vexlon::grid::clGreen, false}),
                  TGramolMovingObject::Line(3, 5, 5, 5, vexlon::grid::clGreen, 1)},
                 5, 3);
    dm.Save();
}

} // namespace

TEST(PartsCli, ListsBuiltInAndUserParts) {
    vexlon::test::TempDir dir;
    storeUserSix(dir.path());
    const auto r = RunCli("parts list --json --folder " + Quote(dir.path().string()));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("{\"name\": \"SIXDBL\", \"description\": \"\", \"builtin\": true, \"items\": 12}"),
              std::string::npos)
        << r.out;
    // The closing "]" shows the user's SIX is the last entry of the JSON array.
    EXPECT_NE(r.out.find("{\"name\": \"SIX\", \"description\": \"ethane\", \"builtin\": false, \"items\": 3}]"),
              std::string::npos)
        << r.out;
    // The plain listing of the same folder has nine lines.
    EXPECT_EQ(RunCli("parts list --folder " + Quote(dir.path().string())).lines().size(), 9u);
}

TEST(PartsCli, RendersTheUsersPartBeforeTheBuiltInOne) {
    vexlon::test::TempDir dir;
    storeUserSix(dir.path());
    const std::string folder = " --folder " + Quote(dir.path().string());
    const auto png = dir / "six.png";
    // "items": 3 shows the user's SIX was drawn, not the built-in part of that name.
    const auto user = RunCli("parts render SIX -o " + Quote(png.string()) + folder + " --json");
    ASSERT_EQ(user.exitCode, 0) << user.out;
    EXPECT_NE(user.out.find("\"items\": 3"), std::string::npos) << user.out;
    // A PNG file begins with this eight-byte signature.
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    vexlon::test::TempDir empty;
    // With no user part in the folder, the same name falls back to the built-in one with 12 items.
    EXPECT_NE(RunCli("parts render SIX -o " + Quote(png.string()) + " --json --folder " + Quote(empty.path().string()))
                  .out.find("\"items\": 12"),
              std::string::npos);
    // An unknown part gives exit 1, and a render without -o gives exit 2.
    EXPECT_EQ(RunCli("parts render NONE -o " + Quote(png.string()) + folder).exitCode, 1);
    EXPECT_EQ(RunCli("parts render SIX" + folder).exitCode, 2);
}

TEST(PartsCli, ADamagedTableIsReportedAndLeftAlone) {
    vexlon::test::TempDir dir;
    // A truncated XML header stands in as a damaged parts table.
    std::ofstream(dir / "fragments.xml") << "<DATAPACKET";
    const auto r = RunCli("parts list --folder " + Quote(dir.path().string()), true);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("fragments.xml is damaged"), std::string::npos) << r.out;
    // The damaged file is left byte for byte, not rewritten or emptied.
    EXPECT_EQ(slurp(dir / "fragments.xml"), "<DATAPACKET");
}
