// vexlon-cli parts: the parts database, the built-in ring templates and the
// user's parts of fragments.xml, listed or drawn into a PNG.
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "grid/grid_model.h"
#include "grid/widgets/grid_painter.h"
#include "parts/moving_object_dm.h"
#include "storage/safe_file.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <iostream>

namespace vexlon::cli {

namespace {

// --folder, or the runtime folder where the window keeps fragments.xml.
parts::TMovingObjectDM openParts(const Args& a) {
    const std::string folder = a.value("--folder");
    // With no --folder, the runtime folder is used.
    parts::TMovingObjectDM dm(folder.empty() ? RuntimeFolder() : std::filesystem::path(folder));
    // Reading only: a damaged file is reported, not moved.
    if (const std::string problem = dm.Open(false); !problem.empty()) throw UsageError(problem);
    return dm;
}

// Lists every part, built-in and user, either as a JSON array of objects or as one tab-separated
// line per part.
int cmdList(const Args& a) {
    const parts::TMovingObjectDM dm = openParts(a);
    const std::vector<parts::PartInfo> all = dm.List();
    if (a.has("--json")) {
        JsonWriter j;
        j.beginArray();
        for (const auto& p : all)
            j.beginObject()
                .field("name", p.name)
                .field("description", p.description)
                .field("builtin", p.builtin)
                .field("items", p.items)
                .endObject();
        j.endArray();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    for (const auto& p : all)
        std::cout << p.name << "\t" << (p.builtin ? "built-in" : "user") << "\t" << p.items << " items\t"
                  << p.description << "\n";
    return kExitOk;
}

// Positional 0 is the word "render" and positional 1 is the part name, so a third positional is
// rejected.
int cmdRender(const Args& a) {
    const std::string& name = a.at(1, "NAME");
    if (a.positional.size() > 2) throw UsageError("unexpected argument " + a.positional[2]);
    // -o wins; --output is only its default, so either one names the PNG.
    const std::string output = a.value("-o", a.value("--output"));
    if (output.empty()) throw UsageError("missing -o FILE.png");
    int size = 2;
    if (const std::string s = a.value("--size"); !s.empty()) {
        if (s != "1" && s != "2" && s != "3") throw UsageError("--size takes 1, 2 or 3");
        // Only the single digits 1 to 3 get this far, so subtracting '0' yields exactly 1, 2 or 3;
        // the default is 2.
        size = s[0] - '0';
    }
    const parts::TMovingObjectDM dm = openParts(a);
    // An empty optional means no part has this name.
    const std::optional<grid::StoredPart> part = dm.LoadPart(name);
    if (!part) {
        std::cerr << "vexlon-cli parts: no part named " << name << "\n";
        return kExitNegative;
    }
    if (part->items.empty()) {
        std::cerr << "vexlon-cli parts: part " << name << " holds nothing to draw\n";
        return kExitNegative;
    }

    // Fonts need a GUI application; without a display it runs offscreen.
    // Qt's notes about the session are not the command's output.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Debug, info and warning messages are dropped; only critical and fatal ones reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << msg.toStdString() << "\n";
    });
    // QGuiApplication keeps argc by reference and uses argv, so both must outlive app; the program
    // name sits in a writable array.
    int argc = 1;
    char program[] = "vexlon-cli";
    char* argv[] = {program, nullptr};
    QGuiApplication app(argc, argv);

    // The part with one free cell above and left of it, as the preview shows it.
    grid::GridModel model;
    model.SetGridLineWidth(0);
    model.SetGridSize(size);
    // The extent gives the smallest and largest column and row the items occupy.
    const grid::ListExtent extent = grid::Extent(part->items);
    // Shifts the part so its first column and row land at 1; for example, minCol 5 gives an offset
    // of -4, moving column 5 to column 1.
    model.PlaceList(part->items, 1 - extent.minCol, 1 - extent.minRow);
    model.SetReadonly(true);
    const grid::CellGeometry& g = model.Geometry();
    // The part spans columns 1..(maxCol - minCol + 1), so +2 adds one blank cell after it. With
    // minCol 5 and maxCol 8, items fill columns 1 to 4 and lastCol is 5.
    const int lastCol = extent.maxCol - extent.minCol + 2, lastRow = extent.maxRow - extent.minRow + 2;
    // Left and Top of the cell after the last give the right and bottom edges; starting at 0 keeps
    // the blank column and row 0 as the leading margin.
    const QSize area(g.Left(lastCol + 1), g.Top(lastRow + 1));
    QImage image(area, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        grid::GridPaintOptions options;
        options.font = grid::GridFont(size);
        grid::PaintGrid(p, model, QRect(QPoint(0, 0), area), QPoint(0, 0), options);
    }
    QByteArray png;
    // The PNG is encoded into memory so that WriteWholeFile can store it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw UsageError("the picture could not be made");
    storage::WriteWholeFile(output, std::string_view(png.constData(), size_t(png.size())));
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("output", output).field("width", image.width()).field("height", image.height());
        j.field("items", static_cast<int>(part->items.size())).endObject();
        std::cout << j.str() << "\n";
    } else {
        std::cout << "wrote " << output << " (" << image.width() << " x " << image.height() << ")\n";
    }
    return kExitOk;
}

// Dispatches on the first positional. list rejects any extra argument here, while render checks
// its own arguments.
int cmdParts(const Args& a) {
    const std::string& what = a.at(0, "list or render");
    if (what == "list") {
        if (a.positional.size() > 1) throw UsageError("unexpected argument " + a.positional[1]);
        return cmdList(a);
    }
    if (what == "render") return cmdRender(a);
    throw UsageError("unknown parts command " + what + " (list or render)");
}

} // namespace

std::vector<Command> PartsCommands() {
    return {
        {"parts", "parts list [--folder DIR] [--json] | render NAME -o FILE.png [--size 1|2|3] [--folder DIR] [--json]",
         "the parts database: the built-in ring templates and the user's parts of fragments.xml (in the program's "
         "folder unless --folder), listed or drawn into a PNG",
         {"--json"}, {"-o", "--output", "--size", "--folder"}, cmdParts},
    };
}

} // namespace vexlon::cli
