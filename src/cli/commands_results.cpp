// vexlon-cli packet: the records of a packet store or an outgoing packet file.
// vexlon-cli results: the teacher's results database (import, list, export).
#include "cli/command.h"
#include "cli/json.h"
#include "results/client_table.h"
#include "results/packet_file.h"
#include "results/results_import.h"
#include "results/results_settings.h"
#include "results/results_tables.h"
#include "results/score_sheet.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <utility>

namespace vexlon::cli {

using namespace vexlon::results;

namespace {

// Maps a field value to JSON: an int32 becomes a number, a string becomes a string, and any other
// alternative becomes null.
void writeValue(JsonWriter& j, const FieldValue& v) {
    if (auto n = std::get_if<int32_t>(&v))
        j.value(static_cast<long long>(*n));
    else if (auto s = std::get_if<std::string>(&v))
        j.value(*s);
    else
        j.null();
}

int cmdPacket(const Args& a) {
    // "packet show FILE" and "packet FILE" are the same.
    const bool show = a.positional.size() > 1 && a.positional[0] == "show";
    const std::string& path = a.at(show ? 1 : 0, "FILE");
    // Without --pass-phrase, the default pass phrase is used.
    auto cipher = PacketCipher::FromPassPhrase(a.value("--pass-phrase", kDefaultPassPhrase));
    ClientTable packet = MakeResultPacketTable();
    std::string plain;
    try {
        plain = ReadPacketFile(path, cipher);
        // Empty decrypted text leaves the table with no records rather than being an error.
        if (!plain.empty()) packet.LoadFromXml(plain);
    } catch (const PacketError& e) {
        std::cerr << path << ": cannot be read (damaged, or made with another pass phrase): " << e.what() << "\n";
        return kExitNegative;
    }
    const auto& fields = packet.Fields();
    if (a.has("--json")) {
        JsonWriter j;
        // length is the size of the decrypted text, not of the file.
        j.beginObject().field("file", path).field("length", static_cast<long long>(plain.size()));
        j.key("records").beginArray();
        // Each record becomes an object with one key per field, in the table's field order.
        for (size_t r = 0; r < packet.RecordCount(); ++r) {
            j.beginObject();
            for (const FieldDef& f : fields) {
                j.key(f.name);
                writeValue(j, packet.Value(r, f.name));
            }
            j.endObject();
        }
        j.endArray().endObject();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    // The text form prints a summary line, then one line per record of name=value pairs separated
    // by spaces.
    std::cout << path << ": " << packet.RecordCount() << " record(s), packet of " << plain.size() << " bytes\n";
    for (size_t r = 0; r < packet.RecordCount(); ++r) {
        const char* sep = "";
        for (const FieldDef& f : fields) {
            std::cout << sep << f.name << "=" << packet.Text(r, f.name);
            sep = " ";
        }
        std::cout << "\n";
    }
    return kExitOk;
}

namespace fs = std::filesystem;

// The results database beside the executable, as the program keeps it.
fs::path defaultDatabaseFolder() {
    std::error_code ec;
    // /proc/self/exe links to the running executable on Linux; if reading it fails, the current
    // directory is used instead.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::current_path() : self.parent_path()) / "db";
}

fs::path databaseFolder(const Args& a) {
    std::string db = a.value("--db");
    return db.empty() ? defaultDatabaseFolder() : fs::path(db);
}

// Positional 0 is "import", and every later positional is a packet file. A file that cannot be
// read is recorded and skipped while the rest are still merged. The exit code is kExitNegative
// when any file failed, even if others were imported.
int importFiles(const Args& a) {
    if (a.positional.size() < 2) throw UsageError("missing FILE.rep");
    fs::path folder = databaseFolder(a);
    ResultsDatabase db;
    db.Load(folder);
    auto cipher = PacketCipher::FromPassPhrase(a.value("--pass-phrase", kDefaultPassPhrase));
    ImportLog log;
    std::vector<std::pair<std::string, std::string>> failed; // file, reason
    for (size_t i = 1; i < a.positional.size(); ++i) {
        const std::string& path = a.positional[i];
        ClientTable packet = MakeResultPacketTable();
        try {
            std::string plain = ReadPacketFile(path, cipher);
            if (!plain.empty()) packet.LoadFromXml(plain);
        } catch (const std::exception& e) {
            failed.emplace_back(path, e.what());
            std::cerr << path << ": not imported (missing, damaged, or made with another pass phrase): " << e.what()
                      << "\n";
            continue;
        }
        MergeResultPacket(packet, db.Tables(), log);
    }
    // The database is saved only when the merge logged something new.
    if (!log.Empty()) db.Save(folder);
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("database", folder.string());
        j.key("newUsers").beginArray();
        for (const auto& u : log.newUsers) j.value(u);
        j.endArray().key("newTasks").beginArray();
        for (const auto& t : log.newTasks) j.value(t);
        j.endArray().key("newResults").beginArray();
        for (const auto& r : log.newResults)
            j.beginObject()
                .field("USERNAME", r.userName)
                .field("TASKFILE", r.taskFile)
                .field("MARK", r.mark)
                .field("PASSCOUNT", r.passCount)
                .field("FAILCOUNT", r.failCount)
                .endObject();
        j.endArray().key("failed").beginArray();
        for (const auto& [file, reason] : failed) j.beginObject().field("file", file).field("reason", reason).endObject();
        j.endArray().endObject();
        std::cout << j.str() << "\n";
    } else {
        // The text form prints only the merge log's lines; failures were already reported on
        // stderr.
        for (const std::string& line : log.Lines()) std::cout << line << "\n";
    }
    return failed.empty() ? kExitOk : kExitNegative;
}

// A column of a listing: its title and its value in a row.
struct Column {
    std::string name;
    // Returns the row's value, or monostate when the row has none.
    std::function<FieldValue(size_t)> value;
};

// Lists one table of the database. The columns are the table's own fields, and results and deleted
// also get user name, task file and start time. The output is a JSON array of objects or a
// tab-separated table with a header row.
int listTable(const Args& a) {
    const std::string& what = a.at(1, "students|problems|results|deleted");
    ResultsDatabase db;
    db.Load(databaseFolder(a));
    const ClientTable* table = nullptr;
    if (what == "students") table = &db.students;
    else if (what == "problems") table = &db.tasks;
    else if (what == "results") table = &db.results;
    else if (what == "deleted") table = &db.deleted;
    else throw UsageError("list takes students, problems, results or deleted, not " + what);

    std::vector<Column> columns;
    for (const FieldDef& f : table->Fields())
        columns.push_back({f.name, [table, name = f.name](size_t r) { return table->Value(r, name); }});
    if (table == &db.results || table == &db.deleted) {
        // Who and what, looked up as the window shows them.
        auto lookup = [table](const ClientTable& other, std::string key, std::string field) {
            return [table, &other, key, field](size_t r) -> FieldValue {
                const FieldValue& k = table->Value(r, key);
                for (size_t o = 0; o < other.RecordCount(); ++o)
                    if (other.Value(o, key) == k) return other.Value(o, field);
                return std::monostate{};
            };
        };
        columns.push_back({"USERNAME", lookup(db.students, "ID", "USERNAME")});
        columns.push_back({"TASKFILE", lookup(db.tasks, "TASKID", "TASKFILE")});
        // The start time is shown as text made by DateTimeStartText.
        columns.push_back({"DATETIMESTART", [table](size_t r) -> FieldValue { return DateTimeStartText(*table, r); }});
    }
    if (a.has("--json")) {
        JsonWriter j;
        j.beginArray();
        for (size_t r = 0; r < table->RecordCount(); ++r) {
            j.beginObject();
            for (const Column& c : columns) {
                j.key(c.name);
                writeValue(j, c.value(r));
            }
            j.endObject();
        }
        j.endArray();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    const char* sep = "";
    // std::exchange prints the old separator and then sets it to a tab, so only the first column
    // has no leading tab.
    for (const Column& c : columns) std::cout << std::exchange(sep, "\t") << c.name;
    std::cout << "\n";
    for (size_t r = 0; r < table->RecordCount(); ++r) {
        sep = "";
        for (const Column& c : columns) {
            FieldValue v = c.value(r);
            std::cout << std::exchange(sep, "\t");
            // A monostate value prints nothing, leaving an empty cell between the tabs.
            if (auto n = std::get_if<int32_t>(&v)) std::cout << *n;
            else if (auto s = std::get_if<std::string>(&v)) std::cout << *s;
        }
        std::cout << "\n";
    }
    return kExitOk;
}

// Needs at least one of --csv and --xlsx. It fills db.exportList, lays the list out as a score
// sheet and writes each requested format.
int exportSheet(const Args& a) {
    std::string csv = a.value("--csv"), xlsx = a.value("--xlsx");
    if (csv.empty() && xlsx.empty()) throw UsageError("export needs --csv FILE or --xlsx FILE");
    ResultsDatabase db;
    db.Load(databaseFolder(a));
    // ResultsByStart(db.results), students and tasks are passed in, and AddLatestForExport adds
    // its chosen records to db.exportList.
    AddLatestForExport(db.results, ResultsByStart(db.results), db.students, db.tasks, db.exportList);
    ScoreSheet sheet = LayOutScoreSheet(db.exportList);
    if (!csv.empty()) WriteScoreSheetCsv(csv, sheet);
    if (!xlsx.empty()) WriteScoreSheetXlsx(xlsx, sheet);
    // The message names whichever files were written, for example "a.csv and b.xlsx" when both
    // were given.
    std::cout << db.exportList.RecordCount() << " result(s) exported to "
              << (csv.empty() ? xlsx : xlsx.empty() ? csv : csv + " and " + xlsx) << "\n";
    return kExitOk;
}

// Dispatches on the first positional; anything other than import, list or export is a usage error.
int cmdResults(const Args& a) {
    const std::string& sub = a.at(0, "import|list|export");
    if (sub == "import") return importFiles(a);
    if (sub == "list") return listTable(a);
    if (sub == "export") return exportSheet(a);
    throw UsageError("unknown results command " + sub + " (import, list or export)");
}

} // namespace

// The packet command takes --pass-phrase as its only option with a value; results also takes --db,
// --csv and --xlsx. Both take --json as a flag.
std::vector<Command> ResultsCommands() {
    return {
        {"packet", "packet [show] FILE [--pass-phrase TEXT] [--json]",
         "decrypt a packet store (guilib.dll) or an outgoing packet file (*.rep) and list its result records",
         {"--json"}, {"--pass-phrase"}, cmdPacket},
        {"results",
         "results import FILE.rep... | list students|problems|results|deleted | export --csv FILE --xlsx FILE "
         "[--db DIR] [--pass-phrase TEXT] [--json]",
         "the teacher's results database (default: db beside vexlon-cli): merge outgoing packet files, list the "
         "tables, export the latest result of every student and problem as a score sheet",
         {"--json"}, {"--db", "--csv", "--xlsx", "--pass-phrase"}, cmdResults},
    };
}

} // namespace vexlon::cli
