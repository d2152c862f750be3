/*
 * Counts hydrogens around labelled vertices of a structure graph, where a label marks a vertex's
 * State as a code plus a colour offset of 512 per colour index. CountLabelProtons sums, for each
 * distinct label code, the lone hydrogens of vertices labelled in colour 13, 14 or 15.
 * SplittingTableOfEntries builds a graph from stored picture entries and, for each chosen letter,
 * writes into the table a product of hydrogen counts for the letters next to it.
 */
#include "structure/graph_operations.h"

#include "storage/codepage.h"
#include "storage/errors.h"

#include <algorithm>

namespace vexlon::structure {

using storage::add16;
using storage::mul16;

namespace {

// Colour index times 512, the colour offset used in codes and states.
constexpr int kColor13 = 13 * 512, kColor14 = 14 * 512, kColor15 = 15 * 512;
constexpr int16_t kHydrogen = 72;

bool isLoneHydrogen(const Graph& g, int v) {
    const Vertex& x = g.vertices[v];
    // A hydrogen symbol (code modulo 512) with exactly one arc.
    return x.Code % 512 == kHydrogen && x.Arcs != kNone && g.arcs[x.Arcs].Next == kNone;
}

// Single arcs from v to hydrogens that have no other arc.
int16_t boundHydrogens(const Graph& g, int v, bool singleOnly) {
    int16_t n = 0;
    g.ForEachArc(v, [&](int a) {
        // With singleOnly false, every arc to a lone hydrogen counts whatever its kind.
        if (singleOnly && g.arcs[a].Kind != 1) return;
        if (isLoneHydrogen(g, g.arcs[a].Target)) n = add16(n, 1);
    });
    return n;
}

} // namespace

// The CheckLabels verdict is only reported; counting goes on regardless. Distinct codes are taken
// in label order up to kMaxLabelCodes and then sorted, and unused code slots hold 255. A vertex
// counts towards a code when its State equals that code in colour 13, 14 or 15.
LabelProtons CountLabelProtons(storage::EngineState& state, LabelList& labels, Graph& graph, bool freeLabels) {
    LabelProtons out;
    out.labelsOk = CheckLabels(state, labels, graph, false);
    std::vector<int16_t> distinct;
    for (const auto& label : labels) {
        int16_t code = label.Code;
        // Duplicates are skipped before the cap is tested, so they never use up a slot.
        if (std::find(distinct.begin(), distinct.end(), code) != distinct.end()) continue;
        if (static_cast<int>(distinct.size()) == kMaxLabelCodes) break;
        distinct.push_back(code);
    }
    std::sort(distinct.begin(), distinct.end());
    out.count = static_cast<int>(distinct.size());
    out.codes.fill(255);
    for (int i = 0; i < out.count; ++i) {
        out.codes[i] = distinct[i];
        int16_t protons = 0;
        for (int v = graph.Head; v != kNone; v = graph.vertices[v].Next) {
            int s = graph.vertices[v].State;
            if (s == distinct[i] + kColor15 || s == distinct[i] + kColor14 || s == distinct[i] + kColor13)
                protons = add16(protons, boundHydrogens(graph, v, false));
        }
        out.protons[i] = protons;
    }
    if (freeLabels) labels.clear();
    return out;
}

SplittingResult SplittingTable(storage::EngineState& state, storage::BlockFile& file, long record,
                               const std::array<bool, 10>& chosen, const std::array<int16_t, 10>& base) {
    file.seek(record);
    return SplittingTableOfEntries(state, ReadPictureEntries(file), chosen, base);
}

SplittingResult SplittingTableOfEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries,
                                        const std::array<bool, 10>& chosen, const std::array<int16_t, 10>& base) {
    SplittingResult out;
    StructureReading r = RecogniseEntries(state, entries);
    if (!r.ok || r.labels.empty()) return out;
    // Labels are checked in strict mode here; on failure a status line is shown and the default
    // result returned.
    if (!BuildGraph(state, r.graph, r.segments) || !CheckLabels(state, r.labels, r.graph, true)) {
        state.ShowStatus(storage::Cp866("Плохие метки для DNMR"), 0, false, 0);
        return out;
    }
    Graph& g = r.graph;
    auto letterOf = [](int state) -> int { // 1..9 for "a".."i" in colour 15, else 0
        // Removes the colour-15 offset and 96 and keeps only 1..9; any other state gives 0.
        int k = state - kColor15 - 96;
        return k >= 1 && k <= 9 ? k : 0;
    };
    auto isChosenLetter = [&](int state) {
        int k = letterOf(state);
        return k != 0 && chosen[k];
    };
    // Unchosen letters keep their base values; each chosen letter starts at 0.
    out.table = base;
    out.ok = true;
    for (int k = 1; k <= 9; ++k) {
        if (!chosen[k]) continue;
        out.table[k] = 0;
        int v = kNone;
        for (int u = g.Head; u != kNone && v == kNone; u = g.vertices[u].Next)
            if (g.vertices[u].State == kColor15 + 96 + k) v = u;
        // A chosen letter with no vertex stops the loop: ok is already true and later chosen
        // letters keep their base values.
        if (v == kNone) return out;
        g.ForEachArc(v, [&](int a) {
            int n = g.arcs[a].Target;
            int ns = g.vertices[n].State;
            // Only unchosen letter neighbours in colour 15 get a value; v itself is excluded
            // because it is chosen.
            if (ns / 512 != 15 || isChosenLetter(ns)) return;
            int letter = letterOf(ns);
            if (letter == 0) return;
            int16_t product = 1;
            g.ForEachArc(n, [&](int b) {
                int t = g.arcs[b].Target;
                int ts = g.vertices[t].State;
                // Skips vertices with the same label, chosen letters (v among them) and colour-14
                // states. Each remaining neighbour contributes 1 plus its single-bonded lone
                // hydrogens. Example: neighbours with 3 and 2 hydrogens give 4 * 3 = 12.
                if (ts == ns || isChosenLetter(ts) || ts / 512 == 14) return;
                product = mul16(product, add16(1, boundHydrogens(g, t, true)));
            });
            // A letter reached from several chosen vertices keeps the last product written.
            out.table[letter] = product;
        });
    }
    return out;
}

} // namespace vexlon::structure
