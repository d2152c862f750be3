/*
 * Merges result packets into the students, tasks and results tables, builds the export list of
 * latest results, moves results back out of the recycle bin, and loads and saves the four stored
 * tables as *.cod files. Every lookup is a linear scan over ClientTable rows. Student and problem
 * keys are read back from the auto-increment fields of appended rows. A merge checks both
 * tblResults and the recycle bin before adding, so importing the same packet twice adds nothing
 * the second time.
 */
#include "results/results_import.h"

#include "results/results_tables.h"
#include "storage/safe_file.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>

namespace vexlon::results {

namespace fs = std::filesystem;

namespace {

// The first row whose field holds `value`.
std::optional<size_t> findRow(const ClientTable& table, std::string_view field, const FieldValue& value) {
    // Whole FieldValues are compared, so a null field matches only a null value; when several rows
    // hold the value, the first one wins.
    int column = table.FieldIndex(field);
    for (size_t r = 0; r < table.RecordCount(); ++r)
        if (table.Row(r)[column] == value) return r;
    return std::nullopt;
}

std::optional<size_t> findInt(const ClientTable& table, std::string_view field, int32_t value) {
    return findRow(table, field, FieldValue(value));
}

bool holdsResult(const ClientTable& table, const FieldValue& day, const FieldValue& second, int32_t student,
                 int32_t task) {
    // A result counts as the same when its day, second, student and problem all match; the mark
    // and counts are not compared.
    for (size_t r = 0; r < table.RecordCount(); ++r)
        if (table.Value(r, "DATESTART") == day && table.Value(r, "SECSTART") == second &&
            table.Int(r, "ID") == student && table.Int(r, "TASKID") == task)
            return true;
    return false;
}

// A null key reads as 0.
int32_t keyOf(const ClientTable& table, size_t row, std::string_view key) { return table.Int(row, key).value_or(0); }

// Paired by position with the table arrays in Load and Save, so these four entries must stay in
// the same order as those arrays.
const char* const kTableFiles[][2] = {
    {"students.cod", "students"}, {"tasks.cod", "tasks"}, {"results.cod", "results"}, {"deleted.cod", "deleted"}};

} // namespace

std::vector<std::string> ImportLog::Lines() const {
    // Once anything was added, all three headings appear, even over an empty section; one new user
    // "ann" alone gives "New Users", "  ann", "New Tasks", "New Results".
    if (Empty()) return {kNoNewResults};
    std::vector<std::string> lines{"New Users"};
    for (const auto& u : newUsers) lines.push_back("  " + u);
    lines.push_back("New Tasks");
    for (const auto& t : newTasks) lines.push_back("  " + t);
    lines.push_back("New Results");
    for (const auto& r : newResults) {
        lines.push_back("  " + r.userName + " (" + r.taskFile + ")");
        lines.push_back("    Mark: " + std::to_string(r.mark));
        lines.push_back("    Correct: " + std::to_string(r.passCount));
        lines.push_back("    Incorrect: " + std::to_string(r.failCount));
    }
    return lines;
}

// `db` is taken by value but holds references, so the caller's tables receive every new record.
// Students and problems added for one packet record are found again by later records of the same
// packet, so each new name is logged once.
void MergeResultPacket(const ClientTable& packet, ResultTables db, ImportLog& log) {
    for (size_t p = 0; p < packet.RecordCount(); ++p) {
        const std::string userName = packet.Text(p, "USERNAME");
        const std::string taskFile = packet.Text(p, "TASKFILE");

        int32_t student = 0;
        if (auto row = findRow(db.students, "USERNAME", packet.Value(p, "USERNAME"))) {
            student = keyOf(db.students, *row, "ID");
        } else {
            Record s = db.students.NewRecord();
            db.students.Set(s, "USERNAME", userName);
            db.students.Set(s, "FIRSTNAME", std::string("Unknown"));
            db.students.Set(s, "LASTNAME", std::string("Unknown"));
            // The key is read from the appended row that Append returns, not from the record
            // before it was appended.
            student = keyOf(db.students, db.students.Append(std::move(s)), "ID");
            log.newUsers.push_back(userName);
        }

        int32_t task = 0;
        // A null packet TASKID searches for key 0 before falling back to the problem file name.
        auto taskRow = findInt(db.tasks, "TASKID", packet.Int(p, "TASKID").value_or(0));
        if (!taskRow) taskRow = findRow(db.tasks, "TASKFILE", packet.Value(p, "TASKFILE"));
        if (taskRow) {
            task = keyOf(db.tasks, *taskRow, "TASKID");
        } else {
            Record t = db.tasks.NewRecord();
            db.tasks.Set(t, "TASKFILE", taskFile);
            db.tasks.Set(t, "TASKCLASS", std::string("Unknown"));
            db.tasks.Set(t, "TASKDESCR", std::string("Unknown"));
            task = keyOf(db.tasks, db.tasks.Append(std::move(t)), "TASKID");
            log.newTasks.push_back(taskFile);
        }

        const FieldValue& day = packet.Value(p, "DATESTART");
        const FieldValue& second = packet.Value(p, "SECSTART");
        // The recycle bin is checked too, so a deleted result does not come back when the same
        // packet is imported again.
        if (holdsResult(db.results, day, second, student, task) || holdsResult(db.deleted, day, second, student, task))
            continue;

        Record r = db.results.NewRecord();
        db.results.Set(r, "ID", student);
        db.results.Set(r, "TASKID", task);
        for (const char* field : {"MARK", "PASSCOUNT", "FAILCOUNT", "DATESTART", "SECSTART", "TIMESPENT"})
            db.results.Set(r, field, packet.Value(p, field));
        db.results.Append(std::move(r));
        // The log keeps the packet's own values, with null counts shown as 0.
        log.newResults.push_back({userName, taskFile, packet.Int(p, "MARK").value_or(0),
                                  packet.Int(p, "PASSCOUNT").value_or(0), packet.Int(p, "FAILCOUNT").value_or(0)});
    }
}

void AddLatestForExport(const ClientTable& results, const std::vector<size_t>& rows, const ClientTable& students,
                        const ClientTable& tasks, ClientTable& exportList) {
    for (size_t row : rows) {
        // A result already in the list under its RESULTID is skipped, so adding the same rows
        // twice changes nothing.
        if (findRow(exportList, "RESULTID", results.Value(row, "RESULTID"))) continue;
        const FieldValue& student = results.Value(row, "ID");
        const FieldValue& task = results.Value(row, "TASKID");
        bool same = false;
        // The list holds at most one entry per student and problem, so the first match is the only
        // one, and breaking right after Delete keeps `e` valid. An entry with the same start is
        // kept, even if it came from another result.
        for (size_t e = 0; e < exportList.RecordCount(); ++e) {
            if (exportList.Value(e, "ID") != student || exportList.Value(e, "TASKID") != task) continue;
            if (exportList.Value(e, "DATESTART") == results.Value(row, "DATESTART") &&
                exportList.Value(e, "SECSTART") == results.Value(row, "SECSTART"))
                same = true;
            else
                exportList.Delete(e);
            break;
        }
        if (same) continue;

        Record entry = exportList.NewRecord();
        for (const char* field : {"DATESTART", "SECSTART", "MARK", "PASSCOUNT", "FAILCOUNT", "TIMESPENT", "TASKID",
                                  "ID", "RESULTID"})
            exportList.Set(entry, field, results.Value(row, field));
        // A student or problem missing from its table leaves those fields unset in the entry.
        if (auto s = findRow(students, "ID", student))
            for (const char* field : {"LASTNAME", "FIRSTNAME", "STUDENTID", "EMAIL"})
                exportList.Set(entry, field, students.Value(*s, field));
        if (auto t = findRow(tasks, "TASKID", task))
            for (const char* field : {"TASKCLASS", "TASKDESCR"}) exportList.Set(entry, field, tasks.Value(*t, field));
        exportList.Append(std::move(entry));
    }
}

void RestoreFromRecycleBin(ClientTable& deleted, const std::vector<size_t>& rows, ClientTable& results) {
    for (size_t row : rows) {
        Record r = results.NewRecord();
        // AutoInc fields are skipped so the restored result gets a fresh key; fields of tblResults
        // that the bin lacks stay unset.
        for (const FieldDef& f : results.Fields())
            if (f.type != FieldType::AutoInc && deleted.FieldIndex(f.name) >= 0)
                results.Set(r, f.name, deleted.Value(row, f.name));
        results.Append(std::move(r));
    }
    // Duplicates are dropped and rows are deleted from the highest index down, so earlier
    // deletions do not shift rows still waiting; rows {3, 1, 3} delete row 3, then row 1.
    std::vector<size_t> gone(rows);
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) deleted.Delete(*it);
}

std::vector<size_t> ResultsByStart(const ClientTable& results) {
    std::vector<size_t> rows(results.RecordCount());
    std::iota(rows.begin(), rows.end(), size_t{0});
    // Nulls sort as 0, and the stable sort keeps table order for equal keys; (2, 10, 5) comes
    // before (2, 30, 4).
    auto key = [&](size_t r) {
        return std::make_tuple(results.Int(r, "DATESTART").value_or(0), results.Int(r, "SECSTART").value_or(0),
                               results.Int(r, "RESULTID").value_or(0));
    };
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    return rows;
}

ResultsDatabase::ResultsDatabase()
    : students(MakeStudentsTable()),
      tasks(MakeTasksTable()),
      results(MakeResultsTable()),
      deleted(MakeDeletedTable()),
      exportList(MakeResultsTempTable()) {}

void ResultsDatabase::Load(const fs::path& folder) {
    ClientTable* tables[] = {&students, &tasks, &results, &deleted};
    for (size_t i = 0; i < std::size(tables); ++i) {
        // Rebuild runs before the file check, so a missing file leaves the table as Rebuild left
        // it and not holding rows from an earlier load.
        tables[i]->Rebuild();
        fs::path file = folder / kTableFiles[i][0];
        std::error_code ec;
        // An error from exists is treated like a missing file.
        if (!fs::exists(file, ec)) continue;
        std::vector<uint8_t> bytes = storage::ReadWholeFile(file);
        try {
            tables[i]->LoadFromXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const PacketError& e) {
            throw PacketError(file.string() + ": the " + kTableFiles[i][1] + " table cannot be read: " + e.what());
        }
    }
    // The export list is never read from disk; it only gets rebuilt.
    exportList.Rebuild();
}

void ResultsDatabase::Save(const fs::path& folder) const {
    fs::create_directories(folder);
    const ClientTable* tables[] = {&students, &tasks, &results, &deleted};
    for (size_t i = 0; i < std::size(tables); ++i)
        storage::WriteWholeFile(folder / kTableFiles[i][0], tables[i]->SaveToXml());
}

} // namespace vexlon::results
