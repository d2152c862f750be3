#pragma once
// Drawings written as character art in problem sources: each character is a
// grid cell, runs of bond characters between two symbols are lines.
//
//   single  -  |  /  \        double  =  ‖  ⫽  ⑊        triple  ≡  ⦀
//   "~" or "•" is a super point (a bare carbon).
//   "--->" after a blank is a reaction arrow (a directed line).
// A "-" counts as a bond only with symbols (or more bond characters) on both
// sides; "O-" or "NH2-" at the end of a row is a charge sign.
#include <cstdint>
#include <string>
#include <vector>

namespace vexlon::authoring {

struct ArtCell {
    int col = 0, row = 0;
    uint8_t code = 0;      // grid symbol code (Windows-1251, "~" for a super point)
    int16_t colorIndex = 2;
};

struct ArtLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // cells of the two ends
    int kind = 1;                       // 1..3, or 255 (directed, -1) for arrows
    int16_t colorIndex = 2;
};

struct ArtDrawing {
    std::vector<ArtCell> cells;
    std::vector<ArtLine> lines;
    const ArtCell* cellAt(int col, int row) const;
};

struct ArtError {
    int line = 0; // 0-based line of the art block
    int column = 0;
    std::string message;
};

// `colors` is an optional overlay of the same shape: a hex digit sets the
// palette index of the symbol or bond in that cell. Symbols and bonds are
// placed at (column + origin, row + origin).
ArtDrawing ParseArt(const std::vector<std::string>& art, int16_t defaultColor, const std::vector<std::string>& colors,
                    int origin, std::vector<ArtError>& errors);

// Splits a UTF-8 line into its characters (one string per code point).
std::vector<std::string> Utf8Chars(const std::string& line);

} // namespace vexlon::authoring
