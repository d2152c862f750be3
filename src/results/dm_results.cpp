/*
 * Keeps the results data: it picks the folder for db/ and the packet store, loads the four tables
 * and the encrypted result packet, saves them back, and writes the outgoing packet at program end.
 * OpenDatabase has to run first. It sets opened_, which Close checks so that a refused start
 * writes nothing, and runStart_, whose day number names the outgoing file. RecordResult appends to
 * packet_ and then saves every file at once. Times pass through ToLocalStamp so their days and
 * seconds match the local-time form the tables keep.
 */
#include "results/dm_results.h"

#include "results/packet_file.h"
#include "results/results_tables.h"
#include "storage/errors.h"
#include "storage/safe_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace vexlon::results {

namespace fs = std::filesystem;

LocalStamp ToLocalStamp(Clock::time_point moment) {
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<milliseconds>(moment.time_since_epoch());
    // floor, not truncation, keeps the millisecond remainder in 0..999 for moments before 1970
    // too.
    auto wholeSeconds = floor<seconds>(sinceEpoch);
    std::time_t t = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    year_month_day day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    LocalStamp stamp;
    // Days are counted from 30 December 1899, so local 1 January 1900 gives 2.
    stamp.days = static_cast<int32_t>((sys_days(day) - sys_days(year{1899} / December / 30)).count());
    stamp.seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    stamp.milliseconds = static_cast<int32_t>((sinceEpoch - wholeSeconds).count());
    return stamp;
}

int32_t SecondsSpent(Clock::time_point start, Clock::time_point now) {
    // Both ends are converted to local time, so a change of UTC offset between start and now is
    // counted in the result.
    auto ms = [](const LocalStamp& s) {
        return (static_cast<int64_t>(s.days) * 86400 + s.seconds) * 1000 + s.milliseconds;
    };
    // Integer division cuts toward zero: a span of 2999 ms gives 2.
    return static_cast<int32_t>((ms(ToLocalStamp(now)) - ms(ToLocalStamp(start))) / 1000);
}

std::string CurrentLogonName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // When the lookup fails or gives an empty name, for instance because the buffer is too small,
    // the environment is tried instead.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    for (const char* name : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
}

fs::path ChooseResultsFolder(const fs::path& programFolder, const fs::path& userDataFolder) {
    // An empty userDataFolder always gives the program folder. A create_directories failure is
    // ignored here and shows up later when files are written.
    if (userDataFolder.empty() || ::access(programFolder.c_str(), W_OK) == 0) return programFolder;
    std::error_code ec;
    fs::create_directories(userDataFolder, ec);
    return userDataFolder;
}

namespace {

// Index i must pair with tables[i] in OpenDatabase: tasks, students, results, deleted.
const char* const kTableFiles[] = {"tasks.cod", "students.cod", "results.cod", "deleted.cod"};

enum class PacketLoad { Loaded, Empty, Damaged };

// Only PacketError and EngineIoError count as damage; other exceptions pass through. After Empty
// or Damaged the table is empty with its key counter at 1.
PacketLoad loadPacket(ClientTable& packet, const fs::path& path, const PacketCipher& cipher) {
    try {
        std::string plain = ReadPacketFile(path, cipher);
        if (plain.empty()) {
            packet.Rebuild();
            return PacketLoad::Empty;
        }
        packet.LoadFromXml(plain);
        return PacketLoad::Loaded;
    } catch (const PacketError&) {
    } catch (const storage::EngineIoError&) {
    }
    packet.Rebuild();
    return PacketLoad::Damaged;
}

// A name beside `path` that no file has yet: "<name>.damaged-<date>[-n]".
fs::path asideName(const fs::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
    fs::path candidate = path;
    candidate += std::string(".damaged-") + date;
    std::error_code ec;
    // Appends -2, -3 and so on until no file has the name. An error from exists counts as "free".
    for (int n = 2; fs::exists(candidate, ec); ++n) {
        candidate = path;
        candidate += std::string(".damaged-") + date + "-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

TDMResults::TDMResults(fs::path programFolder, ResultsSettings settings, YesNoQuestion askYesNo,
                       fs::path userDataFolder)
    : folder_(ChooseResultsFolder(programFolder, userDataFolder)),
      settings_(std::move(settings)),
      askYesNo_(std::move(askYesNo)),
      cipher_(PacketCipher::FromPassPhrase(settings_.passPhrase)),
      logonName_(CurrentLogonName()),
      students_(MakeStudentsTable()),
      tasks_(MakeTasksTable()),
      results_(MakeResultsTable()),
      deleted_(MakeDeletedTable()),
      packet_(MakeResultPacketTable()),
      temp_(MakeResultsTempTable()) {}

TDMResults::~TDMResults() {
    try {
        Close();
    } catch (...) {
        // Program end: nothing is left to report the failure to.
    }
}

bool TDMResults::OpenDatabase() {
    temp_.Rebuild();
    std::error_code ec;
    fs::create_directories(DatabaseDirectory(), ec);

    ClientTable* tables[] = {&tasks_, &students_, &results_, &deleted_};
    // Every table is emptied first, so one whose file is missing holds no old rows.
    for (ClientTable* t : tables) t->Rebuild();
    bool failed = false;
    // Loading stops at the first damaged table, so later tables stay empty. After a Yes, the save
    // at the end overwrites all four files.
    for (size_t i = 0; i < std::size(tables) && !failed; ++i) {
        fs::path file = DatabaseDirectory() / kTableFiles[i];
        if (!fs::exists(file, ec)) continue;
        try {
            std::vector<uint8_t> bytes = storage::ReadWholeFile(file);
            tables[i]->LoadFromXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const PacketError&) {
            failed = true;
        } catch (const storage::EngineIoError&) {
            failed = true;
        }
        if (failed) tables[i]->Rebuild();
    }
    // With no question callback the answer counts as No.
    if (failed && !(askYesNo_ && askYesNo_(kCorruptedQuestion))) return false;

    // Cleared so it reports only this open.
    keptAside_.reset();
    fs::path store = PacketStorePath();
    if (!fs::exists(store, ec)) CreatePacketStore(store);
    if (loadPacket(packet_, store, cipher_) == PacketLoad::Damaged) {
        // Unsent results may still be recovered from the damaged store (with
        // the right pass phrase), so it is kept instead of being overwritten.
        fs::path aside = asideName(store);
        fs::rename(store, aside);
        keptAside_ = aside;
        CreatePacketStore(store);
    }

    if (failed) SaveDatabase();
    // Set only after a successful open, so the outgoing file name uses this run's day.
    runStart_ = Clock::now();
    opened_ = true;
    return true;
}

void TDMResults::SaveDatabase() {
    const std::pair<const ClientTable*, const char*> order[] = {
        {&students_, "students.cod"}, {&tasks_, "tasks.cod"}, {&results_, "results.cod"}, {&deleted_, "deleted.cod"}};
    for (const auto& [table, file] : order) storage::WriteWholeFile(DatabaseDirectory() / file, table->SaveToXml());
    WritePacketFile(PacketStorePath());
}

void TDMResults::RecordResult(int32_t mark, int32_t correct, int32_t wrong, Clock::time_point start,
                              const fs::path& taskFile, Clock::time_point now) {
    LocalStamp begun = ToLocalStamp(start);
    Record r = packet_.NewRecord();
    packet_.Set(r, "MARK", mark);
    packet_.Set(r, "PASSCOUNT", correct);
    packet_.Set(r, "FAILCOUNT", wrong);
    packet_.Set(r, "DATESTART", begun.days);
    packet_.Set(r, "SECSTART", begun.seconds);
    packet_.Set(r, "TIMESPENT", SecondsSpent(start, now));
    // Only the file name is kept, not its folder.
    packet_.Set(r, "TASKFILE", taskFile.filename().string());
    packet_.Set(r, "USERNAME", logonName_);
    packet_.Append(std::move(r));
    SaveDatabase();
}

bool TDMResults::LoadPacketFile(const fs::path& path) {
    return loadPacket(packet_, path, cipher_) == PacketLoad::Loaded;
}

void TDMResults::WritePacketFile(const fs::path& path) {
    results::WritePacketFile(path, packet_.SaveToXml(), cipher_);
}

std::optional<fs::path> TDMResults::OutgoingPacketPath() const {
    if (settings_.resultsDirectory.empty()) return std::nullopt;
    // The name comes from the environment at worst: it must not leave the folder.
    std::string name = logonName_;
    // Slashes become underscores, so "a/b" gives "a_b".
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    // For logon name "ann" and day 45000 the file is "ann45000.rep".
    return fs::path(settings_.resultsDirectory) /
           (name + std::to_string(ToLocalStamp(runStart_).days) + ".rep");
}

std::optional<fs::path> TDMResults::Close() {
    if (closed_) return std::nullopt;
    // closed_ is set before the opened_ check, so a second call, such as the one from the
    // destructor, does nothing even after a refused start.
    closed_ = true;
    // Without a successful open, packet_ would be empty and would overwrite the day's outgoing
    // file.
    if (!opened_) return std::nullopt;
    auto path = OutgoingPacketPath();
    if (path) WritePacketFile(*path);
    return path;
}

size_t TDMResults::CopyResultToRecycleBin(size_t row) { return CopyToRecycleBin(results_, row, deleted_); }

} // namespace vexlon::results
