#pragma once
// The structure key: 16 pairs of words stored in front of every reference
// structure and computed for every answer, compared before any full
// comparison. Pair 1 is (-32002, 0 when aromatic else -32002); then 30 slots
// of values count * 300 + value: the symbol histogram, -1, the refinement
// histogram; unused slots hold 0.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "storage/errors.h"
#include "structure/graph.h"

#include <array>
#include <cstdint>
#include <string>

namespace vexlon::structure {

constexpr int kKeySlots = 30;

struct StructureKey {
    std::array<int16_t, 32> words{}; // pair k is words[2k-2], words[2k-1]
    bool Aromatic() const { return words[1] == 0; }
    bool operator==(const StructureKey& o) const { return words == o.words; }
    storage::Block ToBlock() const;
    static StructureKey FromBlock(const storage::Block& block);
};

// Sorts the vertex list descending by SavedCode, then by Code.
void SortVertices(Graph& graph);

// A structure whose key values do not fit the key's 16-bit slots.
class KeyRangeError : public storage::EngineRangeError {
public:
    KeyRangeError(const char* what, bool aromatic) : storage::EngineRangeError(what), aromatic(aromatic) {}
    bool aromatic; // what ring perception found before the key was refused
};
inline constexpr const char* kTooManyOfOneElement = "too many atoms of one element for a stored structure";
inline constexpr const char* kTooManyAtoms = "too many atoms for a stored structure";

// Ring perception, then the histograms. Every Code comes back as it was and
// every State is 0; arc kinds stay as ring perception left them. Throws
// KeyRangeError (after ring perception) when a value that would be kept
// does not fit its slot: 110 atoms of one element or more.
StructureKey ComputeKey(Graph& graph, const storage::LookupTable& ringTable);

} // namespace vexlon::structure
