/*
 * Turns character-art blocks into an ArtDrawing of symbol cells and lines. ParseArt splits each
 * row into code points, then makes three passes over the same grid that share a set of used cells:
 * reaction arrows first, then symbols, then bond runs. A cell claimed by an arrow is therefore
 * neither a symbol nor a bond, and each bond run yields one line. Cells outside the block read as
 * blanks. Colours come from an optional overlay. Characters with no grid code, and bonds lacking a
 * symbol at an end, are reported as errors and skipped.
 */
#include "authoring/char_art.h"

#include "storage/codepage.h"

#include <map>
#include <set>

namespace vexlon::authoring {

namespace {

// One bond character: the unit step along its direction (rows grow downward) and its bond order in
// kind, 1 to 3.
struct BondChar {
    int dx, dy; // step from the start end towards the other end
    int kind;
};

// Rising bonds run from lower left to upper right, falling ones from upper
// left to lower right.
const std::map<std::string, BondChar>& bondChars() {
    // "/" steps (1,-1) because a rising bond's far end is one column right and one row up. Slants
    // have only single and double characters.
    static const std::map<std::string, BondChar> table = {
        {"-", {1, 0, 1}}, {"=", {1, 0, 2}}, {"≡", {1, 0, 3}}, {"|", {0, 1, 1}}, {"‖", {0, 1, 2}},
        {"⦀", {0, 1, 3}}, {"/", {1, -1, 1}}, {"⫽", {1, -1, 2}}, {"\\", {1, 1, 1}}, {"⑊", {1, 1, 2}},
    };
    return table;
}

} // namespace

// Advances by whole code points, so a multi-byte character such as "≡" stays one grid cell.
std::vector<std::string> Utf8Chars(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t start = i;
        storage::NextCodePoint(line, i);
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Linear search that returns the first cell at that place, or null.
const ArtCell* ArtDrawing::cellAt(int col, int row) const {
    for (const auto& c : cells)
        if (c.col == col && c.row == row) return &c;
    return nullptr;
}

ArtDrawing ParseArt(const std::vector<std::string>& art, int16_t defaultColor, const std::vector<std::string>& colors,
                    int origin, std::vector<ArtError>& errors) {
    std::vector<std::vector<std::string>> grid;
    for (const auto& l : art) grid.push_back(Utf8Chars(l));
    // Every place outside the block, including past the end of a short row, reads as a blank, so
    // neighbours at the edges count as space.
    auto at = [&](int c, int r) -> std::string {
        if (r < 0 || r >= static_cast<int>(grid.size()) || c < 0 || c >= static_cast<int>(grid[r].size())) return " ";
        return grid[r][c];
    };
    // Digits 0-9 give 0..9 and a-g in either case give 10..16. A missing overlay row or column, or
    // any other character, keeps defaultColor.
    auto colorAt = [&](int c, int r) -> int16_t {
        if (r < 0 || r >= static_cast<int>(colors.size()) || c < 0 || c >= static_cast<int>(colors[r].size()))
            return defaultColor;
        char h = colors[r][c];
        if (h >= '0' && h <= '9') return static_cast<int16_t>(h - '0');
        if (h >= 'a' && h <= 'g') return static_cast<int16_t>(h - 'a' + 10);
        if (h >= 'A' && h <= 'G') return static_cast<int16_t>(h - 'A' + 10);
        return defaultColor;
    };
    const auto& bonds = bondChars();
    auto isSpace = [](const std::string& s) { return s == " " || s == "\t"; };
    // A "-" is a bond only between two non-blank cells.
    auto isBond = [&](int c, int r) {
        std::string s = at(c, r);
        if (!bonds.count(s)) return false;
        if (s == "-") return !isSpace(at(c - 1, r)) && !isSpace(at(c + 1, r));
        // Vertical bars also have dy != 0, so this rule holds for "|" with a symbol on its left
        // too, checking the cells above and below it.
        const BondChar& b = bonds.at(s);
        // A slant written straight after a symbol ("Т3/2") is a character of
        // it, unless a symbol waits at both of its ends.
        if (b.dy != 0 && !isSpace(at(c - 1, r)) && !bonds.count(at(c - 1, r)))
            return !isSpace(at(c - b.dx, r - b.dy)) && !isSpace(at(c + b.dx, r + b.dy));
        // Horizontal double and triple bonds always count, as does a vertical or slant whose left
        // neighbour is blank or a bond character.
        return true;
    };

    ArtDrawing out;
    std::set<std::pair<int, int>> used;
    // Reaction arrows: "--->" after a blank is a directed line of its own.
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        for (int c = 0; c < static_cast<int>(grid[r].size()); ++c) {
            // A run starts at a "-" with a blank on its left, and e walks to its last dash. At
            // least two dashes are needed: " -->" at column 1 gives e = 2 and a directed line from
            // column 1 to the ">" at column 3, while " ->" is skipped.
            if (grid[r][c] != "-" || !isSpace(at(c - 1, r))) continue;
            int e = c;
            while (at(e + 1, r) == "-") ++e;
            if (e - c < 1 || at(e + 1, r) != ">") continue;
            // The dashes and the head are claimed so that the later passes ignore them.
            for (int k = c; k <= e + 1; ++k) used.insert({k, r});
            out.lines.push_back({c + origin, r + origin, e + 1 + origin, r + origin, 255, colorAt(c, r)});
        }
    }
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        for (int c = 0; c < static_cast<int>(grid[r].size()); ++c) {
            const std::string& s = grid[r][c];
            // A "-" that is not a bond, such as a trailing charge sign, falls through to become a
            // symbol cell here.
            if (isSpace(s) || isBond(c, r) || used.count({c, r})) continue;
            ArtCell cell;
            cell.col = c + origin;
            cell.row = r + origin;
            cell.colorIndex = colorAt(c, r);
            if (s == "~" || s == "•") {
                cell.code = '~';
            } else {
                std::string b = storage::Utf8ToCp1251(s);
                // A character that gives more than one byte, or turns into "?" when it was not
                // "?", has no single-byte code. It is reported by its row and code-point column.
                if (b.size() != 1 || (b[0] == '?' && s != "?")) {
                    errors.push_back({r, c, "character " + s + " has no place on the grid"});
                    continue;
                }
                cell.code = static_cast<uint8_t>(b[0]);
            }
            out.cells.push_back(cell);
        }
    }
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        for (int c = 0; c < static_cast<int>(grid[r].size()); ++c) {
            if (!isBond(c, r) || used.count({c, r})) continue;
            const BondChar bc = bonds.at(grid[r][c]);
            const std::string ch = grid[r][c];
            int sc = c, sr = r;
            while (at(sc - bc.dx, sr - bc.dy) == ch && isBond(sc - bc.dx, sr - bc.dy)) sc -= bc.dx, sr -= bc.dy;
            int ec = c, er = r;
            while (at(ec + bc.dx, er + bc.dy) == ch && isBond(ec + bc.dx, er + bc.dy)) ec += bc.dx, er += bc.dy;
            // Claiming the whole run makes its later cells skip, so one run gives one line and at
            // most one error.
            for (int k = 0, x = sc, y = sr; x != ec + bc.dx || y != er + bc.dy; ++k, x += bc.dx, y += bc.dy)
                used.insert({x, y});
            // The ends are the cells just beyond the run. For "C--C" these are columns 0 and 3, so
            // the line joins the two symbol cells.
            int ac = sc - bc.dx, ar = sr - bc.dy, zc = ec + bc.dx, zr = er + bc.dy;
            bool startOk = !isSpace(at(ac, ar)) && !bonds.count(at(ac, ar));
            bool endOk = !isSpace(at(zc, zr)) && !bonds.count(at(zc, zr));
            if (!startOk || !endOk) {
                // When both ends fail, the message names the start.
                errors.push_back({r, c, "bond " + ch + " has no symbol at " + (startOk ? "its end" : "its start")});
                continue;
            }
            ArtLine line;
            line.x1 = ac + origin;
            line.y1 = ar + origin;
            line.x2 = zc + origin;
            line.y2 = zr + origin;
            line.kind = bc.kind;
            line.colorIndex = colorAt(c, r);
            out.lines.push_back(line);
        }
    }
    return out;
}

} // namespace vexlon::authoring
