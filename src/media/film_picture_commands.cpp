// The film picture commands: reading pictures and texts by name, picking
// fragments of the field, and placing a moving picture.
#include "media/film_editor.h"

#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/symbol_codes.h"
#include "storage/task_file.h"
#include "structure/display.h"

#include <algorithm>
#include <map>

namespace vexlon::media {

using storage::Picture;
using storage::PictureItem;

namespace {

// A code from 480 up is a long bond start only if an end item follows it.
bool isLongStart(const Picture& p, size_t i) { return p[i].Code >= 480 && i + 1 < p.size(); }
// Codes 256..267 and from 480 up are not nodes.
bool isSymbol(int code) { return (code >= 0 && code < 256) || (code >= 268 && code <= 479); }
// Packs a cell as 128 * x + y. Rows stay below 128 on the field, so each cell gets its own key:
// (3, 5) gives 389.
int cellOf(int x, int y) { return 128 * x + y; }
bool onField(int v) { return v >= kFieldFirst && v <= kFieldLast; }

// The end cells of a short bond (its symbol less 256 is d).
std::pair<int, int> shortBondEnds(const PictureItem& it) {
    // The codes come in groups of three: 0-2 horizontal, 3-5 the rising diagonal, 6-8 vertical,
    // and the rest the other diagonal. Both ends are neighbours of the bond's cell, so d = 4 at
    // (10, 10) gives (9, 11) and (11, 9).
    const int d = it.Code - storage::kShortBondFirst, x = it.X, y = it.Y;
    if (d <= 2) return {cellOf(x - 1, y), cellOf(x + 1, y)};
    if (d <= 5) return {cellOf(x - 1, y + 1), cellOf(x + 1, y - 1)};
    if (d <= 8) return {cellOf(x, y - 1), cellOf(x, y + 1)};
    return {cellOf(x + 1, y + 1), cellOf(x - 1, y - 1)};
}

} // namespace

// Collects plain keys up to Enter, with Backspace removing the last one and extended keys skipped.
// Only the first four characters count, padded with spaces: "AB" becomes "AB  ". An empty or
// unconvertible name gives nothing and no fault.
std::optional<int16_t> FilmEditor::readName(const KeyReader& keys) {
    message("  Имя ? ");
    std::string name;
    while (auto k = keys()) {
        if (k->extended) continue;
        if (k->code == kEnter) {
            std::string field = name.substr(0, std::min<size_t>(name.size(), 4));
            field.resize(4, ' ');
            storage::NameCode nc = storage::NameToCode(field);
            if (name.empty() || !nc.ok) return std::nullopt;
            return nc.code;
        }
        if (k->code == kBackspace) {
            if (!name.empty()) name.pop_back();
            continue;
        }
        name.push_back(static_cast<char>(k->code));
    }
    // Running out of keys is recorded as a fault without a status message.
    Faults.push_back("the keys ran out while a name was read");
    return std::nullopt;
}

void FilmEditor::ReadAndPlace(storage::BlockFile& slot, int16_t base, const KeyReader& keys) {
    std::optional<int16_t> code = readName(keys);
    if (!code) return;
    // A closed slot and a missing record end in the same fault.
    if (!slot.isOpen()) {
        fault("Нет записи с таким именем");
        return;
    }
    storage::CatalogHit hit = storage::FindRecord(slot, base, *code);
    if (!hit.found) {
        fault("Нет записи с таким именем");
        return;
    }
    // The record starts at base plus its catalog position, and its first block must be a structure
    // or a picture.
    const int16_t first = storage::add16(base, hit.position);
    const uint8_t kind = storage::RecordKind(slot.readBlockAt(first));
    if (kind != storage::kLetterStructure && kind != storage::kLetterPicture) {
        fault("Это не структура и не картинка");
        return;
    }
    // The file is put at the record's first block before ReadPicture. The picture is then anchored
    // and drawn, and Place takes the keys that follow.
    slot.seek(first);
    Picture moving = storage::ReadPicture(slot).items;
    Anchor(moving);
    DrawPicture(moving);
    Place(std::move(moving), keys);
}

// The picture is moved so that its topmost item in its leftmost column lands on the pivot. If it
// then sticks out of the field, picture and pivot shift back together, left and top first.
// Example: pivot (118, 5) and columns 0..4 with that item at (0, 2) give a shift of (118, 3), so
// columns 118..122; 122 > 120 then moves both 2 left, to columns 116..120 and pivot column 116.
void FilmEditor::Anchor(Picture& moving) {
    if (moving.empty()) return;
    EditorCursor& pivot = Working();
    int a = moving[0].X;
    for (const auto& it : moving) a = std::min<int>(a, it.X);
    int b = INT16_MAX;
    for (const auto& it : moving)
        if (it.X == a) b = std::min<int>(b, it.Y);
    auto shift = [&](int dx, int dy) {
        for (auto& it : moving) {
            it.X = static_cast<int16_t>(it.X + dx);
            it.Y = static_cast<int16_t>(it.Y + dy);
        }
    };
    shift(pivot.x - a, pivot.y - b);
    auto extent = [&](auto pick, bool least) {
        int v = pick(moving[0]);
        for (const auto& it : moving) v = least ? std::min(v, pick(it)) : std::max(v, pick(it));
        return v;
    };
    auto col = [](const PictureItem& it) { return static_cast<int>(it.X); };
    auto row = [](const PictureItem& it) { return static_cast<int>(it.Y); };
    auto movePivot = [&](int dx, int dy) {
        shift(dx, dy);
        pivot.x = static_cast<int16_t>(pivot.x + dx);
        pivot.y = static_cast<int16_t>(pivot.y + dy);
    };
    if (int lo = extent(col, true); lo < kFieldFirst) movePivot(kFieldFirst - lo, 0);
    if (int lo = extent(row, true); lo < kFieldFirst) movePivot(0, kFieldFirst - lo);
    if (int hi = extent(col, false); hi > kFieldLast) movePivot(kFieldLast - hi, 0);
    if (int hi = extent(row, false); hi > kFieldLast) movePivot(0, kFieldLast - hi);
}

void FilmEditor::ShowTextByName(storage::BlockFile& slot, int16_t base, const KeyReader& keys) {
    std::optional<int16_t> code = readName(keys);
    if (!code) return;
    storage::CatalogHit hit;
    if (slot.isOpen()) hit = storage::FindRecord(slot, base, *code);
    if (!hit.found) {
        fault("Текст не найден !");
        return;
    }
    // The lines start at base plus the catalog position. Without a ShowText handler they are read
    // and dropped.
    storage::TextLines lines = storage::ReadTextLines(slot, storage::add16(base, hit.position));
    if (ShowText) ShowText(lines);
}

// Classifies the field, seeds a selection by direction, and spreads it through bonds and row
// neighbours until nothing changes. It then adds loose bonds, splits Field into the fragment and
// the rest, and places the fragment.
void FilmEditor::PickAndPlace(uint8_t direction, const KeyReader& keys) {
    const int px = Working().x, py = Working().y;
    const size_t n = Field.size();
    // Nodes: symbol items by cell; bonds: their item(s) and end cells.
    std::multimap<int, size_t> nodesAt;
    std::vector<bool> isNode(n, false), partOfLong(n, false);
    // A short bond has one item and a long bond two; the ends are cellOf keys.
    struct Bond {
        std::vector<size_t> items;
        int end1, end2;
    };
    std::vector<Bond> bonds;
    for (size_t i = 0; i < n; ++i) {
        const PictureItem& it = Field[i];
        // The long bond's end item is consumed here, so it is never classified again.
        if (isLongStart(Field, i)) {
            bonds.push_back({{i, i + 1}, cellOf(it.X, it.Y), cellOf(Field[i + 1].X, Field[i + 1].Y)});
            partOfLong[i] = partOfLong[i + 1] = true;
            ++i;
        } else if (storage::IsShortBondCode(it.Code)) {
            auto [e1, e2] = shortBondEnds(it);
            bonds.push_back({{i}, e1, e2});
        } else if (isSymbol(it.Code)) {
            isNode[i] = true;
            nodesAt.insert({cellOf(it.X, it.Y), i});
        }
    }
    std::vector<bool> selected(n, false);
    // Up takes every node above the pivot row, plus those on the row from the pivot column
    // rightwards. Down does the same below. Left and Right take the pivot row up to or from the
    // pivot column, and 0 takes only the pivot cell. At pivot (10, 5), Up takes (3, 4) and (12, 5)
    // but not (8, 5).
    auto seed = [&](size_t i) {
        const PictureItem& it = Field[i];
        switch (direction) {
        case ext::Up: return it.Y < py || (it.Y == py && it.X >= px);
        case ext::Down: return it.Y > py || (it.Y == py && it.X >= px);
        case ext::Left: return it.Y == py && it.X <= px;
        case ext::Right: return it.Y == py && it.X >= px;
        default: return it.X == px && it.Y == py;
        }
    };
    bool any = false;
    for (size_t i = 0; i < n; ++i)
        if (isNode[i] && seed(i)) {
            selected[i] = true;
            any = true;
            // With 0 only the first node found on the pivot cell seeds the selection.
            if (direction == 0) break;
        }
    auto selectedAt = [&](int cell) {
        auto [lo, hi] = nodesAt.equal_range(cell);
        for (auto it = lo; it != hi; ++it)
            if (selected[it->second]) return true;
        return false;
    };
    auto selectAt = [&](int cell) {
        bool changed = false;
        auto [lo, hi] = nodesAt.equal_range(cell);
        for (auto it = lo; it != hi; ++it)
            if (!selected[it->second]) selected[it->second] = changed = true;
        return changed;
    };
    // Repeats while a pass selected a new node; since the selection only grows, the loop ends. A
    // bond with nodes at both ends, one of them selected, brings in every node at both ends and
    // its own items.
    for (bool changed = any; changed;) {
        changed = false;
        for (const Bond& b : bonds) {
            if (!nodesAt.count(b.end1) || !nodesAt.count(b.end2)) continue;
            if (selectedAt(b.end1) || selectedAt(b.end2)) {
                // selectAt is written first so that `||` never skips it once changed is already
                // true.
                changed = selectAt(b.end1) || changed;
                changed = selectAt(b.end2) || changed;
                for (size_t i : b.items) selected[i] = true;
            }
        }
        // Neighbours on a row are joined without a bond.
        for (size_t i = 0; i < n; ++i) {
            if (!isNode[i] || !selected[i]) continue;
            changed = selectAt(cellOf(Field[i].X - 1, Field[i].Y)) || changed;
            changed = selectAt(cellOf(Field[i].X + 1, Field[i].Y)) || changed;
        }
    }
    // Loose bonds go with a selected node at either end.
    for (const Bond& b : bonds) {
        // Checked only after the spread, so loose bonds never carry the selection further.
        const bool loose = !nodesAt.count(b.end1) || !nodesAt.count(b.end2);
        if (loose && (selectedAt(b.end1) || selectedAt(b.end2)))
            for (size_t i : b.items) selected[i] = true;
    }
    Picture moving, rest;
    // Both parts keep the field's order, and a long pair's two items are always selected together,
    // so pairs stay adjacent.
    for (size_t i = 0; i < n; ++i) (selected[i] ? moving : rest).push_back(Field[i]);
    // With nothing selected the field is left untouched.
    if (moving.empty()) {
        fault("Пустой подграф. Нечего сдвигать !");
        return;
    }
    // Field keeps only the rest while the fragment moves; it comes back only through Merge.
    Field.swap(rest);
    Place(std::move(moving), keys);
}

// Whatever occupies each moving item's place is removed from Field first: long bonds by both ends
// ('D'), short bonds by cell and code ('T'), and anything else by cell ('S'). Then the moving
// items are appended and drawn. `moving` itself is not changed, so Place can merge the same
// picture again.
void FilmEditor::Merge(const Picture& moving) {
    for (size_t i = 0; i < moving.size(); ++i) {
        const PictureItem& it = moving[i];
        const int16_t cell = structure::PackCell(it.X, it.Y);
        if (isLongStart(moving, i)) {
            structure::FindAndRemovePictureItem(state_, Field, 'D', cell,
                                                structure::PackCell(moving[i + 1].X, moving[i + 1].Y), 0, true);
            ++i;
        } else if (storage::IsShortBondCode(it.Code)) {
            structure::FindAndRemovePictureItem(state_, Field, 'T', cell, 0, it.Code, true);
        } else {
            structure::FindAndRemovePictureItem(state_, Field, 'S', cell, 0, 0, true);
        }
    }
    Field.insert(Field.end(), moving.begin(), moving.end());
    DrawPicture(moving);
}

void FilmEditor::Place(Picture moving, const KeyReader& keys) {
    EditorCursor& pivot = Working();
    int step = 1;
    bool moved = false;
    // Stays true unless the picture is accepted or cancelled, so running out of keys leaves it
    // set.
    PlacementOpen = true;
    while (auto next = keys()) {
        EngineKey k = *next;
        // F10 does nothing during a placement.
        if (k.extended && k.code == ext::F10) continue;
        if (!k.extended && k.code == kTab) {
            // A Tab stands for the key after it: two make one Tab.
            auto after = keys();
            if (!after) break;
            k = *after;
            if (!k.extended && k.code == kTab) {
                // Two Tabs drop the picture, and the screen is rebuilt from Field; nothing of the
                // picture goes back into it.
                ErasePicture(moving);
                moving.clear();
                if (state_.Display) state_.Display->Clear();
                DrawPicture(Field);
                PlacementOpen = false;
                return;
            }
        }
        // The picture moves by `step` only if every item stays within 1..120; otherwise it stays
        // where it was but is still redrawn.
        if (k.extended && (k.code == ext::Up || k.code == ext::Down || k.code == ext::Left || k.code == ext::Right)) {
            const int dx = k.code == ext::Left ? -step : k.code == ext::Right ? step : 0;
            const int dy = k.code == ext::Up ? -step : k.code == ext::Down ? step : 0;
            bool fits = true;
            for (const auto& it : moving) fits = fits && onField(it.X + dx) && onField(it.Y + dy);
            ErasePicture(moving);
            if (fits) {
                for (auto& it : moving) {
                    it.X = static_cast<int16_t>(it.X + dx);
                    it.Y = static_cast<int16_t>(it.Y + dy);
                }
                // The pivot follows only while it stays on the field itself: with step 3 and pivot
                // column 3, Left moves the picture but not the pivot.
                if ((dx < 0 && step < pivot.x) || (dx > 0 && pivot.x + dx <= kFieldLast)) pivot.x = static_cast<int16_t>(pivot.x + dx);
                if ((dy < 0 && step < pivot.y) || (dy > 0 && pivot.y + dy <= kFieldLast)) pivot.y = static_cast<int16_t>(pivot.y + dy);
                moved = true;
            }
            // What the picture passed over shows again.
            DrawPicture(Field);
            DrawPicture(moving);
            continue;
        }
        // Digits 1..9 set the step; the message shows only after the picture has moved once.
        if (!k.extended && k.code >= '1' && k.code <= '9') {
            step = k.code - '0';
            if (moved) message("Смена шага");
            continue;
        }
        // Plain letters are upper-cased and extended keys become 0. An extended key other than an
        // arrow or F10 therefore reaches the accept at the end.
        const uint8_t c = k.extended ? 0 : (k.code >= 'a' && k.code <= 'z' ? static_cast<uint8_t>(k.code - 32) : k.code);
        if (c == 'V') {
            ErasePicture(moving);
            // The picture turns about the pivot. A failure is only recorded in Faults, with no
            // status message.
            if (!structure::TurnPicture(state_, moving, 'V', pivot.x, pivot.y))
                Faults.push_back("Вращаем. граф выходит за гран. поля");
            DrawPicture(Field);
            DrawPicture(moving);
            continue;
        }
        // D merges a copy and keeps the picture moving, so the same picture can be stamped several
        // times.
        if (c == 'D') {
            if (moving.empty()) fault("Пустой фрагмент  !!!");
            else Merge(moving);
            continue;
        }
        if (c == 'C') {
            // The chosen pair is kept in Recolour and offered as the starting pair next time.
            Recolour = structure::ChooseColours(keys, Recolour);
            structure::RecolourPicture(moving, Recolour);
            DrawPicture(moving);
            continue;
        }
        // Only in engine mode 2. L swaps 65..90 with 97..122. R swaps 128..143 with 160..175 and
        // 144..159 with 224..239; other codes stay.
        if ((c == 'L' || c == 'R') && state_.EngineMode == 2) {
            for (auto& it : moving) {
                int s = it.Code;
                if (c == 'L') {
                    if (s >= 65 && s <= 90) s += 32;
                    else if (s >= 97 && s <= 122) s -= 32;
                } else {
                    if (s >= 128 && s <= 143) s += 32;
                    else if (s >= 160 && s <= 175) s -= 32;
                    else if (s >= 144 && s <= 159) s += 80;
                    else if (s >= 224 && s <= 239) s -= 80;
                }
                it.Code = static_cast<int16_t>(s);
            }
            DrawPicture(moving);
            continue;
        }
        // In other engine modes L and R do nothing.
        if (c == 'L' || c == 'R') continue;
        // Any other key accepts the picture: it is merged into the field and the placement closes.
        // The key itself is used up.
        Merge(moving);
        PlacementOpen = false;
        return;
    }
    // The keys ran out in the middle of a placement: nothing is accepted.
    ErasePicture(moving);
}

} // namespace vexlon::media
