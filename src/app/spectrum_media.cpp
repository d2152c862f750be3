/*
 * Keeps a Spectrum tab in the main page control. The tab stays hidden until a run names a
 * spectrum, and it asks for attention through the tab bar's highlight. The constructor adds the
 * hidden page and chains into the tab bar's highlight hook. ShowSpectrum reads the record from the
 * open problem's files and, for a proton spectrum, also reads the label protons of the vertex's
 * structure. It then draws the spectrum and unhides the tab. Clear empties the page and hides it
 * again.
 */
#include "app/spectrum_media.h"

#include "app/page_tabs.h"
#include "spectra/named_spectrum.h"
#include "spectra/spectrum_view.h"
#include "spectra/widgets/spectrum_page.h"

namespace vexlon::app {

namespace {

// This is a linear search for the first vertex with the record's kind, block reference and trimmed
// name. It returns null when none matches.
const dialog::DialogVertex* vertexOf(const dialog::DialogGraph& graph, const dialog::ShownRecord& record) {
    for (const auto& v : graph.vertices())
        if (v->kind == record.kind && v->reference == record.block && storage::TrimmedName(v->nameCode) == record.name)
            return v.get();
    return nullptr;
}

} // namespace

TSpectrumMedia::TSpectrumMedia(storage::EngineState& state, const dialog::DialogGraph& graph, TPageControl& pages)
    : state_(state), graph_(graph), pages_(pages), page_(new spectra::TSpectrumPage()) {
    const int index = pages_.addTab(page_, QStringLiteral("Spectrum"));
    pages_.setTabVisible(index, false);
    TPageTabBar* tabs = pages_.Tabs();
    // The earlier handler is kept and called first, so highlighting of other pages still works
    // after this page hooks in.
    auto previous = tabs->OnPaneHighlight;
    tabs->OnPaneHighlight = [this, previous](int i, bool on) {
        if (previous) previous(i, on);
        if (pages_.widget(i) == page_) page_->Highlight(on);
    };
    // Once the page has been looked at, its tab tag is set back to 0.
    page_->OnLooked = [this] { pages_.Tabs()->SetTag(pages_.indexOf(page_), 0); };
}

void TSpectrumMedia::ShowSpectrum(const dialog::ShownRecord& record) {
    // IR/UV spectra are read as points from TaskMain; every other kind is read from TaskTexts.
    const bool points = record.kind == dialog::kSpectrumIrUv;
    spectra::Spectrum spectrum;
    storage::BlockFile& file = points ? state_.TaskMain : state_.TaskTexts;
    // When the read fails, nothing is drawn and the page and tab stay as they were.
    if (!spectra::ReadSpectrumAt(state_, file, record.block, points, spectrum)) return;
    std::optional<structure::LabelProtons> labels;
    if (spectrum.kind == spectra::kPmr) {
        // The protons per label come from the problem's structure; without
        // one the spectrum is not drawn.
        const dialog::DialogVertex* v = vertexOf(graph_, record);
        const dialog::DialogVertex* structure = v ? spectra::SpectrumStructure(*v) : nullptr;
        if (!structure) return;
        // A structure held in the library is read from LibObjects; otherwise it is read from the
        // problem's TaskMain.
        labels = spectra::ReadLabelProtons(state_, structure->inLibrary ? state_.LibObjects : state_.TaskMain,
                                           structure->reference);
        if (!labels) return;
    }
    page_->ShowSpectrum(QString::fromStdString(spectra::SpectrumTitle(spectrum.kind) + " " + record.name), spectrum,
                        labels ? &*labels : nullptr);
    const int index = pages_.indexOf(page_);
    pages_.setTabVisible(index, true);
    // The page being looked at needs no call for attention.
    if (pages_.currentIndex() != index) pages_.Tabs()->Highlight(index);
}

void TSpectrumMedia::Clear() {
    page_->Clear();
    const int index = pages_.indexOf(page_);
    pages_.Tabs()->SetTag(index, 0);
    pages_.setTabVisible(index, false);
}

} // namespace vexlon::app
