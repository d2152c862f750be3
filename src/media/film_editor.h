#pragma once
// The engine's keyboard structure editor as films drive it: two cursors,
// alphabets, digit modes, automatic moves, colours, the background mode,
// short, long and directed bonds, and the picture commands that read,
// pick, move, turn, copy and recolour pictures on the drawing field.
#include "media/film_keys.h"
#include "storage/engine_state.h"
#include "storage/picture.h"
#include "storage/text_record.h"
#include "structure/picture_operations.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vexlon::media {

using structure::KeyReader;

// The engine screen the cursors start on: 640 by 480 pixels, 8 by 8 cells.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFieldFirst = 1;
constexpr int kFieldLast = 120;

struct EditorCursor {
    int16_t x = 1;
    int16_t y = 1;
    bool operator==(const EditorCursor& o) const { return x == o.x && y == o.y; }
};

// What the editor keeps between films; a film saves it and puts it back.
struct EditorSettings {
    std::array<EditorCursor, 2> cursors{};
    int working = 0;          // 0: cursor 1, 1: cursor 2
    int16_t background = 0;   // background colour number of window 2
    int16_t colour1 = 1024;   // colour words (palette index times 512)
    int16_t colour2 = 2048;
    int window = 1;           // 1 the lower, 2 the upper screen window
    bool operator==(const EditorSettings& o) const = default;
};

enum class DigitMode : char { Symbols = '1', ShortBonds = 'K', LongBonds = 'D', DirectedBonds = 'N' };

class FilmEditor {
public:
    explicit FilmEditor(storage::EngineState& state);

    // How the editor loop ended.
    enum class End { F8, AltT, KeysRanOut };

    // The editor loop: sets the cursors and modes up, draws the field and
    // takes keys until F8 or Alt+T (in a film) or until the keys run out.
    End Run(const KeyReader& keys);

    // A text read by name, for the current pane.
    std::function<void(const storage::TextLines&)> ShowText;

    storage::EngineState& State() { return state_; }

    EditorSettings settings;
    storage::Picture Field;      // the field picture, long bonds as start, end pairs
    bool InFilm = true;          // editor mode 5
    bool PseudoAlphabet = false;
    DigitMode Digits = DigitMode::ShortBonds;
    bool SuperPoint = true;
    int AutoDx = 0, AutoDy = 0;  // the automatic move, 0, 0 when off
    structure::ColourPair Recolour{1024, 2048};

    // Failures the commands met (their messages, UTF-8), for the checks of
    // problem sources: a film that meets one leaves the field in error.
    std::vector<std::string> Faults;
    bool PlacementOpen = false;  // a moving picture not yet accepted when the keys ran out

    EditorCursor& Working() { return settings.cursors[static_cast<size_t>(settings.working)]; }
    const EditorCursor& Working() const { return settings.cursors[static_cast<size_t>(settings.working)]; }

    // ---- Pieces of the loop, public for the tests ----
    // One key of the dispatcher; false when the loop ends.
    bool Dispatch(EngineKey key, const KeyReader& keys, End& end);
    // The picture item a key places (symbol and colour index).
    storage::PictureItem SymbolItem(uint8_t key) const;
    // Reads a picture of a section by name and places it; `slot` and
    // `base` name the catalog.
    void ReadAndPlace(storage::BlockFile& slot, int16_t base, const KeyReader& keys);
    void ShowTextByName(storage::BlockFile& slot, int16_t base, const KeyReader& keys);
    // Picks the fragment given by an arrow key (72, 80, 75, 77) or, with 0,
    // the node at the pivot; then places it.
    void PickAndPlace(uint8_t direction, const KeyReader& keys);
    // Places `moving` with the keys that follow; the pivot is the working cursor.
    void Place(storage::Picture moving, const KeyReader& keys);
    void Merge(const storage::Picture& moving);
    // Anchors a read picture at the pivot and brings it into the field.
    void Anchor(storage::Picture& moving);

    // Drawing: symbols, short bonds and long bonds of a picture.
    void DrawPicture(const storage::Picture& picture);
    void ErasePicture(const storage::Picture& picture);

private:
    void message(const char* utf8);
    void fault(const char* utf8);
    void advance();
    void placeSymbol(uint8_t key);
    void placeShortBond(int multiplicity);
    void placeLongBond(int kind);
    bool askYesNo(const char* utf8, const KeyReader& keys);
    void backgroundMode(const KeyReader& keys);
    void functionTwo(const KeyReader& keys);
    void readCommand(const KeyReader& keys);
    std::optional<int16_t> readName(const KeyReader& keys);
    void drawItem(const storage::PictureItem& item, bool erase);

    storage::EngineState& state_;
    EngineKey previous_{};
    bool lastWasLongBond_ = false;
};

} // namespace vexlon::media
