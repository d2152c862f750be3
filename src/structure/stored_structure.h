#pragma once
// Comparing an answer with stored structures the way judging does: keys
// first, then the stored structure is read (ring perception when the
// answer's key says aromatic) and compared with a fresh copy of the answer,
// so one answer reading serves any number of candidates.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "structure/graph.h"
#include "structure/recognition.h"
#include "structure/structure_key.h"

namespace vexlon::structure {

// The key block at the first block of a stored structure record.
StructureKey ReadStoredKey(storage::BlockFile& file, long firstBlock);

// A stored structure's graph from its record (a leading key block is
// skipped): labels are dropped, no checks are made. A picture that does not
// read gives an empty graph.
Graph ReadStoredGraph(storage::EngineState& state, storage::BlockFile& file, long record, bool aromatic);
Graph StoredGraphOfEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries, bool aromatic);

// The full comparison of an answer (left untouched) with a candidate graph
// read for it (used up).
bool SameStructure(storage::EngineState& state, const Graph& answer, Graph candidate);

// Keys, then the stored structure at `firstBlock` (its key block).
bool MatchesStored(storage::EngineState& state, const AnswerReading& answer, storage::BlockFile& file,
                   long firstBlock);

} // namespace vexlon::structure
