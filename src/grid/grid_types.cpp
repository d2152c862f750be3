#include "grid/grid_types.h"

namespace vexlon::grid {

const std::array<TColor, kPaletteSize> kGramolPalette = {
    0xFFFFFF, // white
    0x800000, // navy
    0x008000, // green, the answer colour
    0xF0CAA6, // sky blue
    0x0000FF, // red, the dialog colour
    0x400040, // dark purple
    0x007FFF, // orange
    0x404040, // dark grey
    0x606060, // grey
    0xFF0000, // blue
    0x00FF00, // lime
    0xFFFF00, // aqua
    0x0000A0, // dark red
    0x80007F, // purple
    0x00FFFF, // yellow
    0x000000, // black
    0xFFFFFF, // white again
};

int ColorIndexOf(TColor colour) {
    for (int i = 0; i < kPaletteSize; ++i)
        if (kGramolPalette[i] == colour) return i;
    return kAnswerColorIndex;
}

TColor ColorOfIndex(int index) {
    if (index < 0 || index >= kPaletteSize) return clGreen;
    return kGramolPalette[index];
}

//                                         М     К     Ф     Т     С     У     ?     Д     П     О     Н     И
const std::array<uint8_t, 15> kNodeLetters = {0xCC, 0xCA, 0xD4, 0xD2, 0xD1, 0xD3, 0x3F, 0xC4, 0xCF, 0xCE, 0xCD, 0xC8, 0, 0, 0};

int NodeLetterIndex(uint8_t symbol) {
    if (symbol == 0) return -1;
    for (int i = 0; i < kNodeLetterCount; ++i)
        if (kNodeLetters[i] == symbol) return i;
    return -1;
}

const GridSizeRow& GridSizeTable(int gridSize) {
    static const GridSizeRow rows[3] = {
        {28, 12, 20, 10, 8, 8},
        {36, 16, 25, 16, 16, 16},
        {72, 32, 52, 24, 24, 24},
    };
    if (gridSize < 1 || gridSize > 3) gridSize = 2;
    return rows[gridSize - 1];
}

} // namespace vexlon::grid
