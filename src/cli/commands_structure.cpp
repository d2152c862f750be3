// vexlon-cli compare: judges a drawn answer against a reference structure
// the way Analyze judges it against a stored structure.
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "storage/catalog_listing.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "grid/grid_model.h"
#include "structure/normaliser.h"
#include "structure/recognition.h"
#include "structure/stored_structure.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace vexlon::cli {

using namespace vexlon::storage;
using namespace vexlon::structure;

namespace {

// One side of a comparison: an answer file (picture at record 0) or a
// structure record of a task file.
struct Side {
    std::filesystem::path path;
    // An empty name marks an answer file and a non-empty name marks a task file record.
    std::string name; // record name; empty for an answer file
};

Side parseSide(const std::string& arg) {
    std::error_code ec;
    // The whole argument is tried as a file first, so paths that contain a colon still work.
    // Otherwise it is split at the last colon, so "t.str:AB" gives t.str and AB. Requiring colon >
    // 0 keeps the path non-empty.
    if (std::filesystem::is_regular_file(arg, ec)) return {arg, {}};
    size_t colon = arg.rfind(':');
    if (colon != std::string::npos && colon > 0 && std::filesystem::is_regular_file(arg.substr(0, colon), ec))
        return {arg.substr(0, colon), arg.substr(colon + 1)};
    throw UsageError("no such file: " + arg);
}

struct OpenSide {
    BlockFile file;
    long record = 0;
    // When this is false, the file is an answer file and the record stays 0.
    bool stored = false; // a task file record with its key block
};

// An answer file must be a non-empty whole number of blocks. A task record must be a non-empty S
// entry whose first block starts with kGapCode. The file is moved out of the task so it stays open
// after the task goes out of scope.
OpenSide openSide(const Side& side) {
    OpenSide o;
    if (side.name.empty()) {
        o.file.open(side.path, BlockFile::Mode::ReadOnly);
        long size = o.file.sizeInBytes();
        if (size == 0 || size % kBlockSize != 0) throw UsageError("not an answer file (bad size): " + side.path.string());
        return o;
    }
    ReadOnlyTask task(side.path.string());
    int16_t code = RecordCode(side.name);
    for (const auto& e : ReadCatalog(task.file, task.bases.s, false).entries) {
        if (e.gap || e.code != code) continue;
        if (e.length == 0 || task.file.readBlockAt(e.firstBlock).word(0) != kGapCode)
            throw UsageError("record " + side.name + " of " + side.path.string() + " is not a structure");
        o.file = std::move(task.file);
        o.record = e.firstBlock;
        o.stored = true;
        return o;
    }
    throw UsageError("no record " + side.name + " in section S of " + side.path.string());
}

struct Verdict {
    // A verdict starts as Different and becomes Equal or Refused only where the judge decides so.
    enum Kind { Equal, Different, Refused } kind = Different;
    bool byIdentity = false;            // equal as molecules, not by the engine's comparison
    std::string refusedSide;            // "answer" or "reference"
    std::vector<std::string> messages;  // UTF-8
    StructureKey answerKey, referenceKey;
    bool keyless = false; // compared without keys: too large for one
};

// The entries of an answer file as the window loads it and then writes it:
// for Analyze (shift and doubling) or for saving a structure (neither).
std::vector<PictureEntry> answerFileEntries(const std::filesystem::path& path, bool forAnalyze) {
    grid::GridModel model;
    try {
        model.LoadAnswerFile(path, 0);
        return EntriesOf(model.BuildPicture(forAnalyze, forAnalyze));
    } catch (const grid::GridError& e) {
        throw UsageError(path.string() + ": " + e.what());
    }
}

class Judge {
public:
    // Members are built in declaration order, so home_ and sink_ exist before state_ uses them.
    // Messages from opening the libraries are cleared so they never reach a refusal.
    Judge(const std::filesystem::path& systemLibrary, Identity identity)
        : identity_(identity), state_(home_.path(), &sink_) {
        if (!OpenLibraries(state_, systemLibrary))
            throw UsageError("no system library at " + systemLibrary.string() + " (give --system-library PATH)");
        sink_.messages.clear();
    }
    // The libraries opened in the constructor are closed when the judge is destroyed.
    ~Judge() { CloseLibraries(state_); }

    Verdict judge(const Side& answerSide, const Side& referenceSide) {
        Verdict v;
        // Cleared for each pair, so that in batch use a refusal carries only this pair's messages.
        sink_.messages.clear();
        OpenSide a = openSide(answerSide);
        std::vector<PictureEntry> answerEntries;
        // A stored answer is read from its record. An answer file goes through the grid model with
        // shift and doubling, as for Analyze.
        if (a.stored) {
            a.file.seek(a.record);
            answerEntries = ReadPictureEntries(a.file);
        } else {
            answerEntries = answerFileEntries(answerSide.path, true);
        }
        JudgedAnswer answer = ReadJudgedAnswer(state_, answerEntries, identity_);
        // An empty but readable answer posts a status message to the sink, so the refusal below
        // carries it.
        if (answer.reading.ok && answer.reading.graph.Empty()) state_.ShowStatus(Cp866("Нет структуры !"), 0, false, 0);
        OpenSide r = openSide(referenceSide);
        // A keyless answer can be matched only against an answer file. A stored reference refuses
        // it.
        if (answer.reading.keyless) {
            // Too large for a key: it can only be compared with another
            // answer, without keys.
            if (r.stored) return refuse(v, "answer");
            return withoutKeys(v, answer.reading, referenceSide);
        }
        if (!answer.reading.ok || answer.reading.graph.Empty()) return refuse(v, "answer");
        v.answerKey = answer.reading.key;

        std::vector<PictureEntry> referenceEntries;
        // A stored reference supplies its key from the record. An answer-file reference is read
        // and keyed as saving would do it. A keyless result there means it differs from the keyed
        // answer and is marked keyless.
        if (r.stored) {
            v.referenceKey = ReadStoredKey(r.file, r.record);
            r.file.seek(r.record);
            referenceEntries = ReadPictureEntries(r.file);
        } else {
            // Checked and keyed as a structure is when it is saved.
            referenceEntries = answerFileEntries(referenceSide.path, false);
            AnswerReading saved = ReadAnswerEntries(state_, referenceEntries, true, true);
            if (saved.keyless) { // the answer has a key, so it is another structure
                v.keyless = true;
                return v;
            }
            if (!saved.ok) return refuse(v, "reference");
            v.referenceKey = saved.key;
        }
        // The verdict is Equal when the keys match and the engine finds the same structure, with
        // the reference graph built using the answer's aromatic flag. Failing that, Chemical
        // identity also compares the molecules. Otherwise it stays Different.
        if (v.answerKey == v.referenceKey &&
            SameStructure(state_, answer.reading.graph,
                          StoredGraphOfEntries(state_, referenceEntries, answer.reading.key.Aromatic()))) {
            v.kind = Verdict::Equal;
        } else if (identity_ == Identity::Chemical &&
                   SameMolecule(answer.molecule, NormaliseEntries(state_, referenceEntries))) {
            v.kind = Verdict::Equal;
            v.byIdentity = true;
        }
        return v;
    }

private:
    // Both sides answers too large for a key: the full comparison alone.
    Verdict& withoutKeys(Verdict& v, const AnswerReading& answer, const Side& referenceSide) {
        // The reference is refused only when it is neither ok nor keyless. Equal requires both
        // sides keyless, the same aromatic flag and the same structure.
        v.keyless = true;
        AnswerReading reference = ReadAnswerEntries(state_, answerFileEntries(referenceSide.path, false), true, true);
        if (!reference.ok && !reference.keyless) return refuse(v, "reference");
        if (reference.keyless && reference.aromatic == answer.aromatic && SameStructure(state_, answer.graph, reference.graph))
            v.kind = Verdict::Equal;
        return v;
    }

    // Messages are converted from CP1251. A fixed text stands in when the engine said nothing.
    Verdict& refuse(Verdict& v, const char* side) {
        v.kind = Verdict::Refused;
        v.refusedSide = side;
        for (const auto& m : sink_.messages) v.messages.push_back(Cp1251ToUtf8(m.text));
        if (v.messages.empty()) v.messages.push_back("unreadable structure");
        return v;
    }

    Identity identity_;
    PrivateFolder home_; // nothing is written beside the program
    RecordingSink sink_;
    EngineState state_;
};

const char* resultName(Verdict::Kind k) {
    switch (k) {
    case Verdict::Equal: return "equal";
    case Verdict::Different: return "different";
    default: return "refused";
    }
}

void keyArray(JsonWriter& j, const char* name, const StructureKey& key) {
    j.key(name).beginArray();
    for (int16_t w : key.words) j.value(static_cast<int>(w));
    j.endArray();
}

// A refusal carries the side and messages, a keyless verdict has null keys, and any other verdict
// carries the aromatic flag from the answer key, both keys, and "by" for Equal.
std::string verdictJson(const Verdict& v) {
    JsonWriter j;
    j.beginObject().field("result", resultName(v.kind));
    if (v.kind == Verdict::Refused) {
        j.field("side", v.refusedSide).key("messages").beginArray();
        for (const auto& m : v.messages) j.value(m);
        j.endArray();
    } else if (v.keyless) {
        j.key("answer_key").null().key("reference_key").null();
    } else {
        j.field("aromatic", v.answerKey.Aromatic());
        if (v.kind == Verdict::Equal) j.field("by", v.byIdentity ? "identity" : "engine");
        keyArray(j, "answer_key", v.answerKey);
        keyArray(j, "reference_key", v.referenceKey);
    }
    j.endObject();
    return j.str();
}

// Joins messages with "; ", for example "a; b".
std::string joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const auto& m : messages) out += (out.empty() ? "" : "; ") + m;
    return out;
}

// Each line is ANSWER, a tab, then REFERENCE, with a trailing CR stripped. Each line's errors are
// caught so the batch goes on. The exit is bad input if any line errored or was refused; otherwise
// it is OK even when some pairs differ.
int compareBatch(const Args& a, Judge& judge) {
    std::ifstream in(a.value("--batch"));
    if (!in) throw UsageError("cannot read " + a.value("--batch"));
    bool json = a.has("--json");
    bool allJudged = true;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.find('\t');
        std::string answer = tab == std::string::npos ? line : line.substr(0, tab);
        std::string reference = tab == std::string::npos ? "" : line.substr(tab + 1);
        std::string error;
        std::optional<Verdict> v;
        try {
            // A missing tab, or a second tab inside the reference, is an error for that line only.
            if (tab == std::string::npos || reference.find('\t') != std::string::npos)
                throw UsageError("expected ANSWER<tab>REFERENCE");
            v = judge.judge(parseSide(answer), parseSide(reference));
        } catch (const EngineIoError& e) {
            error = std::string("I/O error: ") + e.what();
        } catch (const EngineRangeError& e) {
            error = std::string("range error: ") + e.what();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!v || v->kind == Verdict::Refused) allJudged = false;
        if (json) {
            if (v) {
                std::cout << verdictJson(*v) << "\n";
            } else {
                JsonWriter j;
                std::cout << j.beginObject().field("result", "error").field("reason", error).endObject().str() << "\n";
            }
        } else if (!v) {
            std::cout << "error: " << error << "\n";
        } else if (v->kind == Verdict::Refused) {
            std::cout << "refused: " << v->refusedSide << ": " << joined(v->messages) << "\n";
        } else {
            std::cout << resultName(v->kind) << "\n";
        }
    }
    return allJudged ? kExitOk : kExitBadInput;
}

int cmdCompare(const Args& a) {
    // --identity and --strict are exclusive; without either, Chemical identity applies.
    if (a.has("--identity") && a.has("--strict")) throw UsageError("give --identity or --strict, not both");
    Judge judge(SystemLibrary(a), a.has("--strict") ? Identity::Strict : Identity::Chemical);
    // --batch excludes positional sides.
    if (!a.value("--batch").empty()) {
        if (!a.positional.empty()) throw UsageError("--batch takes no ANSWER or REFERENCE");
        return compareBatch(a, judge);
    }
    Side answer = parseSide(a.at(0, "ANSWER"));
    Side reference = parseSide(a.at(1, "REFERENCE"));
    // The count is checked only after both sides have been parsed.
    if (a.positional.size() > 2) throw UsageError("too many arguments");
    Verdict v = judge.judge(answer, reference);
    if (a.has("--json")) std::cout << verdictJson(v) << "\n";
    // A refusal prints its messages on stdout in text mode and always prints a summary on stderr.
    // It exits with bad input, while Equal exits OK and Different exits negative.
    if (v.kind == Verdict::Refused) {
        if (!a.has("--json"))
            for (const auto& m : v.messages) std::cout << m << "\n";
        std::cerr << "vexlon-cli compare: " << v.refusedSide << " refused: " << joined(v.messages) << "\n";
        return kExitBadInput;
    }
    if (!a.has("--json")) std::cout << resultName(v.kind) << "\n";
    return v.kind == Verdict::Equal ? kExitOk : kExitNegative;
}

} // namespace

std::vector<Command> StructureCommands() {
    return {
        {"compare",
         "compare ANSWER REFERENCE [--identity|--strict] [--json] [--system-library PATH] | compare --batch FILE [--json]",
         "judge ANSWER against REFERENCE as Analyze does (each a .stu answer file or TASK.str:NAME): "
         "equal (0), different (1), refused with the engine's message (2); --strict: the engine's comparison alone, "
         "--identity (the default): also the same molecule",
         {"--json", "--help", "--identity", "--strict"},
         {"--system-library", "--batch"},
         cmdCompare},
    };
}

} // namespace vexlon::cli
