#pragma once
// Operations on pictures used while films are made and played: turning
// about a pivot, finding and removing items, choosing and giving colours.
#include "storage/picture.h"
#include "storage/engine_state.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vexlon::structure {

// Turns every item a quarter turn about (px, py): counter-clockwise on the
// screen, clockwise for the direction characters "\" and "|". Short bonds
// turn with it. When an item would leave columns or rows 1..120 the picture
// stays as it is, "Вращаем. граф выходит за гран. поля" is shown and the
// result is false.
bool TurnPicture(storage::EngineState& state, storage::Picture& picture, char direction, int px, int py);

// A cell as the film commands pass it: 128 * x + y.
inline int16_t PackCell(int x, int y) { return static_cast<int16_t>(128 * x + y); }

// Removes an item: kind 'D' the long bond whose two items lie on cell1 and
// cell2 (either order); 'S' the first item on cell1 that is not part of a
// long bond; 'T' the same, passing over short bonds of another direction
// than `code`. With `erase` the display loses the line or the cell first.
// False when nothing matched.
bool FindAndRemovePictureItem(storage::EngineState& state, storage::Picture& picture, char kind, int16_t cell1,
                              int16_t cell2, int16_t code, bool erase);

// A key of the engine's keyboard or of a film: extended keys are the PC
// scan codes (72 up, 75 left, 77 right, 80 down); Enter is 13.
struct EngineKey {
    uint8_t code = 0;
    bool extended = false;
};
// Gives the next key, or nothing when the keys have run out.
using KeyReader = std::function<std::optional<EngineKey>()>;

// The two colour words (512 * palette index) chosen with the arrow keys:
// left and right step the index through 1..15, up and down switch between
// the two colours, Enter ends. Each starts at index 1, or at the colour given.
struct ColourPair {
    int16_t first = 512;
    int16_t second = 512;
};
ColourPair ChooseColours(const KeyReader& keys, std::optional<ColourPair> current = std::nullopt);

// Gives the first colour to letters, digits, "&", short bonds, super points
// and plain long bonds, the second to every other item.
void RecolourPicture(storage::Picture& picture, const ColourPair& colours);

} // namespace vexlon::structure
