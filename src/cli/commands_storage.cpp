// vexlon-cli commands on task files: new, check, inspect, text, picture.
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "storage/picture.h"
#include "storage/symbol_codes.h"
#include "storage/catalog_listing.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/text_record.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace vexlon::cli {

using namespace vexlon::storage;

namespace {

// Refuses an existing path unless --force is given. The error_code form of exists treats an
// inaccessible path as absent.
int cmdNew(const Args& a) {
    const std::string& path = a.at(0, "FILE.str");
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !a.has("--force"))
        throw UsageError(path + " exists; give --force to replace it");
    // With --work-library the command makes an empty working library instead of a task file, and a
    // failed write is a usage error.
    if (a.has("--work-library")) {
        if (!CreateWorkLibrary(path)) throw UsageError("cannot write " + path);
        std::cout << "new working library " << path << "\n";
        return kExitOk;
    }
    NewTaskFile(path);
    std::cout << "new task file " << path << "\n";
    return kExitOk;
}

int cmdCheck(const Args& a) {
    const std::string& path = a.at(0, "FILE.str");
    // The engine runs in the current directory. When the check fails, the reason is read from the
    // engine console and converted from CP866.
    EngineState state(std::filesystem::current_path());
    if (CheckTaskFile(state, path)) {
        std::cout << "valid task file\n";
        return kExitOk;
    }
    std::cerr << Cp866ToUtf8(state.console.text()) << "\n";
    return kExitNegative;
}

// T records are named only film or text. S kinds map to fixed words, and any other letter is
// reported as "unrecognised".
std::string kindName(uint8_t kind, bool text) {
    if (text) return kind == kLetterFilm ? "film" : "text";
    switch (kind) {
    case kLetterPicture: return "picture";
    case kLetterStructure: return "structure";
    case kLetterSpectrumIrUv: return "ir-uv-spectrum";
    case kLetterMelody: return "melody";
    default: return "unrecognised";
    }
}

int cmdInspect(const Args& a) {
    ReadOnlyTask t(a.at(0, "FILE.str"));
    // The header is block 0. The S catalog is read as objects and the T catalog as texts.
    Block h = t.file.readBlockAt(0);
    CatalogListing sections[2] = {ReadCatalog(t.file, t.bases.s, false), ReadCatalog(t.file, t.bases.t, true)};
    const char* names[2] = {"S", "T"};
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().key("header").beginObject();
        // Dumps the first twenty header words, at even byte offsets 0 to 38, as w0 to w38. "total"
        // repeats word 2.
        for (int off = 0; off < 40; off += 2) j.field("w" + std::to_string(off), static_cast<int>(h.word(off)));
        j.field("total", static_cast<int>(h.word(2)));
        j.endObject().key("sections").beginObject();
        for (int s = 0; s < 2; ++s) {
            const CatalogListing& c = sections[s];
            j.key(names[s]).beginObject();
            j.field("base", static_cast<int>(c.base)).field("size", static_cast<int>(c.size));
            j.field("catalog_blocks", static_cast<int>(c.catalogBlocks)).field("first_free", static_cast<int>(c.firstFree));
            j.key("records").beginArray();
            for (const auto& e : c.entries) {
                // Gaps are skipped here and listed separately under "gaps" below.
                if (e.gap) continue;
                j.beginObject().field("name", e.name).field("position", static_cast<int>(e.position));
                j.field("first_block", static_cast<int>(e.firstBlock)).field("length", static_cast<int>(e.length));
                j.field("kind", kindName(e.kind, s == 1)).endObject();
            }
            j.endArray().key("gaps").beginArray();
            for (const auto& e : c.entries)
                if (e.gap)
                    j.beginObject().field("position", static_cast<int>(e.position)).field("length", static_cast<int>(e.length)).endObject();
            j.endArray().endObject();
        }
        j.endObject().endObject();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    // The text form prints only selected header words, with the names shown.
    std::cout << "header: first " << h.word(0) << ", total " << h.word(2) << ", S mark " << h.word(8)
              << ", T mark " << h.word(12) << " (T base word " << h.word(14) << "), F mark " << h.word(16)
              << " (F base " << h.word(18) << ")\n";
    for (int s = 0; s < 2; ++s) {
        const CatalogListing& c = sections[s];
        std::cout << "section " << names[s] << ": base " << c.base << ", size " << c.size << ", catalog blocks "
                  << c.catalogBlocks << ", first free " << c.firstFree << "\n";
        for (const auto& e : c.entries) {
            if (e.gap)
                std::cout << "  gap       position " << e.position << ", length " << e.length << "\n";
            else
                std::cout << "  " << e.name << std::string(4 - std::min<size_t>(4, e.name.size()), ' ') << "      position "
                          << e.position << ", first block " << e.firstBlock << ", length " << e.length << ", "
                          << kindName(e.kind, s == 1) << "\n";
        }
    }
    return kExitOk;
}

// Finds a record through the checked catalog listing so that damaged files
// fail with a reason instead of running the engine's unbounded walk.
CatalogEntry locate(ReadOnlyTask& t, const std::string& name, bool text) {
    int16_t code = RecordCode(name);
    CatalogListing c = ReadCatalog(t.file, text ? t.bases.t : t.bases.s, text);
    for (const auto& e : c.entries)
        if (!e.gap && e.code == code) return e;
    throw UsageError("no record " + name + " in section " + (text ? "T" : "S"));
}

int cmdText(const Args& a) {
    ReadOnlyTask t(a.at(0, "FILE.str"));
    CatalogEntry e = locate(t, a.at(1, "NAME"), true);
    // Empty records and films are refused before any text block is read.
    if (e.length == 0) throw UsageError("record " + e.name + " is empty");
    if (e.kind == kLetterFilm) throw UsageError("record " + e.name + " is a film, not a text");
    // Each line is rendered through MarkedLine, which the command's help describes as ^x raised
    // and _x lowered.
    for (const auto& line : ReadTextLines(t.file, e.firstBlock)) std::cout << MarkedLine(line) << "\n";
    return kExitOk;
}

// A rough character drawing of a picture's field, trimmed to what is drawn.
void drawField(const storage::Picture& items) {
    // Cells are keyed by (x, y). put writes when over is set or the cell is empty, so symbols and
    // short bonds overwrite long-bond dots, but interpolated dots never overwrite anything.
    std::map<std::pair<int, int>, std::string> cells;
    auto put = [&](int x, int y, const std::string& s, bool over) {
        if (over || !cells.count({x, y})) cells[{x, y}] = s;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        // A long bond is two consecutive items with the same long-bond code, taken as start and
        // end. The end is consumed by ++i, and an unpaired item falls through to the other
        // branches.
        if (storage::IsLongBondCode(it.Code) && i + 1 < items.size() && items[i + 1].Code == it.Code) {
            const auto& end = items[++i];
            // The steps count is the larger axis distance. Only the inner points s = 1 to steps−1
            // are drawn. For example, (0,0) to (4,2) draws (1,1), (2,1) and (3,2), and the last is
            // ">" when the code is below 500.
            int steps = std::max(std::abs(end.X - it.X), std::abs(end.Y - it.Y));
            for (int s = 1; s < steps; ++s) {
                int x = it.X + static_cast<int>(std::lround(double(end.X - it.X) * s / steps));
                int y = it.Y + static_cast<int>(std::lround(double(end.Y - it.Y) * s / steps));
                put(x, y, it.Code < 500 && s == steps - 1 ? ">" : "·", false);
            }
        } else if (storage::IsShortBondCode(it.Code)) {
            // The code above 256 splits into a row d, the direction, and a multiplicity m from 1
            // to 3. For example, code 260 gives 4/3 = 1 and 4%3+1 = 2, which is row 1, column 2,
            // "/".
            int d = (it.Code - 256) / 3, m = (it.Code - 256) % 3 + 1;
            static const char* glyph[4][3] = {{"-", "=", "≡"}, {"/", "/", "/"}, {"|", "‖", "‖"}, {"\\", "\\", "\\"}};
            put(it.X, it.Y, glyph[d][m - 1], true);
        } else if (it.Code == storage::kSuperPointCode) {
            put(it.X, it.Y, "•", true);
        } else if (it.Code > 32 && it.Code < 256) {
            put(it.X, it.Y, Cp866ToUtf8(std::string(1, static_cast<char>(it.Code))), true);
        }
    }
    if (cells.empty()) return;
    // Finds the bounding box of the drawn cells, starting from large and negative sentinels.
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (const auto& [pos, s] : cells) {
        x0 = std::min(x0, pos.first), x1 = std::max(x1, pos.first);
        y0 = std::min(y0, pos.second), y1 = std::max(y1, pos.second);
    }
    for (int y = y0; y <= y1; ++y) {
        std::string row;
        for (int x = x0; x <= x1; ++x) {
            auto it = cells.find({x, y});
            row += it == cells.end() ? " " : it->second;
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::cout << row << "\n";
    }
}

int cmdPicture(const Args& a) {
    ReadOnlyTask t(a.at(0, "FILE.str"));
    CatalogEntry e = locate(t, a.at(1, "NAME"), false);
    if (e.length == 0) throw UsageError("record " + e.name + " is empty");
    if (e.kind != kLetterPicture && e.kind != kLetterStructure)
        throw UsageError("record " + e.name + " is not a picture or structure");
    t.file.seek(e.firstBlock);
    storage::ReadPictureResult pic = storage::ReadPicture(t.file);
    // Reading must stay within firstBlock + length. A picture that runs past its record is
    // reported as damage instead of being shown.
    if (t.file.position() > e.firstBlock + e.length)
        throw DamagedFileError("picture " + e.name + " runs past its record");
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().key("items").beginArray();
        for (const auto& it : pic.items)
            j.beginObject().field("code", int(it.Code)).field("color", int(it.ColorIndex)).field("x", int(it.X)).field("y", int(it.Y)).endObject();
        j.endArray().field("background", int(pic.background)).endObject();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    std::cout << "picture " << e.name << ": " << pic.items.size() << " items, background " << pic.background
              << (pic.hadKeyBlock ? ", after a key block" : "") << "\n";
    for (const auto& it : pic.items)
        std::cout << "  code " << it.Code << "  colour " << it.ColorIndex << "  x " << it.X << "  y " << it.Y << "\n";
    drawField(pic.items);
    return kExitOk;
}

} // namespace

std::vector<Command> StorageCommands() {
    return {
        {"new", "new FILE.str [--force] | new RABOTA.BIB --work-library [--force]",
         "make a new task file from the built-in template, or an empty working library", {"--force", "--work-library"}, {},
         cmdNew},
        {"check", "check FILE.str", "run the validity check of Open: exit 0 when valid, 1 with the reason", {}, {}, cmdCheck},
        {"inspect", "inspect FILE.str [--json]", "show the header and the S and T catalogs with every record and gap",
         {"--json"}, {}, cmdInspect},
        {"text", "text FILE.str NAME", "print a text record in UTF-8 (^x raised, _x lowered)", {}, {}, cmdText},
        {"picture", "picture FILE.str NAME [--json]", "list a picture's items and draw its field roughly", {"--json"}, {},
         cmdPicture},
    };
}

} // namespace vexlon::cli
