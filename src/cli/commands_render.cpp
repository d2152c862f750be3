// vexlon-cli render: an answer file or a stored structure, picture or
// dialog graph drawn by the grid's own painter into a PNG.
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/gui_session.h"
#include "cli/json.h"
#include "cli/render_spectrum.h"
#include "grid/grid_model.h"
#include "grid/widgets/grid_painter.h"
#include "storage/catalog_listing.h"
#include "storage/names.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <iostream>
#include <memory>

namespace vexlon::cli {

using namespace vexlon::storage;

namespace {

// "TASK.str:NAME" names a record; anything else is an answer file.
bool splitRecord(const std::string& source, std::string& task, std::string& name) {
    // Splits at the last colon, so a path may contain colons but the name may not. For example,
    // "tasks/a.str:LOGO" gives task "tasks/a.str" and name "LOGO". A leading colon leaves no task,
    // so the source counts as an answer file.
    const size_t colon = source.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string before = source.substr(0, colon);
    std::string lower = before;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::error_code ec;
    // A case-insensitive ".str" suffix is enough; otherwise the part before the colon must be an
    // existing regular file. The error_code form makes a failed check return false instead of
    // throwing.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".str") != 0) {
        if (!std::filesystem::is_regular_file(before, ec)) return false;
    }
    task = before;
    name = source.substr(colon + 1);
    return true;
}

// Finds the record in section S as the melody command does, with the last matching entry winning.
// It accepts only non-empty picture or structure records, then loads the picture into the model.
void loadRecord(grid::GridModel& model, const std::string& task, const std::string& name) {
    ReadOnlyTask t(task);
    const int16_t code = RecordCode(name);
    CatalogListing c = ReadCatalog(t.file, t.bases.s, false);
    const CatalogEntry* found = nullptr;
    for (const auto& e : c.entries)
        if (!e.gap && e.code == code) found = &e;
    if (!found) throw UsageError("no record " + name + " in section S");
    if (found->length == 0) throw UsageError("record " + found->name + " is empty");
    if (found->kind != kLetterPicture && found->kind != kLetterStructure)
        throw UsageError("record " + found->name + " is not a picture or structure");
    // Reading starts at the record's first block; afterwards the file position must not have
    // passed the record's end.
    t.file.seek(found->firstBlock);
    storage::ReadPictureResult picture = storage::ReadPicture(t.file);
    if (t.file.position() > found->firstBlock + found->length)
        throw DamagedFileError("picture " + found->name + " runs past its record");
    // IsGraph is set from the record code before the picture is shown.
    model.IsGraph = code == kGraphCode;
    model.ShowLoadedPicture(picture);
}

int cmdRender(const Args& a) {
    const std::string output = a.value("-o", a.value("--output"));
    const std::string& source = a.at(0, "SOURCE");
    if (a.positional.size() > 1) throw UsageError("unexpected argument " + a.positional[1]);
    if (output.empty()) throw UsageError("missing -o FILE.png");
    int size = 2;
    if (!a.value("--size").empty()) {
        const std::string s = a.value("--size");
        if (s != "1" && s != "2" && s != "3") throw UsageError("--size takes 1, 2 or 3");
        size = s[0] - '0';
    }

    // The session lives for the whole command and is created before the model and any painting.
    GuiSession session;
    grid::GridModel model;
    model.SetGridLineWidth(0);
    model.SetGridSize(size);
    std::string task, name;
    if (splitRecord(source, task, name)) {
        int exitCode = kExitOk;
        // A record is tried as a spectrum first; when RenderSpectrum handles it, its exit code
        // ends the command. Otherwise the record falls through to picture loading.
        if (RenderSpectrum(task, name, output, size, a.has("--json"), exitCode)) return exitCode;
    }
    try {
        if (splitRecord(source, task, name)) loadRecord(model, task, name);
        else model.LoadAnswerFile(source, 0);
    } catch (const grid::GridError& e) {
        std::cerr << "vexlon-cli render: " << e.what() << "\n";
        return kExitNegative;
    }
    model.SetReadonly(true); // no cursor, no selection

    // The cells in use, one cell of margin around them.
    int c0 = INT_MAX, r0 = INT_MAX, c1 = -1, r1 = -1;
    auto take = [&](int c, int r) {
        c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
    };
    for (int c = 0; c <= grid::kLastCell; ++c)
        for (int r = 0; r <= grid::kLastCell; ++r)
            if (model.GetSymbol(c, r) > 32) take(c, r);
    // Both endpoints of every line widen the box, so lines reaching past the symbols are kept.
    for (const auto& line : model.Lines()) take(line->X1, line->Y1), take(line->X2, line->Y2);
    if (c1 < 0) {
        std::cerr << "vexlon-cli render: nothing to draw in " << source << "\n";
        return kExitNegative;
    }
    const grid::CellGeometry& g = model.Geometry();
    // One cell of margin is added on each side, clamped to 0..ColCount-1 and 0..RowCount-1.
    c0 = std::max(0, c0 - 1), r0 = std::max(0, r0 - 1);
    c1 = std::min(model.ColCount - 1, c1 + 1), r1 = std::min(model.RowCount - 1, r1 + 1);
    // The origin is the pixel corner of the first kept cell, and the area runs to the left and top
    // edges of the cell after the last one.
    const QPoint origin(g.Left(c0), g.Top(r0));
    const QSize area(g.Left(c1 + 1) - origin.x(), g.Top(r1 + 1) - origin.y());
    QImage image(area, QImage::Format_RGB32);
    const QColor white(Qt::white);
    image.fill(white);
    {
        QPainter p(&image);
        grid::GridPaintOptions options;
        options.background = white;
        options.font = grid::GridFont(size);
        grid::PaintGrid(p, model, QRect(QPoint(0, 0), area), origin, options);
    }
    // Trim to what is drawn, keeping a small border.
    int x0 = area.width(), y0 = area.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) != (white.rgb() & 0xFFFFFF)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    // When every pixel is white, x1 stays -1 and the image keeps its full cell-based size.
    if (x1 >= 0) {
        const int border = 4;
        image = image.copy(QRect(QPoint(x0 - border, y0 - border), QPoint(x1 + border, y1 + border)));
    }
    // Save failures, such as an unwritable path, become usage errors.
    if (!image.save(QString::fromStdString(output), "PNG"))
        throw UsageError("cannot write " + output);
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("output", output).field("width", image.width()).field("height", image.height());
        j.field("lines", static_cast<int>(model.Lines().size())).endObject();
        std::cout << j.str() << "\n";
    } else {
        std::cout << "wrote " << output << " (" << image.width() << " x " << image.height() << ")\n";
    }
    return kExitOk;
}

} // namespace

std::vector<Command> RenderCommands() {
    return {
        {"render", "render SOURCE -o FILE.png [--size 1|2|3] [--json]",
         "draw an answer file or a stored structure, picture, dialog graph or spectrum (TASK.str:NAME) into a PNG",
         {"--json"}, {"--size", "-o", "--output"}, cmdRender},
    };
}

} // namespace vexlon::cli
