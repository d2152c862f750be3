#pragma once
// Chemical identity of a drawn structure: the graph of recognition read as a
// molecule of atoms with hydrogen counts and charges, so that one molecule
// drawn in any of the usual notations gives one molecule.
//
// - A row of symbols is read as the condensed formula it is ("OH" = "HO",
//   "COOH" = "HOOC", "CH3COOH", "NO2" = "O2N", "COO-", "NH3+", "C2H5", ...),
//   its bonds on the atom whose letters they were drawn to. A row that does
//   not read as a formula stays one atom named by its characters, as the
//   engine reads it.
// - Explicit H atoms become hydrogen counts; letter carbons and super points
//   are the same carbon.
// - N(=O)=O becomes N+(=O)O-; alternating rings become aromatic bonds.
// Stereo is not drawn reliably on the grid and is not part of identity.
#include "storage/engine_state.h"
#include "structure/graph.h"
#include "structure/recognition.h"

#include <string>
#include <vector>

namespace vexlon::structure {

struct MolecularAtom {
    std::string element; // "C", "Cl", ...; an unread row: its characters (CP866)
    bool opaque = false; // an unread row
    int16_t colour = 2;
    int hydrogens = 0;
    int charge = 0;
    std::vector<int> vertices; // the symbols it was drawn with
};

struct MolecularBond {
    int a = 0, b = 0;
    int16_t kind = 1; // 1..3, kAromaticKind, or -301..-303 for an arrow from a to b
};

struct MolecularGraph {
    std::vector<MolecularAtom> atoms;
    std::vector<MolecularBond> bonds;
};

// Normalises a graph built without regrouping (ConnectSegments, LinkAdjacent
// and ExpandSuperPoints done), so that bonds sit on the symbols they were
// drawn to.
MolecularGraph Normalise(const Graph& graph);
// Reads picture entries and normalises them without any message, mark or
// flash. `ok` is false when the picture does not read as a structure.
MolecularGraph NormaliseEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries, bool* ok = nullptr);

// Atoms whose hydrogens and bonds do not give an allowed valence for their
// element and charge. Unread rows and elements without a known valence pass.
std::vector<int> ValenceFaults(const MolecularGraph& molecule);

// Whether two molecules are the same, by the engine's refinement and exact
// search on graphs of their atoms.
bool SameMolecule(const MolecularGraph& a, const MolecularGraph& b);

// The molecule as a comparison graph; equal atoms get equal codes only among
// graphs built with one coder.
class AtomCoder {
public:
    int16_t Code(const MolecularAtom& atom);

private:
    struct Entry {
        std::string element;
        bool opaque;
        int16_t colour;
        int hydrogens, charge;
    };
    std::vector<Entry> entries_;
};
Graph GraphOfMolecule(const MolecularGraph& molecule, AtomCoder& coder);

} // namespace vexlon::structure
