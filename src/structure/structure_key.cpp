#include "structure/structure_key.h"

#include "storage/errors.h"
#include "storage/names.h"
#include "structure/comparison.h"
#include "structure/ring_perception.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace vexlon::structure {

using storage::add16;
using storage::mul16;

storage::Block StructureKey::ToBlock() const {
    storage::Block b;
    for (int i = 0; i < 32; ++i) b.setWord(2 * i, words[i]);
    return b;
}

StructureKey StructureKey::FromBlock(const storage::Block& block) {
    StructureKey k;
    for (int i = 0; i < 32; ++i) k.words[i] = block.word(2 * i);
    return k;
}

void SortVertices(Graph& graph) {
    std::vector<int> order = graph.Order();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Vertex& x = graph.vertices[a];
        const Vertex& y = graph.vertices[b];
        if (x.SavedCode != y.SavedCode) return x.SavedCode > y.SavedCode;
        return x.Code > y.Code;
    });
    graph.SetOrder(order);
}

namespace {

class KeyWriter {
public:
    explicit KeyWriter(StructureKey& key) : key_(key) {}
    void append(int16_t value) {
        if (at_ < 32) key_.words[at_++] = value;
    }

private:
    StructureKey& key_;
    int at_ = 2;
};

int16_t reducedCode(int16_t code) {
    if (code < 128) return storage::sub16(code, 20);
    if (code > 128 && code < 256) return storage::sub16(code, 52);
    if (code > 256) return storage::sub16(code, 84);
    return code;
}

} // namespace

StructureKey ComputeKey(Graph& graph, const storage::LookupTable& ringTable) {
    StructureKey key;
    bool aromatic = RingPerception(graph, ringTable);
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) graph.vertices[v].State = 0;
    SortVertices(graph);
    key.words[0] = storage::kGapCode;
    key.words[1] = aromatic ? int16_t{0} : storage::kGapCode;
    KeyWriter out(key);

    // Symbol histogram, in the order of the sorted list.
    std::unordered_map<int16_t, int> counts;
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) ++counts[graph.vertices[v].Code];
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) {
        auto it = counts.find(graph.vertices[v].Code);
        if (it->second == 0) continue;
        out.append(add16(mul16(it->second, 300), reducedCode(graph.vertices[v].Code)));
        it->second = 0;
    }
    std::vector<int16_t> codes(graph.vertices.size());
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) codes[v] = graph.vertices[v].Code;
    out.append(-1);

    // Refinement histogram of the graph against itself.
    int passCounter = 0;
    int previous = 0;
    ClassList classes;
    for (;;) {
        RefinementPass(graph, graph, passCounter, classes);
        std::map<int, int, std::greater<int>> bySize;
        for (int c = 1; c <= classes.count; ++c) ++bySize[classes.sizes[c]];
        for (const auto& [size, number] : bySize) out.append(add16(mul16(number, 300), size));
        if (classes.count <= previous) break;
        previous = classes.count;
        for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) {
            graph.vertices[v].Code = graph.vertices[v].SavedCode;
            graph.vertices[v].State = 0;
        }
    }
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) {
        graph.vertices[v].Code = graph.vertices[v].SavedCode = codes[v];
        graph.vertices[v].State = 0;
    }
    return key;
}

} // namespace vexlon::structure
