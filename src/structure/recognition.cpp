/*
 * Turns picture records into structure graphs and checks them. RecogniseEntries splits decoded
 * entries into symbols, bond segments, labels and bend points, and joins long bonds over the bend
 * points. BuildGraph then turns segments into arcs, adds adjacency arcs and hydrogens for super
 * points, and moves each row's bonds onto its leftmost symbol. CheckLabels and CheckValences judge
 * the result. Vertex State is shared scratch: CheckLabels writes label words into it,
 * GroupPositions overwrites it with row positions, and CheckValences clears it when all groups
 * pass; ReadAnswerEntries runs these steps in that order and ends with ComputeKey.
 */
#include "structure/recognition.h"

#include "storage/symbol_codes.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "structure/cell_index.h"
#include "structure/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vexlon::structure {

using storage::add16;
using storage::checked16;
using storage::Cp866;
using storage::sub16;

namespace {

constexpr int16_t kBendPointWord = 1062; // "&" in colour 2
// Items with a colour index from this value up are labels rather than symbols or bonds.
constexpr int kLabelColor = 13;

// Status text is written here in UTF-8 and converted with Cp866 before it reaches the engine.
void show(storage::EngineState& state, const char* utf8) { state.ShowStatus(Cp866(utf8), 0, false, 0); }

struct Cell {
    int16_t x, y;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

// A short bond item sits on the cell between its two atoms, so its segment runs from the
// neighbouring cell on one side to the one on the other. The value code - 256 encodes both
// properties: the remainder mod 3, plus 1, is the multiplicity, and the quotient picks the
// direction (0 along the row, 2 along the column, 1 and anything above 2 the two diagonals).
// Example: code 260 gives 4, so Kind 2 and direction 1, from (x-1, y+1) to (x+1, y-1).
Segment shortBond(int code, int16_t x, int16_t y) {
    Segment s;
    s.Kind = static_cast<int16_t>((code - 256) % 3 + 1);
    switch ((code - 256) / 3) {
    case 0: s.X1 = sub16(x, 1), s.Y1 = y, s.X2 = add16(x, 1), s.Y2 = y; break;
    case 1: s.X1 = sub16(x, 1), s.Y1 = add16(y, 1), s.X2 = add16(x, 1), s.Y2 = sub16(y, 1); break;
    case 2: s.X1 = x, s.Y1 = sub16(y, 1), s.X2 = x, s.Y2 = add16(y, 1); break;
    default: s.X1 = sub16(x, 1), s.Y1 = sub16(y, 1), s.X2 = add16(x, 1), s.Y2 = add16(y, 1); break;
    }
    return s;
}

bool startsAt(const Segment& s, const Cell& c) { return s.X1 == c.x && s.Y1 == c.y; }
bool endsAt(const Segment& s, const Cell& c) { return s.X2 == c.x && s.Y2 == c.y; }

// Joins the two long bonds that meet on a bend point; false when they do not
// continue each other.
bool joinAt(std::vector<Segment>& segments, const Cell& bend) {
    // These are indexes of the segments with an end on the bend; a third one makes the bend
    // ambiguous, so the scan gives up at once.
    size_t found[2];
    int n = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (startsAt(segments[i], bend) || endsAt(segments[i], bend)) {
            if (n == 2) return false;
            found[n++] = i;
        }
    }
    // Exactly two long bonds of the same kind must meet here, or the bend continues nothing.
    if (n != 2) return false;
    Segment& a = segments[found[0]];
    const Segment& b = segments[found[1]];
    if (a.Kind != b.Kind) return false;
    // Kinds 0 and below carry the arrow at X2, Y2, so two end points or two start points meeting
    // would give opposite arrows and are refused for them.
    bool directed = a.Kind <= 0;
    // b is merged into a: a keeps its own far end and takes b's far end, so a directed result
    // keeps b's arrow end as its arrow end. Example: a from (3,4) to (5,4) and b from (5,4) to
    // (5,8) meet at (5,4), and a becomes (3,4) to (5,8).
    if (a.X2 == b.X2 && a.Y2 == b.Y2) {
        if (directed) return false;
        a.X2 = b.X1, a.Y2 = b.Y1;
    } else if (a.X2 == b.X1 && a.Y2 == b.Y1) {
        a.X2 = b.X2, a.Y2 = b.Y2;
    } else if (a.X1 == b.X2 && a.Y1 == b.Y2) {
        a.X1 = b.X1, a.Y1 = b.Y1;
    } else {
        // Here both segments start at the bend, so a's start moves to b's end; only an undirected
        // bond may be read the other way round.
        if (directed) return false;
        a.X1 = b.X2, a.Y1 = b.Y2;
    }
    // found[1] is the later index, so erasing it leaves a in place; b's ends were copied before
    // the erase.
    segments.erase(segments.begin() + static_cast<long>(found[1]));
    return true;
}

// The colour is stripped before the comparison; in ExpandSuperPoints each such sign beside a super
// point takes one unit off its valence.
bool isSign(int16_t code) {
    int c = code % 512;
    return c == '+' || c == '-' || c == '.';
}

} // namespace

// Each block holds 16 entries at pair slots 1 to 16, and the next block is read once they are used
// up. The first block is skipped when its word 0 is kGapCode. Reading stops at the first Word0 of
// -1, which is not returned.
std::vector<PictureEntry> ReadPictureEntries(storage::BlockFile& file) {
    std::vector<PictureEntry> entries;
    storage::BlockReader reader(file);
    storage::Block block;
    reader.next(block);
    if (block.word(0) == storage::kGapCode) reader.next(block);
    for (int k = 1;; ++k) {
        if (k > 16) {
            reader.next(block);
            k = 1;
        }
        PictureEntry e{block.pairA(k), block.pairB(k)};
        if (e.Word0 == -1) break;
        entries.push_back(e);
    }
    return entries;
}

// This inverts the decoding in RecogniseEntries, each word through checked16. Example: code 67 in
// colour 2 at (10, 20) gives 1091 and 1300.
std::vector<PictureEntry> EntriesOf(const storage::Picture& picture) {
    std::vector<PictureEntry> entries;
    entries.reserve(picture.size());
    for (const auto& item : picture)
        entries.push_back({checked16(static_cast<long long>(item.Code) + 512LL * item.ColorIndex),
                           checked16(128LL * item.X + item.Y)});
    return entries;
}

StructureReading ReadStructure(storage::EngineState& state, storage::BlockFile& file) {
    return RecogniseEntries(state, ReadPictureEntries(file));
}

StructureReading RecogniseEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries) {
    StructureReading r;
    std::vector<Cell> bends;
    // Lists are grown at the head: collect in file order, turn at the end.
    std::vector<Segment> segments;
    LabelList labels;
    bool brokenPair = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Each entry decodes as code = Word0 mod 512, colour = Word0 / 512, X = Word1 / 128, Y =
        // Word1 mod 128; Word1 1300, for example, is cell (10, 20). Codes below 33 that are
        // neither short bonds nor the bend word are passed over.
        int16_t w0 = entries[i].Word0, w1 = entries[i].Word1;
        int code = w0 % 512, color = w0 / 512;
        int16_t x = static_cast<int16_t>(w1 / 128), y = static_cast<int16_t>(w1 % 128);
        // Labels are taken whatever their code, before any test on the code.
        if (color >= kLabelColor) {
            storage::PictureItem label;
            label.Code = static_cast<int16_t>(code);
            label.ColorIndex = static_cast<int16_t>(color);
            label.X = x;
            label.Y = y;
            labels.push_back(label);
            continue;
        }
        if (storage::IsShortBondCode(code)) {
            // A short bond is only a bond: as a symbol of its own it would sit
            // between its two atoms and chain them into one row.
            segments.push_back(shortBond(code, x, y));
        } else if (w0 == kBendPointWord) {
            bends.push_back({x, y});
        } else if (code >= 33 && code <= 480) {
            // Symbols keep the whole word, colour included, and go to the head of the vertex list,
            // matching the head-first order the other lists get once reversed.
            r.graph.AddVertexAtHead(w0, x, y);
        } else if (code > 480) {
            if (i + 1 >= entries.size()) {
                // The end entry is no bond end.
                brokenPair = true;
                MarkCell(state, x, y, 1);
                break;
            }
            int16_t e1 = entries[++i].Word1;
            Segment s;
            s.Kind = static_cast<int16_t>(code - 500);
            s.X1 = x, s.Y1 = y;
            s.X2 = static_cast<int16_t>(e1 / 128), s.Y2 = static_cast<int16_t>(e1 % 128);
            segments.push_back(s);
        }
    }
    std::reverse(segments.begin(), segments.end());
    std::reverse(labels.begin(), labels.end());
    std::reverse(bends.begin(), bends.end());
    r.labels = std::move(labels);

    // A missing end entry fails the reading like a bad bend and shows the same message; every bend
    // is still tried, so each bad one gets its own mark.
    r.ok = !brokenPair;
    for (const Cell& bend : bends) {
        if (!joinAt(segments, bend)) {
            MarkCell(state, bend.x, bend.y, 1);
            r.ok = false;
        }
    }
    // On failure the segments are left out and the graph is emptied; only the labels remain in the
    // result.
    if (!r.ok) {
        show(state, "НЕПРАВИЛЬНОЕ ПРОДОЛЖ. ДЛИН. СВЯЗИ");
        r.graph.Clear();
        return r;
    }
    r.segments = std::move(segments);
    return r;
}

// A segment end matches only a symbol on that exact cell. Every segment is tried even after one
// fails, so each unmatched end is marked in colour 15, and the message appears once per failing
// segment.
bool ConnectSegments(storage::EngineState& state, Graph& graph, std::vector<Segment>& segments) {
    bool ok = true;
    CellIndex cells(graph);
    for (const Segment& s : segments) {
        int from = cells.At(s.X1, s.Y1);
        int to = cells.At(s.X2, s.Y2);
        if (from == kNone) MarkCell(state, s.X1, s.Y1, 15);
        if (to == kNone) MarkCell(state, s.X2, s.Y2, 15);
        if (from != kNone && to != kNone) {
            bool directed = s.Kind <= 0;
            // Undirected bonds give both arcs the same Kind. A directed bond gets Kind - 300 from
            // start to end and 300 - Kind on the way back, so the two directions differ in sign;
            // Kind -2, for example, gives -302 and 302.
            graph.AddBond(from, to, directed ? sub16(s.Kind, 300) : s.Kind, directed ? sub16(300, s.Kind) : s.Kind);
        } else {
            show(state, "На конце связи нет символа !");
            ok = false;
        }
    }
    // The segments are used up whether or not they all matched.
    segments.clear();
    return ok;
}

// Each symbol looks one column to its left; the r != l test guards against a cell that maps back
// to the symbol itself. The arc from the right symbol to the left one gets kAdjacentLeft and its
// partner gets kAdjacentRight, and GroupPositionsOf and GroupOf rely on this assignment.
void LinkAdjacent(Graph& graph) {
    CellIndex cells(graph);
    for (int r : graph.Order()) {
        const Vertex& v = graph.vertices[r];
        int l = cells.At(v.X - 1, v.Y);
        if (l != kNone && l != r) graph.AddBond(r, l, kAdjacentLeft, kAdjacentRight);
    }
}

// Examples: kinds 1, 2 and 3 weigh themselves, 11 and -302 weigh 2, and 6 weighs 3.
int16_t BondWeight(int16_t kind) {
    int w = std::abs(static_cast<int>(kind)) % 3;
    return static_cast<int16_t>(w == 0 ? 3 : w);
}

namespace {
bool isAdjacency(int16_t kind) { return kind == kAdjacentLeft || kind == kAdjacentRight; }
} // namespace

// A super point gets its code lowered by 211 (colour kept), copied into SavedCode, and is filled
// up with hydrogens to valence 4. Each sign symbol adjacent to it lowers the valence by one; bonds
// add their BondWeight. Example: one double bond and a '+' beside it give valence 3 and sum 2, so
// one hydrogen is added.
void ExpandSuperPoints(Graph& graph) {
    for (int v : graph.Order()) {
        if (graph.vertices[v].Code % 512 != storage::kSuperPointCode) continue;
        Vertex& c = graph.vertices[v];
        c.Code = sub16(c.Code, 211);
        c.SavedCode = c.Code;
        int valence = 4;
        int16_t sum = 0;
        graph.ForEachArc(v, [&](int a) {
            const Arc& arc = graph.arcs[a];
            if (isAdjacency(arc.Kind)) {
                if (isSign(graph.vertices[arc.Target].Code)) --valence;
            } else {
                sum = add16(sum, BondWeight(arc.Kind));
            }
        });
        // Hydrogens take the super point's colour and sit at cell (-1, -1), which CheckValences
        // passes over; each is joined by a single bond.
        int16_t hydrogen = checked16(72 + 512LL * (graph.vertices[v].Code / 512));
        // A super point whose bonds already reach or exceed the valence gets no hydrogen.
        while (sum < valence) {
            int h = graph.AddVertexAtHead(hydrogen, -1, -1);
            graph.AddBond(v, h, 1, 1);
            ++sum;
        }
    }
}

// A row member has an adjacency arc whose target sits one column to its left. All its other arcs
// move onto that neighbour, and their partners are retargeted so the far atoms see the bond at the
// new vertex. Passes repeat until nothing moves, so in a row of three the bonds of the last symbol
// reach the first in two steps.
void Regroup(Graph& graph) {
    std::vector<int> moving;
    for (bool moved = true; moved;) {
        moved = false;
        for (int r = graph.Head; r != kNone; r = graph.vertices[r].Next) {
            int left = kNone;
            for (int a = graph.vertices[r].Arcs; a != kNone; a = graph.arcs[a].Next) {
                const Arc& arc = graph.arcs[a];
                if (std::abs(static_cast<int>(arc.Kind)) == 10 &&
                    graph.vertices[arc.Target].X + 1 == graph.vertices[r].X) {
                    left = arc.Target;
                    break;
                }
            }
            if (left == kNone) continue;
            // The arcs to move are gathered first, because unlinking changes the arc list that
            // ForEachArc walks.
            moving.clear();
            graph.ForEachArc(r, [&](int a) {
                if (std::abs(static_cast<int>(graph.arcs[a].Kind)) != 10) moving.push_back(a);
            });
            for (int a : moving) {
                graph.UnlinkArc(r, a);
                graph.LinkArc(left, a);
                int partner = graph.arcs[a].Partner;
                if (partner != kNone) graph.arcs[partner].Target = left;
                moved = true;
            }
        }
    }
}

// Adjacency arcs must exist before ExpandSuperPoints counts signs and before Regroup moves bonds.
// Regroup runs last, so the hydrogens' bonds move along with the others. When ConnectSegments
// fails, the graph is emptied and no later step runs.
bool BuildGraph(storage::EngineState& state, Graph& graph, std::vector<Segment>& segments) {
    if (!ConnectSegments(state, graph, segments)) {
        graph.Clear();
        return false;
    }
    LinkAdjacent(graph);
    ExpandSuperPoints(graph);
    Regroup(graph);
    return true;
}

// Each label with a nonzero code looks at its eight surrounding cells. Every symbol found there
// counts as a neighbour and, if still unlabelled, takes the label's word in State, even when the
// label is then reported for having more than one neighbour.
bool CheckLabels(storage::EngineState& state, LabelList& labels, Graph& graph, bool freeLabels) {
    static constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    bool ok = true;
    CellIndex cells(graph);
    // Each complaint shows its message, redraws the item in colour 4 and, when a display is
    // present, waits for acknowledgement; checking continues so that every fault gets shown.
    auto complain = [&](const char* utf8, const storage::PictureItem& item) {
        show(state, utf8);
        storage::PictureItem mark = item;
        mark.ColorIndex = 4;
        DrawItem(state, mark);
        if (state.Display) state.Display->AcknowledgementRead();
        ok = false;
    };
    for (const auto& label : labels) {
        if (label.Code == 0) continue;
        int neighbours = 0;
        for (const auto& d : kAround) {
            int v = cells.At(label.X + d[0], label.Y + d[1]);
            if (v == kNone) continue;
            ++neighbours;
            Vertex& vx = graph.vertices[v];
            if (vx.State != 0) {
                storage::PictureItem symbol;
                symbol.Code = static_cast<int16_t>(vx.Code % 512);
                symbol.X = vx.X;
                symbol.Y = vx.Y;
                complain("Несколько меток на вершине !", symbol);
            } else {
                vx.State = checked16(label.Code + 512LL * label.ColorIndex);
            }
        }
        if (neighbours == 0) complain("У метки нет ни одного соседа", label);
        else if (neighbours > 1) complain("У метки больше одного соседа", label);
    }
    if (freeLabels) labels.clear();
    return ok;
}

// State is not read here; the value comes from the arcs alone, so the function works on a const
// graph. Ids not reached from Head stay 0.
std::vector<int16_t> GroupPositionsOf(const Graph& graph) {
    std::vector<int16_t> pos(graph.vertices.size(), 0);
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) {
        int p = 0;
        graph.ForEachArc(v, [&](int a) {
            if (graph.arcs[a].Kind == kAdjacentRight) p += 1;
            else if (graph.arcs[a].Kind == kAdjacentLeft) p += 2;
        });
        pos[v] = checked16(p);
    }
    return pos;
}

void GroupPositions(Graph& graph) {
    std::vector<int16_t> pos = GroupPositionsOf(graph);
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) graph.vertices[v].State = pos[v];
}

// This walks right along the first kAdjacentRight arc, for at most four symbols. Codes above 256
// keep only the low eight bits, which strips the colour; 1091, for example, gives 67. The
// non-adjacency bonds of every member add to bondSum.
Group GroupOf(const Graph& graph, int v) {
    Group g;
    for (int cur = v; cur != kNone && g.size < 4; cur = graph.FirstTarget(cur, kAdjacentRight)) {
        int16_t code = graph.vertices[cur].Code;
        int c = code <= 256 ? code : code % 256;
        g.chars[g.size] = static_cast<char>(static_cast<uint8_t>(c));
        g.members[g.size++] = cur;
        graph.ForEachArc(cur, [&](int a) {
            int16_t kind = graph.arcs[a].Kind;
            if (!isAdjacency(kind)) g.bondSum = add16(g.bondSum, BondWeight(kind));
        });
    }
    return g;
}

namespace {
// The four characters are compared as one 32-bit word.
uint32_t packed(const std::array<char, 4>& w) {
    uint32_t v;
    std::memcpy(&v, w.data(), 4);
    return v;
}
} // namespace

bool TableHolds(const storage::LookupTable& table, const Group& group) {
    uint32_t chars = packed(group.chars);
    for (const auto& e : table)
        if (packed(e.word) == chars && e.value == group.bondSum) return true;
    return false;
}

bool GroupPasses(const storage::LookupTable& table, const Group& group) {
    uint32_t chars = packed(group.chars);
    bool named = false;
    for (const auto& e : table) {
        if (packed(e.word) != chars) continue;
        if (e.value == group.bondSum) return true;
        named = true;
    }
    return !named;
}

// Only lone and first-of-row symbols start groups, so each row is checked once as a whole;
// hydrogens at (-1, -1) are skipped. Every failing group is reported and flashed before the check
// returns, and the valency table is consulted only once all groups passed the value table. The
// grid cell is half the picture cell: symbol (10, 21) flashes (5, 10). On failure, State still
// holds the row positions.
bool CheckValences(storage::EngineState& state, Graph& graph) {
    GroupPositions(graph);
    std::vector<Group> groups;
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) {
        const Vertex& x = graph.vertices[v];
        if (x.State > 1 || x.State < 0) continue;
        if (x.X == -1 && x.Y == -1) continue;
        groups.push_back(GroupOf(graph, v));
    }
    auto check = [&](const storage::LookupTable& table, const char* message) {
        bool ok = true;
        for (const Group& g : groups) {
            if (GroupPasses(table, g)) continue;
            state.ShowStatus(message, 0, false, 0);
            for (int i = 0; i < g.size; ++i) {
                const Vertex& m = graph.vertices[g.members[i]];
                if (state.AnswerGrid) state.AnswerGrid->PostCellColor(m.X / 2, m.Y / 2, 4);
            }
            ok = false;
        }
        return ok;
    };
    if (!check(state.ValueTable, "Incorrect value")) return false;
    if (!check(state.ValencyTable, "Incorrect valency")) return false;
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) graph.vertices[v].State = 0;
    return true;
}

AnswerReading ReadAnswer(storage::EngineState& state, storage::BlockFile& file, long record, bool checkValences,
                         bool freeLabels) {
    file.seek(record);
    return ReadAnswerEntries(state, ReadPictureEntries(file), checkValences, freeLabels);
}

// Each stage returns early on failure, leaving ok false and no graph; the labels are handed back
// unless freeLabels is set. A failed valence check does not stop the key from being computed.
AnswerReading ReadAnswerEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries,
                                bool checkValences, bool freeLabels) {
    AnswerReading answer;
    StructureReading r = RecogniseEntries(state, entries);
    if (!r.ok) {
        if (!freeLabels) answer.labels = std::move(r.labels);
        return answer;
    }
    bool ok = CheckLabels(state, r.labels, r.graph, freeLabels);
    if (!freeLabels) answer.labels = std::move(r.labels);
    if (!ok) return answer;
    if (!BuildGraph(state, r.graph, r.segments)) return answer;
    if (checkValences) ok = CheckValences(state, r.graph);
    try {
        answer.key = ComputeKey(r.graph, state.RingTable);
    } catch (const KeyRangeError& e) {
        // Such a structure can be neither stored nor judged against stored
        // ones; the graph stays for a comparison without keys.
        state.ShowStatus(e.what(), 0, false, 0);
        // keyless is set only when the checks passed, so a graph that failed its valences is never
        // kept this way.
        answer.keyless = ok;
        answer.aromatic = e.aromatic;
        answer.key = {};
        ok = false;
    }
    answer.ok = ok;
    // ok and keyless never hold together, so the graph is moved at most once.
    if (answer.keyless) answer.graph = std::move(r.graph);
    if (ok) answer.graph = std::move(r.graph);
    return answer;
}

} // namespace vexlon::structure
