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
// largest (the counts into it follow from the others).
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
        std::vector<std::pair<int16_t, int>> byCode;
        for (int i = 0; i < n; ++i) byCode.push_back({g.vertices[order[i]].Code, i});
        std::sort(byCode.begin(), byCode.end());
        classOf_.assign(n, 0);
        for (size_t i = 0; i < byCode.size(); ++i) {
            if (i == 0 || byCode[i].first != byCode[i - 1].first) {
                members_.emplace_back();
                splitters_.push_back(static_cast<int>(members_.size()) - 1);
            }
            members_.back().push_back(byCode[i].second);
            classOf_[byCode[i].second] = static_cast<int>(members_.size()) - 1;
        }
        seen_.assign(n, 0);
    }

    int classCount() const { return static_cast<int>(members_.size()); }

    // Number of classes of each size, largest size first.
    std::map<int, int, std::greater<int>> sizes() const {
        std::map<int, int, std::greater<int>> out;
        for (const auto& m : members_) ++out[static_cast<int>(m.size())];
        return out;
    }

    void round() {
        entries_.clear();
        for (int s : splitters_)
            for (int u : members_[s])
                for (int k = start_[u]; k < start_[u + 1]; ++k)
                    entries_.push_back({target_[k], (static_cast<uint64_t>(s) << 16) | static_cast<uint16_t>(back_[k])});
        splitters_.clear();
        // Each touched vertex's signature: its entries sorted.
        std::sort(entries_.begin(), entries_.end());
        touched_.clear();
        for (size_t i = 0; i < entries_.size();) {
            size_t j = i;
            while (j < entries_.size() && entries_[j].first == entries_[i].first) ++j;
            touched_.push_back({entries_[i].first, {static_cast<uint32_t>(i), static_cast<uint32_t>(j)}});
            i = j;
        }
        std::vector<int> classes;
        for (const auto& t : touched_)
            if (!seen_[classOf_[t.first]]++) classes.push_back(classOf_[t.first]);
        for (const auto& t : touched_) seen_[classOf_[t.first]] = 0;
        std::sort(classes.begin(), classes.end());
        for (int c : classes) splitClass(c);
    }

private:
    using Entry = std::pair<int, uint64_t>; // vertex, splitter class << 16 | kind

    struct Signature {
        const std::vector<Entry>* entries;
        uint32_t from, to;
        bool operator<(const Signature& o) const {
            return std::lexicographical_compare(
                entries->begin() + from, entries->begin() + to, o.entries->begin() + o.from, o.entries->begin() + o.to,
                [](const Entry& x, const Entry& y) { return x.second < y.second; });
        }
        bool operator==(const Signature& o) const { return !(*this < o) && !(o < *this); }
    };

    void splitClass(int c) {
        std::vector<int>& all = members_[c];
        std::vector<std::pair<Signature, int>> sig;
        sig.reserve(all.size());
        for (int v : all) {
            auto it = std::lower_bound(touched_.begin(), touched_.end(), std::pair<int, std::pair<uint32_t, uint32_t>>{v, {0, 0}},
                                       [](const auto& x, const auto& y) { return x.first < y.first; });
            Signature s{&entries_, 0, 0};
            if (it != touched_.end() && it->first == v) s.from = it->second.first, s.to = it->second.second;
            sig.push_back({s, v});
        }
        std::stable_sort(sig.begin(), sig.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::vector<int>> pieces;
        for (size_t i = 0; i < sig.size(); ++i) {
            if (i == 0 || !(sig[i].first == sig[i - 1].first)) pieces.emplace_back();
            pieces.back().push_back(sig[i].second);
        }
        if (pieces.size() == 1) return;
        size_t largest = 0;
        for (size_t i = 1; i < pieces.size(); ++i)
            if (pieces[i].size() > pieces[largest].size()) largest = i;
        for (size_t i = 0; i < pieces.size(); ++i) {
            int id = c;
            if (i != 0) {
                id = static_cast<int>(members_.size());
                members_.emplace_back();
            }
            for (int v : pieces[i]) classOf_[v] = id;
            if (i != largest) splitters_.push_back(id);
            members_[id] = std::move(pieces[i]);
        }
    }

    std::vector<int> start_, target_;
    std::vector<int16_t> back_;
    std::vector<int> classOf_;
    std::vector<std::vector<int>> members_;
    std::vector<int> splitters_;
    std::vector<Entry> entries_;
    std::vector<std::pair<int, std::pair<uint32_t, uint32_t>>> touched_; // vertex, its entries
    std::vector<int> seen_;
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
