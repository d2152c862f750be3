#pragma once
// Structure graphs: vertices for symbols, arcs for bonds and for symbols
// that stand side by side. The engine's singly linked lists grown at the
// head are kept as lists of pool indexes, so list order, head insertion and
// unlinking behave as the engine's, and indexes stay valid while the graph
// lives.
#include <cstdint>
#include <vector>

namespace vexlon::storage {
class EngineState;
class TraceLog;
}

namespace vexlon::structure {

constexpr int kNone = -1;

// Arc kinds.
constexpr int16_t kAdjacentLeft = 10;   // to the symbol directly left
constexpr int16_t kAdjacentRight = -10; // to the symbol directly right

struct Arc {
    int16_t Kind = 0;  // 1..3 multiplicity; -301..-303 directed from its start,
                       // 301..303 seen from its end; 10 / -10 adjacency
    int16_t Mark = 0;  // work field of the passes
    int Target = kNone;
    int Next = kNone;  // next arc of the same vertex
    int Partner = kNone; // the arc of the other end that belongs to the same bond
};

struct Vertex {
    int Arcs = kNone;      // head of the vertex's arc list
    int16_t Code = 0;      // symbol + 512 * colour index
    int16_t SavedCode = 0;
    int16_t X = 0, Y = 0;  // -1, -1 for an added hydrogen
    int16_t State = 0;     // work field: label, group position, ring flag, marks
    int Next = kNone;
    int Prev = kNone;
};

class Graph {
public:
    // The pools; only vertices reachable from Head belong to the list.
    std::vector<Vertex> vertices;
    std::vector<Arc> arcs;
    int Head = kNone;

    bool Empty() const { return Head == kNone; }
    int Count() const { return count_; }

    // A new vertex at the head of the list: Code = SavedCode = code, State 0.
    int AddVertexAtHead(int16_t code, int16_t x, int16_t y);
    // Two arcs of one bond: `from` gets kindAtFrom towards `to`, `to` gets
    // kindAtTo back; each is added at the head of its vertex's list.
    void AddBond(int from, int to, int16_t kindAtFrom, int16_t kindAtTo);
    // Adds an existing arc at the head of v's list.
    void LinkArc(int v, int arc);
    // Takes an arc out of v's list (the arc itself stays in the pool).
    void UnlinkArc(int v, int arc);

    // Vertex ids in list order, head first.
    std::vector<int> Order() const;
    // Relinks the list in the given order (a permutation of Order()).
    void SetOrder(const std::vector<int>& order);
    // Takes v out of the list, keeping its arcs; gives the vertex that followed.
    int UnlinkVertex(int v);
    void Clear();

    // Arc ids of v in list order.
    template <typename F>
    void ForEachArc(int v, F&& f) const {
        for (int a = vertices[v].Arcs; a != kNone; a = arcs[a].Next) f(a);
    }
    int Degree(int v) const;
    // Target of v's first arc of the given kind, or kNone.
    int FirstTarget(int v, int16_t kind) const;

private:
    int count_ = 0;
};

// Removes a vertex and its arcs, and the arcs of its neighbours that point
// back at it. Gives the vertex that followed it (the caller's cursor). When
// the list becomes empty the trace gets the line "u6" / "udalenie" / "na".
int DeleteVertex(Graph& graph, int v, storage::TraceLog* trace);
int DeleteVertex(storage::EngineState& state, Graph& graph, int v);

} // namespace vexlon::structure
