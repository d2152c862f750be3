/*
 * Marks the bonds of alternating single/double rings as aromatic. Candidate atoms are lone or
 * first-of-row symbols whose group stands in the ring table with its exact bond sum. Every bond
 * that cannot lie on such a ring is switched off by subtracting 10 from its Kind, and atoms left
 * without one double and one or two single candidate bonds are dropped. For each remaining
 * candidate bond a depth-first search looks for a cycle of alternating multiplicity back to its
 * start; bonds on a found cycle are raised by 10, others are switched off and pruning reruns. At
 * the end, lowered kinds get their 10 back, raised ones become kAromaticKind, and State and Mark
 * are left 0.
 */
#include "structure/ring_perception.h"

#include "storage/errors.h"
#include "structure/recognition.h"

#include <cstdlib>
#include <vector>

namespace vexlon::structure {

namespace {

class RingSearch {
public:
    // Candidacy needs TableHolds, an entry with the exact bond sum, not just GroupPasses; State
    // mirrors cand_ while the search runs.
    RingSearch(Graph& g, const storage::LookupTable& table) : g_(g), cand_(g.vertices.size(), 0) {
        for (int v = g.Head; v != kNone; v = g.vertices[v].Next) {
            g.vertices[v].State = 0;
            g.ForEachArc(v, [&](int a) { g.arcs[a].Mark = 0; });
        }
        std::vector<int16_t> pos = GroupPositionsOf(g);
        for (int v = g.Head; v != kNone; v = g.vertices[v].Next)
            if ((pos[v] == 0 || pos[v] == 1) && TableHolds(table, GroupOf(g, v))) cand_[v] = 1;
        for (int v = g.Head; v != kNone; v = g.vertices[v].Next) g.vertices[v].State = cand_[v];
    }

    bool run() {
        firstPruning();
        prune();
        bool aromatic = false;
        for (int v = g_.Head; v != kNone; v = g_.vertices[v].Next) {
            if (!cand_[v]) continue;
            for (int a = g_.vertices[v].Arcs; a != kNone; a = g_.arcs[a].Next) {
                int16_t k = g_.arcs[a].Kind;
                // Only bonds still at kind 1 or 2 start a search: raised bonds already lie on a
                // found cycle, and switched-off ones are negative.
                if (k != 1 && k != 2) continue;
                if (search(v, a)) {
                    aromatic = true;
                    // The arcs marked -1 form the path of the found cycle; each is raised by 10
                    // once, and its mark is reset for the next search.
                    for (int u = g_.Head; u != kNone; u = g_.vertices[u].Next)
                        g_.ForEachArc(u, [&](int b) {
                            Arc& arc = g_.arcs[b];
                            if (arc.Mark != -1) return;
                            if (arc.Kind < 10) arc.Kind = storage::add16(arc.Kind, 10);
                            arc.Mark = 0;
                        });
                } else {
                    // A candidate bond on no alternating cycle is switched off, which may leave
                    // its atoms short so that prune drops them.
                    switchOff(a);
                    prune();
                }
            }
        }
        for (int v = g_.Head; v != kNone; v = g_.vertices[v].Next) {
            g_.vertices[v].State = 0;
            g_.ForEachArc(v, [&](int a) {
                Arc& arc = g_.arcs[a];
                arc.Mark = 0;
                if (IsSettledKind(arc.Kind)) return;
                // Adding 10 back undoes switchOff and firstPruning: -8 returns to 2, and 0 returns
                // to 10. Kinds above 10 were raised on a found cycle and become kAromaticKind.
                arc.Kind = arc.Kind <= 10 ? storage::add16(arc.Kind, 10) : kAromaticKind;
            });
        }
        return aromatic;
    }

private:
    // Both directions of a bond move together; the guard covers an arc that is its own partner.
    void switchOff(int a) {
        g_.arcs[a].Kind = storage::sub16(g_.arcs[a].Kind, 10);
        int p = g_.arcs[a].Partner;
        if (p != kNone && p != a) g_.arcs[p].Kind = storage::sub16(g_.arcs[p].Kind, 10);
    }

    // Gives true when the arc was switched off.
    bool offUnlessRingCandidate(int v, int a) {
        const Arc& arc = g_.arcs[a];
        int16_t k = arc.Kind;
        if (IsSettledKind(k)) return false;
        if (cand_[v] && cand_[arc.Target] && (k % 10 == 1 || k % 10 == 2)) return false;
        if (k >= -3 && k != 0) {
            switchOff(a);
            return true;
        }
        return false;
    }

    void firstPruning() {
        for (int v = g_.Head; v != kNone; v = g_.vertices[v].Next) {
            for (int a = g_.vertices[v].Arcs; a != kNone; a = g_.arcs[a].Next) {
                int16_t k = g_.arcs[a].Kind;
                if (IsSettledKind(k)) continue;
                int ak = std::abs(static_cast<int>(k));
                // Adjacency arcs and kinds 4 to 6 never join a ring; they are lowered one arc at a
                // time.
                if (ak == 10 || ak == 4 || ak == 5 || ak == 6)
                    g_.arcs[a].Kind = storage::sub16(k, 10);
                else
                    offUnlessRingCandidate(v, a);
            }
        }
    }

    // A ring atom needs one double and one or two single candidate bonds.
    void prune() {
        for (bool changed = true; changed;) {
            changed = false;
            for (int v = g_.Head; v != kNone; v = g_.vertices[v].Next) {
                if (!cand_[v]) continue;
                int ones = 0, twos = 0;
                for (int a = g_.vertices[v].Arcs; a != kNone; a = g_.arcs[a].Next) {
                    if (offUnlessRingCandidate(v, a)) changed = true;
                    int16_t k = g_.arcs[a].Kind;
                    if (IsSettledKind(k)) continue;
                    if (k % 10 == 1) ++ones;
                    else if (k % 10 == 2) ++twos;
                }
                // An atom with one double and two single candidate bonds stays. One with two
                // doubles, or a double alone, is dropped and its positive bonds switched off,
                // which can starve its neighbours in turn, so passes repeat until nothing changes.
                if (twos == 1 && (ones == 1 || ones == 2)) continue;
                cand_[v] = 0;
                g_.vertices[v].State = 0;
                changed = true;
                for (int a = g_.vertices[v].Arcs; a != kNone; a = g_.arcs[a].Next) {
                    int16_t k = g_.arcs[a].Kind;
                    if (k > 0 && !IsSettledKind(k)) switchOff(a);
                }
            }
        }
    }

    void mark(int a, int16_t m) {
        g_.arcs[a].Mark = m;
        int p = g_.arcs[a].Partner;
        if (p != kNone) g_.arcs[p].Mark = m;
    }

    // 1 found, 0 went on into the far vertex, -1 dead end (arc unmarked).
    int enter(int v, int a, size_t depth) {
        // Marking also marks the partner, so sum adds the kinds of t's path arcs, the one just
        // entered included. At the start vertex these are the opening and closing bonds, and a
        // remainder of 3 means one single and one double: opening with 2 and closing with 1 gives
        // 3. A vertex off the path shows only the entered bond, so it is pushed unless the path
        // already holds depth bonds, which sets cut_.
        mark(a, -1);
        int t = g_.arcs[a].Target;
        int sum = 0;
        g_.ForEachArc(t, [&](int b) {
            if (g_.arcs[b].Mark == -1) sum += g_.arcs[b].Kind;
        });
        if (sum % 10 == 3) {
            if (t == v) return 1;
        } else if (t != v) {
            if (stack_.size() < depth) {
                stack_.push_back({a, g_.vertices[t].Arcs});
                return 0;
            }
            cut_ = true;
        }
        mark(a, 0);
        return -1;
    }

    // Whether an alternating cycle runs from v over a back to v. Whatever
    // cycle is found, every bond on some alternating cycle ends aromatic, so
    // the short cycles are looked for first: the time then hardly depends on
    // the order of the atoms and bonds. The last depth is unlimited.
    bool search(int v, int a) {
        // Depths run 6, 12, 24 and so on. A search that found nothing without cutting any path has
        // seen every path, so going deeper cannot help.
        for (size_t depth = 6;; depth = depth * 2) {
            cut_ = false;
            if (searchTo(v, a, depth)) return true;
            if (!cut_) return false;
        }
    }

    // Depth first over alternating bonds, back to v, at most `depth` bonds
    // deep; an explicit stack so that long chains cannot exhaust the call
    // stack.
    bool searchTo(int v, int a, size_t depth) {
        stack_.clear();
        int r = enter(v, a, depth);
        if (r != 0) return r == 1;
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            // need alternates the multiplicity: after a bond with remainder 2 the next must be 1,
            // and after 1 it must be 2; remainders keep raised bonds usable.
            int need = 3 - g_.arcs[f.arc].Kind % 10;
            int b = f.next;
            while (b != kNone && !(g_.arcs[b].Mark == 0 && g_.arcs[b].Kind % 10 == need)) b = g_.arcs[b].Next;
            // With no arc left at this vertex, the bond into it is unmarked and the path steps
            // back.
            if (b == kNone) {
                mark(f.arc, 0);
                stack_.pop_back();
                continue;
            }
            // f.next is saved before enter, because enter may push onto stack_ and move the frame
            // f refers to.
            f.next = g_.arcs[b].Next;
            if (enter(v, b, depth) == 1) return true;
        }
        return false;
    }

    // A frame holds a bond on the path and the next arc to try at its far vertex.
    struct Frame {
        int arc;
        int next;
    };
    Graph& g_;
    std::vector<char> cand_;
    std::vector<Frame> stack_;
    bool cut_ = false; // the last search left paths unexplored at its depth
};

} // namespace

bool RingPerception(Graph& graph, const storage::LookupTable& ringTable) {
    RingSearch search(graph, ringTable);
    return search.run();
}

} // namespace vexlon::structure
