// vexlon-cli packet reads what the results data module writes.
#include "cli/cli_run.h"
#include "results/dm_results.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::results;
using namespace vexlon::test;

TEST(PacketCli, ListsTheRecordsOfAPacketStore) {
    TempDir dir;
    {
        // The scope ends before the CLI runs, so dm's destructor has finished with the store
        // before it is read.
        TDMResults dm(dir.path(), ResultsSettings{}, {});
        ASSERT_TRUE(dm.OpenDatabase());
        dm.SetLogonName("kim");
        auto start = Clock::now();
        // The end time is 12 seconds after the start, which is the TIMESPENT of 12 checked below.
        dm.RecordResult(950, 3, 1, start, "butane-isomers.str", start + std::chrono::seconds(12));
    }
    std::string store = (dir / "guilib.dll").string();
    CliResult text = RunShell(Quote(CliPath()) + " packet " + Quote(store));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("1 record(s)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("MARK=950"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("TASKFILE=butane-isomers.str"), std::string::npos) << text.out;

    CliResult json = RunShell(Quote(CliPath()) + " packet --json " + Quote(store));
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("\"USERNAME\": \"kim\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"TIMESPENT\": 12"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"TASKID\": null"), std::string::npos) << json.out;

    // The same store under another pass phrase cannot be read, so the command exits with 1.
    CliResult wrong = RunShell(Quote(CliPath()) + " packet --pass-phrase other " + Quote(store));
    EXPECT_EQ(wrong.exitCode, 1);

    CliResult shown = RunShell(Quote(CliPath()) + " packet show " + Quote(store));
    // "packet show" must print exactly what plain "packet" printed.
    EXPECT_EQ(shown.out, text.out);
    CliResult reason = RunShell(Quote(CliPath()) + " packet show --pass-phrase other " + Quote(store), true);
    EXPECT_EQ(reason.exitCode, 1);
    // A failure gives just one line, the reason, and nothing else.
    EXPECT_EQ(reason.lines().size(), 1u) << reason.out;
}
