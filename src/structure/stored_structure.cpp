/*
 * Reads stored reference structures from a block file and compares them with an answer. Each
 * record starts with a key block, and MatchesStored compares keys before it reads anything else.
 * Only when the keys are equal does it read the picture entries, recognise and build a graph (with
 * ring perception when the answer is aromatic), and compare that graph with a copy of the answer.
 * For chemical identity, ReadJudgedAnswer also keeps a normalised molecule, and
 * MatchesStoredJudged compares molecules when the engine's comparison fails.
 */
#include "structure/stored_structure.h"

#include "structure/comparison.h"
#include "structure/ring_perception.h"

#include <algorithm>

namespace vexlon::structure {

StructureKey ReadStoredKey(storage::BlockFile& file, long firstBlock) {
    return StructureKey::FromBlock(file.readBlockAt(firstBlock));
}

Graph StoredGraphOfEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries, bool aromatic) {
    StructureReading r = RecogniseEntries(state, entries);
    if (!r.ok) return {};
    if (!BuildGraph(state, r.graph, r.segments)) return {};
    // Ring bonds become kind 15 only when asked, so both graphs in a comparison must be perceived
    // alike.
    if (aromatic) RingPerception(r.graph, state.RingTable);
    return std::move(r.graph);
}

Graph ReadStoredGraph(storage::EngineState& state, storage::BlockFile& file, long record, bool aromatic) {
    file.seek(record);
    return StoredGraphOfEntries(state, ReadPictureEntries(file), aromatic);
}

bool SameStructure(storage::EngineState& state, const Graph& answer, Graph candidate) {
    // CompareStructures works on non-const graphs; comparing a copy leaves the caller's answer
    // intact for the next candidate.
    Graph copy = answer;
    return CompareStructures(copy, candidate, state.Tracer).equal;
}

bool MatchesStored(storage::EngineState& state, const AnswerReading& answer, storage::BlockFile& file,
                   long firstBlock) {
    // A key mismatch rejects the candidate without reading or building its graph.
    if (!(ReadStoredKey(file, firstBlock) == answer.key)) return false;
    // The keys are equal here, so the answer's aromatic flag is also the stored structure's.
    return SameStructure(state, answer.graph, ReadStoredGraph(state, file, firstBlock, answer.key.Aromatic()));
}

JudgedAnswer ReadJudgedAnswer(storage::EngineState& state, const std::vector<PictureEntry>& entries, Identity identity) {
    JudgedAnswer answer;
    if (identity == Identity::Strict) {
        answer.reading = ReadAnswerEntries(state, entries, true, true);
        return answer;
    }
    // Chemical judging first reads with the first flag false, which the Strict path sets to true.
    answer.reading = ReadAnswerEntries(state, entries, false, true);
    // A refused or empty reading leaves the molecule empty, so MatchesStoredJudged never compares
    // molecules for it.
    if (!answer.reading.ok || answer.reading.graph.Empty()) return answer;
    answer.molecule = NormaliseEntries(state, entries);
    const bool allRead = std::none_of(answer.molecule.atoms.begin(), answer.molecule.atoms.end(),
                                      [](const MolecularAtom& a) { return a.opaque; });
    // Every atom was read and the valences add up, so the unchecked reading stands.
    if (allRead && ValenceFaults(answer.molecule).empty()) return answer;
    // A row read as no formula, or a molecule that does not add up: the
    // engine's own checks speak.
    answer.reading = ReadAnswerEntries(state, entries, true, true);
    return answer;
}

bool MatchesStoredJudged(storage::EngineState& state, const JudgedAnswer& answer, storage::BlockFile& file,
                         long firstBlock, Identity identity) {
    if (MatchesStored(state, answer.reading, file, firstBlock)) return true;
    // An empty molecule means the chemical path was not taken for this answer.
    if (identity == Identity::Strict || answer.molecule.atoms.empty()) return false;
    // ReadPictureEntries reads from the file position, which the earlier reads leave elsewhere, so
    // the record is found again from its first block.
    file.seek(firstBlock);
    return SameMolecule(answer.molecule, NormaliseEntries(state, ReadPictureEntries(file)));
}

} // namespace vexlon::structure
