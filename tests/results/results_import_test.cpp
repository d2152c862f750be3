// The import merge of outgoing packet files and the export list.
#include <fstream>
#include "results/results_import.h"
#include "results/results_tables.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon::results;

namespace {

// One packet row. The user name and problem file identify the student and the problem, and day and
// second fill DATESTART and SECSTART.
struct Run {
    const char* user;
    const char* file;
    int32_t day, second, mark;
};

// Builds a result packet in the import format. PASSCOUNT, FAILCOUNT and TIMESPENT are the same for
// every row, so tests tell runs apart only by user, file, start and mark. FAILCOUNT 1 is what the
// log later shows as "Incorrect: 1".
ClientTable packetOf(std::initializer_list<Run> runs) {
    ClientTable p = MakeResultPacketTable();
    for (const Run& r : runs) {
        Record rec = p.NewRecord();
        p.Set(rec, "USERNAME", std::string(r.user));
        p.Set(rec, "TASKFILE", std::string(r.file));
        p.Set(rec, "DATESTART", r.day);
        p.Set(rec, "SECSTART", r.second);
        p.Set(rec, "MARK", r.mark);
        p.Set(rec, "PASSCOUNT", 3);
        p.Set(rec, "FAILCOUNT", 1);
        p.Set(rec, "TIMESPENT", 40);
        p.Append(std::move(rec));
    }
    return p;
}

} // namespace

TEST(ImportMerge, NewUsersAndProblemsAreUnknownAndLogged) {
    ResultsDatabase db;
    ImportLog log;
    MergeResultPacket(packetOf({{"kim", "butane.str", 46000, 100, 950}, {"kim", "ethanol.str", 46000, 200, 700},
                                {"lee", "butane.str", 46001, 50, 500}}),
                      db.Tables(), log);
    // Students and problems are added in the order they are first met in the packet. Each gets
    // "Unknown" for the fields a packet does not carry.
    ASSERT_EQ(db.students.RecordCount(), 2u);
    EXPECT_EQ(db.students.Text(0, "USERNAME"), "kim");
    EXPECT_EQ(db.students.Text(0, "FIRSTNAME"), "Unknown");
    EXPECT_EQ(db.students.Text(0, "LASTNAME"), "Unknown");
    ASSERT_EQ(db.tasks.RecordCount(), 2u);
    EXPECT_EQ(db.tasks.Text(1, "TASKFILE"), "ethanol.str");
    EXPECT_EQ(db.tasks.Text(1, "TASKCLASS"), "Unknown");
    EXPECT_EQ(db.tasks.Text(1, "TASKDESCR"), "Unknown");
    ASSERT_EQ(db.results.RecordCount(), 3u);
    // lee's result points at lee and at the problem kim met first.
    EXPECT_EQ(db.results.Int(2, "ID"), db.students.Int(1, "ID"));
    EXPECT_EQ(db.results.Int(2, "TASKID"), db.tasks.Int(0, "TASKID"));
    EXPECT_EQ(db.results.Int(2, "MARK"), 500);
    EXPECT_EQ(db.results.Int(2, "TIMESPENT"), 40);
    EXPECT_EQ(log.newUsers, (std::vector<std::string>{"kim", "lee"}));
    EXPECT_EQ(log.newTasks, (std::vector<std::string>{"butane.str", "ethanol.str"}));
    std::vector<std::string> lines = log.Lines();
    // The log opens with the "New Users" heading. Each result is listed as user and file indented
    // two spaces, with its details indented four.
    EXPECT_EQ(lines.front(), "New Users");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  lee (butane.str)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    Mark: 500"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    Incorrect: 1"), lines.end());
}

TEST(ImportMerge, KnownResultsAndRecycledOnesAreNotImportedAgain) {
    ResultsDatabase db;
    // The two runs share user, problem and day and differ only in their second, and both are
    // imported as separate results.
    ClientTable packet = packetOf({{"kim", "butane.str", 46000, 100, 950}, {"kim", "butane.str", 46000, 300, 990}});
    ImportLog first;
    MergeResultPacket(packet, db.Tables(), first);
    ASSERT_EQ(db.results.RecordCount(), 2u);

    ImportLog again;
    // Merging the very same packet again finds every row already known, so the log stays empty and
    // prints only kNoNewResults.
    MergeResultPacket(packet, db.Tables(), again);
    EXPECT_TRUE(again.Empty());
    EXPECT_EQ(again.Lines(), std::vector<std::string>{kNoNewResults});
    EXPECT_EQ(db.results.RecordCount(), 2u);

    // The teacher deletes the first result; an older packet must not bring it back.
    CopyToRecycleBin(db.results, 0, db.deleted);
    // The row is copied to the bin before it is deleted, since afterwards row 0 would be another
    // result or none.
    db.results.Delete(0);
    ImportLog older;
    // The recycle bin counts as known results. The deleted run is not imported again, and no
    // student is added for it either.
    MergeResultPacket(packetOf({{"kim", "butane.str", 46000, 100, 950}}), db.Tables(), older);
    EXPECT_TRUE(older.Empty());
    EXPECT_EQ(db.results.RecordCount(), 1u);
    EXPECT_EQ(db.students.RecordCount(), 1u);
}

TEST(ImportMerge, StudentsMatchByExactUserNameAndProblemsByFile) {
    ResultsDatabase db;
    Record s = db.students.NewRecord();
    db.students.Set(s, "USERNAME", std::string("kim"));
    db.students.Set(s, "FIRSTNAME", std::string("Kim"));
    db.students.Append(std::move(s));
    Record t = db.tasks.NewRecord();
    db.tasks.Set(t, "TASKFILE", std::string("butane.str"));
    db.tasks.Set(t, "TASKDESCR", std::string("Isomers of butane"));
    db.tasks.Append(std::move(t));

    ImportLog log;
    // The hand-made student and problem take ID 1 and TASKID 1, so this run links to them.
    MergeResultPacket(packetOf({{"kim", "butane.str", 46000, 1, 10}}), db.Tables(), log);
    // The same user and file on another day is a new result for the known records. "Kim" and
    // "Butane.str" differ in case, so they become a new student and a new problem.
    MergeResultPacket(packetOf({{"kim", "butane.str", 46002, 1, 20}, {"Kim", "Butane.str", 46000, 1, 30}}),
                      db.Tables(), log);
    EXPECT_EQ(db.students.RecordCount(), 2u);
    EXPECT_EQ(db.tasks.RecordCount(), 2u);
    EXPECT_EQ(log.newUsers, std::vector<std::string>{"Kim"});
    EXPECT_EQ(log.newTasks, std::vector<std::string>{"Butane.str"});
    EXPECT_EQ(db.results.Int(0, "ID"), 1);
    EXPECT_EQ(db.results.Int(1, "ID"), 1);
    EXPECT_EQ(db.results.Int(1, "TASKID"), 1);
    EXPECT_EQ(db.results.Int(2, "ID"), 2);
}

TEST(RecycleBin, RestoredResultsComeBackWithTheirValuesAndLeaveTheBin) {
    ResultsDatabase db;
    ImportLog log;
    MergeResultPacket(packetOf({{"kim", "a.str", 46000, 1, 10}, {"kim", "b.str", 46000, 2, 20},
                                {"lee", "a.str", 46000, 3, 30}}),
                      db.Tables(), log);
    // Always deleting row 0 moves the results to the bin in packet order: marks 10, 20 and 30 land
    // at bin rows 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        CopyToRecycleBin(db.results, 0, db.deleted);
        db.results.Delete(0);
    }
    // Bin rows 2 and 0 come back in that order, so marks 30 then 10. The restored rows get
    // RESULTID values distinct from each other, and the bin keeps only mark 20.
    RestoreFromRecycleBin(db.deleted, {2, 0}, db.results);
    ASSERT_EQ(db.results.RecordCount(), 2u);
    EXPECT_EQ(db.results.Int(0, "MARK"), 30);
    EXPECT_EQ(db.results.Int(1, "MARK"), 10);
    EXPECT_EQ(db.results.Int(0, "SECSTART"), 3);
    EXPECT_NE(db.results.Int(0, "RESULTID"), db.results.Int(1, "RESULTID"));
    ASSERT_EQ(db.deleted.RecordCount(), 1u);
    EXPECT_EQ(db.deleted.Int(0, "MARK"), 20);
    // A restored result is known again: a later import skips it.
    ImportLog again;
    MergeResultPacket(packetOf({{"lee", "a.str", 46000, 3, 30}}), db.Tables(), again);
    EXPECT_TRUE(again.Empty());
}

TEST(ExportList, KeepsTheLatestResultOfEachStudentAndProblem) {
    ResultsDatabase db;
    ImportLog log;
    // Later runs come first in the packet; the export goes by start.
    MergeResultPacket(packetOf({{"kim", "butane.str", 46005, 0, 999}, {"kim", "butane.str", 46001, 0, 100},
                                {"lee", "butane.str", 46003, 0, 300}}),
                      db.Tables(), log);
    db.students.SetValue(0, "LASTNAME", std::string("Park"));
    // Of kim's two butane runs, the one starting on day 46005 is kept with mark 999, though it
    // lies first in the packet. Lee has one run, with mark 300. The entries copy the student's
    // name as it is at the time of export.
    AddLatestForExport(db.results, ResultsByStart(db.results), db.students, db.tasks, db.exportList);
    ASSERT_EQ(db.exportList.RecordCount(), 2u);
    // The order of export entries is not checked, so each entry is matched by its copied last
    // name.
    for (size_t e = 0; e < 2; ++e) {
        if (db.exportList.Text(e, "LASTNAME") == "Park") EXPECT_EQ(db.exportList.Int(e, "MARK"), 999);
        else EXPECT_EQ(db.exportList.Int(e, "MARK"), 300);
    }
    // The entries are copies: renaming the student later does not change them.
    db.students.SetValue(0, "LASTNAME", std::string("Other"));
    EXPECT_TRUE(db.exportList.Text(0, "LASTNAME") == "Park" || db.exportList.Text(1, "LASTNAME") == "Park");
    // Adding everything again keeps one entry per student and problem, the latest.
    AddLatestForExport(db.results, ResultsByStart(db.results), db.students, db.tasks, db.exportList);
    ASSERT_EQ(db.exportList.RecordCount(), 2u);
    // value_or(0) turns a missing mark into 0, so the sum fails instead of throwing.
    EXPECT_EQ(db.exportList.Int(0, "MARK").value_or(0) + db.exportList.Int(1, "MARK").value_or(0), 999 + 300);
}

TEST(ResultsDatabaseFolder, SavesAndLoadsAndRefusesADamagedTable) {
    vexlon::test::TempDir dir;
    ResultsDatabase db;
    ImportLog log;
    MergeResultPacket(packetOf({{"kim", "butane.str", 46000, 1, 10}}), db.Tables(), log);
    // Save writes the tables as files in the folder, and Load reads them back.
    db.Save(dir / "db");
    ResultsDatabase back;
    back.Load(dir / "db");
    // Comparing the XML of the two results tables checks every value of every row.
    EXPECT_EQ(back.results.SaveToXml(), db.results.SaveToXml());
    EXPECT_EQ(back.students.Text(0, "USERNAME"), "kim");

    // results.cod is replaced with plain text, and Load must reject it with PacketError instead of
    // reading a damaged table.
    std::ofstream(dir / "db" / "results.cod") << "not a packet";
    EXPECT_THROW(back.Load(dir / "db"), PacketError);
}
