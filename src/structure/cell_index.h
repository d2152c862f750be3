/*
 * Maps each (X, Y) cell to the vertex met there first when walking the list from Head; emplace
 * ignores later vertices at the same cell, and At gives kNone for an empty cell.
 */
#pragma once
// The first vertex in list order at each cell of the field.
#include "structure/graph.h"

#include <cstdint>
#include <unordered_map>

namespace vexlon::structure {

class CellIndex {
public:
    explicit CellIndex(const Graph& graph) {
        map_.reserve(static_cast<size_t>(graph.Count()) * 2);
        for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next)
            map_.emplace(key(graph.vertices[v].X, graph.vertices[v].Y), v);
    }
    int At(int x, int y) const {
        auto it = map_.find(key(x, y));
        return it == map_.end() ? kNone : it->second;
    }

private:
    static uint64_t key(int x, int y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
    std::unordered_map<uint64_t, int> map_;
};

} // namespace vexlon::structure
