/*
 * Turns the drawing of the dialog record into a DialogGraph. LoadDialogGraph reads the record as a
 * structure drawing and builds its symbol graph. Loader then copies each symbol, in drawing order,
 * into a map keyed by vertex index, with its group position as flag and its right neighbour.
 * CheckLetters (object save mode only) and ReadNamesAndNumbers report problems on the status line,
 * mark cells and clear ok. Afterwards only symbols with a flag below 2 become dialog vertices, and
 * their arcs are copied with partners relinked.
 */
#include "dialog/graph_load.h"

#include "storage/symbol_codes.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "structure/recognition.h"

#include <cstring>
#include <map>

namespace vexlon::dialog {

namespace {

// Compared against the right neighbour's full code, colour included, so an @ in another colour
// does not mark a library vertex.
constexpr int16_t kAtSignMark = 64 + 512 * 2; // "@" in the answer colour
constexpr int kMarkColour = 13;

// The loader's view of one symbol of the drawing.
struct Symbol {
    int16_t code = 0;
    int16_t x = 0, y = 0;
    int16_t reference = storage::kEndCode;
    int16_t number = 1;
    int16_t flag = 0; // adjacency count, or -1 for the system-library mark
    // Index of the symbol adjacent on the right, or kNone; names and numbers are read by following
    // this chain.
    int right = structure::kNone;
};

class Loader {
public:
    Loader(storage::EngineState& state, structure::Graph& g) : state_(state), g_(g) {
        order_ = g_.Order();
        std::vector<int16_t> positions = structure::GroupPositionsOf(g_);
        for (int v : order_) {
            Symbol s;
            s.code = g_.vertices[v].Code;
            s.x = g_.vertices[v].X;
            s.y = g_.vertices[v].Y;
            s.flag = positions[v];
            s.right = g_.FirstTarget(v, structure::kAdjacentRight);
            symbols_[v] = s;
        }
    }

    bool ok = true;

    void CheckLetters() {
        for (int v : order_) {
            const Symbol& s = symbols_[v];
            // Only symbols at group position 0 or 1 are checked; characters further right in a
            // group are skipped.
            if (s.flag != 0 && s.flag != 1) continue;
            // The code splits as colour times 512 plus symbol. The colour must be 4, and the
            // symbol a nonzero code below 256 found in kDialogLetters; the zero check keeps strchr
            // from matching the terminator.
            const int symbol = s.code % 512;
            const bool letter = s.code / 512 == 4 && symbol < 256 && symbol > 0 &&
                                std::strchr(kDialogLetters, static_cast<char>(symbol)) != nullptr;
            if (letter) continue;
            ok = false;
            state_.ShowStatusAt("Bad Graph Node", s.x, s.y);
            Mark(v);
        }
    }

    void ReadNamesAndNumbers() {
        for (int v : order_) {
            Symbol& s = symbols_[v];
            s.reference = storage::kEndCode;
            s.number = s.code == 147 ? 20 : 1;
        }
        // Library marks are set in their own pass before any reading, so ReadOne sees the final
        // flag of every symbol.
        for (int v : order_) {
            Symbol& s = symbols_[v];
            // A leading symbol whose right neighbour is the @ mark gets flag -1. ReadOne steps
            // over the mark, and Resolve later treats the vertex as a system-library one through
            // its source.
            if (s.flag == 1 && s.right != structure::kNone && symbols_[s.right].code == kAtSignMark) s.flag = -1;
        }
        for (int v : order_) ReadOne(v);
    }

    // Symbols that stand right of another are characters, not vertices.
    bool IsVertex(int v) const { return symbols_.at(v).flag < 2; }
    const Symbol& At(int v) const { return symbols_.at(v); }
    const std::vector<int>& Order() const { return order_; }

private:
    static char Char(const Symbol& s) { return static_cast<char>(s.code % 256); }

    void Mark(int v) {
        // Marks need a display; without one only the status message remains.
        if (!state_.Display) return;
        const Symbol& s = symbols_[v];
        const int grid = storage::EngineCodeToGrid(s.code % 512);
        // The cell is drawn in the mark colour and then again in the symbol's own colour, code div
        // 512.
        state_.Display->SetCell(s.x, s.y, grid, kMarkColour);
        state_.Display->SetCell(s.x, s.y, grid, s.code / 512);
    }

    // Up to four characters from `from` rightwards, stopping before a "/".
    // `slash` is the "/" that stopped the collection, or none.
    std::string Collect(int from, int& slash) const {
        // Places not filled stay spaces, e.g. a chain A, B, / gives "AB  " with slash set to the /
        // symbol.
        std::string chars(4, ' ');
        chars[0] = Char(symbols_.at(from));
        slash = structure::kNone;
        int at = from;
        for (int k = 1; k < 4; ++k) {
            const int next = symbols_.at(at).right;
            if (next == structure::kNone) break;
            if (Char(symbols_.at(next)) == '/') {
                slash = next;
                break;
            }
            chars[k] = Char(symbols_.at(next));
            at = next;
        }
        return chars;
    }

    void ReadNumber(Symbol& s, int after) {
        const int first = symbols_.at(after).right;
        // With nothing to the right, the number keeps its default.
        if (first == structure::kNone) return;
        int slash = structure::kNone;
        std::string chars = Collect(first, slash);
        // Digits accumulate until the first padding space, e.g. "12  " gives 12.
        int16_t value = 0;
        for (char c : chars) {
            if (c == ' ') break;
            value = storage::add16(storage::mul16(value, 10), static_cast<unsigned char>(c) - '0');
        }
        s.number = value;
    }

    void ReadOne(int v) {
        Symbol& s = symbols_[v];
        // A data vertex standing alone (flag 0) has no name beside it, so it is reported and
        // marked.
        if (InSet(s.code, LetterSet::DataVertices) && s.flag == 0) {
            ok = false;
            state_.ShowStatusAt("No Name found", s.x, s.y);
            Mark(v);
            return;
        }
        // Only leading symbols (1) and library-marked ones (-1) carry names or numbers.
        if (s.flag != 1 && s.flag != -1) return;
        // Question and answer vertices take a number to the right of the letter instead of a name.
        const bool numbered = s.code == kStartingQuestion || s.code == kErrorAnswer || s.code == kKnownBadAnswer ||
                              s.code == kQuestion;
        if (numbered) {
            ReadNumber(s, v);
            return;
        }
        int from = s.right;
        // The @ mark, or a / right after the letter, is stepped over before the name. If nothing
        // follows it, the stepped-over symbol is the one reported.
        if (s.flag == -1 || Char(symbols_.at(from)) == '/') {
            const int stepped = from;
            from = symbols_.at(from).right;
            if (from == structure::kNone) {
                ok = false;
                state_.ShowStatusAt("No Name found", symbols_.at(stepped).x, symbols_.at(stepped).y);
                Mark(stepped);
                return;
            }
        }
        int slash = structure::kNone;
        std::string name = Collect(from, slash);
        // On failure, each name character up to a / is marked.
        storage::NameCode nc = storage::NameToCode(name, &state_);
        if (nc.ok) {
            s.reference = nc.code;
        } else {
            ok = false;
            for (int at = from, k = 0; at != structure::kNone && k < 4; at = symbols_.at(at).right, ++k) {
                if (Char(symbols_.at(at)) == '/') break;
                Mark(at);
            }
        }
        // A / within the name's reach starts a number, e.g. letter, A, B, /, 3 gives name "AB" and
        // number 3.
        if (slash != structure::kNone) ReadNumber(s, slash);
    }

    storage::EngineState& state_;
    structure::Graph& g_;
    std::vector<int> order_;
    std::map<int, Symbol> symbols_;
};

} // namespace

bool LoadDialogGraph(storage::EngineState& state, storage::BlockFile& slot, DialogGraph& graph) {
    graph.Clear();
    structure::StructureReading reading = structure::ReadStructure(state, slot);
    // Labels are dropped; only symbols and bonds are used.
    reading.labels.clear();
    bool ok = reading.ok;
    // BuildGraph runs only after a good read, but the loader still works on whatever graph was
    // read, so letter and name messages can follow a bad read.
    if (ok && !structure::BuildGraph(state, reading.graph, reading.segments)) ok = false;
    structure::Graph& g = reading.graph;

    Loader loader(state, g);
    if (state.EngineMode == 2) loader.CheckLetters();
    loader.ReadNamesAndNumbers();
    ok = ok && loader.ok;

    // The vertices that remain, in list order, with the arcs between them.
    std::map<int, DialogVertex*> kept;
    // Vertices are added in drawing order, which becomes the list order that First() searches.
    for (int v : loader.Order()) {
        if (!loader.IsVertex(v)) continue;
        const auto& s = loader.At(v);
        DialogVertex& d = graph.Add(s.code, s.number, s.reference);
        // The position packs as x*128+y, e.g. x 3 and y 5 give 389; Resolve later resets every
        // counter.
        d.counter = storage::checked16(static_cast<long long>(s.x) * 128 + s.y);
        // source keeps the flag: -1 for a library-marked vertex, 0 or 1 otherwise.
        d.source = s.flag;
        d.x = s.x;
        d.y = s.y;
        kept[v] = &d;
    }
    std::map<int, DialogArc*> arcOf;
    for (auto& entry : kept) {
        DialogVertex* d = entry.second; // a plain name: older compilers cannot capture bindings
        // Arcs whose target was dropped (a name or number character) are skipped. The rest keep
        // the structure graph's order, unlike Bond's newest-first order.
        g.ForEachArc(entry.first, [&](int a) {
            const structure::Arc& arc = g.arcs[a];
            auto target = kept.find(arc.Target);
            if (target == kept.end()) return;
            d->arcs.push_back(DialogArc{arc.Kind, 0, target->second, nullptr});
            arcOf[a] = &d->arcs.back();
        });
    }
    // Partners are linked in a second pass because a partner arc may belong to a vertex not yet
    // visited. Arcs whose partner was dropped keep a null partner.
    for (auto& [a, arc] : arcOf) {
        auto partner = arcOf.find(g.arcs[a].Partner);
        if (partner != arcOf.end()) arc->partner = partner->second;
    }
    // One summary status follows the specific messages; on failure the vertices already read stay
    // in the graph.
    if (!ok) state.ShowStatus("Bad Graph", 0, false, 0);
    return ok;
}

} // namespace vexlon::dialog
