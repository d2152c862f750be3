/*
 * Plays every film of the task file's T section without waiting and turns each player report into
 * findings. The sink and display are replaced for the run and sound is saved, and the local
 * Restore guard puts all three back on every exit, including exceptions. A film must end with F8
 * or Alt+T, record no faults and leave no picture being placed. An EngineIoError means the film
 * ran past the end of the file; the faults the editor had collected up to then are still reported.
 */
#include "authoring/lint_films.h"

#include "media/film_player.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/task_file.h"

namespace vexlon::authoring {

void LintFilms(storage::EngineState& state, const std::filesystem::path& task, std::vector<LintFinding>& findings) {
    storage::RecordingSink sink;
    storage::MessageSink* oldSink = state.sink;
    storage::EngineDisplay* oldDisplay = state.Display;
    const bool sound = state.SoundOn;
    state.sink = &sink;
    // With no display nothing is drawn while the films play.
    state.Display = nullptr;
    struct Restore {
        storage::EngineState& s;
        storage::MessageSink* sink;
        storage::EngineDisplay* display;
        bool sound;
        ~Restore() {
            s.sink = sink;
            s.Display = display;
            s.SoundOn = sound;
        }
    } restore{state, oldSink, oldDisplay, sound};

    media::HeadlessFilmHost host;
    media::FilmPlayer player(state, host);
    for (const std::string& name : storage::NameList(task, storage::Section::T)) {
        // Only names that FindFilm recognises are played; other T records are skipped.
        if (!media::FindFilm(task, name)) continue;
        const std::string film = "film " + name + ": ";
        try {
            std::optional<media::FilmReport> report = player.PlayTaskFilm(task, name);
            // A film that produces no report adds no findings.
            if (!report) continue;
            if (report->end != media::FilmEditor::End::F8 && report->end != media::FilmEditor::End::AltT)
                findings.push_back({film + "the keys do not end with F8"});
            for (const std::string& fault : report->faults) findings.push_back({film + fault});
            if (report->placementOpen) findings.push_back({film + "a picture is still being placed at the end"});
        } catch (const storage::EngineIoError&) {
            findings.push_back({film + "the keys do not end with F8 (the film runs past the end of the file)"});
            for (const std::string& fault : player.Editor().Faults) findings.push_back({film + fault});
        }
    }
}

} // namespace vexlon::authoring
