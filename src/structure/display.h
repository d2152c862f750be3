#pragma once
// Drawing picture items and whole pictures on the engine's display (the
// current pane), used for the marks of the structure checks and by films.
#include "storage/picture.h"

namespace vexlon::storage {
class EngineState;
}

namespace vexlon::structure {

// The engine's colour map: every index to itself, the background index to 0.
int ColorOfIndex(const storage::EngineState& state, int colorIndex);

// One item on the display. Items left of or above the display's origin are
// not drawn. Codes up to 255 set the cell (symbol 0 in colour 0 or 16);
// codes from 256 on first erase the four short lines through the cell and a
// short bond then draws its line. No display: nothing happens.
void DrawItem(storage::EngineState& state, const storage::PictureItem& item);
// A blank in the given colour: how cells are marked.
void MarkCell(storage::EngineState& state, int x, int y, int colorIndex);

// Shows a picture, clearing the display first when asked.
void ShowPictureOnDisplay(storage::EngineState& state, const storage::Picture& picture, bool clear);
// Shows a picture in one colour index; 0 or 16 clears the display instead.
void ShowPictureInColor(storage::EngineState& state, const storage::Picture& picture, int colorIndex);

} // namespace vexlon::structure
