/*
 * Checks every named NMR and IR/UV spectrum vertex the way a run would read it. Messages go to a
 * local sink that is cleared before each read, so a failure's reasons are its own, and the
 * caller's sink is restored at the end. Library spectra are reported and skipped. A failed read is
 * reported only for the first vertex with that kind and name. A successful read is checked for a
 * drawable point count and, for proton spectra, an attached structure.
 */
#include "authoring/lint_spectra.h"

#include "dialog/graph.h"
#include "spectra/spectrum.h"
#include "spectra/spectrum_view.h"
#include "storage/codepage.h"
#include "storage/names.h"

#include <set>

namespace vexlon::authoring {

void LintSpectra(storage::EngineState& state, const std::filesystem::path& task, const dialog::DialogGraph& graph,
                 std::vector<LintFinding>& findings) {
    storage::RecordingSink sink;
    storage::MessageSink* old = state.sink;
    state.sink = &sink;
    std::set<std::pair<int16_t, int16_t>> seen;
    for (const auto& vp : graph.vertices()) {
        const dialog::DialogVertex& v = *vp;
        const bool nmr = v.kind == dialog::kSpectrumNmr;
        if ((!nmr && v.kind != dialog::kSpectrumIrUv) || v.nameCode == storage::kEndCode) continue;
        const std::string name = storage::TrimmedName(v.nameCode);
        auto add = [&](const std::string& what) {
            LintFinding f{what};
            f.x = v.x, f.y = v.y;
            findings.push_back(f);
        };
        // Both a source of -1 and the inLibrary flag count as taken from the library.
        if (v.source == -1 || v.inLibrary) {
            add("spectrum " + name + " is taken from the system library, where the run never shows a spectrum");
            continue;
        }
        // The record itself once, whichever vertices name it.
        spectra::Spectrum s;
        sink.messages.clear();
        const bool read = nmr ? spectra::ReadNamedLineSpectrum(state, task, name, s)
                              : spectra::ReadNamedPointSpectrum(state, task, name, s);
        // The pair is recorded before the check, so a later vertex naming the same failing record
        // adds nothing: its read is also false, so the checks below skip it too.
        if (seen.insert({v.kind, v.nameCode}).second && !read) {
            std::string why;
            for (const auto& m : sink.messages) why += (why.empty() ? "" : "; ") + storage::Cp1251ToUtf8(m.text);
            add("spectrum " + name + " is bad: " + why + " (the run shows \"Bad Spectrum Data\")");
            continue;
        }
        // Only IR/UV spectra need at least two points.
        if (read && !nmr && s.pointCount < 2) add("spectrum " + name + " has fewer than two points: no curve is drawn");
        // Only proton spectra need a structure attached to the vertex.
        if (read && nmr && s.kind == spectra::kPmr && !spectra::SpectrumStructure(v))
            add("proton spectrum " + name + " has no structure attached: the run shows nothing for it");
    }
    state.sink = old;
}

} // namespace vexlon::authoring
