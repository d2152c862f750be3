#pragma once
// Comparing an answer with stored structures the way judging does: keys
// first, then the stored structure is read (ring perception when the
// answer's key says aromatic) and compared with a fresh copy of the answer,
// so one answer reading serves any number of candidates.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "structure/graph.h"
#include "structure/normaliser.h"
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

// Judging by chemical identity: a candidate also matches when answer and
// candidate are the same molecule (normaliser.h). Strict judging is the
// engine's comparison alone.
enum class Identity { Strict, Chemical };

struct JudgedAnswer {
    AnswerReading reading; // the engine's reading and key; graph empty when refused
    MolecularGraph molecule;     // with Identity::Chemical
};

// Reads an answer for judging. Strict: as ReadAnswerEntries with the valence
// checks. Chemical: the valences are checked on the molecule; only when it
// shows a fault, or holds a row that reads as no formula, do the engine's
// checks run, with their messages and flashes, and decide.
JudgedAnswer ReadJudgedAnswer(storage::EngineState& state, const std::vector<PictureEntry>& entries, Identity identity);

// The engine's comparison with the stored structure at `firstBlock`, then,
// by identity, the molecules.
bool MatchesStoredJudged(storage::EngineState& state, const JudgedAnswer& answer, storage::BlockFile& file,
                         long firstBlock, Identity identity);

} // namespace vexlon::structure
