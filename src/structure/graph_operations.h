#pragma once
// Counts taken from labelled structures: hydrogens per label for the NMR
// views and the splitting table of dynamic NMR.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "structure/graph.h"
#include "structure/recognition.h"

#include <array>
#include <cstdint>

namespace vexlon::structure {

constexpr int kMaxLabelCodes = 35;

struct LabelProtons {
    bool labelsOk = true; // the label check passed
    int count = 0;        // distinct label codes
    // Distinct label codes (without colour) ascending; 255 behind them.
    std::array<int16_t, kMaxLabelCodes> codes{};
    // Hydrogens with a single arc hanging on the vertices of each code.
    std::array<int16_t, kMaxLabelCodes> protons{};
};

// Checks the labels against the built graph (keeping them), then counts per
// label code the hydrogens bound to vertices labelled in colour 13, 14 or 15.
LabelProtons CountLabelProtons(storage::EngineState& state, LabelList& labels, Graph& graph, bool freeLabels);

// Splitting table of dynamic NMR: nine multiplicities for the labels "a" to
// "i" in colour 15. `chosen[k]` (k = 1..9) marks the chosen letters; `base`
// holds the base values (index 1..9; index 0 unused).
struct SplittingResult {
    bool ok = false;
    std::array<int16_t, 10> table{};
};
// Reads the problem's structure from `record` of `file` (the caller finds it
// from the current dialog vertex; without one the result is not ok). Without
// labels the result is not ok; with bad labels "Плохие метки для DNMR" is
// shown.
SplittingResult SplittingTable(storage::EngineState& state, storage::BlockFile& file, long record,
                               const std::array<bool, 10>& chosen, const std::array<int16_t, 10>& base);
SplittingResult SplittingTableOfEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries,
                                        const std::array<bool, 10>& chosen, const std::array<int16_t, 10>& base);

} // namespace vexlon::structure
