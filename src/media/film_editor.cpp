// The dispatcher of the keyboard structure editor: cursors, alphabets,
// digit modes, colours and bonds. The picture commands are in
// film_picture_commands.cpp.
#include "media/film_editor.h"

#include "storage/codepage.h"
#include "storage/symbol_codes.h"
#include "structure/display.h"

#include <algorithm>

namespace vexlon::media {

using storage::PictureItem;

// Both cursors start on row 480 / 16 = 30, cursor 1 at column 640 / 24 = 26 and cursor 2 at column
// 640 / 12 = 53 (integer division); Run puts them there again on every run.
FilmEditor::FilmEditor(storage::EngineState& state) : state_(state) {
    settings.cursors[0] = {kScreenWidth / 24, kScreenHeight / 16};
    settings.cursors[1] = {kScreenWidth / 12, kScreenHeight / 16};
}

// Every status text goes through here, converted from UTF-8 to the engine's code page before
// ShowStatus sees it.
void FilmEditor::message(const char* utf8) { state_.ShowStatus(storage::Cp866(utf8), 0, false, 0); }

// A fault is both shown on the status line and kept in Faults, so a failing command stays visible
// to the checks after the film ends.
void FilmEditor::fault(const char* utf8) {
    message(utf8);
    Faults.push_back(utf8);
}

// Every run resets the cursors, the working cursor, the alphabet, the digit mode, the super point,
// the automatic move and both colour pairs. Field, settings.window and settings.background are
// left as they were, so a film starts from fixed modes but on the field the last run left.
FilmEditor::End FilmEditor::Run(const KeyReader& keys) {
    settings.cursors[0] = {kScreenWidth / 24, kScreenHeight / 16};
    settings.cursors[1] = {kScreenWidth / 12, kScreenHeight / 16};
    settings.working = 0;
    PseudoAlphabet = false;
    Digits = DigitMode::ShortBonds;
    SuperPoint = true;
    AutoDx = AutoDy = 0;
    settings.colour1 = 1024;
    settings.colour2 = 2048;
    Recolour = {1024, 2048};
    previous_ = {};
    lastWasLongBond_ = false;
    // The field is drawn before the first key, so a picture left by an earlier run shows at once.
    DrawPicture(Field);
    End end = End::KeysRanOut;
    // Dispatch gets the same reader, so commands that need more keys (names, Y/N answers,
    // placements) take them from this stream. The loop stops when Dispatch returns false, with
    // `end` set by it, or when the reader gives nothing.
    while (auto key = keys()) {
        if (!Dispatch(*key, keys, end)) return end;
    }
    return End::KeysRanOut;
}

namespace {
// Keeps a coordinate in 1..120: Left at x = 1 gives 0, which comes back as 1, so the cursor stays
// on the edge.
int16_t clampField(int v) { return static_cast<int16_t>(std::clamp(v, kFieldFirst, kFieldLast)); }
// Only the plain keys '1' to '3' count; an extended key with the same codes is not a digit.
bool isDigitKey(EngineKey k) { return !k.extended && k.code >= '1' && k.code <= '3'; }
// Upper-cases ASCII letters only; bytes from 128 up pass unchanged.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
} // namespace

bool FilmEditor::Dispatch(EngineKey key, const KeyReader& keys, End& end) {
    // Worked out before previous_ and the flag are overwritten. In long bond mode '2' places a
    // bond, a second '2' removes it and places none, and a third places it again, because the
    // second one leaves lastWasLongBond_ false.
    const bool bondRepeat = lastWasLongBond_ && isDigitKey(key) && !previous_.extended && previous_.code == key.code;
    // Cleared for every key, so any other key between two equal digits breaks the repeat.
    lastWasLongBond_ = false;
    previous_ = key;
    EditorCursor& c = Working();
    // Every branch of this switch returns, so an extended key never reaches the plain key handling
    // below.
    if (key.extended) {
        switch (key.code) {
        case ext::F8:
            // Outside a film, F8 only asks and shows messages; the loop goes on either way.
            if (InFilm) {
                message("Кончили создание \"мультика\"");
                end = End::F8;
                return false;
            }
            if (askYesNo("Создаем \"мультик\"  ? (Y/N)", keys)) {
                message("Начали создание \"мультика\"");
                message("Коэфф. преобраз. времени = 1.0");
            }
            return true;
        // Alt+T ends the loop only in a film and is ignored otherwise.
        case ext::AltT:
            if (InFilm) {
                end = End::AltT;
                return false;
            }
            return true;
        case ext::Home: message("Конец создания \"фильма\" - F8"); return true;
        // The arrows move the working cursor one cell, clamped to the field.
        case ext::Up: c.y = clampField(c.y - 1); return true;
        case ext::Down: c.y = clampField(c.y + 1); return true;
        case ext::Left: c.x = clampField(c.x - 1); return true;
        case ext::Right: c.x = clampField(c.x + 1); return true;
        case ext::F3:
            message("Смена рабочего курсора");
            // Flips the working cursor between index 0 and 1.
            settings.working = 1 - settings.working;
            return true;
        case ext::AltZ:
            PseudoAlphabet = !PseudoAlphabet;
            message(PseudoAlphabet ? "Установили псевдоалфавит" : "Установили нормальный алфавит");
            return true;
        case ext::AltS:
            state_.SoundOn = !state_.SoundOn;
            message(state_.SoundOn ? "Включили звук" : "Отключили звук");
            return true;
        // Keys are swallowed up to a Space, or until the keys run out. Then the display is cleared
        // and the field redrawn.
        case ext::F5:
            while (auto k = keys())
                if (!k->extended && k->code == kSpace) break;
            if (state_.Display) state_.Display->Clear();
            DrawPicture(Field);
            return true;
        case ext::F2: functionTwo(keys); return true;
        // F10 keys are skipped. The first other key decides: an arrow code picks the fragment in
        // that direction and places it, and any other key ends F4 with nothing done.
        case ext::F4: {
            while (auto k = keys()) {
                if (k->extended && k->code == ext::F10) continue;
                uint8_t code = k->code;
                bool arrow = code == ext::Up || code == ext::Down || code == ext::Left || code == ext::Right;
                // The plain letters H, K, M and P share the arrow keys' codes.
                if (arrow) PickAndPlace(code, keys);
                break;
            }
            return true;
        }
        case ext::F6: message("Вызов редактора ИК- или УФ- спектров"); return true;
        case ext::F9: message("Работайте с программой MUSIC"); return true;
        case ext::AltF:
            if (askYesNo("Создаем \"мультик\"  ? (Y/N)", keys)) {
                message("Продолжение \"мультика\"");
                message("Коэфф. преобраз. времени = 1.0");
            }
            return true;
        case ext::F7:
        case ext::PgDn:
        case ext::AltD:
        // These keys only ask a Y/N question; the answer changes nothing here.
        case ext::AltV: askYesNo("(Y/N) ?", keys); return true;
        default: return true;
        }
    }
    switch (key.code) {
    // Enter goes to column 1 of the next row, which is clamped at the last row.
    case kEnter:
        c.x = kFieldFirst;
        c.y = clampField(c.y + 1);
        return true;
    case kSpace: advance(); return true;
    // Tab hands the following keys to the background mode until it returns.
    case kTab: backgroundMode(keys); return true;
    default: break;
    }
    // In Symbols mode the digits skip this block and are placed as symbols like any other
    // printable key.
    if (isDigitKey(key) && Digits != DigitMode::Symbols) {
        const int m = key.code - '0';
        if (Digits == DigitMode::ShortBonds) {
            placeShortBond(m);
        } else {
            // The sign carries the mode: '2' gives kind 2 for a long bond and -2 for a directed
            // one.
            const int kind = Digits == DigitMode::LongBonds ? m : -m;
            const EditorCursor a = settings.cursors[0], b = settings.cursors[1];
            // Any 'D' item between the two cursors goes first, so a new bond replaces the old one
            // instead of lying over it.
            structure::FindAndRemovePictureItem(state_, Field, 'D', structure::PackCell(a.x, a.y),
                                                structure::PackCell(b.x, b.y), 0, true);
            // The same digit at once takes the bond away again.
            if (!bondRepeat) {
                placeLongBond(kind);
                lastWasLongBond_ = true;
            }
        }
        return true;
    }
    // Control codes below Space that were not handled above are dropped.
    if (key.code > kSpace) placeSymbol(key.code);
    return true;
}

// Without an automatic move the cursor steps one column right; with one it steps by AutoDx and
// AutoDy. Both are clamped, so at the edge the cursor stays put.
void FilmEditor::advance() {
    EditorCursor& c = Working();
    if (AutoDx == 0 && AutoDy == 0) {
        c.x = clampField(c.x + 1);
    } else {
        c.x = clampField(c.x + AutoDx);
        c.y = clampField(c.y + AutoDy);
    }
}

PictureItem FilmEditor::SymbolItem(uint8_t key) const {
    int symbol = key;
    int16_t colour;
    // In the pseudo alphabet, bytes below 128 keep their code with colour 1, and higher bytes are
    // shifted by 128 (130 becomes 258) with colour 2.
    if (PseudoAlphabet) {
        if (key < 128) {
            colour = settings.colour1;
        } else {
            symbol = key + 128;
            colour = settings.colour2;
        }
    } else if (SuperPoint && (key == '`' || key == '~' || key == 154 || key == 234)) {
        symbol = storage::kSuperPointCode;
        colour = settings.colour1;
    } else {
        // Codes 64..122, the digits and '&' take colour 1; everything else takes colour 2.
        const bool first = (key >= 64 && key <= 122) || (key >= '0' && key <= '9') || key == '&';
        colour = first ? settings.colour1 : settings.colour2;
    }
    PictureItem item;
    item.Code = static_cast<int16_t>(symbol);
    // Colour words are palette index times 512: colour 1024 gives index 2, and 2048 gives index 4.
    item.ColorIndex = static_cast<int16_t>(colour / 512);
    item.X = Working().x;
    item.Y = Working().y;
    return item;
}

void FilmEditor::placeSymbol(uint8_t key) {
    PictureItem item = SymbolItem(key);
    // A symbol takes the place of whatever stood on its cell.
    structure::FindAndRemovePictureItem(state_, Field, 'S', structure::PackCell(item.X, item.Y), 0, 0, true);
    // Appended after the removal, so the cell holds only the new symbol. It is drawn at once and
    // the cursor moves on.
    Field.push_back(item);
    drawItem(item, false);
    advance();
}

void FilmEditor::placeShortBond(int multiplicity) {
    // The bond runs along the automatic move: vertical for up and down,
    // rising or falling for the diagonals, horizontal otherwise.
    int direction = 0;
    if (AutoDx == 0 && AutoDy != 0) direction = 2;
    else if (AutoDx != 0 && AutoDy != 0) direction = (AutoDx > 0) == (AutoDy < 0) ? 1 : 3;
    PictureItem item;
    // Each direction owns three consecutive codes, one per multiplicity. For example, AutoDx = 1
    // and AutoDy = -1 give direction 1, and a double bond then takes kShortBondFirst + 3 * 1 + 1.
    item.Code = static_cast<int16_t>(storage::kShortBondFirst + 3 * direction + multiplicity - 1);
    item.ColorIndex = static_cast<int16_t>(settings.colour1 / 512);
    item.X = Working().x;
    item.Y = Working().y;
    structure::FindAndRemovePictureItem(state_, Field, 'S', structure::PackCell(item.X, item.Y), 0, 0, true);
    Field.push_back(item);
    drawItem(item, false);
    advance();
}

void FilmEditor::placeLongBond(int kind) {
    const EditorCursor a = settings.cursors[0], b = settings.cursors[1];
    // Both cursors on one cell give no bond.
    if (a == b) return;
    PictureItem start;
    start.Code = static_cast<int16_t>(storage::kLongBondBase + kind);
    // Long bonds (positive kind) take colour 1, and directed ones (negative) take colour 2.
    start.ColorIndex = static_cast<int16_t>((kind > 0 ? settings.colour1 : settings.colour2) / 512);
    start.X = a.x;
    start.Y = a.y;
    PictureItem finish = start;
    finish.X = b.x;
    finish.Y = b.y;
    // Start and end go in back to back, start at cursor 1 and end at cursor 2. DrawPicture and the
    // picture commands rely on this pair order.
    Field.push_back(start);
    Field.push_back(finish);
    // The kind goes to DrawLine as a signed byte reinterpreted, so -2 arrives as 254.
    if (state_.Display)
        state_.Display->DrawLine(a.x, a.y, b.x, b.y, structure::ColorOfIndex(state_, start.ColorIndex),
                                 static_cast<uint8_t>(static_cast<int8_t>(kind)));
}

// Writes the question to the console and to the status line, then reads exactly one key. Only a
// plain 'Y' or 'y' is yes; an extended key or running out of keys is no.
bool FilmEditor::askYesNo(const char* utf8, const KeyReader& keys) {
    state_.ConsoleWriteLine(storage::Cp866(utf8));
    message(utf8);
    auto k = keys();
    return k && !k->extended && upper(k->code) == 'Y';
}

// Extended keys are ignored. Enter leaves. Tab empties the field and the display and leaves. '+'
// and '-' change the background by one within 0..15, but only in window 2; in window 1 they are a
// fault and the mode goes on. Other keys are ignored.
void FilmEditor::backgroundMode(const KeyReader& keys) {
    while (auto k = keys()) {
        if (k->extended) continue;
        if (k->code == kEnter) return;
        if (k->code == kTab) {
            Field.clear();
            if (state_.Display) state_.Display->Clear();
            return;
        }
        if (k->code == '+' || k->code == '-') {
            if (settings.window != 2) {
                fault("Фон задается в окне 2");
                continue;
            }
            settings.background = static_cast<int16_t>(std::clamp(settings.background + (k->code == '+' ? 1 : -1), 0, 15));
        }
    }
}

// F2 takes exactly one more key; running out of keys does nothing.
void FilmEditor::functionTwo(const KeyReader& keys) {
    auto k = keys();
    if (!k) return;
    if (k->extended) {
        switch (k->code) {
        case ext::Up: case ext::Down: case ext::Left: case ext::Right: {
            int dx = k->code == ext::Left ? -1 : k->code == ext::Right ? 1 : 0;
            int dy = k->code == ext::Up ? -1 : k->code == ext::Down ? 1 : 0;
            // Pressing the arrow of the current automatic move again switches it off (0, 0).
            if (AutoDx == dx && AutoDy == dy) AutoDx = AutoDy = 0;
            else AutoDx = dx, AutoDy = dy;
            return;
        }
        case ext::PgUp:
            // The window is set either way; the message only says it was set already.
            if (settings.window == 2) message("Вы итак в верхнем окне");
            settings.window = 2;
            return;
        case ext::PgDn:
            if (settings.window == 1) message("Вы итак в нижнем окне");
            settings.window = 1;
            return;
        default: return;
        }
    }
    // Letters are compared upper-cased, so 'k' and 'K' are the same command.
    switch (upper(k->code)) {
    case '1': Digits = DigitMode::Symbols; message("Установ. 1 2 3 на символы"); return;
    case 'K': Digits = DigitMode::ShortBonds; message("Установ. 1 2 3 на короткие связи"); return;
    case 'D': Digits = DigitMode::LongBonds; message("Установ. 1 2 3 на длинные связи"); return;
    case 'N': Digits = DigitMode::DirectedBonds; message("Установ. 1 2 3 на направл. связи"); return;
    case 'I':
        // Only the positions swap; `working` keeps its index, so the working cursor now stands
        // where the other one was.
        std::swap(settings.cursors[0], settings.cursors[1]);
        message("Перестановка курсоров местами");
        return;
    case '`':
    case '~':
        SuperPoint = !SuperPoint;
        message(SuperPoint ? "Установили режим \"суперточки\"" : "Отменили режим \"суперточки\"");
        return;
    case 'C': {
        // ChooseColours reads its keys from the same stream.
        structure::ColourPair p = structure::ChooseColours(keys);
        settings.colour1 = p.first;
        settings.colour2 = p.second;
        return;
    }
    case 'F': ReadAndPlace(state_.LibObjects, state_.LibThirdBase, keys); return;
    case 'R': readCommand(keys); return;
    case 'P': PickAndPlace(0, keys); return;
    case 'G': {
        // The whole field becomes the moving picture and Field is left empty, so the placement
        // moves everything.
        storage::Picture whole;
        whole.swap(Field);
        Place(std::move(whole), keys);
        return;
    }
    // These keys only ask a Y/N question and change nothing.
    case '+': case '=': case '-': case 'B': case 'O': case 'S': case 'T': case 'W': case 'Z': case '\\':
        askYesNo("(Y/N) ?", keys);
        return;
    default: return;
    }
}

// F10 is skipped and any other extended key cancels. The first plain letter picks the catalog, and
// an unknown letter cancels. 'R' does nothing while the work library is closed.
void FilmEditor::readCommand(const KeyReader& keys) {
    while (auto k = keys()) {
        if (k->extended) {
            if (k->code == ext::F10) continue;
            return;
        }
        switch (upper(k->code)) {
        case 'F': ReadAndPlace(state_.LibObjects, state_.LibThirdBase, keys); return;
        case 'K': ReadAndPlace(state_.LibObjects, state_.LibObjectBase, keys); return;
        case 'S': ReadAndPlace(state_.TaskMain, state_.TaskSBase, keys); return;
        case 'R':
            if (state_.WorkLibOpen) ReadAndPlace(state_.WorkLib, state_.WorkLibBase, keys);
            return;
        case 'E': ShowTextByName(state_.LibTexts, state_.LibTextBase, keys); return;
        case 'T': ShowTextByName(state_.TaskTexts, state_.TaskTBase, keys); return;
        default: return;
        }
    }
}

// Nothing is drawn without a display, or when the item lies left of or above the display's origin.
void FilmEditor::drawItem(const PictureItem& item, bool erase) {
    storage::EngineDisplay* d = state_.Display;
    if (!d) return;
    if (item.X < d->OriginX() || item.Y < d->OriginY()) return;
    // Short bonds are lines through their cell and go to structure::DrawItem. Everything else is
    // one cell: erasing writes code 0 with colour 0.
    if (storage::IsShortBondCode(item.Code)) {
        if (!erase) {
            structure::DrawItem(state_, item);
            return;
        }
        PictureItem blank = item;
        blank.Code = storage::kShortBondLast + 1; // erases the lines through the cell, draws nothing
        structure::DrawItem(state_, blank);
        return;
    }
    // Glyphs and super points are cells too.
    if (erase) d->SetCell(item.X, item.Y, 0, 0);
    else d->SetCell(item.X, item.Y, storage::EngineCodeToGrid(item.Code), structure::ColorOfIndex(state_, item.ColorIndex));
}

// A code from 480 up starts a long bond: the next item is its end, and a line joins the two with
// the code less 500 as its style byte. The pair is taken together, and a start with no end after
// it is skipped. Without a display, lines are skipped and drawItem returns at once.
void FilmEditor::DrawPicture(const storage::Picture& picture) {
    for (size_t i = 0; i < picture.size(); ++i) {
        const PictureItem& it = picture[i];
        if (it.Code >= 480) {
            if (i + 1 < picture.size() && state_.Display) {
                const PictureItem& e = picture[i + 1];
                state_.Display->DrawLine(it.X, it.Y, e.X, e.Y, structure::ColorOfIndex(state_, it.ColorIndex),
                                         static_cast<uint8_t>(static_cast<int8_t>(it.Code - 500)));
            }
            ++i;
            continue;
        }
        drawItem(it, false);
    }
}

// Mirrors DrawPicture: long bond pairs are taken together and their lines erased, and every other
// item is erased through drawItem.
void FilmEditor::ErasePicture(const storage::Picture& picture) {
    for (size_t i = 0; i < picture.size(); ++i) {
        const PictureItem& it = picture[i];
        if (it.Code >= 480) {
            if (i + 1 < picture.size() && state_.Display)
                state_.Display->EraseLine(it.X, it.Y, picture[i + 1].X, picture[i + 1].Y);
            ++i;
            continue;
        }
        drawItem(it, true);
    }
}

} // namespace vexlon::media
