#pragma once
// Ring perception: alternating single and double bonds between ring atoms
// (groups the "$RE" table lists) become aromatic bonds of kind 15.
#include "storage/engine_state.h"
#include "structure/graph.h"

namespace vexlon::structure {

// Rewrites the arc kinds: ring bonds 15, other bonds and adjacency arcs as
// they were; directed bonds are left alone. Every State and Mark ends 0.
// True when an aromatic ring was found.
bool RingPerception(Graph& graph, const storage::LookupTable& ringTable);

// Kinds of directed bonds (arrows): untouched by ring perception.
inline bool IsDirectedKind(int16_t kind) { return kind <= -297 || kind >= 297; }

} // namespace vexlon::structure
