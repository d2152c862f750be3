// vexlon-cli results: packet files written by students' programs, merged into
// a database folder, listed and exported.
#include "cli/cli_run.h"
#include "results/dm_results.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vexlon::results;
using namespace vexlon::test;

namespace {

// A student's installation in `folder` records runs and writes its outgoing file.
std::string studentPacket(const std::filesystem::path& folder, const std::string& user,
                          std::initializer_list<std::pair<const char*, int>> runs, int dayOffset) {
    ResultsSettings settings;
    // Close writes the outgoing packet into resultsDirectory, the shared folder.
    settings.resultsDirectory = folder.string();
    // Each student gets an install folder of their own, created before OpenDatabase.
    TDMResults dm(folder / ("install-" + user), settings, {});
    std::filesystem::create_directories(folder / ("install-" + user));
    EXPECT_TRUE(dm.OpenDatabase());
    dm.SetLogonName(user);
    // dayOffset moves the runs into the past by whole days, so kim's runs come a day before lee's.
    auto start = Clock::now() - std::chrono::hours(24 * dayOffset);
    int n = 0;
    for (const auto& [file, mark] : runs) {
        // Runs start 100 seconds apart and each lasts 30 seconds; the second starts 100 s after
        // the first.
        auto begun = start + std::chrono::seconds(100 * n++);
        dm.RecordResult(mark, 3, 1, begun, file, begun + std::chrono::seconds(30));
    }
    auto path = dm.Close();
    EXPECT_TRUE(path.has_value());
    // An empty path here means Close wrote no packet, and the EXPECT above has already failed.
    return path ? path->string() : std::string();
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ResultsCli, ImportsListsAndExports) {
    TempDir dir;
    // kim has two runs from a day ago, and lee one run from today.
    std::string kim = studentPacket(dir.path(), "kim", {{"butane.str", 950}, {"ethanol.str", 700}}, 1);
    std::string lee = studentPacket(dir.path(), "lee", {{"butane.str", 400}}, 0);
    std::string db = Quote((dir / "db").string());

    CliResult first = RunCli("results import " + Quote(kim) + " " + Quote(lee) + " --db " + db);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_NE(first.out.find("New Users\n  kim\n  lee\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("  kim (ethanol.str)\n    Mark: 700\n"), std::string::npos) << first.out;

    CliResult again = RunCli("results import " + Quote(kim) + " --db " + db);
    EXPECT_EQ(again.exitCode, 0);
    // Importing kim's packet a second time adds nothing and prints only this line.
    EXPECT_EQ(again.out, "No new results have been found in specified files.\n");

    CliResult students = RunCli("results list students --json --db " + db);
    EXPECT_EQ(students.exitCode, 0);
    EXPECT_NE(students.out.find("\"USERNAME\": \"lee\""), std::string::npos) << students.out;
    // Users first seen through an import get "Unknown" for their names.
    EXPECT_NE(students.out.find("\"FIRSTNAME\": \"Unknown\""), std::string::npos) << students.out;
    CliResult results = RunCli("results list results --db " + db);
    EXPECT_EQ(results.lines().size(), 4u) << results.out; // a title line and three results
    EXPECT_NE(results.out.find("\tlee\tbutane.str\t"), std::string::npos) << results.out;

    std::string csv = (dir / "sheet.csv").string(), xlsx = (dir / "sheet.xlsx").string();
    CliResult exported = RunCli("results export --csv " + Quote(csv) + " --xlsx " + Quote(xlsx) + " --db " + db);
    EXPECT_EQ(exported.exitCode, 0) << exported.out;
    std::string sheet = slurp(csv);
    // kim's row has a mark in both task columns, 950 and 700. lee's row has 400 and an empty
    // ethanol column. Rows end with CRLF.
    EXPECT_NE(sheet.find(",,\"Unknown\",\"Unknown\",\"\",\"\",,\"950\",\"700\"\r\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(",,\"Unknown\",\"Unknown\",\"\",\"\",,\"400\",\r\n"), std::string::npos) << sheet;
    // An .xlsx file is a zip archive, which begins with "PK".
    EXPECT_EQ(slurp(xlsx).substr(0, 2), "PK");

    // A damaged or foreign file is named, the others still count.
    std::ofstream(dir / "bad.rep") << "garbage";
    CliResult bad = RunCli("results import " + Quote((dir / "bad.rep").string()) + " --db " + db, true);
    // The damaged packet gives exit 1 and is named in the output.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("bad.rep: not imported"), std::string::npos) << bad.out;
    // An unknown list kind is a usage error, exit 2.
    EXPECT_EQ(RunCli("results list nothing --db " + db).exitCode, 2);
}
