#pragma once
// The shift database: structural fragments of the system library, each with
// the range of the chemical shift of its one labelled atom. Read from
// "sdvigi.txt" at the start of every problem run, kept as groups of entries,
// and written back as the normalised copy "SortBaza.txt", which later runs
// read instead while it is current.
//
// A fragment is a structure of the system library: one atom carries a
// label (a symbol in palette colour 13 or above), and "r" in palette colour
// 12 stands for any rest. The rests are taken out after the graph is built,
// so the atoms that carried them keep open valences where the rest was
// bonded; super points get hydrogens only for the valences left over.
#include "storage/engine_state.h"
#include "structure/graph.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::spectra {

inline constexpr const char* kShiftSourceName = "sdvigi.txt";
inline constexpr const char* kShiftNormalName = "SortBaza.txt";
// The words of the normalised copy: the group word opens a group, the skip
// word ends the file; a line that starts with the skip word is skipped.
inline constexpr const char* kShiftGroupWord = "GRUPP";
inline constexpr const char* kShiftSkipWord = "KONEC";
// "r" in palette colour 12: any rest of the molecule.
constexpr int16_t kRestCode = 114 + 12 * 512;

struct ShiftEntry {
    double low = 0;
    double high = 0;
    int16_t code = 0; // the fragment's name code
    structure::Graph fragment;
    int labelled = structure::kNone; // the labelled atom of the fragment
    // Per vertex id: the bonds to rests taken out, counted by multiplicity
    // (index 1..3); another group may fill them.
    std::vector<std::array<int16_t, 4>> open;
};

struct ShiftDatabase {
    std::vector<std::vector<ShiftEntry>> groups;
    bool empty() const { return groups.empty(); }
    size_t size() const;
    void clear() { groups.clear(); }
};

// Where the two files of a database lie.
struct ShiftFiles {
    std::filesystem::path source;     // "sdvigi.txt"
    std::filesystem::path normalised; // "SortBaza.txt"
    bool writeNormalised = true;
    // The files of a problem run: the source in the engine's home folder, the
    // copy there too, or in the user's own folder when home is read-only.
    static ShiftFiles ForRun(const storage::EngineState& state);
    // Both files in `folder`, the copy read but never written.
    static ShiftFiles InFolder(const std::filesystem::path& folder);
};

// Which file a load reads: the normalised copy when it exists and is newer
// than the source (or the source is gone), otherwise the source, otherwise
// none (empty).
std::filesystem::path ShiftFileToRead(const ShiftFiles& files);

// Loads the database (emptied first). The system library must be open for
// the fragments to be found; every line that cannot be taken is named on the
// engine's message line and skipped. After reading the source the entries
// are put into one group and the normalised copy is written (when asked);
// a copy that cannot be written is left out quietly, the database stays.
void LoadShiftDatabase(storage::EngineState& state, const ShiftFiles& files, ShiftDatabase& db);

// The text of the normalised copy.
std::string NormalisedShiftText(const ShiftDatabase& db);

// The labelled atom as the browse shows it: its symbol (a group such as
// "Cl" whole), its hydrogens and the bonds left open for other groups, as
// "C with 1 H and 2 open bonds".
std::string DescribeLabelledAtom(const ShiftEntry& entry);
// Its hydrogens and open bonds alone.
int LabelledHydrogens(const ShiftEntry& entry);
int LabelledOpenBonds(const ShiftEntry& entry);

// A shift as the normalised copy writes it: two decimals in 5 characters, cut to 5.
std::string FormatShift(double value);

// True when `general` occurs in `specific` around the labelled atoms: its
// atoms map onto atoms of the same symbol, the labelled one onto the labelled
// one, its bonds onto bonds of the same kind, and every bond of `specific`
// that `general` does not name (or a rest left open there) fills an open
// valence of the same multiplicity that `general` left at that atom.
bool FragmentOccursIn(const ShiftEntry& general, const ShiftEntry& specific);

// A shift of one entry outside the range of a more general entry.
struct ShiftContradiction {
    const ShiftEntry* entry = nullptr;   // the more special fragment
    double value = 0;                    // its low or high shift
    const ShiftEntry* general = nullptr; // the fragment that occurs in it
};

// The consistency check: for every entry and each of its two shifts, every
// other entry whose fragment occurs in it must hold that shift in its range.
// Announces "Ищу противоречия в базе", shows each contradiction with both
// ranges, and ends with "Больше нет противоречий".
std::vector<ShiftContradiction> CheckShiftDatabase(storage::EngineState& state, const ShiftDatabase& db);

} // namespace vexlon::spectra
