#pragma once
// Ring perception: alternating single and double bonds between ring atoms
// (groups the "$RE" table lists) become aromatic bonds of kind 15.
#include "storage/engine_state.h"
#include "structure/graph.h"

namespace vexlon::structure {

// Rewrites the arc kinds: ring bonds 15, other bonds and adjacency arcs as
// they were. Directed bonds and bonds already aromatic are left alone, so a
// second perception changes nothing. Every State and Mark ends 0.
// True when an aromatic ring was found.
bool RingPerception(Graph& graph, const storage::LookupTable& ringTable);

constexpr int16_t kAromaticKind = 15;

// Kinds ring perception leaves as they are: arrows and aromatic bonds.
inline bool IsSettledKind(int16_t kind) { return kind <= -297 || kind >= 297 || kind == kAromaticKind; }

} // namespace vexlon::structure
