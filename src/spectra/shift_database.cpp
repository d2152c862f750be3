/*
 * Loads, writes and checks a database of chemical-shift ranges keyed by structure fragments. Each
 * line of the shift file holds a four-character name and a low and a high shift. The name is
 * looked up in the system library's structures; rest atoms are removed with their bonds counted as
 * open bonds, and the labelled atom is found. Entries are kept in groups. Loading from the source
 * merges them into one group and may write a normalised copy, which later runs read while it is
 * newer. CheckShiftDatabase matches fragments pairwise at their labelled atoms and reports shifts
 * outside a contained fragment's range.
 */
#include "spectra/shift_database.h"

#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"
#include "structure/recognition.h"
#include "structure/ring_perception.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace vexlon::spectra {

using storage::Cp866;
using structure::Graph;
using structure::kNone;

size_t ShiftDatabase::size() const {
    size_t n = 0;
    for (const auto& g : groups) n += g.size();
    return n;
}

// The run's files: the source from the home folder, the copy in the writable work folder, and the
// copy may be written.
ShiftFiles ShiftFiles::ForRun(const storage::EngineState& state) {
    ShiftFiles f;
    f.source = state.homeFile(kShiftSourceName);
    f.normalised = storage::WritableWorkFolder(state.home) / kShiftNormalName;
    f.writeNormalised = true;
    return f;
}

// Both names are found case-insensitively in one folder, and the copy is never written.
ShiftFiles ShiftFiles::InFolder(const std::filesystem::path& folder) {
    ShiftFiles f;
    f.source = storage::FindFileNoCase(folder, kShiftSourceName);
    f.normalised = storage::FindFileNoCase(folder, kShiftNormalName);
    f.writeNormalised = false;
    return f;
}

std::filesystem::path ShiftFileToRead(const ShiftFiles& files) {
    const bool haveSource = storage::FileExists(files.source);
    const bool haveCopy = storage::FileExists(files.normalised);
    if (haveCopy) {
        // A source edited after the copy was made wins: the copy is stale.
        // Equal times cannot tell which came last, and the source is never wrong.
        std::error_code e1, e2;
        if (!haveSource) return files.normalised;
        auto copyTime = std::filesystem::last_write_time(files.normalised, e1);
        auto sourceTime = std::filesystem::last_write_time(files.source, e2);
        // An error reading either time falls back to the source.
        if (!e1 && !e2 && copyTime > sourceTime) return files.normalised;
    }
    // With neither file an empty path comes back, which LoadShiftDatabase takes as no database.
    return haveSource ? files.source : std::filesystem::path{};
}

std::string FormatShift(double value) {
    char buf[64];
    // %5.2f then cut to five characters: 3.5 gives " 3.50", -1.5 gives "-1.50", and 123.456 gives
    // "123.4".
    std::snprintf(buf, sizeof buf, "%5.2f", value);
    return std::string(buf).substr(0, 5);
}

namespace {

bool startsWith(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

// What a message names of a line: its start.
std::string lineStart(const std::string& line) { return line.substr(0, 20); }

void complain(storage::EngineState& state, const std::string& utf8Head, const std::string& rest) {
    state.ShowStatus(Cp866(utf8Head) + rest, 0, false, 0);
}

// The fragment's graph from the structures section of the system library,
// its rests taken out and its labelled atom found. False with the message.
bool readFragment(storage::EngineState& state, const std::string& line, ShiftEntry& entry) {
    storage::CatalogHit hit;
    // With the library closed the hit stays not found and the same message follows.
    if (state.LibraryOpen) hit = storage::FindRecord(state.LibObjects, state.LibObjectBase, entry.code);
    if (!hit.found) {
        complain(state, " плохо Sdirpoisk   ", lineStart(line));
        return false;
    }
    state.LibObjects.seek(storage::add16(state.LibObjectBase, hit.position));
    structure::StructureReading r = structure::ReadStructure(state, state.LibObjects);
    if (!r.ok) {
        complain(state, " плохо DRASPA   ", lineStart(line));
        return false;
    }
    if (!structure::BuildGraph(state, r.graph, r.segments)) {
        complain(state, " плохо PRIKLR   ", lineStart(line));
        return false;
    }
    Graph& g = r.graph;
    bool labelsOk = structure::CheckLabels(state, r.labels, g, true);
    // open holds, per vertex and bond weight, the bonds that led to removed rest atoms.
    entry.open.assign(g.vertices.size(), {0, 0, 0, 0});
    // Each rest vertex is deleted after its bonds are counted; the loop goes on from the vertex
    // DeleteVertex returns.
    for (int v = g.Head; v != kNone;) {
        if (g.vertices[v].Code != kRestCode) {
            v = g.vertices[v].Next;
            continue;
        }
        g.ForEachArc(v, [&](int a) {
            int16_t kind = g.arcs[a].Kind;
            int t = g.arcs[a].Target;
            // Adjacency arcs (kind ±10) and bonds between two rests count as no open bond; each
            // other bond is counted at the non-rest neighbour.
            if (std::abs(kind) == 10 || g.vertices[t].Code == kRestCode) return;
            ++entry.open[t][structure::BondWeight(kind)];
        });
        v = structure::DeleteVertex(state, g, v);
    }
    entry.labelled = kNone;
    if (labelsOk)
        for (int v = g.Head; v != kNone && entry.labelled == kNone; v = g.vertices[v].Next)
            if (g.vertices[v].State != 0) entry.labelled = v;
    if (entry.labelled == kNone) {
        complain(state, " плохо GdeMetka  ", lineStart(line));
        return false;
    }
    // Kekule rings become aromatic, so that a benzene ring is no alkene.
    structure::RingPerception(g, state.RingTable);
    entry.fragment = std::move(g);
    return true;
}

// Two shifts after the name field.
bool readShifts(const std::string& rest, double& low, double& high) {
    std::istringstream in(rest);
    in.imbue(std::locale::classic());
    std::string a, b, extra;
    // Exactly two whitespace-separated tokens, each parsed whole by strtod and finite, with low
    // not above high: "1.20 1.60" passes; "1.6 1.2" and "1.2 1.6 x" fail.
    if (!(in >> a >> b) || (in >> extra)) return false;
    auto number = [](const std::string& s, double& out) {
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        return end && *end == '\0' && std::isfinite(out);
    };
    return number(a, low) && number(b, high) && low <= high;
}

} // namespace

void LoadShiftDatabase(storage::EngineState& state, const ShiftFiles& files, ShiftDatabase& db) {
    db.clear();
    const std::filesystem::path file = ShiftFileToRead(files);
    if (file.empty()) return;
    const bool fromSource = file == files.source;
    std::string text;
    try {
        auto bytes = storage::ReadWholeFile(file);
        text.assign(bytes.begin(), bytes.end());
    } catch (const storage::EngineIoError&) {
        return; // unreadable: the run goes on without a database
    }

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (startsWith(line, kShiftGroupWord)) {
            db.groups.emplace_back();
            // The line loses its first five characters, and whatever follows is read like any
            // other line.
            line.erase(0, 5);
        }
        if (startsWith(line, kShiftSkipWord)) continue;
        if (line.empty()) continue;
        // A line starting with five spaces ends the reading; later lines are ignored.
        if (line.size() >= 5 && line.compare(0, 5, "     ") == 0) break;

        ShiftEntry entry;
        // The name is the first four characters, padded with spaces when the line is shorter.
        std::string name = (line + "     ").substr(0, 4);
        storage::NameCode nc = storage::NameToCode(name);
        if (!nc.ok) {
            complain(state, " плохо ChrKey  ***", name + "***");
            continue;
        }
        entry.code = nc.code;
        // Column 5 closes the name field: a number that starts there would
        // lose its first digit.
        const bool fieldClosed = line.size() < 5 || line[4] == ' ';
        // The shifts are everything after column 5; a name-only line gives an empty text, which
        // readShifts rejects.
        if (!fieldClosed || !readShifts(line.size() > 5 ? line.substr(5) : std::string(), entry.low, entry.high)) {
            complain(state, " плохо Sdvig   ", lineStart(line));
            continue;
        }
        bool read = false;
        try {
            read = readFragment(state, line, entry);
        } catch (const std::runtime_error&) {
            // A library that cannot be read spoils this line, not the run.
            complain(state, " плохо DRASPA   ", lineStart(line));
        }
        if (!read) continue;
        // Entries before any group word start a group of their own.
        if (db.groups.empty()) db.groups.emplace_back();
        db.groups.back().push_back(std::move(entry));
    }
    // Drop groups that came out empty.
    std::erase_if(db.groups, [](const auto& g) { return g.empty(); });
    // The copy keeps its groups as read; only a source is merged and copied.
    if (!fromSource) return;

    // Every entry belongs with the first group.
    if (db.groups.size() > 1) {
        // Later groups are appended to the first in order, keeping each group's entry order.
        for (size_t i = 1; i < db.groups.size(); ++i)
            for (auto& e : db.groups[i]) db.groups[0].push_back(std::move(e));
        db.groups.resize(1);
    }
    if (!files.writeNormalised) return;
    try {
        storage::WriteWholeFile(files.normalised, NormalisedShiftText(db));
    } catch (const storage::EngineIoError&) {
        // The database stays loaded; the next run reads the source again.
    }
}

// Puts the group word before each group and one line per entry with the name and both shifts in
// FormatShift's five characters, ending with the skip word.
std::string NormalisedShiftText(const ShiftDatabase& db) {
    std::string out;
    for (const auto& group : db.groups) {
        out += kShiftGroupWord;
        for (const auto& e : group)
            out += storage::CodeToName(e.code) + " " + FormatShift(e.low) + " " + FormatShift(e.high) + "\n";
    }
    out += kShiftSkipWord;
    return out;
}

namespace {

// Counts of a vertex's bonds by multiplicity (index 1..3; aromatic bonds at
// 0, which no open bond takes) and its adjacency arcs.
struct Bonds {
    std::array<int, 4> byWeight{0, 0, 0, 0};
    int adjacent = 0;
};

// Adjacency arcs count apart from bonds, aromatic bonds go to index 0, others to their weight.
Bonds bondsOf(const Graph& g, int v) {
    Bonds b;
    g.ForEachArc(v, [&](int a) {
        int16_t kind = g.arcs[a].Kind;
        if (std::abs(kind) == 10)
            ++b.adjacent;
        else if (kind == structure::kAromaticKind)
            ++b.byWeight[0];
        else
            ++b.byWeight[structure::BondWeight(kind)];
    });
    return b;
}

class FragmentMatch {
public:
    FragmentMatch(const ShiftEntry& general, const ShiftEntry& specific) : p_(general), q_(specific) {
        // image_ maps general vertices to specific ones and used_ marks specific vertices taken,
        // so no two general atoms share an image.
        image_.assign(p_.fragment.vertices.size(), kNone);
        used_.assign(q_.fragment.vertices.size(), false);
        // Breadth first from the labelled atom: every later atom has a placed neighbour.
        const Graph& g = p_.fragment;
        std::vector<bool> seen(g.vertices.size(), false);
        order_.push_back(p_.labelled);
        seen[p_.labelled] = true;
        // Atoms not connected to the labelled atom never enter order_ and so are never matched.
        for (size_t i = 0; i < order_.size(); ++i)
            g.ForEachArc(order_[i], [&](int a) {
                int t = g.arcs[a].Target;
                if (!seen[t]) {
                    seen[t] = true;
                    order_.push_back(t);
                }
            });
    }

    bool Run() { return place(0); }

private:
    bool fits(int x, int y) const {
        const Graph& g = p_.fragment;
        const Graph& h = q_.fragment;
        // Codes are compared modulo 512, and the atoms need the same number of adjacency arcs.
        if (g.vertices[x].Code % 512 != h.vertices[y].Code % 512) return false;
        Bonds bx = bondsOf(g, x), by = bondsOf(h, y);
        if (bx.adjacent != by.adjacent) return false;
        // Per bond weight the specific atom needs at least the general one's bonds. Its extra
        // bonds plus its own open bonds must fit the general atom's open bonds. A general carbon
        // with one single bond and two open singles takes a specific carbon with three singles and
        // none open (2 ≤ 2). It does not take one with three singles and one open (3 > 2).
        for (int w = 0; w <= 3; ++w) {
            int extra = by.byWeight[w] - bx.byWeight[w];
            if (extra < 0) return false;
            if (extra + q_.open[y][w] > p_.open[x][w]) return false;
        }
        // Every bond to an atom already placed is there with its kind.
        bool ok = true;
        // Each bond from x to a placed atom must appear from y to that atom's image with the same
        // kind; bonds to unplaced atoms are checked when those atoms are placed.
        g.ForEachArc(x, [&](int a) {
            int t = g.arcs[a].Target;
            if (!ok || image_[t] == kNone) return;
            bool found = false;
            h.ForEachArc(y, [&](int b) {
                if (h.arcs[b].Target == image_[t] && h.arcs[b].Kind == g.arcs[a].Kind) found = true;
            });
            ok = found;
        });
        return ok;
    }

    bool tryPlace(size_t i, int x, int y) {
        if (used_[y] || !fits(x, y)) return false;
        image_[x] = y;
        used_[y] = true;
        if (place(i + 1)) return true;
        // Undoing the placement lets the next candidate start from a clean state.
        image_[x] = kNone;
        used_[y] = false;
        return false;
    }

    bool place(size_t i) {
        if (i == order_.size()) return true;
        int x = order_[i];
        // The labelled atoms must correspond, which anchors the whole match.
        if (i == 0) return tryPlace(i, x, q_.labelled);
        // Candidates: the neighbours of a placed neighbour's image.
        const Graph& g = p_.fragment;
        const Graph& h = q_.fragment;
        // The breadth-first order gives x a placed neighbour, whose image supplies the candidates.
        int anchor = kNone;
        g.ForEachArc(x, [&](int a) {
            if (anchor == kNone && image_[g.arcs[a].Target] != kNone) anchor = image_[g.arcs[a].Target];
        });
        std::vector<int> candidates;
        h.ForEachArc(anchor, [&](int b) { candidates.push_back(h.arcs[b].Target); });
        for (int y : candidates)
            if (tryPlace(i, x, y)) return true;
        return false;
    }

    const ShiftEntry& p_;
    const ShiftEntry& q_;
    std::vector<int> order_;
    std::vector<int> image_;
    std::vector<bool> used_;
};

std::string describe(const ShiftEntry& e) {
    return storage::CodeToName(e.code) + " " + FormatShift(e.low) + " " + FormatShift(e.high);
}

} // namespace

int LabelledHydrogens(const ShiftEntry& e) {
    const Graph& g = e.fragment;
    int n = 0;
    g.ForEachArc(e.labelled, [&](int a) {
        // Counts the labelled atom's neighbours whose code modulo 512 is 'H'.
        if (g.vertices[g.arcs[a].Target].Code % 512 == 'H') ++n;
    });
    return n;
}

int LabelledOpenBonds(const ShiftEntry& e) {
    const auto& open = e.open[e.labelled];
    // Index 0 is left out, so only bonds counted at weights 1 to 3 are reported as open.
    return open[1] + open[2] + open[3];
}

std::string DescribeLabelledAtom(const ShiftEntry& e) {
    const Graph& g = e.fragment;
    // The text starts with the labelled atom's code as a character and adds the codes along the
    // chain of adjacent-right vertices; a result reads like "C with 2 H and 1 open bond".
    std::string text(1, static_cast<char>(g.vertices[e.labelled].Code % 512));
    for (int v = g.FirstTarget(e.labelled, structure::kAdjacentRight); v != kNone;
         v = g.FirstTarget(v, structure::kAdjacentRight))
        text += static_cast<char>(g.vertices[v].Code % 512);
    const int h = LabelledHydrogens(e), open = LabelledOpenBonds(e);
    if (h) text += " with " + std::to_string(h) + " H";
    if (open) text += std::string(h ? " and " : " with ") + std::to_string(open) + (open == 1 ? " open bond" : " open bonds");
    return text;
}

bool FragmentOccursIn(const ShiftEntry& general, const ShiftEntry& specific) {
    // Without a labelled atom on either side nothing matches.
    if (general.labelled == kNone || specific.labelled == kNone) return false;
    return FragmentMatch(general, specific).Run();
}

std::vector<ShiftContradiction> CheckShiftDatabase(storage::EngineState& state, const ShiftDatabase& db) {
    state.ShowStatus(Cp866("Ищу противоречия в базе"), 0, false, 0);
    std::vector<const ShiftEntry*> all;
    for (const auto& g : db.groups)
        for (const auto& e : g) all.push_back(&e);
    std::vector<ShiftContradiction> found;
    // Every ordered pair of distinct entries over all groups is matched, so n entries cost n·(n−1)
    // fragment matches.
    for (const ShiftEntry* a : all) {
        for (const ShiftEntry* b : all) {
            if (a == b || !FragmentOccursIn(*b, *a)) continue;
            for (double v : {a->low, a->high}) {
                // When b's fragment occurs in a's, each of a's bounds must lie in b's range: with
                // b at 1.00 to 2.00 and a at 1.50 to 2.50, only 2.50 is reported.
                if (v >= b->low && v <= b->high) continue;
                found.push_back({a, v, b});
                state.ShowStatus(describe(*a) + "  " + FormatShift(v) + " <> " + describe(*b), 0, false, 0);
            }
        }
    }
    state.ShowStatus(Cp866("Больше нет противоречий"), 0, false, 0);
    return found;
}

} // namespace vexlon::spectra
