#pragma once
// The results data: the teacher's four tables in db/, the export list, and the
// result packet that every finished problem run appends to, kept encrypted in
// the packet store "guilib.dll" and shipped at program end as an outgoing
// "<logon name><day number>.rep" file.
#include "results/client_table.h"
#include "results/packet_cipher.h"
#include "results/results_settings.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vexlon::results {

using Clock = std::chrono::system_clock;

// Asks a yes/no question as an error box; true means Yes.
using YesNoQuestion = std::function<bool(const std::string& text)>;

inline constexpr const char* kCorruptedQuestion =
    "Results Database have been corrupted. Continuing will overwrite existing database. "
    "Do you wish to continue?";
inline constexpr const char* kPacketStoreName = "guilib.dll";
inline constexpr const char* kDatabaseFolderName = "db";

// A moment in local time as the results tables keep it: whole days since
// 30 December 1899 and whole seconds since that day's midnight.
struct LocalStamp {
    int32_t days = 0;
    int32_t seconds = 0;
    int32_t milliseconds = 0; // below the second, for durations
};
LocalStamp ToLocalStamp(Clock::time_point moment);
// Whole seconds from `start` to `now` in local time, cut toward zero.
int32_t SecondsSpent(Clock::time_point start, Clock::time_point now);

// The user name of the running process: the system's user database, else the
// environment (USER, LOGNAME), else "".
std::string CurrentLogonName();

// The folder that holds db/ and the packet store: the program's folder when
// files can be written there, otherwise `userDataFolder` (created when
// missing). An empty `userDataFolder` always gives the program's folder.
std::filesystem::path ChooseResultsFolder(const std::filesystem::path& programFolder,
                                          const std::filesystem::path& userDataFolder);

class TDMResults {
public:
    // `programFolder` is where the executable lives; `userDataFolder` is used
    // instead when the program's folder is not writable (see
    // ChooseResultsFolder). `askYesNo` asks kCorruptedQuestion.
    TDMResults(std::filesystem::path programFolder, ResultsSettings settings,
               YesNoQuestion askYesNo, std::filesystem::path userDataFolder = {});
    // Runs Close() if it has not run; errors are swallowed there.
    ~TDMResults();
    TDMResults(const TDMResults&) = delete;
    TDMResults& operator=(const TDMResults&) = delete;

    // Loads the four tables and the packet store (creating db/ and a new
    // packet store where missing). Returns false when a table was damaged and
    // the user answered No: the program should end at once. Raises
    // storage::EngineIoError when a file cannot be written (a new packet
    // store, moving a damaged one aside, the save after a damaged table).
    bool OpenDatabase();
    // Saves the four tables into db/, then the result packet into the packet
    // store. File errors raise storage::EngineIoError; old files stay whole.
    void SaveDatabase();
    // Appends one record to the result packet and saves the database.
    void RecordResult(int32_t mark, int32_t correct, int32_t wrong, Clock::time_point start,
                      const std::filesystem::path& taskFile, Clock::time_point now = Clock::now());
    // Replaces the result packet with the content of an encrypted packet file.
    // A file that cannot be read or decrypted leaves the packet empty and
    // gives false.
    bool LoadPacketFile(const std::filesystem::path& path);
    // Writes the result packet into an encrypted packet file.
    void WritePacketFile(const std::filesystem::path& path);
    // Program end: writes the outgoing packet file when the results directory
    // setting is not empty and returns its path. Runs once; writes nothing
    // when OpenDatabase did not succeed, so a refused start cannot replace
    // the day's outgoing file with an empty packet.
    std::optional<std::filesystem::path> Close();

    // Copies tblResults row `row` into the recycle bin (before it is deleted).
    size_t CopyResultToRecycleBin(size_t row);

    ClientTable& tblStudents() { return students_; }
    ClientTable& tblTasks() { return tasks_; }
    ClientTable& tblResults() { return results_; }
    ClientTable& tblDeleted() { return deleted_; }
    ClientTable& tblResultPacket() { return packet_; }
    ClientTable& tblResultsTemp() { return temp_; }
    const ClientTable& tblResultPacket() const { return packet_; }

    const std::string& LogonName() const { return logonName_; }
    void SetLogonName(std::string name) { logonName_ = std::move(name); }
    const ResultsSettings& Settings() const { return settings_; }
    // A new results directory (the options dialog); the pass phrase is fixed
    // for the life of the data module.
    void SetResultsDirectory(std::string directory) { settings_.resultsDirectory = std::move(directory); }

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path DatabaseDirectory() const { return folder_ / kDatabaseFolderName; }
    std::filesystem::path PacketStorePath() const { return folder_ / kPacketStoreName; }
    // "<results directory>/<logon name><day number>.rep", or nothing when the
    // results directory setting is empty.
    std::optional<std::filesystem::path> OutgoingPacketPath() const;
    // Where an unreadable packet store was kept aside at the last open.
    const std::optional<std::filesystem::path>& KeptAsidePacketStore() const { return keptAside_; }
    // The start of this program run (the end of OpenDatabase).
    Clock::time_point RunStart() const { return runStart_; }
    void SetRunStart(Clock::time_point start) { runStart_ = start; }

private:
    std::filesystem::path folder_;
    ResultsSettings settings_;
    YesNoQuestion askYesNo_;
    PacketCipher cipher_;
    std::string logonName_;
    ClientTable students_, tasks_, results_, deleted_, packet_, temp_;
    std::optional<std::filesystem::path> keptAside_;
    Clock::time_point runStart_ = Clock::now();
    bool opened_ = false;
    bool closed_ = false;
};

} // namespace vexlon::results
