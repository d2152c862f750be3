#pragma once
// The lint checks of a problem's spectra: every spectrum the dialog graph
// names reads as the run will read it.
#include "authoring/lint.h"

namespace vexlon::dialog {
class DialogGraph;
}

namespace vexlon::authoring {

void LintSpectra(storage::EngineState& state, const std::filesystem::path& task, const dialog::DialogGraph& graph,
                 std::vector<LintFinding>& findings);

} // namespace vexlon::authoring
