/*
 * Keeps the vertex list and each vertex's arc list as index links into two pools, so adding,
 * unlinking and reordering only rewrite link fields and nothing is ever erased from a pool. count_
 * is updated on each list change and is what Count reports. DeleteVertex removes a vertex together
 * with both halves of each of its bonds.
 */
#include "structure/graph.h"

#include "storage/engine_state.h"
#include "storage/engine_views.h"

namespace vexlon::structure {

// The new id is the current pool size; the old head's Prev is pointed back at it.
int Graph::AddVertexAtHead(int16_t code, int16_t x, int16_t y) {
    Vertex v;
    v.Code = v.SavedCode = code;
    v.X = x;
    v.Y = y;
    v.Next = Head;
    int id = static_cast<int>(vertices.size());
    vertices.push_back(v);
    if (Head != kNone) vertices[Head].Prev = id;
    Head = id;
    ++count_;
    return id;
}

void Graph::LinkArc(int v, int arc) {
    arcs[arc].Next = vertices[v].Arcs;
    vertices[v].Arcs = arc;
}

// The two arcs take consecutive ids a and a + 1 and name each other as Partner, which DeleteVertex
// uses to reach the far half of a bond.
void Graph::AddBond(int from, int to, int16_t kindAtFrom, int16_t kindAtTo) {
    int a = static_cast<int>(arcs.size());
    int b = a + 1;
    arcs.push_back(Arc{kindAtFrom, 0, to, kNone, b});
    arcs.push_back(Arc{kindAtTo, 0, from, kNone, a});
    LinkArc(from, a);
    LinkArc(to, b);
}

void Graph::UnlinkArc(int v, int arc) {
    // Walking a pointer to the link field makes removing the head and removing an inner arc the
    // same step; an arc not in the list leaves the list unchanged.
    int* link = &vertices[v].Arcs;
    while (*link != kNone) {
        if (*link == arc) {
            *link = arcs[arc].Next;
            arcs[arc].Next = kNone;
            return;
        }
        link = &arcs[*link].Next;
    }
}

std::vector<int> Graph::Order() const {
    std::vector<int> out;
    out.reserve(count_);
    for (int v = Head; v != kNone; v = vertices[v].Next) out.push_back(v);
    return out;
}

void Graph::SetOrder(const std::vector<int>& order) {
    Head = order.empty() ? kNone : order.front();
    for (size_t i = 0; i < order.size(); ++i) {
        vertices[order[i]].Prev = i == 0 ? kNone : order[i - 1];
        vertices[order[i]].Next = i + 1 < order.size() ? order[i + 1] : kNone;
    }
    // The count becomes the length of the given order.
    count_ = static_cast<int>(order.size());
}

int Graph::UnlinkVertex(int v) {
    Vertex& x = vertices[v];
    int next = x.Next;
    // A vertex with no Prev is the head.
    if (x.Prev == kNone)
        Head = next;
    else
        vertices[x.Prev].Next = next;
    if (next != kNone) vertices[next].Prev = x.Prev;
    x.Next = x.Prev = kNone;
    --count_;
    return next;
}

void Graph::Clear() {
    vertices.clear();
    arcs.clear();
    Head = kNone;
    count_ = 0;
}

int Graph::Degree(int v) const {
    int n = 0;
    ForEachArc(v, [&](int) { ++n; });
    return n;
}

int Graph::FirstTarget(int v, int16_t kind) const {
    for (int a = vertices[v].Arcs; a != kNone; a = arcs[a].Next)
        if (arcs[a].Kind == kind) return arcs[a].Target;
    return kNone;
}

int DeleteVertex(Graph& graph, int v, storage::TraceLog* trace) {
    // Only the neighbours' lists change while v's own list is walked, so the walk is not
    // disturbed; self-loops are skipped because v's whole list is dropped afterwards.
    for (int a = graph.vertices[v].Arcs; a != kNone; a = graph.arcs[a].Next) {
        int t = graph.arcs[a].Target;
        int back = graph.arcs[a].Partner;
        if (t != v && back != kNone) graph.UnlinkArc(t, back);
    }
    graph.vertices[v].Arcs = kNone;
    int next = graph.UnlinkVertex(v);
    // The trace line is written only by the deletion that empties the list.
    if (graph.Empty() && trace) trace->Trace("u6", "udalenie", "na");
    return next;
}

int DeleteVertex(storage::EngineState& state, Graph& graph, int v) { return DeleteVertex(graph, v, state.Tracer); }

} // namespace vexlon::structure
