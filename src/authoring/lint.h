#pragma once
// Checks an author runs over a built problem: everything that would keep it
// from opening, judging or ending as the author meant.
#include "storage/engine_state.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::authoring {

struct LintFinding {
    std::string what;     // UTF-8, one line
    int x = -1, y = -1;   // the vertex in the graph's drawing, when there is one
    bool warning = false; // worth a look, but the problem works
};

// The system library must be open in `state` (its tables drive the
// structure checks). Reads the task file only.
std::vector<LintFinding> LintTask(storage::EngineState& state, const std::filesystem::path& task);

} // namespace vexlon::authoring
