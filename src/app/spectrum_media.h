#pragma once
// The spectra a run names, drawn on the main window's Spectrum page: the
// record is read from the open problem as the engine reads it, and the page
// calls for attention with the page highlight.
#include "dialog/graph.h"
#include "dialog/run_view.h"
#include "storage/engine_state.h"

#include <QString>

namespace vexlon::spectra {
class TSpectrumPage;
}

namespace vexlon::app {

class TPageControl;

class TSpectrumMedia {
public:
    // Adds the page, hidden until a spectrum is shown, to `pages`.
    TSpectrumMedia(storage::EngineState& state, const dialog::DialogGraph& graph, TPageControl& pages);

    // Reads and draws the spectrum of the record: "Bad Spectrum Data" and
    // the reader's message go to the status bar when it is bad; a proton
    // spectrum whose vertex has no structure attached shows nothing.
    void ShowSpectrum(const dialog::ShownRecord& record);
    // Empties and hides the page (a problem opens or closes).
    void Clear();
    spectra::TSpectrumPage* Page() const { return page_; }

private:
    storage::EngineState& state_;
    const dialog::DialogGraph& graph_;
    TPageControl& pages_;
    spectra::TSpectrumPage* page_;
};

} // namespace vexlon::app
