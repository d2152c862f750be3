// vexlon-cli spectrum: a stored spectrum's kind, lines or points, bounds and
// full scale, as the spectrum views read them.
#include "authoring/spectrum_source.h"
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "cli/render_spectrum.h"
#include "spectra/spectrum_picture.h"
#include "storage/catalog_listing.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "spectra/named_spectrum.h"
#include "spectra/spectrum_window.h"
#include "storage/codepage.h"

#include <QBuffer>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

namespace vexlon::cli {

using namespace vexlon::spectra;

namespace {

// The reader's messages, kept for stderr.
class HeldMessages : public storage::MessageSink {
public:
    // Every message is converted from CP1251 to UTF-8 and kept in the order it arrives. The
    // position arguments of showStatusAt are dropped.
    std::vector<std::string> lines;
    void showStatus(const std::string& text, int, bool, int) override { lines.push_back(storage::Cp1251ToUtf8(text)); }
    void showStatusAt(const std::string& text, int, int) override { lines.push_back(storage::Cp1251ToUtf8(text)); }
};

// Formats with %g, for example 7.25 gives "7.25" and 1000000 gives "1e+06". A 64-byte buffer
// leaves ample room for any %g output.
std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Reads the spectrum on a private engine; false with the engine's messages
// on stderr.
bool readSpectrum(const std::string& task, const std::string& name, Spectrum& s) {
    // Each read runs on a fresh engine in a private folder. The held messages are printed only
    // when the read fails.
    HeldMessages held;
    PrivateFolder home;
    storage::EngineState state(home.path(), &held);
    if (ReadTaskSpectrum(state, task, name, s)) return true;
    for (const auto& l : held.lines) std::cerr << l << "\n";
    return false;
}

int cmdSpectrum(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    const std::string& name = a.at(1, "NAME");
    { ReadOnlyTask check(task); } // refuses what is no task file
    Spectrum s;
    if (!readSpectrum(task, name, s)) return kExitNegative;
    // PMR, C13 and mass spectra are treated as lines with positions and intensities. Every other
    // kind is treated as chart points.
    const bool lines = s.kind == kPmr || s.kind == kC13 || s.kind == kMass;
    const char* kind = authoring::SpectrumKindWord(s.kind);
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("kind", kind).key("lines").beginArray();
        // The JSON always has both a lines array and a points array. The one that does not fit the
        // kind stays empty, and the bounds and full scale are null for point spectra.
        for (int i = 0; lines && i < s.lineCount; ++i)
            j.beginObject().field("position", s.lines[i].position).field("intensity", s.lines[i].intensity).endObject();
        j.endArray().key("points").beginArray();
        for (int i = 0; !lines && i < s.pointCount; ++i)
            j.beginObject().field("x", static_cast<int>(s.x[i])).field("y", static_cast<int>(s.y[i])).endObject();
        j.endArray();
        if (lines) j.field("lower", s.lower).field("upper", s.upper).field("full_scale", s.fullScale);
        else j.key("lower").null().key("upper").null().key("full_scale").null();
        j.endObject();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    std::cout << name << ": " << kind << " spectrum\n";
    if (lines) {
        // Positions are labelled m/e for mass spectra and shift for PMR and C13.
        std::cout << s.lineCount << " line(s), " << (s.kind == kMass ? "m/e" : "shift") << " and intensity:\n";
        for (int i = 0; i < s.lineCount; ++i)
            std::cout << "  " << number(s.lines[i].position) << "  " << number(s.lines[i].intensity) << "\n";
        std::cout << "bounds " << number(s.lower) << " to " << number(s.upper) << ", full scale "
                  << number(s.fullScale) << "\n";
    } else {
        // The raw chart x and y are printed first. In brackets follow x as an IR wavenumber or UV
        // wavelength and y through RowAbsorbance, both rounded.
        const bool ir = s.kind == kIr;
        std::cout << s.pointCount << " point(s), x and y in the chart (" << (ir ? "cm-1" : "nm")
                  << " and per cent absorbance):\n";
        for (int i = 0; i < s.pointCount; ++i)
            std::cout << "  " << s.x[i] << " " << s.y[i] << "  ("
                      << number(std::round(ir ? IrWavenumber(s.x[i]) : UvWavelength(s.x[i]))) << " "
                      << number(std::round(RowAbsorbance(s.kind, s.y[i]))) << ")\n";
    }
    return kExitOk;
}

} // namespace

// Returns false when the named record is not one this function draws, leaving the request to the
// caller. Returns true when it handled the request, with exitCode set.
bool RenderSpectrum(const std::string& task, const std::string& name, const std::string& output, int size, bool json,
                    int& exitCode) {
    {
        ReadOnlyTask t(task);
        const int16_t code = RecordCode(name);
        // Looks for a non-gap catalog entry with the record's code in the section at the given
        // base, and returns that entry's kind letter.
        auto find = [&](int16_t base, bool texts) -> std::optional<uint8_t> {
            for (const auto& e : storage::ReadCatalog(t.file, base, texts).entries)
                if (!e.gap && e.code == code) return e.kind;
            return std::nullopt;
        };
        // A record in section S must be an IR/UV spectrum. A record found only in T is accepted,
        // and a record in neither section gives false. The scope closes the task file before the
        // engine reads it.
        const std::optional<uint8_t> object = find(t.bases.s, false);
        if (object && *object != storage::kLetterSpectrumIrUv) return false;
        if (!object && !find(t.bases.t, true)) return false;
    }
    Spectrum s;
    if (!readSpectrum(task, name, s)) {
        exitCode = kExitNegative;
        return true;
    }
    // The scale is 0.5 + 0.5 × size, so size 1 gives 1.0 and size 3 gives 2.0.
    const QImage image = SpectrumImage(DrawSpectrumPicture(s), 0.5 + 0.5 * size);
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded into memory first and only then written out in one piece. A failed
    // encoding becomes a usage error before anything is written.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw UsageError("cannot draw the spectrum as PNG");
    storage::WriteWholeFile(output, std::string_view(png.constData(), static_cast<size_t>(png.size())));
    if (json) {
        JsonWriter j;
        j.beginObject().field("output", output).field("width", image.width()).field("height", image.height());
        j.field("kind", authoring::SpectrumKindWord(s.kind)).endObject();
        std::cout << j.str() << "\n";
    } else {
        std::cout << "wrote " << output << " (" << image.width() << " x " << image.height() << ", "
                  << authoring::SpectrumKindWord(s.kind) << " spectrum)\n";
    }
    exitCode = kExitOk;
    return true;
}

std::vector<Command> SpectraCommands() {
    return {
        {"spectrum", "spectrum TASK.str NAME [--json]",
         "a stored spectrum: its kind, lines or points, bounds and full scale as the views draw it",
         {"--json"}, {}, cmdSpectrum},
    };
}

} // namespace vexlon::cli
