// vexlon-cli commands for authoring and solving problems: draw, put,
// put-text, solve.
#include "app/task_adapter.h"
#include "app/task_view.h"
#include "app/test_thread.h"
#include "authoring/marked_text.h"
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "grid/grid_model.h"
#include "storage/picture.h"
#include "storage/symbol_codes.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/catalog_listing.h"
#include "storage/libraries.h"
#include "storage/safe_file.h"
#include "authoring/object_save.h"
#include "storage/text_record.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace vexlon::cli {

using namespace vexlon::storage;
using authoring::SaveObject;
using authoring::SaveText;

namespace {

// Copies everything left in the stream through its buffer, so the bytes come back unchanged,
// including any zero bytes that put-text later refuses.
std::string readAll(std::istream& in) {
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads positional argument `index` as a path. When that argument is absent or is "-", standard
// input is read instead. A file is opened in binary mode so that carriage returns reach
// splitLines, which strips them. A file that cannot be opened throws UsageError.
std::string readInput(const Args& a, size_t index) {
    if (a.positional.size() <= index || a.positional[index] == "-") return readAll(std::cin);
    std::ifstream in(a.positional[index], std::ios::binary);
    if (!in) throw UsageError("cannot read " + a.positional[index]);
    return readAll(in);
}

// Splits the text at '\n' and drops one trailing '\r' from each line, so CRLF and LF files give
// the same lines. A final newline adds no empty line, but blank lines inside the text stay as
// empty strings.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---- draw ---------------------------------------------------------------

long number(const std::string& word, long lo, long hi, const std::string& what, int lineNo) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    // The empty check matters because strtol leaves `end` at the start of "", which is already
    // '\0', so an empty word would otherwise pass as 0.
    if (word.empty() || *end != '\0' || v < lo || v > hi)
        throw UsageError("line " + std::to_string(lineNo) + ": " + what + " must be " + std::to_string(lo) + ".." +
                         std::to_string(hi) + ", not '" + word + "'");
    return v;
}

// The engine code of one character given in UTF-8; "~" is the super point.
int16_t symbolCode(const std::string& utf8, int lineNo) {
    // "~" skips the code page conversion and gives the super point code directly.
    if (utf8 == "~") return storage::kSuperPointCode;
    size_t i = 0;
    // NextCodePoint moves i past the first code point only. If i then falls short of the end, more
    // than one character was given. The converted text must be a single byte, and a "?" from any
    // input other than "?" itself is treated as a character the conversion could not map.
    NextCodePoint(utf8, i);
    std::string cp866 = Utf8ToCp866(utf8);
    if (i != utf8.size() || cp866.size() != 1 || (cp866 == "?" && utf8 != "?"))
        throw UsageError("line " + std::to_string(lineNo) + ": '" + utf8 + "' is not one character of the engine");
    auto c = static_cast<unsigned char>(cp866[0]);
    // Bytes 0..32 are refused. A blank cell is made by leaving it out, or by "_" in a TEXT line.
    if (c <= 32) throw UsageError("line " + std::to_string(lineNo) + ": a blank cannot be drawn");
    return static_cast<int16_t>(c);
}

// The parsed description: the picture items in the order the lines give them, and the background
// colour index, which stays 0 unless a BACKGROUND line sets it. A later BACKGROUND line replaces
// an earlier one.
struct Drawing {
    storage::Picture items;
    int16_t background = 0;
};

// Each line is split at whitespace into words. The first word picks the operation and the rest are
// its values. Empty lines and lines whose first word begins with '#' are skipped. Every error
// throws a UsageError carrying the 1-based line number. Example: "ATOM 10 4 C 3" gives one item
// with the code of C, colour 3, column 10, row 4.
Drawing parseDrawing(const std::string& text) {
    Drawing d;
    int lineNo = 0;
    for (const std::string& raw : splitLines(text)) {
        ++lineNo;
        std::istringstream in(raw);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        // A '#' only starts a comment at the beginning of the first word. Later in a line it is
        // parsed as a value.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& op = w[0];
        // lo and hi count the operation word too, which is why the message subtracts one: need(4,
        // 5) reads "takes 3..4 values".
        auto need = [&](size_t lo, size_t hi) {
            if (w.size() < lo || w.size() > hi) throw UsageError("line " + std::to_string(lineNo) + ": " + op + " takes " +
                                                                 std::to_string(lo - 1) + ".." + std::to_string(hi - 1) +
                                                                 " values");
        };
        // Columns are 0..255 and rows 0..127, so the casts to int16_t cannot overflow once number
        // has checked them.
        auto x = [&](size_t k) { return static_cast<int16_t>(number(w[k], 0, 255, "a column", lineNo)); };
        auto y = [&](size_t k) { return static_cast<int16_t>(number(w[k], 0, 127, "a row", lineNo)); };
        // The optional colour index (0..16) is at word k. When the line has no word there, the
        // colour is 2.
        auto colour = [&](size_t k) {
            return static_cast<int16_t>(w.size() > k ? number(w[k], 0, 16, "a colour index", lineNo) : 2);
        };
        if (op == "ATOM") {
            need(4, 5);
            // ATOM X Y CHAR [COLOUR] gives one item. CHAR goes through symbolCode, so "~" works
            // here as well.
            d.items.push_back({symbolCode(w[3], lineNo), colour(4), x(1), y(2)});
        } else if (op == "TEXT") {
            // TEXT X Y STRING [COLOUR] gives one item per character, in successive columns from X
            // on row Y. "_" leaves its column empty but still advances, so "TEXT 3 1 C_O" puts C
            // at column 3 and O at column 5. The string is a single word, so it cannot hold
            // spaces.
            need(4, 5);
            int16_t col = x(1);
            std::string s = w[3];
            for (size_t i = 0; i < s.size();) {
                size_t start = i;
                NextCodePoint(s, i);
                std::string ch = s.substr(start, i - start);
                // The column is checked before placing, so a string ending exactly at column 255
                // is accepted, while a character that would land at 256 fails.
                if (col > 255) throw UsageError("line " + std::to_string(lineNo) + ": text runs past column 255");
                if (ch != "_") d.items.push_back({symbolCode(ch, lineNo), colour(4), col, y(2)});
                ++col;
            }
        } else if (op == "BOND") {
            // BOND X1 Y1 X2 Y2 KIND [COLOUR] gives two items with the same code, one at each end.
            // KIND is -3..3 without 0 and is added to kLongBondBase, so KIND -1 gives
            // kLongBondBase - 1.
            need(6, 7);
            long kind = number(w[5], -3, 3, "a bond kind", lineNo);
            if (kind == 0) throw UsageError("line " + std::to_string(lineNo) + ": a bond kind cannot be 0");
            int16_t c = static_cast<int16_t>(storage::kLongBondBase + kind);
            d.items.push_back({c, colour(6), x(1), y(2)});
            d.items.push_back({c, colour(6), x(3), y(4)});
        } else if (op == "SHORT") {
            need(4, 5);
            // SHORT X Y CODE [COLOUR] takes CODE as it stands, as long as it lies within
            // kShortBondFirst..kShortBondLast.
            int16_t c = static_cast<int16_t>(number(w[3], storage::kShortBondFirst, storage::kShortBondLast, "a short bond code", lineNo));
            d.items.push_back({c, colour(4), x(1), y(2)});
        } else if (op == "SUPER") {
            // SUPER X Y [COLOUR] places the super point code, the same as ATOM with "~".
            need(3, 4);
            d.items.push_back({storage::kSuperPointCode, colour(3), x(1), y(2)});
        } else if (op == "BACKGROUND") {
            need(2, 2);
            // BACKGROUND takes exactly one value, 0..15, one less than the top colour index items
            // allow.
            d.background = static_cast<int16_t>(number(w[1], 0, 15, "a background colour", lineNo));
        } else {
            throw UsageError("line " + std::to_string(lineNo) + ": unknown word " + op);
        }
    }
    return d;
}

// The answer file path is positional 0 and the description is positional 1 (standard input by
// default). The whole description is parsed before anything is written, so a bad line leaves an
// existing file untouched. The picture is written from record 0 into an in-memory image, and only
// that image is saved to disk.
int cmdDraw(const Args& a) {
    const std::string& out = a.at(0, "FILE.stu");
    Drawing d = parseDrawing(readInput(a, 1));
    auto image = std::make_shared<std::vector<uint8_t>>();
    BlockFile f;
    f.openImage(image, out);
    // WritePicture moves `record` on as it writes. The summary prints the final value as the
    // number of blocks, e.g. "3 blocks".
    int16_t record = 0;
    storage::WritePicture(d.items, f, record, d.background);
    // The block file is closed before its image is copied out to disk, so the copy follows every
    // write made through f.
    f.close();
    WriteWholeFile(out, *image);
    std::cout << "answer file " << out << ": " << d.items.size() << " items in " << record << " block"
              << (record == 1 ? "" : "s") << "\n";
    return kExitOk;
}

// ---- answer files ---------------------------------------------------------

// The blocks of the picture at record 0 up to the one holding its end entry,
// as the grid writes them into the answer structure file.
std::vector<Block> answerBlocks(const std::string& path) {
    // The error_code form makes a missing or unreachable path give false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw UsageError("cannot read answer file " + path + ": no such file");
    BlockFile f;
    f.open(path, BlockFile::Mode::ReadOnly);
    // A size of zero, or one that is not a whole number of kBlockSize blocks, is refused before
    // any block is read.
    long size = f.sizeInBytes();
    if (size == 0 || size % kBlockSize != 0)
        throw UsageError("cannot read answer file " + path + ": not a file of 64-byte blocks");
    std::vector<Block> blocks;
    // Reads blocks in order and stops at the first block where any of pair slots 1..16 holds -1,
    // returning that block and all blocks before it. For example, an end in block 2 returns blocks
    // 0..2. If no block holds an end, a UsageError is thrown.
    for (long b = 0; b < f.sizeInBlocks(); ++b) {
        blocks.push_back(f.readBlockAt(b));
        for (int k = 1; k <= 16; ++k)
            if (blocks.back().pairA(k) == -1) return blocks;
    }
    throw UsageError("cannot read answer file " + path + ": its picture has no end");
}

storage::Picture readAnswerPicture(const std::string& path) {
    // The blocks are dropped; only the checks are wanted. The file is then opened again and read
    // with ReadPicture, keeping just its items.
    answerBlocks(path); // the checks
    BlockFile f;
    f.open(path, BlockFile::Mode::ReadOnly);
    return storage::ReadPicture(f).items;
}

// Constructing a ReadOnlyTask is the whole check; the object is discarded at once.
void checkTask(const std::string& path) { ReadOnlyTask check(path); }

// Prints engine messages and information boxes of the authoring commands.
struct AuthoringOutput : MessageSink {
    // Engine status text is converted from code page 1251 to UTF-8. The other three arguments are
    // ignored.
    void showStatus(const std::string& text, int, bool, int) override {
        std::cout << "status: " << Cp1251ToUtf8(text) << "\n";
    }
    void showStatusAt(const std::string& text, int x, int y) override {
        std::cout << "status: " << Cp1251ToUtf8(text) << " (at " << x << "," << y << ")\n";
    }
};

// Runs one save and turns its failures into one clear line on stderr:
// exit 1 when the record was not saved (no room, a structure failing its
// checks), 2 when the file could not be written or is no sound task file.
template <typename Save>
int runSave(const char* command, const std::string& task, const std::string& name, EngineState& state, Save save,
            const std::string& notSaved) {
    auto failed = [&](const std::string& why) {
        std::cerr << "vexlon-cli " << command << ": " << name << " was not saved: " << why << "\n";
    };
    // A true return from save is the only success. Exceptions other than these two types pass on
    // to the caller.
    try {
        if (save()) return kExitOk;
    } catch (const EngineIoError& e) {
        std::string why = e.what();
        // Permission and read-only file system errors get a note that both the task file and its
        // folder must be writable.
        if (e.systemCode() == EACCES || e.systemCode() == EPERM || e.systemCode() == EROFS)
            why += " (saving needs write access to " + task + " and its folder)";
        failed(why);
        return kExitBadInput;
    } catch (const DamagedFileError& e) {
        failed(std::string(e.what()) + "; nothing was written");
        return kExitBadInput;
    }
    // When save returns false, any text the engine wrote to its console is printed first
    // (converted from code page 866). The failure line then gives notSaved as the reason.
    std::string console = Cp866ToUtf8(state.console.text());
    if (!console.empty()) std::cout << console << "\n";
    failed(notSaved);
    return kExitNegative;
}

// Arguments are the task file, the record name and the answer file. The task, the name (through
// RecordCode) and the answer picture are all checked before any engine state exists, so bad input
// fails before the task file is opened for saving. The save runs with a fresh private folder as
// the engine's home, and status and info messages go to stdout.
int cmdPut(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    const std::string& name = a.at(1, "NAME");
    const std::string& file = a.at(2, "FILE.stu");
    checkTask(task);
    RecordCode(name);
    storage::Picture picture = readAnswerPicture(file);
    PrivateFolder home;
    AuthoringOutput out;
    EngineState state(home.path(), &out);
    state.SystemLibraryPath = SystemLibrary(a);
    // Information boxes are printed on stdout with an "info:" prefix, alongside the "status:"
    // lines of AuthoringOutput.
    state.InformUser = [](const std::string& text) { std::cout << "info: " << Cp1251ToUtf8(text) << "\n"; };
    int code = runSave("put", task, name, state, [&] { return SaveObject(state, task, name, picture); },
                       "it does not fit or fails its checks");
    if (code == kExitOk) std::cout << "saved " << name << " into " << task << "\n";
    return code;
}

// The text comes from positional 2 or from standard input. Unlike put, no system library path is
// set on the engine state before saving.
int cmdPutText(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    const std::string& name = a.at(1, "NAME");
    checkTask(task);
    RecordCode(name);
    const std::string input = readInput(a, 2);
    // A text ends at its first zero byte: lines after it could not be read back.
    if (size_t at = input.find('\0'); at != std::string::npos)
        throw UsageError("the text holds a zero byte (at byte " + std::to_string(at) + "), which would end it there");
    TextLines lines;
    // Each line goes through MarkedToWindow separately, after splitLines has already removed any
    // '\r'.
    for (const std::string& l : splitLines(input)) lines.push_back(authoring::MarkedToWindow(l));
    PrivateFolder home;
    AuthoringOutput out;
    EngineState state(home.path(), &out);
    int code = runSave("put-text", task, name, state, [&] { return SaveText(state, task, name, lines); },
                       "it does not fit into " + task);
    if (code == kExitOk)
        std::cout << "saved text " << name << " (" << lines.size() << " line" << (lines.size() == 1 ? "" : "s")
                  << ") into " << task << "\n";
    return code;
}

// ---- solve ----------------------------------------------------------------

// Prints what the engine shows, one event per line.
class SolveView : public app::StatusBarView,
                  public app::ErrorLogView,
                  public app::UserPrompts,
                  public app::MediaView,
                  public app::MaskGridView {
public:
    // Hands what the adapter shows in one pane to SolveView, tagged with the pane's name. Clearing
    // a pane prints nothing.
    class Pane : public app::TaskPane {
    public:
        Pane(SolveView& v, const char* name) : view_(v), name_(name) {}
        void ClearText() override {}
        void ClearGrid() override {}
        void LoadText(const TextLines& lines, const app::ShownRecord& r) override { view_.text(name_, lines, r); }
        void ShowPicture(const storage::Picture& p, const app::ShownRecord& r) override { view_.picture(name_, p, r); }

    private:
        SolveView& view_;
        const char* name_;
    };

    // json_ decides for every event whether one JSON object or one plain text line is printed.
    explicit SolveView(bool json) : json_(json) {}
    // Set by LoadMask, so that SetUseMask(false) reports the removal only once and only after a
    // mask was laid.
    bool maskOn_ = false;
    // The panes keep a reference back to this view, so the view must outlive the adapter's use of
    // them.
    Pane conditions{*this, "conditions"};
    Pane errors{*this, "errors"};

    // Registers this view and its two panes with the adapter for every display role. cmdSolve
    // calls it right after building the adapter, before the engine state is attached.
    void wire(app::TTaskAdapter& a) {
        a.SetConditionsPane(&conditions);
        a.SetErrorsPane(&errors);
        a.SetStatusBar(this);
        a.SetErrorLog(this);
        a.SetPrompts(this);
        a.SetMedia(this);
        a.SetMaskGrid(this);
    }

    // The answer grid: a mask laid over it, or taken off.
    void LoadMask(const std::vector<uint8_t>& gridStream) override {
        // Only the size of the grid stream is reported, not its contents.
        JsonWriter j = start("mask");
        j.field("on", true).field("bytes", static_cast<long long>(gridStream.size()));
        event(j, "mask laid over the answer grid (" + std::to_string(gridStream.size()) + " bytes)");
        maskOn_ = true;
    }
    void SetUseMask(bool on) override {
        // SetUseMask(true) prints nothing. False prints one event only while a mask is on, so
        // repeated calls, or a call with no mask laid, stay silent.
        if (on || !maskOn_) return;
        maskOn_ = false;
        JsonWriter j = start("mask");
        j.field("on", false);
        event(j, "mask taken off the answer grid");
    }

    // The writer's object is still open here. In JSON mode it is closed and printed; otherwise the
    // prepared text is printed. Every caller therefore builds both forms.
    void event(JsonWriter& j, const std::string& text) {
        if (json_) std::cout << j.endObject().str() << "\n";
        else std::cout << text << "\n";
    }
    // Every event object begins with an "event" field naming its type. Callers add fields and then
    // hand the writer to event, which closes it.
    static JsonWriter start(const char* name) {
        JsonWriter j;
        j.beginObject().field("event", name);
        return j;
    }
    // A record named ABC at block 7 of the system library reads "ABC (block 7, system library)".
    // An empty name shows as "?".
    static std::string recordText(const app::ShownRecord& r) {
        return (r.name.empty() ? std::string("?") : r.name) + " (block " + std::to_string(r.block) +
               (r.systemLibrary ? ", system library" : "") + ")";
    }
    static void recordFields(JsonWriter& j, const app::ShownRecord& r) {
        j.field("name", r.name).field("block", static_cast<int>(r.block)).field("library", r.systemLibrary);
    }

    // Lines are taken by value because the first one may be removed. A first line of "@" followed
    // by a number, such as "@5", becomes mark 5 and is dropped from the lines. "@" alone or "@5x"
    // stays as text. Each line is shown through MarkedLine in both output forms.
    void text(const char* pane, TextLines lines, const app::ShownRecord& r) {
        std::optional<long> mark;
        if (!lines.empty() && !lines[0].empty() && lines[0][0] == '@') {
            char* end = nullptr;
            long v = std::strtol(lines[0].c_str() + 1, &end, 10);
            if (lines[0].size() > 1 && *end == '\0') {
                mark = v;
                lines.erase(lines.begin());
            }
        }
        JsonWriter j = start("screen");
        j.field("pane", pane).field("kind", "text");
        recordFields(j, r);
        if (mark) j.field("mark", static_cast<long long>(*mark));
        j.key("lines").beginArray();
        std::string t = std::string("screen ") + pane + ": text " + recordText(r) + (mark ? ", mark " + std::to_string(*mark) : "");
        for (const auto& l : lines) {
            j.value(MarkedLine(l));
            t += "\n  | " + MarkedLine(l);
        }
        j.endArray();
        event(j, t);
    }

    void picture(const char* pane, const storage::Picture& p, const app::ShownRecord& r) {
        // Record kind 2193 is reported as "structure" and every other kind as "picture". Only the
        // item count is printed, not the items themselves.
        const char* kind = r.kind == 2193 ? "structure" : "picture";
        JsonWriter j = start("screen");
        j.field("pane", pane).field("kind", kind);
        recordFields(j, r);
        j.field("items", static_cast<int>(p.size()));
        event(j, std::string("screen ") + pane + ": " + kind + " " + recordText(r) + ", " + std::to_string(p.size()) + " items");
    }

    void SetPanelText(int panel, const std::string& text) override {
        // Only panel 3's text is kept, converted to UTF-8, in `mark`, which cmdSolve appends to
        // each step summary. Text for other panels is dropped.
        if (panel == 3) mark = Cp1251ToUtf8(text);
    }
    void SetSimpleText(const std::string&) override {}
    // `cell` packs the position as x + 256 * y, so 1029 is printed as x 5, y 4.
    void Add(const std::string& text, std::optional<int> cell) override {
        JsonWriter j = start("status");
        j.field("text", Cp1251ToUtf8(text));
        std::string t = "status: " + Cp1251ToUtf8(text);
        if (cell) {
            j.field("x", *cell % 256).field("y", *cell / 256);
            t += " (at " + std::to_string(*cell % 256) + "," + std::to_string(*cell / 256) + ")";
        }
        event(j, t);
    }
    void Reveal() override {}
    // Every question is answered yes and printed together with that reply, so solve never waits
    // for input.
    bool AskYesNo(const std::string& question) override {
        JsonWriter j = start("question");
        j.field("text", Cp1251ToUtf8(question)).field("reply", true);
        event(j, "question: " + Cp1251ToUtf8(question) + " -> yes");
        return true;
    }
    void Inform(const std::string& text) override {
        JsonWriter j = start("info");
        j.field("text", Cp1251ToUtf8(text));
        event(j, "info: " + Cp1251ToUtf8(text));
    }
    void ShowSpectrum(const app::ShownRecord& r) override { media("spectrum", r); }
    void PlayFilm(const app::ShownRecord& r, long offset) override {
        JsonWriter j = start("film");
        recordFields(j, r);
        j.field("offset", static_cast<long long>(offset));
        event(j, "film " + recordText(r) + " from byte " + std::to_string(offset));
    }
    void PlayMusic(const app::ShownRecord& r) override { media("music", r); }

    // Shared by spectrum and music. The event type is named by `what`.
    void media(const char* what, const app::ShownRecord& r) {
        JsonWriter j = start(what);
        recordFields(j, r);
        event(j, std::string(what) + " " + recordText(r));
    }

    // The latest panel 3 text; empty until the engine sets it.
    std::string mark;

private:
    bool json_;
};

// One --hint or --answer option. A hint step has no file. An answer step carries its file name and
// the blocks that answerBlocks read while the options were parsed.
struct Step {
    bool hint = false;
    std::string file;
    std::vector<Block> blocks;
};

storage::Picture hintAnswer() {
    // Items are code, colour, column, row, as in parseDrawing: the letters H, I, N, T in colour 2
    // at columns 2..5 of row 2.
    auto item = [](char c, int x) { return storage::PictureItem{static_cast<int16_t>(c), 2, static_cast<int16_t>(x), 2}; };
    return {item('H', 2), item('I', 3), item('N', 4), item('T', 5)};
}

// Options become steps in command-line order, and each answer file is checked at once, so a bad
// file fails before the problem opens. The problem is opened through TTestThread with a fresh
// private folder as home. Each step writes an answer into the engine's answer file, calls Analyze,
// and prints an answer event followed by a step summary. Exit is kExitNegative only when the
// problem does not open.
int cmdSolve(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    if (a.positional.size() > 1) throw UsageError("unexpected argument " + a.positional[1]);
    const bool json = a.has("--json");
    std::vector<Step> steps;
    // a.ordered keeps the options' order, so "--answer a.stu --hint --answer b.stu" gives three
    // steps in that order.
    for (const auto& [key, value] : a.ordered) {
        if (key == "--hint") steps.push_back({true, "", {}});
        if (key == "--answer") steps.push_back({false, value, answerBlocks(value)});
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(task, ec)) throw UsageError("no such file: " + task);

    PrivateFolder home;
    SolveView view(json);
    app::TTaskAdapter adapter(home.path());
    view.wire(adapter);
    // The adapter is the engine state's message sink, and Attach then links it to that state. The
    // view was wired beforehand.
    EngineState state(home.path(), &adapter);
    adapter.Attach(state);
    state.SystemLibraryPath = SystemLibrary(a);
    // Engine information boxes go through the view, so in JSON mode they also appear as "info"
    // events.
    state.InformUser = [&](const std::string& text) { view.Inform(text); };
    // A missing system library is only noted as an event, and solving goes on.
    if (!FileExists(state.SystemLibraryPath)) {
        JsonWriter j = SolveView::start("note");
        j.field("text", "no system library at " + state.SystemLibraryPath.string());
        view.event(j, "note: no system library at " + state.SystemLibraryPath.string());
    }
    app::TTestThread runner(state, adapter);
    adapter.SelectPane(app::TTaskAdapter::kConditionsPane);

    // Prints the adapter's final state. The "opened": false field and the text suffix are added
    // only when the problem did not open.
    auto result = [&](bool opened) {
        JsonWriter j = SolveView::start("result");
        j.field("finished", adapter.Finished()).field("mark", adapter.CurrentMark());
        j.field("correct", adapter.CorrectCount()).field("wrong", adapter.WrongCount());
        std::string t = std::string("result: ") + (adapter.Finished() ? "finished" : "not finished") + ", mark " +
                        std::to_string(adapter.CurrentMark()) + ", correct " + std::to_string(adapter.CorrectCount()) +
                        ", wrong " + std::to_string(adapter.WrongCount());
        if (!opened) {
            j.field("opened", false);
            t += " (the problem did not open)";
        }
        view.event(j, t);
    };

    bool opened = false;
    std::string openError;
    try {
        // Any exception from Open is printed as an error event and treated as a failed open. The
        // "open" event that follows is printed in either case.
        opened = runner.Open(task);
    } catch (const std::exception& e) {
        openError = e.what();
        JsonWriter j = SolveView::start("error");
        j.field("text", std::string(e.what()));
        view.event(j, std::string("error: ") + e.what());
    }
    {
        JsonWriter j = SolveView::start("open");
        j.field("task", task).field("ok", opened);
        view.event(j, std::string("open ") + task + (opened ? "" : ": failed"));
    }
    // On a failed open, the engine console text (if any) is printed, then the result, then one
    // line on stderr with the exception text if there was one.
    if (!opened) {
        std::string console = Cp866ToUtf8(state.console.text());
        if (!console.empty()) {
            JsonWriter j = SolveView::start("console");
            j.field("text", console);
            view.event(j, "console: " + console);
        }
        result(false);
        std::cerr << "vexlon-cli solve: the problem did not open" << (openError.empty() ? "" : ": " + openError) << "\n";
        return kExitNegative;
    }

    int n = 0;
    for (const Step& step : steps) {
        ++n;
        // Once the task is finished, each later step is refused with a fixed message and not
        // analysed, but it still takes its number.
        if (adapter.Finished()) {
            JsonWriter j = SolveView::start("refused");
            j.field("step", n).field("text", "You have already solved this task. Please open another one.");
            view.event(j, "step " + std::to_string(n) + " refused: You have already solved this task. Please open another one.");
            continue;
        }
        if (step.hint) {
            int16_t record = 0;
            // A hint writes the fixed hint picture straight into the engine's answer file,
            // starting at record 0.
            storage::WritePicture(hintAnswer(), state.AnswerFile, record);
        } else {
            // Loaded as the window's "Load from file..." does, then written as
            // Analyze writes the grid.
            try {
                grid::GridModel model;
                // The answer file is read into a grid model from record 0, then written both to
                // the runner's answer path and into the engine's answer file. A GridError refuses
                // the step without analysing it.
                model.LoadAnswerFile(step.file, 0);
                model.WriteAnswerFile(runner.AnswerFilePath(), true, true, &state.AnswerFile);
            } catch (const grid::GridError& e) {
                JsonWriter j = SolveView::start("refused");
                j.field("step", n).field("text", std::string(e.what()));
                view.event(j, "step " + std::to_string(n) + " refused: " + e.what());
                continue;
            }
        }
        {
            JsonWriter j = SolveView::start("answer");
            j.field("step", n).field("answer", step.hint ? std::string("HINT") : step.file);
            view.event(j, "step " + std::to_string(n) + ": " + (step.hint ? std::string("hint") : "answer " + step.file));
        }
        bool finished = false;
        try {
            // Range and I/O errors are printed as error events. `finished` stays false, and the
            // step summary still follows with the adapter's counters. Other exceptions pass on.
            finished = runner.Analyze();
        } catch (const EngineRangeError& e) {
            JsonWriter j = SolveView::start("error");
            j.field("text", std::string(e.what()));
            view.event(j, std::string("error: ") + e.what());
        } catch (const EngineIoError& e) {
            JsonWriter j = SolveView::start("error");
            j.field("text", std::string(e.what()));
            view.event(j, std::string("error: ") + e.what());
        }
        JsonWriter j = SolveView::start("step");
        j.field("step", n).field("finished", finished).field("correct", adapter.CorrectCount());
        j.field("wrong", adapter.WrongCount()).field("mark", adapter.CurrentMark());
        view.event(j, "after step " + std::to_string(n) + ": " + (finished ? "finished, " : "") + "correct " +
                          std::to_string(adapter.CorrectCount()) + ", wrong " + std::to_string(adapter.WrongCount()) + ", " +
                          view.mark);
    }
    // Close is reached only after a successful open, and it runs before the final result is
    // printed.
    runner.Close();
    result(true);
    return kExitOk;
}

} // namespace

// In each entry, the first option list holds flags that take no value and the second holds options
// that take one, as solve's --hint and --answer show.
std::vector<Command> DialogCommands() {
    return {
        {"draw", "draw FILE.stu [DESCRIPTION|-]",
         "write an answer file from a readable description (stdin by default); see README",
         {}, {}, cmdDraw},
        {"put", "put TASK.str NAME FILE.stu [--system-library PATH]",
         "save the picture of an answer file into the task file as the editor's Save does", {}, {"--system-library"},
         cmdPut},
        {"put-text", "put-text TASK.str NAME FILE.txt",
         "save a UTF-8 text file as a text record (^x raised, _x lowered, first line @N the mark)", {}, {}, cmdPutText},
        {"solve", "solve TASK.str [--answer FILE.stu | --hint]... [--json] [--system-library PATH]",
         "open the problem, give the answers in order, print every screen, the counters and the mark",
         {"--json", "--hint"}, {"--answer", "--system-library"}, cmdSolve},
    };
}

} // namespace vexlon::cli
