/*
 * Plays a film, a stream of key bytes read from a block file, into the film editor as if typed,
 * with the host pausing before each key. The public entry points differ only in where the file and
 * its start come from: an open file, a path, a block of the system library, or a named record of a
 * task file. Each ends in a PlayFilm overload, which refuses with Busy while playing_ is set and
 * otherwise reaches play. The Showing guard sets playing_ and sends the start and end notices
 * around the whole film. play saves the editor settings, and a local guard puts them back and
 * empties the field however Run ends.
 */
#include "media/film_player.h"

#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/task_file.h"

namespace vexlon::media {

FilmPlayer::FilmPlayer(storage::EngineState& state, FilmHost& host) : state_(state), host_(host), editor_(state) {
    // The editor's show-text command is passed on to the host, which shows the lines in the
    // current pane.
    editor_.ShowText = [this](const storage::TextLines& lines) { host_.ShowText(lines); };
}

namespace {

// The notices and the flag that keeps a second film out, whatever way a
// film ends (a film that runs past the end of its file ends with the
// engine's file error).
struct Showing {
    FilmHost& host;
    bool& playing;
    // Callers build it only after their busy check, so a Busy result sends neither notice; the
    // destructor undoes both on any return or exception.
    Showing(FilmHost& h, bool& p) : host(h), playing(p) {
        playing = true;
        host.AnimationStarted();
    }
    ~Showing() {
        host.AnimationFinished();
        playing = false;
    }
};

} // namespace

FilmReport FilmPlayer::PlayFilm(storage::BlockFile& file, long bytePosition) {
    FilmReport report;
    if (playing_) {
        report.result = FilmReport::Result::Busy;
        return report;
    }
    Showing showing(host_, playing_);
    return play(file, bytePosition);
}

FilmReport FilmPlayer::PlayFilm(const std::filesystem::path& path, long bytePosition) {
    FilmReport report;
    if (playing_) {
        report.result = FilmReport::Result::Busy;
        return report;
    }
    // Built before the existence check, so a missing file still sends the start and end notices.
    Showing showing(host_, playing_);
    if (!storage::FileExists(path)) {
        report.result = FilmReport::Result::Missing;
        return report;
    }
    storage::BlockFile file;
    // Opened with 1-byte records, because play seeks to a byte position.
    file.open(path, storage::BlockFile::Mode::ReadOnly, 1);
    return play(file, bytePosition);
}

FilmReport FilmPlayer::PlayLibraryFilm(int16_t block) {
    std::filesystem::path library = state_.SystemLibraryPath;
    // An empty configured path falls back to SYSTEM.BIB looked up by FindFileNoCase in
    // state_.home.
    if (library.empty()) library = storage::FindFileNoCase(state_.home, "SYSTEM.BIB");
    // The block number becomes a byte offset: block 3 starts at 3 * kBlockSize.
    return PlayFilm(library, static_cast<long>(block) * storage::kBlockSize);
}

FilmReport FilmPlayer::play(storage::BlockFile& file, long bytePosition) {
    FilmReport report;
    auto readByte = [&file] {
        uint8_t b = 0;
        file.readBytes(&b, 1);
        return b;
    };
    file.seek(bytePosition);
    // The film must start with a zero marker byte; any other value returns before the editor is
    // touched, so nothing needs restoring.
    if (readByte() != 0) {
        state_.ShowStatus(storage::Cp866("Это не файл \"фильма\""), 0, false, 0);
        report.result = FilmReport::Result::NotAFilm;
        return report;
    }
    // Copied before the film's own settings are set; the Restore guard below writes it back.
    const EditorSettings saved = editor_.settings;
    editor_.InFilm = true;
    editor_.Faults.clear();
    editor_.PlacementOpen = false;
    editor_.settings.colour1 = 1024;
    editor_.settings.colour2 = 2048;
    editor_.settings.background = 0;
    // Restarted here and again after every key, so each pause counts from the previous key.
    host_.RestartClock();

    int previous = -1;
    bool first = true;
    // Each key byte is preceded by a pause byte; the host waits that pause, scaled by the speed
    // factor read fresh each time, only while animating.
    auto nextByte = [&]() -> uint8_t {
        if (!first) host_.StepDone();
        first = false;
        host_.ProcessEvents();
        const uint8_t pause = readByte();
        if (host_.Animating()) host_.Wait(PauseMilliseconds(pause, host_.SpeedFactor()));
        host_.ProcessEvents();
        uint8_t key = readByte();
        // A cleared flag turns the keys into F8: the film ends at once.
        if (!host_.Animating()) key = previous != 0 ? 0 : ext::F8;
        // With the flag cleared after a plain key such as 65, the next byte becomes 0 and the one
        // after F8, so the reader yields an extended F8; previous holding 0 forces the second
        // half.
        previous = key;
        // Counts bytes, so an extended key adds two.
        ++report.keys;
        host_.RestartClock();
        return key;
    };
    KeyReader keys = [&]() -> std::optional<EngineKey> {
        const uint8_t k = nextByte();
        if (k != 0) return EngineKey{k, false};
        // A zero byte is the prefix of an extended key: the following pause and key pair supplies
        // the key itself.
        return EngineKey{nextByte(), true};
    };
    struct Restore {
        FilmEditor& editor;
        const EditorSettings& saved;
        storage::EngineState& state;
        ~Restore() {
            editor.settings = saved;
            // The structure the film built goes; the pane shows it empty.
            editor.Field.clear();
            if (state.Display) state.Display->Clear();
        }
    } restore{editor_, saved, state_};
    report.end = editor_.Run(keys);
    // One last StepDone after the loop, as the first key had none before it.
    host_.StepDone();
    report.faults = editor_.Faults;
    report.placementOpen = editor_.PlacementOpen;
    return report;
}

std::optional<int16_t> FindFilm(const std::filesystem::path& task, const std::string& name) {
    // A name that fails the record-name check is not looked up at all.
    if (!storage::RecordNameProblem(name).empty()) return std::nullopt;
    storage::ObjectLocation at = storage::FindText(task, name);
    // A record of any other kind, such as a text, is not a film.
    if (at.kind != storage::kDisplayFilm) return std::nullopt;
    return at.firstBlock;
}

std::optional<FilmReport> FilmPlayer::PlayTaskFilm(const std::filesystem::path& task, const std::string& name) {
    std::optional<int16_t> block = FindFilm(task, name);
    // An unknown name gives nothing even while another film plays; only a found film can report
    // Busy.
    if (!block) return std::nullopt;
    if (playing_) {
        FilmReport busy;
        busy.result = FilmReport::Result::Busy;
        return busy;
    }
    // The task file and the libraries, for the pictures and texts a film
    // reads by name; a problem run keeps its own files open.
    struct Files {
        storage::EngineState& s;
        bool task = false, libraries = false;
        ~Files() {
            if (task) {
                s.TaskMain.close();
                s.TaskTexts.close();
            }
            if (libraries) storage::CloseLibraries(s);
        }
    } files{state_};
    // The Files guard closes only what this call opened, so files a running problem already has
    // open stay open.
    if (!state_.LibraryOpen) files.libraries = storage::OpenLibraries(state_, state_.SystemLibraryPath);
    if (!state_.TaskMain.isOpen()) {
        files.task = true;
        state_.TaskMain.open(task, storage::BlockFile::Mode::ReadOnly);
        state_.TaskTexts.open(task, storage::BlockFile::Mode::ReadOnly);
        // The section bases are read from block 0 and set only when the task file was opened here.
        storage::TaskBases bases = storage::SectionBases(state_.TaskMain.readBlockAt(0));
        state_.TaskSBase = bases.s;
        state_.TaskTBase = bases.t;
    }
    // PlayFilm opens the task path again for the key bytes; the Files guard closes its own files
    // once the film has ended.
    return PlayFilm(task, static_cast<long>(*block) * storage::kBlockSize);
}

} // namespace vexlon::media
