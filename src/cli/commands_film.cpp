// vexlon-cli film: plays a film of a task file headless at "Fastest" and
// writes the structure pane after every step that changed it as a PNG.
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/gui_session.h"
#include "cli/json.h"
#include "grid/grid_model.h"
#include "grid/grid_types.h"
#include "grid/widgets/grid_painter.h"
#include "media/film_player.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iostream>

namespace vexlon::cli {

using namespace vexlon::storage;

namespace {

// The pane's grid as the engine's display, remembering whether a step
// changed it and the cells it ever used.
class FrameDisplay : public EngineDisplay {
public:
    // The grid the film draws into. Each frame paints this model.
    grid::GridModel model;
    // Set by each drawing call that alters the grid. FrameHost reads it and resets it after every
    // step.
    bool changed = false;
    // The bounding box of every cell touched, starting empty. After drawing at (5,3) and (9,7) it
    // is 5,3,9,7. If nothing is ever drawn, c0 and r0 stay at INT_MAX.
    int c0 = INT_MAX, r0 = INT_MAX, c1 = 0, r1 = 0; // the cells used

    // Cells outside the grid are ignored. They neither count as used nor mark a change.
    void SetCell(int x, int y, int gridCode, int colorIndex) override {
        if (!model.InGrid(x, y)) return;
        model.SetCellColor(x, y, grid::ColorOfIndex(colorIndex));
        model.SetSymbol(x, y, static_cast<uint8_t>(gridCode));
        used(x, y);
    }
    // A line is matched by its end points in either direction, and only the first match is
    // removed. Erasing a line that is not there changes nothing, and erasing never shrinks the
    // used area.
    void EraseLine(int x1, int y1, int x2, int y2) override {
        for (const auto& line : model.Lines()) {
            const bool same = line->X1 == x1 && line->Y1 == y1 && line->X2 == x2 && line->Y2 == y2;
            const bool reversed = line->X1 == x2 && line->Y1 == y2 && line->X2 == x1 && line->Y2 == y1;
            if (same || reversed) {
                model.DeleteLine(line.get());
                changed = true;
                return;
            }
        }
    }
    // The line is drawn only when both ends lie in the grid. Both ends then count as used.
    void DrawLine(int x1, int y1, int x2, int y2, int colorIndex, int kind) override {
        if (!model.InGrid(x1, y1) || !model.InGrid(x2, y2)) return;
        model.AddLine(x1, y1, x2, y2, grid::ColorOfIndex(colorIndex), static_cast<uint8_t>(kind));
        used(x1, y1);
        used(x2, y2);
    }
    // Clearing marks a change but keeps the used bounds, so the area still covers everything drawn
    // before.
    void Clear() override {
        model.Clear();
        changed = true;
    }
    void ShowPicture(const Picture& picture) override {
        try {
            // A GridError while showing is swallowed. Every item position still extends the used
            // area, whether or not it lies in the grid, and an empty picture marks no change.
            model.ShowPicture(picture, false, false, false);
        } catch (const grid::GridError&) {
        }
        for (const auto& it : picture) used(it.X, it.Y);
    }

private:
    void used(int x, int y) {
        changed = true;
        c0 = std::min(c0, x), r0 = std::min(r0, y), c1 = std::max(c1, x), r1 = std::max(r1, y);
    }
};

// Plays at once and hands every changed step to `frame`.
class FrameHost : public media::HeadlessFilmHost {
public:
    explicit FrameHost(FrameDisplay& d) : display_(d) {}
    std::function<void()> frame;
    // A step that left the grid unchanged gives no frame. The flag is reset before the callback,
    // so each step is judged on its own, even in the first pass where `frame` is empty.
    void StepDone() override {
        if (!display_.changed) return;
        display_.changed = false;
        if (frame) frame();
    }

private:
    FrameDisplay& display_;
};

struct Played {
    media::FilmReport report;
    std::vector<std::string> messages; // UTF-8
    std::string error;                  // the engine's file error, if any
};

// Each call builds its own private folder, engine state and player, so both passes in cmdFilm
// start alike and differ only in display and callback. FindText locates the record. PlayTaskFilm
// is tried first; if it gives no report, the film is played from the record's first block as a
// byte offset (first block 3 gives 3 * kBlockSize). Only an EngineIoError is caught and kept; sink
// messages are gathered in every case.
Played play(const std::string& task, const std::string& name, const std::filesystem::path& library,
            FrameDisplay& display, const std::function<void()>& frame) {
    PrivateFolder home;
    EngineState state(home.path());
    RecordingSink sink;
    state.sink = &sink;
    state.SystemLibraryPath = library;
    state.Display = &display;
    FrameHost host(display);
    host.frame = frame;
    media::FilmPlayer player(state, host);
    Played p;
    try {
        const ObjectLocation at = FindText(task, name);
        if (at.kind == kDisplayNotFound) throw UsageError("no film " + name + " in " + task);
        // A text of that name is played too: its marker says it is no film.
        std::optional<media::FilmReport> r = player.PlayTaskFilm(task, name);
        if (r) p.report = *r;
        else p.report = player.PlayFilm(std::filesystem::path(task), static_cast<long>(at.firstBlock) * kBlockSize);
    } catch (const EngineIoError& e) {
        p.error = e.what();
    }
    for (const auto& m : sink.messages) p.messages.push_back(Cp1251ToUtf8(m.text));
    return p;
}

// The arguments are checked first: exactly two positionals, a --frames folder, a valid name and a
// task file. A GUI session is then opened. The film is played twice: a probe pass that finds the
// cells used, then a pass that paints frames. Exit is kExitOk only when the film ended by F8 or
// Alt+T with no faults.
int cmdFilm(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    const std::string& name = a.at(1, "NAME");
    if (a.positional.size() > 2) throw UsageError("unexpected argument " + a.positional[2]);
    const std::string dir = a.value("--frames");
    if (dir.empty()) throw UsageError("missing --frames DIR");
    // An empty text from RecordNameProblem means the name is acceptable; any other text is given
    // as the reason.
    if (!RecordNameProblem(name).empty()) throw UsageError("bad film name " + name + ": " + RecordNameProblem(name));
    ReadOnlyTask checked(task); // a file that is no task file is bad input
    const std::filesystem::path library = SystemLibrary(a);

    GuiSession session;
    // A first pass finds the part of the pane the film uses, so that every
    // frame shows the same cells.
    FrameDisplay probe;
    Played first = play(task, name, library, probe, {});
    const bool json = a.has("--json");
    auto failed = [&](const std::string& why) {
        std::cerr << "vexlon-cli film: " << why << "\n";
        return kExitNegative;
    };
    // After the probe pass, a non-film record, a missing file or an engine I/O error each end with
    // kExitNegative, before the folder is made.
    if (first.report.result == media::FilmReport::Result::NotAFilm) return failed("Это не файл \"фильма\"");
    if (first.report.result == media::FilmReport::Result::Missing) return failed("no file " + task);
    if (!first.error.empty()) return failed(first.error);

    std::error_code ec;
    // The error from create_directories is ignored. The is_directory check after it decides, so an
    // existing folder is accepted.
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) throw UsageError("cannot make the folder " + dir);
    FrameDisplay display;
    // Frames are painted without grid lines, at grid size 2, and the font below uses the same
    // size. The model is read-only.
    display.model.SetGridLineWidth(0);
    display.model.SetGridSize(2);
    display.model.SetReadonly(true);
    const grid::CellGeometry& g = display.model.Geometry();
    // One cell of margin around what the film draws.
    const int c0 = std::max(0, std::min(probe.c0, probe.c1) - 1), r0 = std::max(0, std::min(probe.r0, probe.r1) - 1);
    const QPoint origin(g.Left(c0), g.Top(r0));
    const QSize area(g.Left(probe.c1 + 2) - origin.x(), g.Top(probe.r1 + 2) - origin.y());
    std::vector<std::string> files;
    QImage last;
    // Paints the model into a white image, shifted by `origin` so that the first margin cell sits
    // at the top left.
    auto frame = [&] {
        QImage image(area, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            grid::GridPaintOptions options;
            options.font = grid::GridFont(2);
            grid::PaintGrid(p, display.model, QRect(QPoint(0, 0), area), origin, options);
        }
        // A step that drew the same picture again shows nothing new.
        if (image == last) return;
        last = image;
        char number[16];
        // Files are numbered from 1 by the count already saved, zero-padded to three digits
        // (frame-001.png, frame-002.png). Past 999 the number simply grows wider.
        std::snprintf(number, sizeof number, "frame-%03zu.png", files.size() + 1);
        const std::string file = (std::filesystem::path(dir) / number).string();
        // A failed save throws UsageError and stops the command partway through the film.
        if (!image.save(QString::fromStdString(file), "PNG")) throw UsageError("cannot write " + file);
        files.push_back(file);
    };
    Played second = play(task, name, library, display, frame);
    // Only the second pass is reported. An end by F8 or Alt+T counts as ended; any other end is
    // reported as the keys running out.
    const bool ended = second.report.end == media::FilmEditor::End::F8 || second.report.end == media::FilmEditor::End::AltT;
    if (json) {
        JsonWriter j;
        j.beginObject().field("film", name).field("keys", second.report.keys).field("ended", ended);
        j.key("frames").beginArray();
        for (const auto& f : files) j.value(f);
        j.endArray().key("messages").beginArray();
        for (const auto& m : second.messages) j.value(m);
        j.endArray().key("faults").beginArray();
        for (const auto& m : second.report.faults) j.value(m);
        j.endArray().endObject();
        std::cout << j.str() << "\n";
    } else {
        for (const auto& m : second.messages) std::cout << "message: " << m << "\n";
        for (const auto& m : second.report.faults) std::cout << "fault: " << m << "\n";
        std::cout << "wrote " << files.size() << " frames to " << dir << " (" << second.report.keys << " keys"
                  << (ended ? ", ended by F8" : ", the keys ran out") << ")\n";
    }
    return ended && second.report.faults.empty() ? kExitOk : kExitNegative;
}

} // namespace

// The single film command. --frames takes a value and is required by cmdFilm.
std::vector<Command> FilmCommands() {
    return {
        {"film", "film TASK.str NAME --frames DIR [--system-library PATH] [--json]",
         "play a film at Fastest and write the structure pane after every step that changed it (DIR/frame-001.png, ...)",
         {"--json"}, {"--frames", "--system-library"}, cmdFilm},
    };
}

} // namespace vexlon::cli
