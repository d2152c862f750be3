/*
 * Splits a structure graph into connected components and gives each one a canonical form. A
 * component is renumbered into a compact local copy. Canoniser then orders its vertices into cells
 * by code, adding smallest ring size when codes leave ties, and refines the cells by hashed arc
 * kinds. It then searches a tree that individualises one vertex of the first non-singleton cell at
 * a time. Each leaf is a full numbering whose certificate is compared, the smallest being kept;
 * equal certificates give automorphisms that prune later branches.
 */
#include "structure/canonical_form.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace vexlon::structure {

// Breadth first from each vertex not yet reached, in list order; each component starts with its
// first vertex, and components come in the order of that vertex.
std::vector<std::vector<int>> ConnectedComponents(const Graph& g) {
    std::vector<char> seen(g.vertices.size(), 0);
    std::vector<std::vector<int>> out;
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next) {
        if (seen[v]) continue;
        std::vector<int> comp{v};
        seen[v] = 1;
        // comp doubles as the queue: i walks it while new vertices are appended.
        for (size_t i = 0; i < comp.size(); ++i)
            for (int a = g.vertices[comp[i]].Arcs; a != kNone; a = g.arcs[a].Next) {
                int t = g.arcs[a].Target;
                if (!seen[t]) {
                    seen[t] = 1;
                    comp.push_back(t);
                }
            }
        out.push_back(std::move(comp));
    }
    return out;
}

namespace {

// A component with its own numbering 0..n-1 and arcs in one array.
struct Local {
    int n = 0;
    std::vector<int> start; // arcs of v: start[v] .. start[v + 1]
    std::vector<int> target;
    std::vector<int16_t> kind;
    std::vector<int32_t> code;
};

Local localOf(const Graph& g, const std::vector<int>& comp) {
    Local l;
    l.n = static_cast<int>(comp.size());
    std::vector<int> index(g.vertices.size(), -1);
    // Local numbers follow the order of comp; an arc whose target lies outside comp would get -1,
    // so comp is expected to be a whole component.
    for (int i = 0; i < l.n; ++i) index[comp[i]] = i;
    l.start.reserve(l.n + 1);
    for (int i = 0; i < l.n; ++i) {
        l.start.push_back(static_cast<int>(l.target.size()));
        l.code.push_back(g.vertices[comp[i]].Code);
        for (int a = g.vertices[comp[i]].Arcs; a != kNone; a = g.arcs[a].Next) {
            l.target.push_back(index[g.arcs[a].Target]);
            l.kind.push_back(g.arcs[a].Kind);
        }
    }
    l.start.push_back(static_cast<int>(l.target.size()));
    return l;
}

// Breadth first from the root; a ring through the root closes where two
// different branches of the search tree meet.
std::vector<int> smallestRings(const Local& l) {
    // dist, branch and parent are shared by all roots and reset through the queue after each
    // search, so each root costs only the vertices it reaches.
    std::vector<int> ring(l.n, 0), dist(l.n, -1), branch(l.n, -1), parent(l.n, -1), queue;
    queue.reserve(l.n);
    for (int root = 0; root < l.n; ++root) {
        int best = 0;
        auto found = [&](int length) {
            if (best == 0 || length < best) best = length;
        };
        queue.assign(1, root);
        dist[root] = 0;
        branch[root] = root;
        parent[root] = -1;
        for (size_t qi = 0; qi < queue.size(); ++qi) {
            int u = queue[qi];
            // Once 2 * dist[u] reaches the best ring, no ring closed from u or from any later
            // vertex can be shorter, so the search for this root ends.
            if (best && 2 * dist[u] >= best) break;
            bool parentSkipped = false;
            for (int k = l.start[u]; k < l.start[u + 1]; ++k) {
                int w = l.target[k];
                // At the root, a loop gives a ring of one, and a second arc to an already reached
                // neighbour gives a ring of two; each new neighbour starts its own branch.
                if (u == root) {
                    if (w == root) found(1);
                    else if (dist[w] != -1) found(2);
                    else {
                        dist[w] = 1, branch[w] = w, parent[w] = u;
                        queue.push_back(w);
                    }
                    continue;
                }
                // Only the first arc back to the parent is the tree arc; a parallel arc is treated
                // like any other.
                if (w == parent[u] && !parentSkipped) {
                    parentSkipped = true;
                    continue;
                }
                if (dist[w] == -1) {
                    dist[w] = dist[u] + 1, branch[w] = branch[u], parent[w] = u;
                    queue.push_back(w);
                } else if (branch[w] != branch[u]) {
                    found(dist[u] + dist[w] + 1);
                }
            }
        }
        for (int v : queue) dist[v] = -1;
        ring[root] = best;
    }
    return ring;
}

// An ordered partition of the vertices into cells; a cell is named by the
// place where it starts.
struct Partition {
    std::vector<int> elems;   // vertices, cell by cell
    std::vector<int> pos;     // place of each vertex in elems
    std::vector<int> cellOf;  // start of the vertex's cell
    std::vector<int> cellEnd; // by cell start: one past its end
    int cells = 0;
};

// Mixes the kind into a 64-bit weight so that sums over different sets of arc kinds rarely
// coincide; the low bit is set so that no arc adds zero.
uint64_t kindWeight(int16_t kind) {
    uint64_t z = static_cast<uint64_t>(static_cast<uint16_t>(kind)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) | 1;
}

class Canoniser {
public:
    explicit Canoniser(const Local& l)
        : l_(l), weight_(l.n, 0), touched_(l.n, 0), cellMark_(l.n, 0), inQueue_(l.n, 0) {}

    // Ring sizes cost one breadth-first search per vertex, so they are computed only when codes
    // and refinement leave cells of more than one vertex.
    std::vector<int32_t> run() {
        Partition p = initial(l_.code, nullptr);
        if (p.cells < l_.n) {
            std::vector<int> rings = smallestRings(l_);
            p = initial(l_.code, &rings);
        }
        std::vector<int> path;
        // One partition per level: the search goes at most n levels deep, as each level
        // individualises one more vertex.
        pool_.resize(l_.n + 1);
        search(p, path);
        return std::move(best_.cert);
    }

private:
    // Cells by code (and ring size), refined until stable.
    Partition initial(const std::vector<int32_t>& code, const std::vector<int>* rings) {
        Partition p;
        const int n = l_.n;
        p.elems.resize(n);
        std::iota(p.elems.begin(), p.elems.end(), 0);
        // Cells are sorted by ascending (code, ring size), so their order depends on these values
        // and not on the local numbering.
        auto key = [&](int v) { return std::pair<int32_t, int>(code[v], rings ? (*rings)[v] : 0); };
        std::sort(p.elems.begin(), p.elems.end(), [&](int a, int b) { return key(a) < key(b); });
        p.pos.resize(n);
        p.cellOf.resize(n);
        p.cellEnd.assign(n, 0);
        for (int i = 0; i < n;) {
            int j = i;
            while (j < n && key(p.elems[j]) == key(p.elems[i])) ++j;
            for (int k = i; k < j; ++k) p.pos[p.elems[k]] = k, p.cellOf[p.elems[k]] = i;
            p.cellEnd[i] = j;
            ++p.cells;
            enqueue(i);
            i = j;
        }
        refine(p);
        return p;
    }

    void enqueue(int cell) {
        if (inQueue_[cell]) return;
        inQueue_[cell] = 1;
        queue_.push_back(cell);
    }

    // Splits cells by the arcs their vertices have into each splitter cell,
    // until no cell splits. The smaller pieces of a split cell become
    // splitters; the largest is implied by the others.
    void refine(Partition& p) {
        while (!queue_.empty()) {
            int s = queue_.front();
            queue_.pop_front();
            inQueue_[s] = 0;
            touchedV_.clear();
            for (int i = s; i < p.cellEnd[s]; ++i) {
                int u = p.elems[i];
                for (int k = l_.start[u]; k < l_.start[u + 1]; ++k) {
                    int v = l_.target[k];
                    if (!touched_[v]) touched_[v] = 1, touchedV_.push_back(v);
                    // weight_[v] sums the weights of the arcs from the splitter's vertices into v;
                    // a vertex with no such arc keeps 0.
                    weight_[v] += kindWeight(l_.kind[k]);
                }
            }
            touchedC_.clear();
            for (int v : touchedV_) {
                int c = p.cellOf[v];
                if (!cellMark_[c]) cellMark_[c] = 1, touchedC_.push_back(c);
            }
            // Splitting in order of cell start makes the result independent of the order in which
            // vertices were met.
            std::sort(touchedC_.begin(), touchedC_.end());
            for (int c : touchedC_) {
                cellMark_[c] = 0;
                split(p, c);
            }
            for (int v : touchedV_) touched_[v] = 0, weight_[v] = 0;
        }
    }

    void split(Partition& p, int c) {
        int end = p.cellEnd[c];
        if (end - c == 1) return;
        auto first = p.elems.begin() + c, last = p.elems.begin() + end;
        uint64_t w = weight_[p.elems[c]];
        if (std::all_of(first, last, [&](int v) { return weight_[v] == w; })) return;
        // Pieces are laid out by ascending weight, and each takes the place where it starts as its
        // name.
        std::sort(first, last, [&](int a, int b) { return weight_[a] < weight_[b]; });
        bool queued = inQueue_[c];
        int largest = c, largestSize = 0;
        pieces_.clear();
        for (int i = c; i < end;) {
            int j = i;
            while (j < end && weight_[p.elems[j]] == weight_[p.elems[i]]) ++j;
            for (int k = i; k < j; ++k) p.pos[p.elems[k]] = k, p.cellOf[p.elems[k]] = i;
            p.cellEnd[i] = j;
            pieces_.push_back(i);
            if (j - i > largestSize) largest = i, largestSize = j - i;
            i = j;
        }
        p.cells += static_cast<int>(pieces_.size()) - 1;
        for (int piece : pieces_)
            if (queued ? piece != c : piece != largest) enqueue(piece);
    }

    void individualise(Partition& p, int v) {
        int c = p.cellOf[v], end = p.cellEnd[c];
        int i = p.pos[v];
        // v moves to the front of its cell and becomes a singleton at c, while the rest form a new
        // cell at c + 1; the caller picks v from a cell of at least two.
        std::swap(p.elems[i], p.elems[c]);
        p.pos[p.elems[i]] = i;
        p.pos[v] = c;
        p.cellEnd[c] = c + 1;
        p.cellEnd[c + 1] = end;
        for (int k = c + 1; k < end; ++k) p.cellOf[p.elems[k]] = c + 1;
        ++p.cells;
        enqueue(c);
        refine(p);
    }

    int targetCell(const Partition& p) const {
        // Steps from cell start to cell start, giving the first cell of two or more, or -1 once
        // every cell is a singleton.
        for (int i = 0; i < l_.n; i = p.cellEnd[i])
            if (p.cellEnd[i] - i > 1) return i;
        return -1;
    }

    void certificate(const Partition& p, std::vector<int32_t>& out) {
        out.clear();
        // Layout: n, the codes in partition order, then for each vertex its arc count and its
        // sorted (target place, kind) pairs. A vertex with arcs to place 3 of kind 1 and place 0
        // of kind 2 adds 2, 0, 2, 3, 1.
        out.push_back(l_.n);
        for (int v : p.elems) out.push_back(l_.code[v]);
        for (int v : p.elems) {
            pairs_.clear();
            for (int k = l_.start[v]; k < l_.start[v + 1]; ++k) pairs_.push_back({p.pos[l_.target[k]], l_.kind[k]});
            std::sort(pairs_.begin(), pairs_.end());
            out.push_back(static_cast<int32_t>(pairs_.size()));
            for (auto [t, k] : pairs_) out.push_back(t), out.push_back(k);
        }
    }

    struct Leaf {
        std::vector<int> lab;
        std::vector<int32_t> cert;
        std::vector<int> path;
    };

    static int commonPrefix(const std::vector<int>& a, const std::vector<int>& b) {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return static_cast<int>(i);
    }

    int find(std::vector<int>& parent, int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    }

    // gamma maps `from`'s vertex at each place onto `to`'s; it joins orbits
    // at every level of the first path whose earlier vertices it fixes.
    void automorphism(const std::vector<int>& from, const std::vector<int>& to) {
        gamma_.assign(l_.n, 0);
        for (int i = 0; i < l_.n; ++i) gamma_[from[i]] = to[i];
        for (size_t level = 0; level < orbits_.size(); ++level) {
            // orbits_[level] holds orbits of automorphisms that fix the first `level` vertices of
            // the first path; once gamma moves one of them, deeper levels are left unchanged.
            if (level > 0 && gamma_[first_.path[level - 1]] != first_.path[level - 1]) break;
            for (int v = 0; v < l_.n; ++v) {
                int a = find(orbits_[level], v), b = find(orbits_[level], gamma_[v]);
                if (a != b) orbits_[level][std::max(a, b)] = std::min(a, b);
            }
        }
    }

    // Gives the level to go back to, or -1 to go on.
    int leaf(const Partition& p, const std::vector<int>& path) {
        certificate(p, cert_);
        if (!haveFirst_) {
            haveFirst_ = true;
            first_ = {p.elems, cert_, path};
            best_ = first_;
            orbits_.assign(path.size(), std::vector<int>(l_.n));
            for (auto& o : orbits_) std::iota(o.begin(), o.end(), 0);
            return -1;
        }
        if (cert_ == first_.cert) {
            automorphism(first_.lab, p.elems);
            // Equal certificates make the two numberings an automorphism, and the search goes back
            // to the level where this path leaves the first path.
            return commonPrefix(path, first_.path);
        }
        if (cert_ == best_.cert) {
            automorphism(best_.lab, p.elems);
            return commonPrefix(path, best_.path);
        }
        // Vectors compare lexicographically, so the certificate with the smaller entry at the
        // first difference wins.
        if (cert_ < best_.cert) best_ = {p.elems, cert_, path};
        return -1;
    }

    int search(const Partition& p, std::vector<int>& path) {
        if (p.cells == l_.n) return leaf(p, path);
        const int level = static_cast<int>(path.size());
        int c = targetCell(p);
        std::vector<int> children(p.elems.begin() + c, p.elems.begin() + p.cellEnd[c]);
        std::sort(children.begin(), children.end());
        std::vector<int> tried;
        for (int x : children) {
            // The orbits hold for this level only on the first path; there, a child in the orbit
            // of one already tried is skipped.
            bool onFirstPath = haveFirst_ && commonPrefix(path, first_.path) == level;
            if (onFirstPath) {
                auto& orbit = orbits_[level];
                bool seen = std::any_of(tried.begin(), tried.end(), [&](int y) { return find(orbit, y) == find(orbit, x); });
                if (seen) continue;
            }
            tried.push_back(x);
            Partition& q = pool_[level + 1]; // reused: its arrays keep their room
            q = p;
            individualise(q, x);
            path.push_back(x);
            int back = search(q, path);
            path.pop_back();
            // A leaf that names a level above this one unwinds further, while one naming this
            // level lets the loop try the next child. For example, a leaf sharing 2 vertices with
            // the first path returns 2, and levels 3 and deeper return up to level 2.
            if (back != -1 && back < level) return back;
        }
        return -1;
    }

    const Local& l_;
    std::vector<uint64_t> weight_;
    std::vector<char> touched_, cellMark_, inQueue_;
    std::vector<int> touchedV_, touchedC_, pieces_, gamma_;
    std::deque<int> queue_;
    std::vector<std::pair<int, int16_t>> pairs_;
    std::vector<int32_t> cert_;
    bool haveFirst_ = false;
    Leaf first_, best_;
    std::vector<std::vector<int>> orbits_;
    std::vector<Partition> pool_; // the partition of each level below the root
};

} // namespace

std::vector<int> SmallestRings(const Graph& graph, const std::vector<int>& vertices) {
    return smallestRings(localOf(graph, vertices));
}

std::vector<int32_t> CanonicalForm(const Graph& graph, const std::vector<int>& component) {
    Local l = localOf(graph, component);
    return Canoniser(l).run();
}

} // namespace vexlon::structure
