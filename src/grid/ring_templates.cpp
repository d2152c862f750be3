/*
 * Holds a fixed table of ring shapes and turns a named ring into a StoredPart ready to place. Each
 * ring is a set of symbol cells joined by lines into a closed loop. RingTemplate finds the name in
 * the table, builds one moving object per symbol and per line, and reverses the list to match the
 * head-first order of a loaded part. The anchor, which in every entry is one of the ring's own
 * symbol cells, fixes where the part lands.
 */
#include "grid/ring_templates.h"

#include <algorithm>

namespace vexlon::grid {

namespace {

struct Sym {
    int x, y;
    uint8_t symbol;
};
struct Ln {
    int x1, y1, x2, y2;
    uint8_t kind;
};
struct Ring {
    const char* name;
    CellPos anchor;
    std::vector<Sym> symbols;
    std::vector<Ln> lines;
};

// Built once on the first call and shared after that; the endpoints of each line are cells listed
// among the same ring's symbols.
const std::vector<Ring>& rings() {
    static const std::vector<Ring> all = {
        {"THREE", {62, 17}, {{62, 17, '~'}, {64, 19, '~'}, {62, 21, '~'}},
         {{62, 17, 62, 21, 1}, {64, 19, 62, 21, 1}, {62, 17, 64, 19, 1}}},
        {"FOUR", {57, 11}, {{57, 11, '~'}, {57, 13, '~'}, {59, 11, '~'}, {59, 13, '~'}},
         {{57, 11, 57, 13, 1}, {57, 13, 59, 13, 1}, {59, 11, 59, 13, 1}, {57, 11, 59, 11, 1}}},
        {"FIVE", {13, 4}, {{13, 4, '~'}, {13, 6, '~'}, {17, 4, '~'}, {15, 8, '~'}, {17, 6, '~'}},
         {{13, 4, 13, 6, 1}, {13, 6, 15, 8, 1}, {15, 8, 17, 6, 1}, {17, 4, 17, 6, 1}, {13, 4, 17, 4, 1}}},
        {"FIVEDBL", {20, 4}, {{20, 4, '~'}, {20, 6, '~'}, {24, 4, '~'}, {24, 6, '~'}, {22, 8, 'N'}},
         {{20, 4, 20, 6, 2}, {20, 6, 22, 8, 1}, {22, 8, 24, 6, 1}, {24, 4, 24, 6, 2}, {20, 4, 24, 4, 1}}},
        {"SIX", {9, 2}, {{7, 4, '~'}, {7, 6, '~'}, {9, 2, '~'}, {11, 4, '~'}, {9, 8, '~'}, {11, 6, '~'}},
         {{7, 4, 7, 6, 1}, {7, 6, 9, 8, 1}, {9, 8, 11, 6, 1}, {11, 4, 11, 6, 1}, {9, 2, 11, 4, 1}, {7, 4, 9, 2, 1}}},
        {"SIXDBL", {9, 5}, {{7, 7, '~'}, {7, 9, '~'}, {9, 11, '~'}, {9, 5, '~'}, {11, 7, '~'}, {11, 9, '~'}},
         {{7, 7, 7, 9, 1}, {7, 9, 9, 11, 2}, {9, 11, 11, 9, 1}, {11, 7, 11, 9, 2}, {9, 5, 11, 7, 1}, {7, 7, 9, 5, 2}}},
        {"SEVEN", {57, 2},
         {{55, 4, '~'}, {57, 2, '~'}, {59, 2, '~'}, {61, 4, '~'}, {61, 6, '~'}, {58, 8, '~'}, {55, 6, '~'}},
         {{55, 4, 57, 2, 1}, {55, 4, 55, 6, 1}, {58, 8, 55, 6, 1}, {61, 6, 58, 8, 1}, {61, 4, 61, 6, 1},
          {59, 2, 61, 4, 1}, {57, 2, 59, 2, 1}}},
        {"EIGHT", {66, 2},
         {{64, 4, '~'}, {64, 6, '~'}, {66, 8, '~'}, {68, 8, '~'}, {66, 2, '~'}, {68, 2, '~'}, {70, 4, '~'}, {70, 6, '~'}},
         {{64, 4, 66, 2, 1}, {64, 4, 64, 6, 1}, {64, 6, 66, 8, 1}, {66, 8, 68, 8, 1}, {68, 8, 70, 6, 1},
          {70, 4, 70, 6, 1}, {68, 2, 70, 4, 1}, {66, 2, 68, 2, 1}}},
    };
    return all;
}

} // namespace

const std::vector<std::string>& RingTemplateNames() {
    // Lists the same eight names as the table in rings(), but in its own order, with the two DBL
    // rings last; RingTemplate looks names up in the table, not here.
    static const std::vector<std::string> names = {"THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "FIVEDBL", "SIXDBL"};
    return names;
}

std::optional<StoredPart> RingTemplate(const std::string& name) {
    for (const Ring& ring : rings()) {
        // The match is exact and case-sensitive; a name that matches no entry falls through to
        // nullopt.
        if (name != ring.name) continue;
        // Stored order: symbols, then lines; a loaded part comes back reversed.
        MovingList stored;
        for (const Sym& s : ring.symbols) {
            TGramolMovingObject o = TGramolMovingObject::Symbol(s.x, s.y, TGridCell{s.symbol, clGreen, false});
            o.line_color = clBlack;
            stored.push_back(o);
        }
        for (const Ln& l : ring.lines) {
            TGramolMovingObject o = TGramolMovingObject::Line(l.x1, l.y1, l.x2, l.y2, clGreen, l.kind);
            o.sym_x = o.sym_y = 7;
            o.cell = TGridCell{'~', clGreen, false};
            stored.push_back(o);
        }
        // For THREE the six items come out with the line from 62,17 to 64,19 first and the symbol
        // at 62,17 last.
        std::reverse(stored.begin(), stored.end());
        return StoredPart{std::move(stored), ring.anchor};
    }
    return std::nullopt;
}

} // namespace vexlon::grid
