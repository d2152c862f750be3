/*
 * Checks TDMResults, which opens the result tables from a folder, records each finished task in a
 * packet kept in an encrypted store file of fixed size, imports and exports packet files, and
 * writes the outgoing .rep file on Close. Each test works in its own temporary folder, and a
 * database must be opened with OpenDatabase before results are recorded. Damage is handled by
 * asking a yes/no question for a broken table and by moving an unreadable store aside. Helpers
 * build local times, settings and a question callback that logs what it was asked. The store file
 * name and its fixed size are taken from the code under test as they stand.
 */
#include "results/dm_results.h"
#include "results/packet_file.h"
#include "results/results_tables.h"
#include "storage/errors.h"
#include "storage/safe_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace vexlon::results;
namespace fs = std::filesystem;
using vexlon::test::TempDir;

namespace {

// The callback logs every question text and gives the fixed answer, so a test can check both how
// often and what TDMResults asked.
struct Asker {
    bool answer = true;
    std::vector<std::string> asked;
    YesNoQuestion question() {
        return [this](const std::string& text) {
            asked.push_back(text);
            return answer;
        };
    }
};

// A moment given in local time.
Clock::time_point local(int year, int month, int day, int h, int m, int s, int ms = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // tm_isdst = -1 lets mktime decide whether daylight saving applies, so local wall-clock times
    // convert correctly on either side of a change.
    t.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(ms);
}

ResultsSettings settingsWith(std::string resultsDirectory = {}) {
    ResultsSettings s;
    s.resultsDirectory = std::move(resultsDirectory);
    return s;
}

// Records a result with pass 2 and fail 1 that starts on 2005-03-01 at 10:20:30 and ends 40
// seconds later.
void record(TDMResults& dm, int mark, const char* file) {
    auto start = local(2005, 3, 1, 10, 20, 30);
    dm.RecordResult(mark, 2, 1, start, file, start + std::chrono::seconds(40));
}

std::vector<uint8_t> fileBytes(const fs::path& p) { return vexlon::storage::ReadWholeFile(p); }

} // namespace

// A fresh folder needs no question: the db folder and the store are created, and the store is laid
// out at its full fixed size from the start.
TEST(TDMResults, FirstStartInAFreshFolder) {
    TempDir dir;
    Asker asker;
    TDMResults dm(dir.path(), settingsWith(), asker.question());
    ASSERT_TRUE(dm.OpenDatabase());
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_TRUE(fs::is_directory(dir / "db"));
    EXPECT_EQ(fs::file_size(dir / "guilib.dll"), 3902348u);
    auto store = fileBytes(dir / "guilib.dll");
    // The first four bytes form the little-endian length of the packet and are zero for an empty
    // store; the rest is checked one 32-bit word at a time with its top byte below 0x80.
    EXPECT_EQ(store[0] | store[1] | store[2] | store[3], 0);
    for (size_t at = 4; at < store.size(); at += 4) ASSERT_LT(store[at + 3], 0x80) << at; // at most 2^31 - 2
    EXPECT_EQ(dm.tblResultPacket().RecordCount(), 0u);
    EXPECT_EQ(dm.tblStudents().RecordCount(), 0u);
    EXPECT_FALSE(dm.KeptAsidePacketStore());
}

TEST(TDMResults, RecordResultFillsThePacketAndSavesIt) {
    TempDir dir;
    {
        // The inner scope ends this instance before a second one reopens the folder, so the checks
        // below read only what was written to disk.
        TDMResults dm(dir.path(), settingsWith(), {});
        ASSERT_TRUE(dm.OpenDatabase());
        dm.SetLogonName("kim");
        auto start = local(2005, 3, 1, 10, 20, 30, 250);
        dm.RecordResult(950, 4, 2, start, fs::path("/somewhere/problems/butane-isomers.str"),
                        start + std::chrono::milliseconds(95900));
    }
    TDMResults again(dir.path(), settingsWith(), {});
    ASSERT_TRUE(again.OpenDatabase());
    const ClientTable& p = again.tblResultPacket();
    ASSERT_EQ(p.RecordCount(), 1u);
    EXPECT_EQ(p.Int(0, "MARK"), 950);
    EXPECT_EQ(p.Int(0, "PASSCOUNT"), 4);
    EXPECT_EQ(p.Int(0, "FAILCOUNT"), 2);
    // 38412 is the day count of 2005-03-01, and 37230 is 10:20:30 in seconds, with the 250 ms
    // dropped.
    EXPECT_EQ(p.Int(0, "DATESTART"), 38412);
    EXPECT_EQ(p.Int(0, "SECSTART"), 37230);
    // 95 900 ms spent gives 95, so part seconds are dropped, not rounded.
    EXPECT_EQ(p.Int(0, "TIMESPENT"), 95);
    // Only the file name of the task path is stored, and TASKID stays null because the file is not
    // matched to a task.
    EXPECT_EQ(p.Text(0, "TASKFILE"), "butane-isomers.str");
    EXPECT_EQ(p.Text(0, "USERNAME"), "kim");
    EXPECT_TRUE(IsNull(p.Value(0, "TASKID")));
    EXPECT_EQ(p.Int(0, "PACKETID"), 1);
    // The packet grows; it is never emptied.
    record(again, 700, "b.str");
    EXPECT_EQ(again.tblResultPacket().RecordCount(), 2u);
    EXPECT_EQ(again.tblResultPacket().Int(1, "PACKETID"), 2);
}

TEST(TDMResults, DamagedStudentsTableAsksFirst) {
    // Both answers are tried, each in a folder where every table holds one record and the store
    // holds one result before students.cod is broken.
    for (bool yes : {false, true}) {
        TempDir dir;
        {
            TDMResults dm(dir.path(), settingsWith(), {});
            ASSERT_TRUE(dm.OpenDatabase());
            for (ClientTable* t : {&dm.tblTasks(), &dm.tblStudents(), &dm.tblResults(), &dm.tblDeleted()}) {
                Record r = t->NewRecord();
                t->Append(r);
            }
            record(dm, 900, "a.str");
        }
        vexlon::storage::WriteWholeFile(dir / "db/students.cod", std::string_view("<DATAPACKET broken"));
        Asker asker;
        asker.answer = yes;
        TDMResults dm(dir.path(), settingsWith((dir / "out").string()), asker.question());
        fs::create_directories(dir / "out");
        // The answer decides the result of OpenDatabase; on "no" Close writes no outgoing packet.
        EXPECT_EQ(dm.OpenDatabase(), yes);
        EXPECT_EQ(dm.Close().has_value(), yes); // a refused start ships no empty packet
        ASSERT_EQ(asker.asked.size(), 1u);
        EXPECT_EQ(asker.asked[0], kCorruptedQuestion);
        // Tasks load before students; the tables after the damaged one stay empty.
        EXPECT_EQ(dm.tblTasks().RecordCount(), 1u);
        EXPECT_EQ(dm.tblStudents().RecordCount(), 0u);
        EXPECT_EQ(dm.tblResults().RecordCount(), 0u);
        auto students = fileBytes(dir / "db/students.cod");
        auto results = fileBytes(dir / "db/results.cod");
        if (yes) {
            EXPECT_EQ(dm.tblResultPacket().RecordCount(), 1u);
            EXPECT_EQ(std::string(students.begin(), students.end()), MakeStudentsTable().SaveToXml());
            EXPECT_EQ(std::string(results.begin(), results.end()), MakeResultsTable().SaveToXml());
        } else {
            // A "no" writes nothing, so the broken file stays and results.cod keeps its record; a
            // "yes" rewrites the damaged table and the later ones as empty tables.
            EXPECT_EQ(std::string(students.begin(), students.end()), "<DATAPACKET broken"); // nothing written
            EXPECT_NE(std::string(results.begin(), results.end()), MakeResultsTable().SaveToXml());
        }
    }
}

// Deleting one of two records and saving gives a smaller length word but the same file size, and
// the bytes past the new payload are left as they were.
TEST(TDMResults, ShorterPacketKeepsTheOldTail) {
    TempDir dir;
    TDMResults dm(dir.path(), settingsWith(), {});
    ASSERT_TRUE(dm.OpenDatabase());
    record(dm, 900, "a-long-problem-name.str");
    record(dm, 800, "b.str");
    auto longer = fileBytes(dir / "guilib.dll");
    dm.tblResultPacket().Delete(0);
    dm.SaveDatabase();
    auto shorter = fileBytes(dir / "guilib.dll");
    ASSERT_EQ(shorter.size(), longer.size());
    uint32_t n = shorter[0] | shorter[1] << 8 | shorter[2] << 16 | shorter[3] << 24;
    uint32_t oldN = longer[0] | longer[1] << 8 | longer[2] << 16 | longer[3] << 24;
    ASSERT_LT(n, oldN);
    // The payload starts after the four-byte length word, so the old tail begins at byte 4 + n.
    EXPECT_TRUE(std::equal(shorter.begin() + 4 + n, shorter.end(), longer.begin() + 4 + n));
    TDMResults again(dir.path(), settingsWith(), {});
    ASSERT_TRUE(again.OpenDatabase());
    ASSERT_EQ(again.tblResultPacket().RecordCount(), 1u);
    EXPECT_EQ(again.tblResultPacket().Text(0, "TASKFILE"), "b.str");
}

// The student run starting on 2005-03-01 writes kim38412.rep on Close, named from the logon name
// and the day count.
TEST(TDMResults, ImportReplacesThePacketAndTheNextSaveStoresIt) {
    TempDir dir, other;
    fs::path rep = other / "kim38412.rep";
    {
        TDMResults student(other.path(), settingsWith(other.path().string()), {});
        ASSERT_TRUE(student.OpenDatabase());
        student.SetLogonName("kim");
        student.SetRunStart(local(2005, 3, 1, 9, 0, 0));
        record(student, 1000, "x.str");
        EXPECT_EQ(student.Close(), rep);
    }
    TDMResults teacher(dir.path(), settingsWith(), {});
    ASSERT_TRUE(teacher.OpenDatabase());
    record(teacher, 500, "own.str");
    // Loading a packet file replaces the packet in memory, so the teacher's own result is gone and
    // only kim's record is left.
    ASSERT_TRUE(teacher.LoadPacketFile(rep));
    ASSERT_EQ(teacher.tblResultPacket().RecordCount(), 1u);
    EXPECT_EQ(teacher.tblResultPacket().Text(0, "USERNAME"), "kim");
    teacher.SaveDatabase();
    // After SaveDatabase, the store decrypted with the default pass phrase holds exactly the XML
    // of the packet in memory.
    EXPECT_EQ(ReadPacketFile(dir / "guilib.dll", PacketCipher::FromPassPhrase(kDefaultPassPhrase)),
              teacher.tblResultPacket().SaveToXml());
    // A file of another pass phrase loads as an empty packet.
    ResultsSettings otherPhrase;
    otherPhrase.passPhrase = "another";
    // A reader with a different pass phrase cannot read the file: LoadPacketFile returns false and
    // leaves an empty packet.
    TDMResults stranger(other.path() / "elsewhere", otherPhrase, {});
    EXPECT_FALSE(stranger.LoadPacketFile(rep));
    EXPECT_EQ(stranger.tblResultPacket().RecordCount(), 0u);
}

TEST(TDMResults, OutgoingFileName) {
    TempDir dir;
    TDMResults dm(dir.path(), settingsWith(), {});
    ASSERT_TRUE(dm.OpenDatabase());
    // 23:59:59 still falls on day 38412, so the name uses the day of the run start, not of the
    // moment Close runs.
    dm.SetRunStart(local(2005, 3, 1, 23, 59, 59));
    dm.SetLogonName("kim");
    // With no results directory set there is no outgoing path, and Close writes nothing.
    EXPECT_FALSE(dm.OutgoingPacketPath()); // no results directory: nothing written
    EXPECT_FALSE(dm.Close());
    dm.SetResultsDirectory((dir / "out").string());
    EXPECT_EQ(dm.OutgoingPacketPath(), dir / "out" / "kim38412.rep");
    dm.SetLogonName("");
    EXPECT_EQ(dm.OutgoingPacketPath(), dir / "out" / "38412.rep");
    dm.SetLogonName("../up");
    // A logon name holding "../" must not move the file out of the results directory.
    EXPECT_EQ(dm.OutgoingPacketPath()->parent_path(), dir / "out");
}

// A store that cannot be read, here because the pass phrase differs, is renamed aside whole and a
// fresh empty store of the fixed size takes its place, so open still succeeds.
TEST(TDMResults, UnreadablePacketStoreIsKeptAside) {
    TempDir dir;
    {
        TDMResults dm(dir.path(), settingsWith(), {});
        ASSERT_TRUE(dm.OpenDatabase());
        record(dm, 900, "a.str");
    }
    auto before = fileBytes(dir / "guilib.dll");
    ResultsSettings otherPhrase;
    otherPhrase.passPhrase = "not the installation's phrase";
    TDMResults dm(dir.path(), otherPhrase, {});
    ASSERT_TRUE(dm.OpenDatabase());
    EXPECT_EQ(dm.tblResultPacket().RecordCount(), 0u);
    ASSERT_TRUE(dm.KeptAsidePacketStore());
    EXPECT_NE(dm.KeptAsidePacketStore()->filename().string().find("guilib.dll.damaged-"), std::string::npos);
    EXPECT_EQ(fileBytes(*dm.KeptAsidePacketStore()), before);
    EXPECT_EQ(fs::file_size(dir / "guilib.dll"), 3902348u);
    record(dm, 100, "b.str"); // the new store takes the next results
    // Later saves go to the new store, and the file moved aside keeps its bytes.
    EXPECT_EQ(fileBytes(*dm.KeptAsidePacketStore()), before);
    // A store cut short is kept aside too.
    vexlon::storage::WriteWholeFile(dir / "guilib.dll", std::string_view("\x10\0\0\0abc", 7));
    TDMResults cut(dir.path(), settingsWith(), {});
    ASSERT_TRUE(cut.OpenDatabase());
    ASSERT_TRUE(cut.KeptAsidePacketStore());
    EXPECT_EQ(fs::file_size(*cut.KeptAsidePacketStore()), 7u);
}

// The program folder is used while it can be written; a missing folder or one without write rights
// falls back to the data folder, which is created, and with no data folder given the program
// folder is kept.
TEST(TDMResults, ReadOnlyProgramFolderUsesTheUserDataFolder) {
    TempDir dir;
    fs::path program = dir / "program";
    fs::create_directories(program);
    EXPECT_EQ(ChooseResultsFolder(program, dir / "data"), program);
    EXPECT_EQ(ChooseResultsFolder(program, {}), program);
    EXPECT_EQ(ChooseResultsFolder(dir / "gone", dir / "data"), dir / "data"); // nowhere to write
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    fs::permissions(program, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // If the folder can still be written after its write bits are removed, for example for a
    // privileged user, the fallback cannot be tested and the test is skipped.
    if (::access(program.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that write anywhere";
    EXPECT_EQ(ChooseResultsFolder(program, dir / "data"), dir / "data");
    TDMResults dm(program, settingsWith(), {}, dir / "data");
    ASSERT_TRUE(dm.OpenDatabase());
    EXPECT_TRUE(fs::exists(dir / "data" / "guilib.dll"));
    // Restores the rights so the temporary folder can be removed.
    fs::permissions(program, fs::perms::owner_all);
}

TEST(TDMResults, LogonNameAndLocalTime) {
    // Day 0 is 1899-12-30 in local time, and seconds count from local midnight with milliseconds
    // dropped.
    EXPECT_EQ(ToLocalStamp(local(1899, 12, 30, 0, 0, 1)).days, 0);
    LocalStamp s = ToLocalStamp(local(2005, 3, 1, 10, 20, 30, 999));
    EXPECT_EQ(s.days, 38412);
    EXPECT_EQ(s.seconds, 37230);
    // 23:59:59.500 to 00:00:01.400 the next day is 1.9 s and gives 1, so a span across midnight
    // counts whole seconds.
    EXPECT_EQ(SecondsSpent(local(2005, 3, 1, 23, 59, 59, 500), local(2005, 3, 2, 0, 0, 1, 400)), 1);
    EXPECT_FALSE(CurrentLogonName().empty());
}

// Each save writes five files; an injected write failure is set on each of them in turn, and every
// time the save must throw EngineIoError and the store must keep its previous bytes.
TEST(TDMResults, FailedSaveLeavesTheOldFilesWhole) {
    TempDir dir;
    TDMResults dm(dir.path(), settingsWith(), {});
    ASSERT_TRUE(dm.OpenDatabase());
    record(dm, 900, "a.str");
    auto store = fileBytes(dir / "guilib.dll");
    auto results = fileBytes(dir / "db/results.cod");
    dm.tblResults().Append(dm.tblResults().NewRecord());
    for (int failing = 1; failing <= 5; ++failing) { // each of the five files in turn
        vexlon::storage::WriteFaults faults;
        faults.failWrite = failing;
        vexlon::storage::SetWriteFaults(&faults);
        EXPECT_THROW(record(dm, 100, "b.str"), vexlon::storage::EngineIoError) << failing;
        // The failure hook is cleared after each try, so the checks and the next run use plain
        // writes.
        vexlon::storage::SetWriteFaults(nullptr);
        EXPECT_EQ(fileBytes(dir / "guilib.dll"), store) << failing;
    }
    // results.cod changes because the table files are written before the store, so a failure in
    // the store still leaves the tables saved.
    EXPECT_NE(fileBytes(dir / "db/results.cod"), results); // written before the store failed
    TDMResults again(dir.path(), settingsWith(), {});
    ASSERT_TRUE(again.OpenDatabase());
    // Reopening finds only the first result, as no failed save reached the store.
    EXPECT_EQ(again.tblResultPacket().RecordCount(), 1u);
}
