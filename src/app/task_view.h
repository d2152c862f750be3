#pragma once
// What the engine shows goes to these interfaces: the main window implements
// them with its panes, status bar, error log and answer grid; the
// command-line tool and the tests implement them without widgets. Texts are
// in the window code page (CP1251).
#include "grid/picture.h"
#include "storage/engine_views.h"
#include "storage/text_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexlon::app {

// The record behind something the engine shows.
struct ShownRecord {
    int16_t kind = 0;        // the kind of the dialog vertex that names it
    std::string name;        // record name, trimmed
    int16_t block = 0;       // first block of the record
    bool systemLibrary = false;
};

// A grid-and-text pane: a picture above a text.
class TaskPane {
public:
    virtual ~TaskPane() = default;
    virtual void ClearText() = 0;
    virtual void ClearGrid() = 0;
    // The lines as read, a first "@" line being the text's mark.
    virtual void LoadText(const storage::TextLines& lines, const ShownRecord& record) = 0;
    virtual void ShowPicture(const grid::Picture& picture, const ShownRecord& record) = 0;
    // The pane's grid as the engine's display (marks of the checks, films);
    // none when the pane does not offer one.
    virtual storage::EngineDisplay* GridDisplay() { return nullptr; }
};

class StatusBarView {
public:
    virtual ~StatusBarView() = default;
    // Panel 0 holds messages, panel 3 the mark.
    virtual void SetPanelText(int panel, const std::string& text) = 0;
    // The text of the bar's single-panel mode (never seen while the panels show).
    virtual void SetSimpleText(const std::string& text) = 0;
};

class ErrorLogView {
public:
    virtual ~ErrorLogView() = default;
    // `cell` is column + row * 256 of the symbol the message concerns.
    virtual void Add(const std::string& text, std::optional<int> cell) = 0;
    // Makes the log's panel visible.
    virtual void Reveal() = 0;
};

// The answer grid as the receiver of structure masks.
class MaskGridView {
public:
    virtual ~MaskGridView() = default;
    virtual void SetUseMask(bool on) = 0;
    virtual void LoadMask(const std::vector<uint8_t>& gridStream) = 0;
};

// Questions and information boxes to the user.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual void Inform(const std::string& text) = 0;
};

// Spectra, films and melodies named by the dialog.
class MediaView {
public:
    virtual ~MediaView() = default;
    virtual void ShowSpectrum(const ShownRecord& record) = 0;
    // `byteOffset` is the block number times 64 in the file that holds the film.
    virtual void PlayFilm(const ShownRecord& record, long byteOffset) = 0;
    virtual void PlayMusic(const ShownRecord& record) = 0;
};

} // namespace vexlon::app
