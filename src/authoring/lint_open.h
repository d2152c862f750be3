#pragma once
// The lint checks that read the problem as a run would: the file itself, the
// engine's Open, and every record the dialog graph reaches.
#include "authoring/lint.h"

namespace vexlon::authoring {

// Adds its findings; false when the file is too damaged for the other checks
// to read it safely.
bool LintReadability(storage::EngineState& state, const std::filesystem::path& task, std::vector<LintFinding>& findings);

} // namespace vexlon::authoring
