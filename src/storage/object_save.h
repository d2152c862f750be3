#pragma once
// Saving drawings and texts into a task file, and enlarging a full one.
#include "grid/picture.h"
#include "storage/engine_state.h"
#include "storage/text_record.h"

#include <filesystem>
#include <string>

namespace vexlon::storage {

// Blocks added to sections S and T by every enlargement.
constexpr int16_t kGrowthBlocks = 40;
inline constexpr const char* kBufferFileName = "buffer.bib";

// Saves a drawing into section S under `name`: the dialog graph for "+++",
// a structure with its key when the graph has a Structure vertex of that
// name, else a picture. Enlarges the file once when the first attempt fails.
bool SaveObject(EngineState& state, const std::filesystem::path& task, const std::string& name,
                const grid::Picture& picture);

// Saves lines (window code page) as a text of section T; enlarges the file
// once when they do not fit. False when the name is invalid or the text still
// does not fit.
bool SaveText(EngineState& state, const std::filesystem::path& task, const std::string& name, const TextLines& lines);

// Rebuilds the task file with 40 more blocks and one more catalog block in
// each of S and T. The old file is moved to "buffer.bib" in the engine's
// folder and its records are copied back; when the rebuild fails it is put
// back under its own name.
bool EnlargeTaskFile(EngineState& state, const std::filesystem::path& task);

// Copies every record of one section into another, in catalog order.
bool CopySection(EngineState& state, BlockFile& source, int16_t sourceBase, BlockFile& destination,
                 int16_t destinationBase);

} // namespace vexlon::storage
