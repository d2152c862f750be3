#include "structure/structure_key.h"

#include "storage/errors.h"
#include "storage/names.h"
#include "structure/comparison.h"
#include "structure/ring_perception.h"

#include <algorithm>
#include <functional>
#include <numeric>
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

// Appends key values until the 30 slots are full; a value that does not fit
// a slot refuses the structure.
class KeyWriter {
public:
    explicit KeyWriter(StructureKey& key) : key_(key) {}
    bool full() const { return at_ >= 32; }
    void append(long value, const char* tooLarge) {
        if (full()) return;
        if (value < INT16_MIN || value > INT16_MAX) throw KeyRangeError(tooLarge, key_.Aromatic());
        key_.words[at_++] = static_cast<int16_t>(value);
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

// Refinement passes of a graph against itself, round by round: a vertex's
// next class is its class with the multiset of (class of the neighbour,
// kind of the arc). Only vertices next to a class that split in the last
// round are looked at again, and of each split class all pieces but the
// largest (the counts into it follow from the others). The classes are
// ranges of one array of vertices.
class SelfRefinement {
public:
    explicit SelfRefinement(const Graph& g) {
        std::vector<int> order = g.Order();
        const int n = static_cast<int>(order.size());
        std::vector<int> index(g.vertices.size(), -1);
        for (int i = 0; i < n; ++i) index[order[i]] = i;
        start_.reserve(n + 1);
        for (int v : order) {
            start_.push_back(static_cast<int>(target_.size()));
            for (int a = g.vertices[v].Arcs; a != kNone; a = g.arcs[a].Next) {
                const Arc& arc = g.arcs[a];
                target_.push_back(index[arc.Target]);
                // The target sees this arc with its partner's kind.
                back_.push_back(arc.Partner != kNone ? g.arcs[arc.Partner].Kind : arc.Kind);
            }
        }
        start_.push_back(static_cast<int>(target_.size()));
        // Round 0: classes by code; every class splits the next round.
        elems_.resize(n);
        std::iota(elems_.begin(), elems_.end(), 0);
        std::vector<int16_t> code(n);
        for (int i = 0; i < n; ++i) code[i] = g.vertices[order[i]].Code;
        std::sort(elems_.begin(), elems_.end(), [&](int x, int y) { return code[x] < code[y]; });
        classOf_.assign(n, 0);
        for (int i = 0; i < n; ++i) {
            if (i == 0 || code[elems_[i]] != code[elems_[i - 1]]) {
                first_.push_back(i);
                end_.push_back(i);
                splitters_.push_back(static_cast<int>(first_.size()) - 1);
            }
            ++end_.back();
            classOf_[elems_[i]] = static_cast<int>(first_.size()) - 1;
        }
        touchFrom_.assign(n, -1);
        touchTo_.assign(n, -1);
        classMark_.assign(n, 0);
    }

    int classCount() const { return static_cast<int>(first_.size()); }

    // (size, number of classes of that size), largest size first.
    const std::vector<std::pair<int, int>>& sizes() {
        sizeList_.clear();
        for (size_t c = 0; c < first_.size(); ++c) sizeList_.push_back(end_[c] - first_[c]);
        std::sort(sizeList_.begin(), sizeList_.end(), std::greater<int>());
        histogram_.clear();
        for (int size : sizeList_) {
            if (histogram_.empty() || histogram_.back().first != size) histogram_.push_back({size, 0});
            ++histogram_.back().second;
        }
        return histogram_;
    }

    void round() {
        entries_.clear();
        for (int s : splitters_)
            for (int i = first_[s]; i < end_[s]; ++i) {
                int u = elems_[i];
                for (int k = start_[u]; k < start_[u + 1]; ++k)
                    entries_.push_back({target_[k], (static_cast<uint64_t>(s) << 16) | static_cast<uint16_t>(back_[k])});
            }
        splitters_.clear();
        // Each touched vertex's signature: its entries, sorted.
        std::sort(entries_.begin(), entries_.end());
        touched_.clear();
        for (size_t i = 0; i < entries_.size();) {
            size_t j = i;
            int v = entries_[i].first;
            while (j < entries_.size() && entries_[j].first == v) ++j;
            touchFrom_[v] = static_cast<int>(i);
            touchTo_[v] = static_cast<int>(j);
            touched_.push_back(v);
            i = j;
        }
        classes_.clear();
        for (int v : touched_)
            if (!classMark_[classOf_[v]]++) classes_.push_back(classOf_[v]);
        std::sort(classes_.begin(), classes_.end());
        for (int c : classes_) {
            classMark_[c] = 0;
            splitClass(c);
        }
        for (int v : touched_) touchFrom_[v] = touchTo_[v] = -1;
    }

private:
    using Entry = std::pair<int, uint64_t>; // vertex, splitter class << 16 | kind

    // Signatures compared by their keys; an untouched vertex has none.
    int compare(int v, int w) const {
        int i = touchFrom_[v], iEnd = touchTo_[v], j = touchFrom_[w], jEnd = touchTo_[w];
        for (; i < iEnd && j < jEnd; ++i, ++j)
            if (entries_[i].second != entries_[j].second) return entries_[i].second < entries_[j].second ? -1 : 1;
        return (i < iEnd) - (j < jEnd);
    }

    void splitClass(int c) {
        auto b = elems_.begin() + first_[c], e = elems_.begin() + end_[c];
        if (e - b == 1 || std::all_of(b + 1, e, [&](int v) { return compare(v, *b) == 0; })) return;
        std::sort(b, e, [&](int v, int w) { return compare(v, w) < 0; });
        const int from = first_[c], to = end_[c];
        const auto pieces = static_cast<std::ptrdiff_t>(splitters_.size());
        int largest = c, largestSize = 0;
        for (int i = from; i < to;) {
            int j = i + 1;
            while (j < to && compare(elems_[j], elems_[i]) == 0) ++j;
            int id = c;
            if (i == from) {
                end_[c] = j;
            } else {
                id = static_cast<int>(first_.size());
                first_.push_back(i);
                end_.push_back(j);
                for (int k = i; k < j; ++k) classOf_[elems_[k]] = id;
            }
            splitters_.push_back(id);
            if (j - i > largestSize) largest = id, largestSize = j - i;
            i = j;
        }
        splitters_.erase(std::find(splitters_.begin() + pieces, splitters_.end(), largest));
    }

    std::vector<int> start_, target_;
    std::vector<int16_t> back_;
    std::vector<int> elems_, classOf_, first_, end_; // classes: elems_[first_[c] .. end_[c])
    std::vector<int> splitters_;
    std::vector<Entry> entries_;
    std::vector<int> touchFrom_, touchTo_, touched_; // a touched vertex's entries
    std::vector<int> classMark_, classes_;
    std::vector<int> sizeList_;
    std::vector<std::pair<int, int>> histogram_;
};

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
        out.append(300L * it->second + reducedCode(graph.vertices[v].Code), kTooManyOfOneElement);
        it->second = 0;
    }
    out.append(-1, kTooManyOfOneElement);

    // Refinement histogram of the graph against itself, until the classes
    // stop splitting or the slots are full.
    SelfRefinement refinement(graph);
    int previous = 0;
    for (;;) {
        refinement.round();
        for (const auto& [size, number] : refinement.sizes()) out.append(300L * number + size, kTooManyAtoms);
        if (refinement.classCount() <= previous || out.full()) break;
        previous = refinement.classCount();
    }
    for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) graph.vertices[v].SavedCode = graph.vertices[v].Code;
    return key;
}

} // namespace vexlon::structure
