#pragma once
// Connected components of a structure graph and a canonical form of each:
// two components with the same vertex codes and arc kinds have equal forms
// exactly when one can be mapped onto the other vertex for vertex.
#include "structure/graph.h"

#include <cstdint>
#include <vector>

namespace vexlon::structure {

// The vertices of each connected component (over all arcs), components in
// the order their first vertex stands in the list.
std::vector<std::vector<int>> ConnectedComponents(const Graph& graph);

// Smallest ring through each vertex of `vertices` (0 when it lies on none),
// counted in arcs; parallel arcs make a ring of two.
std::vector<int> SmallestRings(const Graph& graph, const std::vector<int>& vertices);

// The canonical form of one component: its codes and arcs (targets and
// kinds) under a numbering that does not depend on the list order. Built by
// refinement (codes, smallest rings, then neighbour classes until stable),
// individualisation of one vertex at a time, and a search that skips the
// branches automorphisms found so far make equivalent.
std::vector<int32_t> CanonicalForm(const Graph& graph, const std::vector<int>& component);

} // namespace vexlon::structure
