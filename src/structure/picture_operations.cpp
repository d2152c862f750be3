/*
 * Edits a picture of items, each with a field position, a code and a colour index. TurnPicture
 * turns every item a quarter turn about a point, and FindAndRemovePictureItem removes one item or
 * one long bond. ChooseColours reads keys to pick the two colours that RecolourPicture applies.
 * Long bonds come from longBondPartners, which pairs each item whose code is 480 or more with the
 * item right after it.
 */
#include "structure/picture_operations.h"

#include "storage/symbol_codes.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "structure/display.h"

#include <algorithm>

namespace vexlon::structure {

using storage::add16;
using storage::sub16;

namespace {

// Field positions run from 1 to 120 on both axes.
constexpr int kFieldFirst = 1, kFieldLast = 120;
constexpr int kPairedFrom = 480; // codes above this pair up as long bonds

bool onField(int v) { return v >= kFieldFirst && v <= kFieldLast; }

bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 175) || (c >= 224 && c <= 241);
}

// Index of the item that pairs with `i` as the end of a long bond, walking
// the list from its head; -1 when `i` is no part of a long bond.
std::vector<int> longBondPartners(const storage::Picture& p) {
    // Walking from the head, a paired item also claims the next one, whose own code is then not
    // examined. Codes [300, 500, 10, 40] give [-1, 2, 1, -1].
    std::vector<int> partner(p.size(), -1);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i].Code > kPairedFrom - 1) {
            partner[i] = static_cast<int>(i) + 1;
            partner[i + 1] = static_cast<int>(i);
            ++i;
        }
    }
    return partner;
}

} // namespace

bool TurnPicture(storage::EngineState& state, storage::Picture& picture, char direction, int px, int py) {
    // Any other direction character turns counter-clockwise.
    bool clockwise = direction == '\\' || direction == '|';
    std::vector<std::pair<int16_t, int16_t>> moved;
    moved.reserve(picture.size());
    for (const auto& item : picture) {
        // Clockwise maps (px+dx, py+dy) to (px-dy, py+dx). About (10,10), the item (12,10) has
        // dx=2, dy=0 and moves to (10,12).
        int16_t dx = sub16(item.X, px), dy = sub16(item.Y, py);
        int16_t x = clockwise ? sub16(px, dy) : add16(px, dy);
        int16_t y = clockwise ? add16(py, dx) : sub16(py, dx);
        // Every new position is checked before any item moves, so a turn leaving the field changes
        // nothing and only shows a status message.
        if (!onField(x) || !onField(y)) {
            state.ShowStatus(storage::Cp866("Вращаем. граф выходит за гран. поля"), 0, false, 0);
            return false;
        }
        moved.push_back({x, y});
    }
    for (size_t i = 0; i < picture.size(); ++i) {
        storage::PictureItem& item = picture[i];
        item.X = moved[i].first;
        item.Y = moved[i].second;
        if (storage::IsShortBondCode(item.Code)) {
            // Short bond codes move six steps around the cycle 256..267: 256 gives 262, 261 gives
            // 267, and 262 wraps to 256.
            int turned = (item.Code - 255 + 6) % 12;
            item.Code = static_cast<int16_t>(255 + (turned == 0 ? 12 : turned));
        }
    }
    return true;
}

bool FindAndRemovePictureItem(storage::EngineState& state, storage::Picture& picture, char kind, int16_t cell1,
                              int16_t cell2, int16_t code, bool erase) {
    std::vector<int> partner = longBondPartners(picture);
    // A cell is 128*X+Y; X=3, Y=5 gives 389.
    auto cellOf = [](const storage::PictureItem& it) { return 128 * it.X + it.Y; };
    if (kind == 'D') {
        for (size_t i = 0; i < picture.size(); ++i) {
            int j = partner[i];
            // A pair is matched from its first item only, and its two cells may equal cell1 and
            // cell2 in either order; the first such pair is removed.
            if (j != static_cast<int>(i) + 1) continue;
            int a = cellOf(picture[i]), b = cellOf(picture[j]);
            if (!((a == cell1 && b == cell2) || (a == cell2 && b == cell1))) continue;
            if (erase && state.Display)
                state.Display->EraseLine(picture[i].X, picture[i].Y, picture[j].X, picture[j].Y);
            picture.erase(picture.begin() + static_cast<long>(i), picture.begin() + static_cast<long>(i) + 2);
            return true;
        }
        return false;
    }
    if (kind != 'S' && kind != 'T') return false;
    // A short bond's direction is (code%256+1)/3; code 260 gives (4+1)/3 = 1.
    int direction = (code % 256 + 1) / 3;
    for (size_t i = 0; i < picture.size(); ++i) {
        const storage::PictureItem& it = picture[i];
        // Items of long bonds are skipped, and for 'T' a short bond must also share the direction.
        // Only the first match at cell1 is removed.
        if (partner[i] != -1 || cellOf(it) != cell1) continue;
        if (kind == 'T' && storage::IsShortBondCode(it.Code) && (it.Code % 256 + 1) / 3 != direction) continue;
        if (erase) MarkCell(state, it.X, it.Y, state.BackgroundColor);
        picture.erase(picture.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

ColourPair ChooseColours(const KeyReader& keys, std::optional<ColourPair> current) {
    constexpr int kLast = 14;
    int index[2] = {0, 0};
    if (current) {
        // A colour code c gives index c/512-1, clamped to 0..14; without current both start at 0.
        index[0] = std::clamp(current->first / 512 - 1, 0, kLast);
        index[1] = std::clamp(current->second / 512 - 1, 0, kLast);
    }
    int which = 0;
    // Reading stops at Enter or when keys yields nothing; other plain keys are ignored.
    while (auto key = keys()) {
        if (!key->extended) {
            if (key->code == 13) break;
            continue;
        }
        switch (key->code) {
        // Extended codes 75 and 77 (left and right arrows) cycle the active index with
        // wrap-around, and 72 and 80 (up and down) switch between the two.
        case 75: index[which] = index[which] == 0 ? kLast : index[which] - 1; break;
        case 77: index[which] = index[which] == kLast ? 0 : index[which] + 1; break;
        case 72:
        case 80: which = 1 - which; break;
        default: break;
        }
    }
    // Indexes become colour codes again: index 1 gives 1024.
    return {static_cast<int16_t>(512 * (index[0] + 1)), static_cast<int16_t>(512 * (index[1] + 1))};
}

void RecolourPicture(storage::Picture& picture, const ColourPair& colours) {
    for (auto& item : picture) {
        int c = item.Code;
        // Letters in the ranges isLetter accepts, digits, '&', short bonds, the super point and
        // codes 501 to 503 take the first colour; every other item takes the second, stored as its
        // code divided by 512.
        bool first = isLetter(c) || (c >= '0' && c <= '9') || c == '&' || storage::IsShortBondCode(c) ||
                     c == storage::kSuperPointCode || (c >= 501 && c <= 503);
        item.ColorIndex = static_cast<int16_t>((first ? colours.first : colours.second) / 512);
    }
}

} // namespace vexlon::structure
