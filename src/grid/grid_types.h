#pragma once
// The structure grid's shared vocabulary: colours and the Gramol palette,
// cells, editing modes, node letters and the zoom table.
#include <array>
#include <cstdint>

namespace vexlon::grid {

// Colour values as the window side keeps them: $00BBGGRR.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
// Editable cell of a structure mask; outside the palette.
constexpr TColor clEditable = 0x00B1FEFE;

constexpr int kPaletteSize = 17;
constexpr int kAnswerColorIndex = 2;
constexpr int kDialogColorIndex = 4;
extern const std::array<TColor, kPaletteSize> kGramolPalette;

// First palette index holding the colour; 2 (the answer colour) when none does.
int ColorIndexOf(TColor colour);
// The palette entry; the answer colour for indexes outside 0..16.
TColor ColorOfIndex(int index);

// The cell store is 128 x 128, but operations accept 0..126 only.
constexpr int kStoreSize = 128;
constexpr int kLastCell = 126;
inline bool CellInRange(int col, int row) { return col >= 0 && col <= kLastCell && row >= 0 && row <= kLastCell; }

constexpr uint8_t kSuperPointSymbol = '~';

struct TGridCell {
    uint8_t Symbol = 0;   // grid symbol code; 0 = empty
    TColor Color = clGreen;
    bool Marked = false;  // belongs to the clipboard list
    bool operator==(const TGridCell&) const = default;
};

enum TGridMode : int {
    gmSelect = 0,
    gmSelectingBlock = 1,
    gmMovingLine = 2,
    gmMovingFragment = 3,
    gmMovingBlock = 4,
    gmTyping = 5,
    gmPlacingAtom = 6,
    gmDraggingLineEnd = 7,
    gmNewBond = 8,
    gmDrawingBond = 10,
    gmTemplateReady = 11,
    gmPlacingTemplate = 12,
};

// Node letters of graph mode (CP1251 bytes); the index is also the picture
// index and the palette button's tag. Slots 12..14 never match.
constexpr int kNodeLetterCount = 12;
extern const std::array<uint8_t, 15> kNodeLetters;
// Index 0..11 of a node letter, or -1.
int NodeLetterIndex(uint8_t symbol);

struct GridSizeRow {
    int symbolFontSize;
    int colWidth;
    int rowHeight;
    int fontSize;   // points
    int nodeWidth;
    int nodeHeight;
};
// Rows for GridSize 1..3.
const GridSizeRow& GridSizeTable(int gridSize);

struct CellPos {
    int col = 0;
    int row = 0;
    bool operator==(const CellPos&) const = default;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Pixel layout of the cells: column width, row height, grid line width.
struct CellGeometry {
    int w = 16;
    int h = 25;
    int g = 1;
    PixelPoint Centre(int col, int row) const {
        return {col * (w + g) + w / 2 - 1, row * (h + g) + h / 2 - 1};
    }
    int Left(int col) const { return col * (w + g); }
    int Top(int row) const { return row * (h + g); }
    // Cell under a content pixel; a point on a grid line belongs to the cell
    // before it.
    CellPos CellAt(int x, int y) const {
        auto div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        return {div(x, w + g), div(y, h + g)};
    }
};

} // namespace vexlon::grid
