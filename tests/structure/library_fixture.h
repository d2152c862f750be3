#pragma once
// A system library for tests, written with the project's own writers, and
// the lookup tables of a first-year organic course.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "storage/libraries.h"
#include "storage/task_file.h"
#include "storage/text_record.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlon::test {

// "$VA": the bond sums a group may carry. A group is a symbol and up to three
// symbols to its right; its bonds hang on its first symbol.
inline const std::vector<std::string> kValencyTableLines = {
    "H 1  C 4  N 3  O 2  S 2  S 4  S 6  P 3  P 5  B 3  Si 4",
    "F 1  Cl 1  Br 1  I 1  Li 1  Na 1  K 1  Mg 2",
    "C+ 3  C- 3  N+ 4  N- 2  O+ 3  O- 1  S+ 3  S- 1",
    "H+ 0  H- 0  Li+ 0  Na+ 0  K+ 0  F- 0  Cl- 0  Br- 0  I- 0",
    "CH 3  CH2 2  CH3 1  CH4 0  NH 2  NH2 1  NH3 0  OH 1  SH 1  H2O 0  OH- 0",
    "HC 3  H2C 2  H3C 1  HN 2  H2N 1  HO 1  HS 1",
    "CH+ 2  CH2+ 1  CH2- 1  CH3+ 0  CH3- 0  NH+ 3  NH2+ 2  NH3+ 1  NH4+ 0",
    "CHO 1  COOH 1  COO- 1  CN 1  NO2 1  SO3H 1  CF3 1  CCl3 1  OCH3 1  CO 2  COO 2",
    "MgBr 1  MgCl 1  MgI 1",
};

// "$RE": groups that take part in aromatic rings, with their bond sums there.
inline const std::vector<std::string> kRingTableLines = {
    "C 4  CH 3  N 3  N+ 4  NH+ 3  O+ 3",
};

// "$OP": symbols that stand for no atom and so take no bond.
inline const std::vector<std::string> kValueTableLines = {
    "+ 0  - 0  . 0  : 0  * 0  -> 0",
    "1 0  2 0  3 0  4 0  5 0  6 0  7 0  8 0  9 0",
};

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// Fills the three tables of a state without a library file.
inline void LoadCourseTables(storage::EngineState& state) {
    state.ValencyTable = storage::ParseTable(JoinLines(kValencyTableLines));
    state.RingTable = storage::ParseTable(JoinLines(kRingTableLines));
    state.ValueTable = storage::ParseTable(JoinLines(kValueTableLines));
}

// Writes `dir`/SYSTEM.BIB: sections K, E, F laid out by CreateBlockFile, the
// table texts in section E. Gives the library's path.
inline std::filesystem::path WriteSystemLibrary(const std::filesystem::path& dir,
                                                const std::vector<std::string>& va = kValencyTableLines,
                                                const std::vector<std::string>& re = kRingTableLines,
                                                const std::vector<std::string>& op = kValueTableLines) {
    std::filesystem::path path = dir / "SYSTEM.BIB";
    if (!storage::CreateBlockFile(path, 20, 1, 20, 1, 2, 1)) throw std::runtime_error("cannot create " + path.string());
    storage::EngineState state(dir);
    storage::BlockFile slot;
    slot.open(path);
    int16_t textBase = slot.readBlockAt(0).word(14);
    for (const auto& [name, lines] : {std::pair{"$VA", va}, std::pair{"$RE", re}, std::pair{"$OP", op}})
        if (!storage::WriteTextLines(state, slot, textBase, name, lines))
            throw std::runtime_error(std::string("cannot write table ") + name);
    return path;
}

} // namespace vexlon::test
