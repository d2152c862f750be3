#pragma once
// Reading pictures into structure graphs.
//
// A picture record is read in four stages, each usable on its own (the
// dialog graph loader takes the first two):
//   1. ReadStructure / RecogniseEntries: the entries become symbols (vertices
//      without arcs), bond segments and labels; bend points ("&" in colour 2)
//      join long bonds.
//   2. BuildGraph: segments become arcs between the symbols at their ends
//      (ConnectSegments), symbols side by side get adjacency arcs
//      (LinkAdjacent), super points become carbons with their hydrogens
//      (ExpandSuperPoints), and the bonds of a row of symbols move onto its
//      leftmost symbol (Regroup).
//   3. CheckLabels: each label marks the one symbol beside it.
//   4. CheckValences: groups against the "$OP" and "$VA" tables.
// ReadAnswer runs all four and computes the structure key.
//
// Messages go to the engine's status channel; marks to state.Display,
// flashes to state.AnswerGrid (both may be null).
#include "storage/picture.h"
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "structure/graph.h"
#include "structure/structure_key.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vexlon::structure {

// One entry of a picture record as its blocks hold it.
struct PictureEntry {
    int16_t Word0 = 0; // code + 512 * colour; -1 ends the record
    int16_t Word1 = 0; // 128 * X + Y
};

// The entries of the record at the file's position, in file order, without
// the end entry; a leading key block is skipped.
std::vector<PictureEntry> ReadPictureEntries(storage::BlockFile& file);
// The entries that WritePicture would write for a picture.
std::vector<PictureEntry> EntriesOf(const storage::Picture& picture);

// A bond segment: Kind is the multiplicity of a short bond or code - 500 of a
// long bond (0 and below: directed, the arrow at the end).
struct Segment {
    int16_t Kind = 0;
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Labels: items of colour index 13 or more, head of the list first.
using LabelList = std::vector<storage::PictureItem>;

struct StructureReading {
    Graph graph;                   // one vertex per symbol, no arcs
    std::vector<Segment> segments; // head of the list first
    LabelList labels;
    bool ok = true;
};

// Reads the record at the file's position. Not ok (a long bond badly
// continued over a bend point): the message is shown, graph and segments are
// empty; the labels stay.
StructureReading ReadStructure(storage::EngineState& state, storage::BlockFile& file);
StructureReading RecogniseEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries);

// All building steps. Not ok (a bond end without a symbol): the message is
// shown and the graph is emptied. The segments are used up either way.
bool BuildGraph(storage::EngineState& state, Graph& graph, std::vector<Segment>& segments);
// The steps one by one.
bool ConnectSegments(storage::EngineState& state, Graph& graph, std::vector<Segment>& segments);
void LinkAdjacent(Graph& graph);
void ExpandSuperPoints(Graph& graph);
void Regroup(Graph& graph);

// Sets State of each labelled vertex to the label's code + 512 * colour.
// Not ok when a label has no symbol or several around it, or a symbol has
// two labels. With freeLabels the list is emptied afterwards.
bool CheckLabels(storage::EngineState& state, LabelList& labels, Graph& graph, bool freeLabels);

// State = number of -10 arcs + 2 * number of 10 arcs: 0 lone symbol, 1 first
// of a row, 2 last, 3 middle.
void GroupPositions(Graph& graph);
// The same values into a vector indexed by vertex id.
std::vector<int16_t> GroupPositionsOf(const Graph& graph);

// A group: a symbol and up to three symbols to its right.
struct Group {
    std::array<char, 4> chars{' ', ' ', ' ', ' '};
    int16_t bondSum = 0;
    std::array<int, 4> members{kNone, kNone, kNone, kNone};
    int size = 0;
};
Group GroupOf(const Graph& graph, int v);
// |Kind| mod 3 with 0 counted as 3.
int16_t BondWeight(int16_t kind);
// The table has an entry with the group's characters and bond sum.
bool TableHolds(const storage::LookupTable& table, const Group& group);
// The table has no entry with the group's characters, or one with its sum.
bool GroupPasses(const storage::LookupTable& table, const Group& group);

// Groups of lone and first symbols (added hydrogens excepted) against "$OP",
// then, if all pass, against "$VA". A failing group shows its message and its
// symbols flash. All pass: every State is 0.
bool CheckValences(storage::EngineState& state, Graph& graph);

struct AnswerReading {
    Graph graph; // empty when not ok, unless keyless
    StructureKey key;
    LabelList labels; // kept only without freeLabels
    bool ok = false;
    // Read and checked, but too large for a key ("too many atoms of one
    // element for a stored structure" is shown): not ok, since it can be
    // neither stored nor judged against stored structures, yet the graph
    // (after ring perception) is kept for a comparison without keys.
    bool keyless = false;
    bool aromatic = false; // ring perception found a ring (keyless only)
};
// Reads the answer (or a structure being saved) from `record` of `file`:
// structure, labels, graph, valences (when asked), key.
AnswerReading ReadAnswer(storage::EngineState& state, storage::BlockFile& file, long record, bool checkValences,
                         bool freeLabels);
// The same from entries already in memory.
AnswerReading ReadAnswerEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries,
                                bool checkValences, bool freeLabels);

} // namespace vexlon::structure
