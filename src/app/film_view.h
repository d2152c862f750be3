#pragma once
// Films in the window: the player waits between keys with the window
// responsive, reads the speed box at every key and stops when the
// animating flag is cleared (a page change or a close request).
#include "app/task_adapter.h"
#include "media/film_player.h"

#include <memory>

namespace vexlon::app {

class TFilmView : public media::FilmHost {
public:
    TFilmView(storage::EngineState& state, TTaskAdapter& adapter);

    // A film named by the dialog run, from the task file (its open
    // `TaskBytes`) or from the system library.
    void PlayFilm(const ShownRecord& record, long byteOffset);
    // The object list's preview: the film of a task file by name, played
    // into the adapter's current pane. False when there is no such film.
    bool PlayTaskFilm(const std::filesystem::path& task, const std::string& name);
    bool Playing() const { return player_.Playing(); }

    // FilmHost
    void AnimationStarted() override { adapter_.AnimationStarted(); }
    void AnimationFinished() override { adapter_.AnimationFinished(); }
    bool Animating() const override { return adapter_.Animating; }
    double SpeedFactor() const override { return adapter_.AnimationSpeed; }
    void ProcessEvents() override;
    void Wait(int milliseconds) override;
    void ShowText(const storage::TextLines& lines) override;

private:
    storage::EngineState& state_;
    TTaskAdapter& adapter_;
    media::FilmPlayer player_;
};

} // namespace vexlon::app
