#pragma once
// The films of a task file played through the structure editor without
// waiting: a film must end with F8 and leave no command failed or open.
#include "authoring/lint.h"

namespace vexlon::authoring {

void LintFilms(storage::EngineState& state, const std::filesystem::path& task, std::vector<LintFinding>& findings);

} // namespace vexlon::authoring
