#pragma once
// Builds task files and the system library from problem sources, writing
// only through the program's own writers.
#include "authoring/problem_source.h"
#include "storage/picture.h"
#include "storage/engine_state.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::grid {
class GridModel;
}

namespace vexlon::authoring {

// Places a drawing on a grid as an author or student would have drawn it.
void PlaceDrawing(grid::GridModel& model, const ArtDrawing& drawing);

// The drawing as the structure editor would hand it to Save: placed on a
// grid and converted with shift and double off. Grid messages (a directed
// short bond, a symbol under a short bond) go to `messages`.
storage::Picture DrawingPicture(const ArtDrawing& drawing, bool graphMode, std::vector<std::string>& messages);

// The grid stream of a mask: its symbols, with "." and the cells marked
// "e" in its colours as editable cells.
std::vector<uint8_t> MaskStream(const SourceMask& mask, std::vector<SourceError>& errors);

// Problem: a new task file from the template, the graph, structures,
// pictures and texts saved as the editor saves them, masks into the add-in
// file beside it. The problem is made in a scratch file beside `out` and put
// in place whole when it is complete: false with `errors` naming source lines
// when anything failed, and an existing output stays as it was. An output
// whose add-in file would be the output itself is refused.
bool BuildProblem(storage::EngineState& state, const ProblemSource& source, const std::filesystem::path& out,
                  std::vector<SourceError>& errors);

// System library: sections K (structures, pictures), E (texts and the
// tables) and F (fragments), sized to fit; made beside `out` and put in place
// whole like a problem.
bool BuildLibrary(storage::EngineState& state, const ProblemSource& source, const std::filesystem::path& out,
                  std::vector<SourceError>& errors);

} // namespace vexlon::authoring
