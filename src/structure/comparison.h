#pragma once
// Comparing two structure graphs: colour refinement of both graphs together,
// stripping of end atoms, then the connected components matched one to one
// by their canonical forms.
#include "structure/graph.h"

#include <vector>

namespace vexlon::storage {
class TraceLog;
}

namespace vexlon::structure {

// The classes of the last refinement pass: sizes[c] is the number of
// vertices of the first graph in class c (1..count).
struct ClassList {
    int count = 0;
    std::vector<int> sizes;
};

// One refinement pass over P and Q (which may be the same graph): each
// vertex's class is given by its Code and the multiset of (Code of the
// target, Kind) over its arcs; classes are numbered in order of first
// appearance in P. Fails when P and Q do not have the same number of
// vertices in every class. SavedCode of every vertex becomes class + 64;
// matched vertices of Q get State -1.
bool RefinementPass(Graph& P, Graph& Q, int& passCounter, ClassList& classes);

struct CompareResult {
    bool equal = false;
    bool changed = false; // P was altered: read the answer again before reuse
};

// Compares P (the answer) with Q (a candidate). Both graphs are used up:
// codes are overwritten and vertices removed. A graph emptied by the
// stripping of end atoms gets the trace line of a deleted last vertex.
// Equal when the graphs can be matched vertex for vertex with equal codes
// and arc kinds. After refinement and stripping, the components of both
// sides are grouped by size and refined codes and matched by canonical
// form, so several like rings never multiply the search.
CompareResult CompareStructures(Graph& P, Graph& Q, storage::TraceLog* trace = nullptr);

// The same verdict by the search over whole graphs: one vertex
// individualised at a time and every order of the remaining runs tried.
// Exponential on structures of several like rings; kept as the reference
// the component-wise comparison is checked against.
CompareResult CompareStructuresWholeGraph(Graph& P, Graph& Q, storage::TraceLog* trace = nullptr);

// The exact search on two sorted graphs: a matching that keeps every run
// of equal Code in place and maps every neighbourhood (targets and kinds)
// onto the partner's. Renumbers Code and SavedCode by place.
bool ExactSearch(Graph& P, Graph& Q);

} // namespace vexlon::structure
