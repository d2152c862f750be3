#pragma once
// The teacher's side of the results data: merging outgoing packet files into
// the results database, and gathering the latest result of every student and
// problem into the export list.
#include "results/client_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::results {

// The tables a merge works on.
struct ResultTables {
    ClientTable& students;
    ClientTable& tasks;
    ClientTable& results;
    const ClientTable& deleted;
};

struct ImportedResult {
    std::string userName;
    std::string taskFile;
    int32_t mark = 0;
    int32_t passCount = 0;
    int32_t failCount = 0;
};

// What an import added: the content of the "Import Results Log" window.
struct ImportLog {
    std::vector<std::string> newUsers;
    std::vector<std::string> newTasks;
    std::vector<ImportedResult> newResults;

    bool Empty() const { return newUsers.empty() && newTasks.empty() && newResults.empty(); }
    // The log tree as indented lines, or kNoNewResults alone when nothing was added.
    std::vector<std::string> Lines() const;
};

inline constexpr const char* kNoNewResults = "No new results have been found in specified files.";

// Merges every record of a result packet (tblResultPacket) in table order:
// students are found by USERNAME and problems by TASKID, else TASKFILE (both
// created as "Unknown" when missing); a result already held in tblResults or
// in the recycle bin (same day, second, student and problem) is skipped.
void MergeResultPacket(const ClientTable& packet, ResultTables db, ImportLog& log);

// Adds the results `rows` of tblResults, in this order, to the export list
// (tblResultsTemp): one entry per student and problem, the last one met wins.
// Names, e-mail, student number and problem texts are copied, not looked up.
void AddLatestForExport(const ClientTable& results, const std::vector<size_t>& rows, const ClientTable& students,
                        const ClientTable& tasks, ClientTable& exportList);

// Moves the recycle bin's rows `rows` (in this order) back into tblResults:
// every stored field is copied (the result gets a new key), then the rows
// leave the recycle bin.
void RestoreFromRecycleBin(ClientTable& deleted, const std::vector<size_t>& rows, ClientTable& results);

// Every row of tblResults ordered by start (day, second, key): adding them in
// this order leaves the latest result of each student and problem.
std::vector<size_t> ResultsByStart(const ClientTable& results);

// The four stored tables of a results database folder (the files *.cod) and
// the export list, for tools that work on a folder without the packet store.
struct ResultsDatabase {
    ClientTable students, tasks, results, deleted, exportList;
    ResultsDatabase();
    ResultTables Tables() { return {students, tasks, results, deleted}; }
    // Missing files leave their tables empty. A file that cannot be read
    // raises PacketError (or storage::EngineIoError) naming the file, so a
    // tool never overwrites a database it could not read.
    void Load(const std::filesystem::path& folder);
    // Writes the four files, each replaced safely; creates the folder.
    void Save(const std::filesystem::path& folder) const;
};

} // namespace vexlon::results
