#pragma once
// Plays film records into the keyboard structure editor: the start and end
// notices, the marker check, the pause before every key at the speed chosen
// in the main window, and the stop when the animating flag is cleared.
#include "media/film_editor.h"
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <filesystem>
#include <string>

namespace vexlon::media {

// The task adapter's side of a film, with the clock: the window waits with
// its events processed, tools and tests record or skip the waits.
class FilmHost {
public:
    virtual ~FilmHost() = default;
    virtual void AnimationStarted() = 0;
    virtual void AnimationFinished() = 0;
    virtual bool Animating() const = 0;
    // Read before every key: a change takes effect at the next one.
    virtual double SpeedFactor() const = 0;
    virtual void ProcessEvents() {}
    // Waits the pause before a key; may return early once the animating
    // flag is cleared.
    virtual void Wait(int milliseconds) = 0;
    // Restarts the pause clock (the time since the last key).
    virtual void RestartClock() {}
    // Before each key byte after the first, and once when the editor loop
    // has ended: what the keys before it drew is complete.
    virtual void StepDone() {}
    // A text shown by name from a film, for the current pane.
    virtual void ShowText(const storage::TextLines&) {}
};

// Plays at once, for tools and checks: no waits, the flag never cleared.
class HeadlessFilmHost : public FilmHost {
public:
    void AnimationStarted() override { animating = true; }
    void AnimationFinished() override { animating = false; }
    bool Animating() const override { return animating; }
    double SpeedFactor() const override { return 0; }
    void Wait(int) override {}
    bool animating = false;
};

// What one film did, for the checks of problem sources.
struct FilmReport {
    enum class Result { Played, Missing, NotAFilm, Busy } result = Result::Played;
    FilmEditor::End end = FilmEditor::End::KeysRanOut;
    int keys = 0;                   // key bytes handed to the editor
    std::vector<std::string> faults; // failures met by the editor's commands
    bool placementOpen = false;
};

class FilmPlayer {
public:
    FilmPlayer(storage::EngineState& state, FilmHost& host);

    // Plays the film at `bytePosition` of a file already open with 1-byte
    // records (the task file's `TaskBytes` during a run).
    FilmReport PlayFilm(storage::BlockFile& file, long bytePosition);
    // Opens the file itself and closes it at the end; a missing file plays
    // nothing but still gives both notices.
    FilmReport PlayFilm(const std::filesystem::path& file, long bytePosition);
    // A film of the system library by its first block.
    FilmReport PlayLibraryFilm(int16_t block);
    // A film of a task file by name, with the task file and the libraries
    // opened for the film's picture commands (the object list's preview).
    // Nothing when the task has no film of that name.
    std::optional<FilmReport> PlayTaskFilm(const std::filesystem::path& task, const std::string& name);

    bool Playing() const { return playing_; }
    FilmEditor& Editor() { return editor_; }

private:
    FilmReport play(storage::BlockFile& file, long bytePosition);

    storage::EngineState& state_;
    FilmHost& host_;
    FilmEditor editor_;
    bool playing_ = false;
};

// Where a film of a task file starts: its first block in section T, or
// nothing when the name is not there or names a text.
std::optional<int16_t> FindFilm(const std::filesystem::path& task, const std::string& name);

} // namespace vexlon::media
