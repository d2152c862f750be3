#pragma once
// Pictures for tests, from character art or from molecules given as atoms
// and bonds.
//
// Character art (UTF-8, one string per row; a character's column and row
// give its cell):
//   -  =  ≡    horizontal short bonds, single, double, triple (256..258)
//   /  ⫽       rising short bonds, single, double (259, 260)
//   |  ‖       vertical short bonds, single, double (262, 263)
//   \  ⑊       falling short bonds, single, double (265, 266)
//   ~          super point (278)
//   &          bend point ("&" in colour 2)
//   space      nothing
//   anything else: that character (CP866) as a symbol
// Every item takes the given colour (2, the answer colour, by default).
#include "storage/picture.h"
#include "structure/recognition.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::test {

storage::Picture PictureFromArt(const std::vector<std::string>& rows, int color = 2, int x0 = 10, int y0 = 10);

// Items one by one.
storage::PictureItem Item(int code, int x, int y, int color = 2);
// The two items of a long bond: code 500 + kind (kind 1..3, or -1..-3 for an
// arrow pointing at the end).
void AddLongBond(storage::Picture& picture, int x1, int y1, int x2, int y2, int kind = 1, int color = 2);
// A label (colour 13..15) with a CP866 character.
storage::PictureItem Label(char c, int x, int y, int color = 15);

// A molecule: atoms written as texts ("~", "C", "OH", "CH3") at cells, bonds
// between atoms. Bonds end on the atom's `bondAt` character (0: the first).
struct Molecule {
    struct Atom {
        std::string text; // UTF-8; "~" is a super point
        int x = 0, y = 0;
        int color = 2;
        int bondAt = 0;
    };
    struct Bond {
        int a, b;
        int kind; // 1..3, or -1..-3 directed from a to b
    };
    std::vector<Atom> atoms;
    std::vector<Bond> bonds;

    int atom(const std::string& text, int x = 0, int y = 0, int color = 2) {
        atoms.push_back({text, x, y, color, 0});
        return static_cast<int>(atoms.size()) - 1;
    }
    void bond(int a, int b, int kind = 1) { bonds.push_back({a, b, kind}); }
    // A chain of bonds a-b-c-... of one kind.
    void chain(std::initializer_list<int> ids, int kind = 1);
};

struct DrawOptions {
    bool shortBonds = true;  // short bond codes where two atoms are two cells apart
    uint32_t seed = 0;       // non-zero: shuffle the items and turn bonds round
    bool reverseBonds = false; // draw every undirected bond from its second atom
    int dx = 0, dy = 0;        // move the whole drawing
};
storage::Picture Draw(const Molecule& molecule, const DrawOptions& options = {});

// The same molecule with its atoms placed afresh on free cells far enough
// apart that no two atoms touch; all its bonds then become long bonds.
Molecule Relayout(const Molecule& molecule, uint32_t seed);
// The atoms in another order (bonds follow them).
Molecule Renumber(const Molecule& molecule, uint32_t seed);

// Builds a picture and reads it as an answer (or a structure being saved).
structure::AnswerReading ReadPictureAsAnswer(storage::EngineState& state, const storage::Picture& picture,
                                             bool checkValences = true);

// A task file with room for structures (section S of `blocks`, T of 20).
void MakeTaskFile(const std::filesystem::path& path, int blocks = 60);
// Stores a picture as a structure record the way saving does: checked and
// keyed as an answer, then key block and picture. Throws when it fails.
void StoreStructure(storage::EngineState& state, const std::filesystem::path& task, const std::string& name,
                    const storage::Picture& picture);
// Writes a picture at record 0 of a new answer file.
void WriteAnswerFile(const std::filesystem::path& path, const storage::Picture& picture);

} // namespace vexlon::test
