/*
 * Decides whether two structure graphs match vertex for vertex with equal codes and arc kinds.
 * Colour refinement gives each vertex a class from its code and the sorted codes and kinds of its
 * arcs, refining P and Q together so that every class must hold as many P vertices as Q vertices;
 * end vertices are stripped between passes. CompareStructures then matches connected components by
 * canonical form. CompareStructuresWholeGraph instead sorts both graphs and runs the backtracking
 * ExactSearch, individualising one vertex per side first when the equal-code runs allow too many
 * orders. Both paths rewrite Code, SavedCode and State on both graphs.
 */
#include "structure/comparison.h"

#include "storage/engine_views.h"
#include "storage/errors.h"
#include "structure/canonical_form.h"
#include "structure/structure_key.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <tuple>

namespace vexlon::structure {

namespace {

// Code given to the individualised pair, one vertex of each side, before refinement runs again.
constexpr int16_t kIndividualCode = 10000;
// Bound on the product of run factorials tested by fewOrders; at or above it the whole-graph
// comparison individualises before searching.
constexpr long kExactSearchLimit = 1481;

// Scratch space of the refinement passes, kept between calls.
struct RefinementScratch {
    // One vertex's signature, stored as the span [start, start + len) of data; side and list
    // position are kept so classes can be numbered by P's order and written back to the right
    // graph.
    struct Item {
        int vertex;
        int side; // 0 = P, 1 = Q
        int pos;  // place in its list
        uint32_t start, len;
        uint64_t hash; // of the signature, to sort by before comparing it
    };
    // Signatures of all vertices back to back; items refer to them by offset, so growth of the
    // vector never invalidates an item.
    std::vector<uint32_t> data;
    std::vector<Item> items;
    // Item numbers, sorted so that equal signatures become adjacent.
    std::vector<int> index;
    std::vector<int> groupOf;
    struct GroupInfo {
        int first; // index position where the group begins
        // countP and countQ count the group's members per side; minPos is the smallest P list
        // position, INT32_MAX while no P vertex has joined.
        int countP, countQ, minPos;
    };
    std::vector<GroupInfo> groups;
    std::vector<int> classOfGroup;
};

// One instance per thread, so concurrent comparisons never share buffers while each thread reuses
// the capacity across passes.
thread_local RefinementScratch scratch;

// Appends one signature per vertex of g in list order: the vertex's Code, then one word per arc
// with the target's Code in the high half and the Kind in the low half. Only the arc words are
// sorted, so arc list order does not matter and the vertex's own code stays first. Example: Code
// 65 with arcs to code 66 (kind 1) and code 65 (kind 2) gives 65, 0x00410002, 0x00420001.
void addSignatures(const Graph& g, int side, RefinementScratch& s) {
    int pos = 0;
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next, ++pos) {
        uint32_t start = static_cast<uint32_t>(s.data.size());
        s.data.push_back(static_cast<uint16_t>(g.vertices[v].Code));
        for (int a = g.vertices[v].Arcs; a != kNone; a = g.arcs[a].Next) {
            const Arc& arc = g.arcs[a];
            s.data.push_back((static_cast<uint32_t>(static_cast<uint16_t>(g.vertices[arc.Target].Code)) << 16) |
                             static_cast<uint16_t>(arc.Kind));
        }
        std::sort(s.data.begin() + start + 1, s.data.end());
        // The hash only orders and pre-filters signatures; equality is still decided by comparing
        // the words.
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (size_t i = start; i < s.data.size(); ++i) {
            h ^= s.data[i];
            h *= 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        }
        s.items.push_back({v, side, pos, start, static_cast<uint32_t>(s.data.size()) - start, h});
    }
}

} // namespace

// Signatures of P, and of Q unless it is the same graph, are sorted so that equal ones sit
// together, and each run of equal signatures forms a group. A group with unequal P and Q counts
// fails the pass before any SavedCode is written. Otherwise groups become classes numbered by
// their first P position. Example: P signatures A, B, A give class 1 to A and class 2 to B,
// SavedCode 65, 66, 65, and sizes {0, 2, 1}.
bool RefinementPass(Graph& P, Graph& Q, int& passCounter, ClassList& classes) {
    ++passCounter;
    classes.count = 0;
    // Index 0 of sizes is unused; a failed pass leaves count 0 and sizes {0}.
    classes.sizes.assign(1, 0);
    RefinementScratch& s = scratch;
    s.data.clear();
    s.items.clear();
    // With one graph on both sides only side-0 items exist, so the count check is skipped.
    bool same = &P == &Q;
    addSignatures(P, 0, s);
    if (!same) addSignatures(Q, 1, s);

    s.index.resize(s.items.size());
    for (size_t i = 0; i < s.index.size(); ++i) s.index[i] = static_cast<int>(i);
    const uint32_t* data = s.data.data();
    auto less = [&](int a, int b) {
        const auto& x = s.items[a];
        const auto& y = s.items[b];
        // Ordering by hash first separates most unequal signatures without touching data. memcmp
        // gives a byte order, which is enough because only equal signatures need to end up
        // adjacent.
        if (x.hash != y.hash) return x.hash < y.hash;
        if (x.len != y.len) return x.len < y.len;
        return std::memcmp(data + x.start, data + y.start, x.len * sizeof(uint32_t)) < 0;
    };
    auto equal = [&](int a, int b) {
        const auto& x = s.items[a];
        const auto& y = s.items[b];
        return x.hash == y.hash && x.len == y.len &&
               std::memcmp(data + x.start, data + y.start, x.len * sizeof(uint32_t)) == 0;
    };
    std::sort(s.index.begin(), s.index.end(), less);

    s.groups.clear();
    s.groupOf.assign(s.items.size(), 0);
    for (size_t i = 0; i < s.index.size(); ++i) {
        int it = s.index[i];
        // A new group starts wherever the signature differs from the previous sorted item.
        if (i == 0 || !equal(s.index[i - 1], it)) s.groups.push_back({static_cast<int>(i), 0, 0, INT32_MAX});
        auto& grp = s.groups.back();
        s.groupOf[it] = static_cast<int>(s.groups.size()) - 1;
        if (s.items[it].side == 0) {
            ++grp.countP;
            grp.minPos = std::min(grp.minPos, s.items[it].pos);
        } else {
            ++grp.countQ;
        }
    }
    // A group made only of Q vertices has countP 0 and fails here too, so past this check every
    // group has a finite minPos.
    if (!same)
        for (const auto& grp : s.groups)
            if (grp.countP != grp.countQ) return false;

    // Classes are numbered as P first meets them.
    std::vector<std::pair<int, int>> byFirst;
    byFirst.reserve(s.groups.size());
    for (size_t gi = 0; gi < s.groups.size(); ++gi) byFirst.push_back({s.groups[gi].minPos, static_cast<int>(gi)});
    // Every P vertex lies in exactly one group, so distinct groups have distinct minPos and no
    // ties affect the numbering.
    std::sort(byFirst.begin(), byFirst.end());
    s.classOfGroup.assign(s.groups.size(), 0);
    classes.sizes.assign(s.groups.size() + 1, 0);
    for (size_t c = 0; c < byFirst.size(); ++c) {
        s.classOfGroup[byFirst[c].second] = static_cast<int>(c) + 1;
        classes.sizes[c + 1] = s.groups[byFirst[c].second].countP;
    }
    classes.count = static_cast<int>(byFirst.size());
    for (size_t i = 0; i < s.items.size(); ++i) {
        const auto& it = s.items[i];
        Graph& g = it.side == 0 ? P : Q;
        // Classes are stored offset by 64; sizesIntoSavedCode subtracts the offset again.
        g.vertices[it.vertex].SavedCode = storage::checked16(64LL + s.classOfGroup[s.groupOf[i]]);
        // State -1 marks every Q vertex, or every vertex when P is Q; adoptClasses resets it to 0.
        if (it.side == 1 || same) g.vertices[it.vertex].State = -1;
    }
    return true;
}

namespace {

// Makes the classes of the last pass the codes for the next pass and clears the State marks the
// pass left.
void adoptClasses(Graph& g) {
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next) {
        g.vertices[v].Code = g.vertices[v].SavedCode;
        g.vertices[v].State = 0;
    }
}

// Removes every vertex with at most one arc; gives how many went.
int stripEnds(Graph& g, storage::TraceLog* trace) {
    // Ends are collected before any deletion, so a vertex that becomes an end only because its
    // neighbour goes is removed by a later call, not this one.
    std::vector<int> doomed;
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next)
        if (g.vertices[v].Arcs == kNone || g.arcs[g.vertices[v].Arcs].Next == kNone) doomed.push_back(v);
    for (int v : doomed) DeleteVertex(g, v, trace);
    return static_cast<int>(doomed.size());
}

// SavedCode becomes the size of the vertex's class in P, read from Code - 64; codes outside
// 1..count, such as the individualised code, give 0.
void sizesIntoSavedCode(Graph& g, const ClassList& classes) {
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next) {
        int c = g.vertices[v].Code - 64;
        g.vertices[v].SavedCode = storage::checked16(c >= 1 && c <= classes.count ? classes.sizes[c] : 0);
    }
}

// Whether the product of the factorials of P's runs stays below the limit.
bool fewOrders(const Graph& P) {
    // Expects P sorted with equal codes adjacent. Each further vertex of a run multiplies the
    // product by the run's length so far, which builds run! for each run. Example: runs of 3 and 2
    // give 2 * 3 * 2 = 12. Returns false as soon as the product reaches kExactSearchLimit.
    long product = 1;
    int run = 0;
    int16_t code = 0;
    for (int v = P.Head; v != kNone; v = P.vertices[v].Next) {
        if (run > 0 && P.vertices[v].Code == code) {
            ++run;
            product *= run;
            if (product >= kExactSearchLimit) return false;
        } else {
            run = 1;
            code = P.vertices[v].Code;
        }
    }
    return true;
}

std::vector<int16_t> codesOf(const Graph& g) {
    // Indexed by vertex id over the whole pool; ids outside the list keep 0.
    std::vector<int16_t> codes(g.vertices.size());
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next) codes[v] = g.vertices[v].Code;
    return codes;
}

void restoreCodes(Graph& g, const std::vector<int16_t>& codes) {
    // Only listed vertices are written, so vertices removed since codesOf keep their current
    // codes.
    for (int v = g.Head; v != kNone; v = g.vertices[v].Next) g.vertices[v].Code = codes[v];
}

// Refinement passes over P and Q with stripping of end atoms while it
// removes anything, until the classes stop splitting or a pass fails.
struct Refinement {
    // Class count of the previous pass; once pruning is off, a pass that leaves this count
    // unchanged ends refinement.
    int classCount = 0;
    // Stays true only while stripping keeps removing Q vertices; once false it is never set again.
    bool pruning = true;
    int passCounter = 0;
    ClassList classes;
    bool changed = false;

    // Returns false as soon as a pass fails. Returns true after a pass that neither changes the
    // class count nor strips anything from Q while pruning is on.
    bool untilStable(Graph& P, Graph& Q, storage::TraceLog* trace) {
        for (;;) {
            if (!RefinementPass(P, Q, passCounter, classes)) return false;
            changed = true;
            adoptClasses(P);
            adoptClasses(Q);
            if (pruning) {
                stripEnds(P, trace);
                // Only Q's strip count decides whether pruning continues; P's count is ignored.
                pruning = stripEnds(Q, trace) > 0;
            }
            bool countChanged = classes.count != classCount;
            classCount = classes.count;
            if (!countChanged && !pruning) return true;
        }
    }
};

// Components of each side grouped by size and refined codes, then matched
// one to one by their canonical forms.
bool sameComponents(const Graph& P, const Graph& Q) {
    // Each component is summarised by its size and its sorted codes, and the sorted summary lists
    // must agree, so both sides have the same multiset of summaries. Within each run of equal
    // summaries the canonical forms are compared as multisets, so a component is only ever matched
    // against components that already look alike.
    auto cp = ConnectedComponents(P), cq = ConnectedComponents(Q);
    if (cp.size() != cq.size()) return false;
    using Summary = std::pair<std::vector<int32_t>, size_t>; // size and codes, component
    auto summaries = [](const Graph& g, const std::vector<std::vector<int>>& comps) {
        std::vector<Summary> out;
        for (size_t i = 0; i < comps.size(); ++i) {
            std::vector<int32_t> s{static_cast<int32_t>(comps[i].size())};
            for (int v : comps[i]) s.push_back(g.vertices[v].Code);
            std::sort(s.begin() + 1, s.end());
            out.push_back({std::move(s), i});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<Summary> sp = summaries(P, cp), sq = summaries(Q, cq);
    for (size_t i = 0; i < sp.size(); ++i)
        if (sp[i].first != sq[i].first) return false;
    // sp and sq agree on every summary here, so the run [i, j) found in sp covers the same
    // summaries in sq.
    for (size_t i = 0; i < sp.size();) {
        size_t j = i;
        while (j < sp.size() && sp[j].first == sp[i].first) ++j;
        std::vector<std::vector<int32_t>> formsP, formsQ;
        for (size_t k = i; k < j; ++k) {
            formsP.push_back(CanonicalForm(P, cp[sp[k].second]));
            formsQ.push_back(CanonicalForm(Q, cq[sq[k].second]));
        }
        std::sort(formsP.begin(), formsP.end());
        std::sort(formsQ.begin(), formsQ.end());
        if (formsP != formsQ) return false;
        i = j;
    }
    return true;
}

} // namespace

// If stripping emptied P, the answer is whether Q is empty too. A failed refinement leaves equal
// false. Otherwise the components decide.
CompareResult CompareStructures(Graph& P, Graph& Q, storage::TraceLog* trace) {
    CompareResult result;
    Refinement refinement;
    bool stable = refinement.untilStable(P, Q, trace);
    result.changed = refinement.changed;
    if (P.Empty()) result.equal = Q.Empty();
    else if (stable) result.equal = sameComponents(P, Q);
    return result;
}

// Refines both graphs and sorts them by class. When fewOrders holds, ExactSearch decides directly.
// Otherwise each vertex of sorted P's first run in turn is paired with Q's head, both get
// kIndividualCode on top of the saved codes, refinement runs again and ExactSearch is tried. The
// first success gives equal; running out of candidates gives not equal.
CompareResult CompareStructuresWholeGraph(Graph& P, Graph& Q, storage::TraceLog* trace) {
    CompareResult result;
    Refinement refinement;
    bool individualising = false;
    ClassList& classes = refinement.classes;
    std::vector<int> candidates;
    size_t candidate = 0;
    int firstOfQ = kNone;
    std::vector<int16_t> savedP, savedQ;

    // Moves to the next candidate, starting again from the codes saved before individualising;
    // returns false when no candidate is left.
    auto nextCandidate = [&]() -> bool {
        if (++candidate >= candidates.size()) return false;
        restoreCodes(P, savedP);
        restoreCodes(Q, savedQ);
        P.vertices[candidates[candidate]].Code = kIndividualCode;
        Q.vertices[firstOfQ].Code = kIndividualCode;
        // A zero count makes the first pass after restoring always count as a change, so
        // refinement runs at least one more pass.
        refinement.classCount = 0;
        return true;
    };

    for (;;) {
        bool ok = refinement.untilStable(P, Q, trace);
        result.changed = refinement.changed;
        if (P.Empty()) {
            result.equal = Q.Empty();
            return result;
        }
        if (!ok) {
            // Under individualisation a failed pass rules out only the current candidate.
            if (individualising && nextCandidate()) continue;
            return result;
        }
        // Both sides get the same treatment, so that after sorting their codes line up place by
        // place as ExactSearch requires.
        sizesIntoSavedCode(P, classes);
        sizesIntoSavedCode(Q, classes);
        SortVertices(P);
        SortVertices(Q);
        if (!individualising) {
            if (fewOrders(P)) {
                result.equal = ExactSearch(P, Q);
                return result;
            }
            individualising = true;
            // Codes are saved after sorting, so every candidate starts from the same refined
            // classes.
            savedP = codesOf(P);
            savedQ = codesOf(Q);
            // Q's head stays the fixed partner while the candidates come from P's first run, so
            // each P vertex that could stand for that Q vertex is tried once.
            int16_t firstCode = P.vertices[P.Head].Code;
            for (int v = P.Head; v != kNone && P.vertices[v].Code == firstCode; v = P.vertices[v].Next)
                candidates.push_back(v);
            candidate = 0;
            firstOfQ = Q.Head;
            P.vertices[candidates[0]].Code = kIndividualCode;
            Q.vertices[firstOfQ].Code = kIndividualCode;
            continue;
        }
        if (ExactSearch(P, Q)) {
            result.equal = true;
            return result;
        }
        if (!nextCandidate()) return result;
    }
}

// Fails at once if the lists differ in length or in code at any place. Otherwise it flattens the
// neighbourhoods by place and picks a matching order. A backtracking search then maps each P place
// to a free Q place in the same run whose arcs to places already matched agree in place and kind.
// Both graphs are renumbered afterwards, whether or not a match was found.
bool ExactSearch(Graph& P, Graph& Q) {
    std::vector<int> pOrd = P.Order(), qOrd = Q.Order();
    const int n = static_cast<int>(pOrd.size());
    if (n != static_cast<int>(qOrd.size())) return false;
    for (int i = 0; i < n; ++i)
        if (P.vertices[pOrd[i]].Code != Q.vertices[qOrd[i]].Code) return false;

    std::vector<int> placeP(P.vertices.size(), -1), placeQ(Q.vertices.size(), -1);
    // place[vertex id] is the vertex's position in its list, and -1 for vertices outside the list.
    for (int i = 0; i < n; ++i) placeP[pOrd[i]] = i, placeQ[qOrd[i]] = i;
    // Neighbourhoods by place: (place of target, kind), flattened.
    auto flatten = [&](const Graph& g, const std::vector<int>& ord, const std::vector<int>& place,
                       std::vector<int>& start, std::vector<std::pair<int, int16_t>>& arcs) {
        // start[i] to start[i + 1] delimits place i's arcs; start[n] closes the last range.
        start.assign(n + 1, 0);
        for (int i = 0; i < n; ++i) {
            start[i] = static_cast<int>(arcs.size());
            g.ForEachArc(ord[i], [&](int a) { arcs.push_back({place[g.arcs[a].Target], g.arcs[a].Kind}); });
        }
        start[n] = static_cast<int>(arcs.size());
    };
    std::vector<int> startP, startQ;
    std::vector<std::pair<int, int16_t>> arcsP, arcsQ;
    flatten(P, pOrd, placeP, startP, arcsP);
    flatten(Q, qOrd, placeQ, startQ, arcsQ);

    // runBegin[k] and runEnd[k] bound the half-open run of equal code that contains place k. The
    // codes agree place by place, so the same bounds hold for Q. Example: codes 7, 7, 9 give
    // [0,2), [0,2), [2,3).
    std::vector<int> runBegin(n), runEnd(n);
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && P.vertices[pOrd[j]].Code == P.vertices[pOrd[i]].Code) ++j;
        for (int k = i; k < n && k < j; ++k) runBegin[k] = i, runEnd[k] = j;
        i = j;
    }

    // Places of P in the order they are matched: most constrained first,
    // then always a neighbour of what is matched already.
    std::vector<int> order;
    order.reserve(n);
    {
        std::vector<int> links(n, 0);
        std::vector<char> taken(n, 0);
        using Entry = std::tuple<int, int, int>; // -links, run size, place
        // A min-queue on (-links, run size, place) picks the place with the most links to places
        // already ordered, then the one in the smaller run, then the lower place.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int i = 0; i < n; ++i) queue.push({0, runEnd[i] - runBegin[i], i});
        while (!queue.empty()) {
            auto [negLinks, size, i] = queue.top();
            queue.pop();
            // Each rise in a place's link count pushes a fresh entry, so only the entry that
            // matches the current count is live; older entries are skipped.
            if (taken[i] || -negLinks != links[i]) continue;
            taken[i] = 1;
            order.push_back(i);
            for (int k = startP[i]; k < startP[i + 1]; ++k) {
                int j = arcsP[k].first;
                if (taken[j]) continue;
                ++links[j];
                queue.push({-links[j], runEnd[j] - runBegin[j], j});
            }
        }
    }

    std::vector<int> f(n, -1), g(n, -1); // place in P -> place in Q and back
    std::vector<std::pair<int, int16_t>> mine, theirs;
    // Tells whether mapping p to q keeps every arc between p and the matched places. P's arcs are
    // rewritten into Q places through f, with a loop to p becoming a loop to q. They are then
    // compared as sorted multisets with q's arcs to matched places, so repeated arcs must also
    // agree in number.
    auto consistent = [&](int p, int q) {
        mine.clear();
        theirs.clear();
        for (int k = startP[p]; k < startP[p + 1]; ++k) {
            int j = arcsP[k].first;
            if (j == p) mine.push_back({q, arcsP[k].second});
            else if (f[j] != -1) mine.push_back({f[j], arcsP[k].second});
        }
        for (int k = startQ[q]; k < startQ[q + 1]; ++k) {
            int j = arcsQ[k].first;
            if (j == q || g[j] != -1) theirs.push_back(arcsQ[k]);
        }
        if (mine.size() != theirs.size()) return false;
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        return mine == theirs;
    };

    bool found = false;
    // Depth-first over order. Level falls to -1 once the first place has no partner left, which
    // ends the loop with found false.
    for (int level = 0; level >= 0;) {
        if (level == n) {
            found = true;
            break;
        }
        int p = order[level];
        int from = runBegin[p];
        // On returning to a level, the previous partner is released and the search resumes after
        // it, so each Q place is tried once per descent.
        if (f[p] != -1) {
            from = f[p] + 1;
            g[f[p]] = -1;
            f[p] = -1;
        }
        int q = from;
        // Only places in p's own run are candidates, which keeps every run of equal code in place.
        for (; q < runEnd[p]; ++q)
            if (g[q] == -1 && consistent(p, q)) break;
        if (q < runEnd[p]) {
            f[p] = q;
            g[q] = p;
            ++level;
        } else {
            --level;
        }
    }

    // Number both lists by place; P in the order found.
    if (found) {
        std::vector<int> reordered(n);
        // Moves P's vertex at place i to the place of its partner f[i] in Q. Example: f = {2, 0,
        // 1} over P vertices a, b, c gives the list b, c, a.
        for (int i = 0; i < n; ++i) reordered[f[i]] = pOrd[i];
        P.SetOrder(reordered);
        pOrd = reordered;
    }
    // Numbers both lists 1..n by place. After a match, equal numbers mark matched vertices; after
    // a failure each list is numbered in its own order.
    for (int i = 0; i < n; ++i) {
        int16_t number = storage::checked16(i + 1);
        P.vertices[pOrd[i]].Code = P.vertices[pOrd[i]].SavedCode = number;
        Q.vertices[qOrd[i]].Code = Q.vertices[qOrd[i]].SavedCode = number;
    }
    return found;
}

} // namespace vexlon::structure
