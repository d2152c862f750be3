#pragma once
// What a dialog run shows and asks goes through these interfaces: the task
// adapter implements them for the window, the command-line tool and the
// tests. Texts are in the window code page (CP1251).
#include "storage/engine_state.h"
#include "storage/engine_views.h"
#include "storage/picture.h"
#include "storage/text_record.h"

#include <cstdint>
#include <string>

namespace vexlon::dialog {

struct DialogVertex;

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
    virtual void ShowPicture(const storage::Picture& picture, const ShownRecord& record) = 0;
    // The pane's grid as the engine's display (marks of the checks, films);
    // none when the pane does not offer one.
    virtual storage::EngineDisplay* GridDisplay() { return nullptr; }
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

// The side of the task adapter that a run and its judging call.
class RunView {
public:
    static constexpr uint8_t kConditionsPane = 0;
    static constexpr uint8_t kErrorsPane = 1;

    virtual ~RunView() = default;
    virtual void SelectPane(uint8_t pane) = 0;
    // The pane the run writes into, none when it is not wired.
    virtual TaskPane* CurrentPane() const = 0;
    virtual MediaView* Media() const = 0;
    // A yes/no question; an unanswered one is a No.
    virtual bool Ask(const std::string& question) = 0;
    // Lays the mask of the record at `block` over the answer grid, if any.
    virtual void ChooseMask(int32_t block) = 0;
    // Counts an answer (none for an unrecognised one) towards the mark.
    virtual void RecordAnswer(storage::EngineState& state, const DialogVertex* answer) = 0;
};

} // namespace vexlon::dialog
