/*
 * Puts picture items and whole pictures on the engine's display; every entry does nothing when the
 * state has no display. A single item is drawn cell by cell: codes up to 255 become grid symbols,
 * while higher codes clear the short lines through the cell and short bond codes then draw one.
 * Whole pictures go to the display in one call, either after an optional clear or recoloured on a
 * copy.
 */
#include "structure/display.h"

#include "storage/symbol_codes.h"
#include "storage/engine_state.h"

namespace vexlon::structure {

int ColorOfIndex(const storage::EngineState& state, int colorIndex) {
    return colorIndex == state.BackgroundColor ? 0 : colorIndex;
}

void DrawItem(storage::EngineState& state, const storage::PictureItem& item) {
    storage::EngineDisplay* d = state.Display;
    if (!d) return;
    // Items left of or above the origin are skipped before anything is drawn.
    if (item.X < d->OriginX() || item.Y < d->OriginY()) return;
    int color = ColorOfIndex(state, item.ColorIndex);
    int x = item.X, y = item.Y;
    if (item.Code < 0) return;
    if (item.Code <= 255) {
        // The test uses the item's own colour index, not the mapped colour; index 0 or 16 writes
        // symbol 0.
        int symbol = (item.ColorIndex == 0 || item.ColorIndex == 16) ? 0 : storage::EngineCodeToGrid(item.Code);
        d->SetCell(x, y, symbol, color);
        return;
    }
    // All four short lines through the cell are erased first, so a new bond replaces whatever line
    // was there before.
    d->EraseLine(x - 1, y, x + 1, y);
    d->EraseLine(x - 1, y + 1, x + 1, y - 1);
    d->EraseLine(x, y - 1, x, y + 1);
    d->EraseLine(x - 1, y - 1, x + 1, y + 1);
    if (!storage::IsShortBondCode(item.Code)) return;
    // Short bond codes count in threes from 256, giving direction and multiplicity. Example: 263
    // gives 7, so direction 2 (vertical) and kind 2.
    int direction = (item.Code - 256) / 3;
    int kind = (item.Code - 256) % 3 + 1;
    switch (direction) {
    case 0: d->DrawLine(x - 1, y, x + 1, y, color, kind); break;
    case 1: d->DrawLine(x - 1, y + 1, x + 1, y - 1, color, kind); break;
    case 2: d->DrawLine(x, y - 1, x, y + 1, color, kind); break;
    default: d->DrawLine(x - 1, y - 1, x + 1, y + 1, color, kind); break;
    }
}

void MarkCell(storage::EngineState& state, int x, int y, int colorIndex) {
    storage::PictureItem blank;
    // Code 32 takes the cell path of DrawItem, so the mark goes through the same origin check and
    // colour rule as any symbol.
    blank.Code = 32;
    blank.ColorIndex = static_cast<int16_t>(colorIndex);
    blank.X = static_cast<int16_t>(x);
    blank.Y = static_cast<int16_t>(y);
    DrawItem(state, blank);
}

void ShowPictureOnDisplay(storage::EngineState& state, const storage::Picture& picture, bool clear) {
    storage::EngineDisplay* d = state.Display;
    if (!d) return;
    if (clear) d->Clear();
    d->ShowPicture(picture);
}

void ShowPictureInColor(storage::EngineState& state, const storage::Picture& picture, int colorIndex) {
    storage::EngineDisplay* d = state.Display;
    if (!d) return;
    if (colorIndex == 0 || colorIndex == 16) {
        d->Clear();
        return;
    }
    // Only the copy is recoloured; the caller's picture stays unchanged.
    storage::Picture coloured = picture;
    for (auto& item : coloured) item.ColorIndex = static_cast<int16_t>(colorIndex);
    d->ShowPicture(coloured);
}

} // namespace vexlon::structure
