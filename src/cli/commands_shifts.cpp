// vexlon-cli shifts: the shift database of the runtime folder, listed group
// by group or checked for contradicting ranges, as the engine loads it at the
// start of a problem run (but without writing the normalised copy).
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "spectra/shift_database.h"
#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/names.h"

#include <iostream>

namespace vexlon::cli {

namespace {

using spectra::ShiftEntry;

// Keeps every message and shows it as it comes when there is somewhere to show it.
class TeeSink : public storage::MessageSink {
public:
    // The shown sink may be null, and then messages are only recorded. The recording sink is held
    // by reference, so it must outlive this tee.
    TeeSink(storage::MessageSink* shown, storage::RecordingSink& kept) : shown_(shown), kept_(kept) {}
    // The message is recorded before it is forwarded, so it reaches the recording even when
    // nothing is shown. The JSON messages array and the exit code both read from that recording.
    void showStatus(const std::string& text, int colour, bool newGroup, int kind) override {
        kept_.showStatus(text, colour, newGroup, kind);
        if (shown_) shown_->showStatus(text, colour, newGroup, kind);
    }
    void showStatusAt(const std::string& text, int x, int y) override {
        kept_.showStatusAt(text, x, y);
        if (shown_) shown_->showStatusAt(text, x, y);
    }

private:
    // This is null in JSON mode, which keeps stdout for the single JSON document.
    storage::MessageSink* shown_;
    storage::RecordingSink& kept_;
};

// Writes one entry as a JSON object: its trimmed name, its low and high bounds, and the atom
// description, hydrogens and open bonds derived from the labelled entry.
void entryJson(JsonWriter& j, const ShiftEntry& e) {
    j.beginObject().field("name", storage::TrimmedName(e.code)).field("low", e.low).field("high", e.high);
    j.field("atom", spectra::DescribeLabelledAtom(e)).field("hydrogens", spectra::LabelledHydrogens(e));
    j.field("open_bonds", spectra::LabelledOpenBonds(e)).endObject();
}

// Builds the text form of one entry, which both list and check print. It is the name, the two
// bounds formatted by FormatShift, then three spaces and the atom description.
std::string entryText(const ShiftEntry& e) {
    return storage::CodeToName(e.code) + " " + spectra::FormatShift(e.low) + " " + spectra::FormatShift(e.high) +
           "   " + spectra::DescribeLabelledAtom(e);
}

int cmdShifts(const Args& a) {
    // With no positional argument the action is "list". Only "list" or "check" is accepted, and a
    // second positional is refused.
    std::string what = a.positional.empty() ? "list" : a.positional[0];
    if (what != "list" && what != "check") throw UsageError("unknown action " + what + " (list or check)");
    if (a.positional.size() > 1) throw UsageError("unexpected argument " + a.positional[1]);
    const bool json = a.has("--json");
    // The folder defaults to the runtime folder. The error_code overload of is_directory turns a
    // missing or unreadable folder into a usage error instead of a filesystem exception.
    const std::filesystem::path folder = a.value("--folder", RuntimeFolder().string());
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) throw UsageError("no such folder: " + folder.string());

    const spectra::ShiftFiles files = spectra::ShiftFiles::InFolder(folder);
    // An empty path means neither database file exists. That case is reported on stderr with the
    // negative exit code rather than as a usage error.
    const std::filesystem::path file = spectra::ShiftFileToRead(files);
    if (file.empty()) {
        std::cerr << "vexlon-cli shifts: no shift database in " << folder.string() << " (neither "
                  << spectra::kShiftSourceName << " nor " << spectra::kShiftNormalName << ")\n";
        return kExitNegative;
    }

    PrivateFolder home;
    storage::RecordingSink recorded; // the messages, for JSON and for the exit code
    PrintingSink printing(std::cout);
    // In JSON mode nothing is printed as it arrives, so stdout holds only the JSON. Messages are
    // still recorded.
    TeeSink sink(json ? nullptr : &printing, recorded);
    storage::EngineState state(home.path(), &sink);
    const std::filesystem::path library = SystemLibrary(a);
    if (!storage::OpenLibraries(state, library)) throw UsageError("no system library at " + library.string());
    // The recording is cleared after the libraries open. What remains afterwards is only what
    // loading the database says, so library messages neither count as findings nor appear in the
    // JSON.
    recorded.messages.clear();

    if (!json) std::cout << "shift database: " << file.string() << "\n";
    spectra::ShiftDatabase db;
    spectra::LoadShiftDatabase(state, files, db);
    // This count is taken before the check runs. The JSON messages array and the finding flag
    // therefore cover load messages only, not anything CheckShiftDatabase reports through the same
    // sink.
    const size_t loadMessages = recorded.messages.size();
    // Any message while loading counts as a finding. It makes the exit negative even when the
    // listing itself succeeds.
    const bool finding = loadMessages > 0;

    JsonWriter j;
    if (json) {
        // The top-level JSON object is left open here. The list or check branch adds its own key
        // and closes it.
        j.beginObject().field("file", file.string()).key("messages").beginArray();
        for (size_t i = 0; i < loadMessages; ++i) j.value(storage::Cp1251ToUtf8(recorded.messages[i].text));
        j.endArray();
    }

    if (what == "list") {
        if (json) {
            j.key("groups").beginArray();
            // Each group becomes an inner array, so the group structure and its order survive in
            // the JSON.
            for (const auto& g : db.groups) {
                j.beginArray();
                for (const auto& e : g) entryJson(j, e);
                j.endArray();
            }
            j.endArray().endObject();
            std::cout << j.str() << "\n";
        } else {
            // Chooses singular or plural wording, for example "1 entry in 3 groups".
            std::cout << db.size() << (db.size() == 1 ? " entry" : " entries") << " in " << db.groups.size()
                      << (db.groups.size() == 1 ? " group" : " groups") << "\n";
            for (size_t i = 0; i < db.groups.size(); ++i) {
                std::cout << "group " << i + 1 << "\n";
                for (const auto& e : db.groups[i]) std::cout << "  " << entryText(e) << "\n";
            }
        }
        return finding ? kExitNegative : kExitOk;
    }

    // Reached only for "check", since "list" has already returned.
    std::vector<spectra::ShiftContradiction> found = spectra::CheckShiftDatabase(state, db);
    if (json) {
        j.key("contradictions").beginArray();
        for (const auto& c : found) {
            j.beginObject().field("value", c.value).key("entry");
            // The entry and general pointers are dereferenced directly. They refer to entries of
            // db, which is still alive here.
            entryJson(j, *c.entry);
            j.key("general");
            entryJson(j, *c.general);
            j.endObject();
        }
        j.endArray().endObject();
        std::cout << j.str() << "\n";
    } else {
        for (const auto& c : found)
            std::cout << "contradiction: " << spectra::FormatShift(c.value) << " of " << entryText(*c.entry)
                      << "\n    lies outside " << entryText(*c.general) << ", which occurs in it\n";
        std::cout << found.size() << (found.size() == 1 ? " contradiction" : " contradictions") << "\n";
    }
    // The exit is OK only when loading produced no message and no contradiction was found;
    // otherwise it is negative.
    return finding || !found.empty() ? kExitNegative : kExitOk;
}

} // namespace

// Each command entry holds the name, the usage line, a description, the flags that take no value,
// the options that take one, and the handler.
std::vector<Command> ShiftCommands() {
    return {
        {"shifts", "shifts [list|check] [--json] [--folder DIR] [--system-library PATH]",
         "list the shift database (sdvigi.txt, or its normalised copy SortBaza.txt) group by group, or check it "
         "for contradicting ranges; the fragments come from the system library",
         {"--json"}, {"--folder", "--system-library"}, cmdShifts},
    };
}

} // namespace vexlon::cli
