#pragma once
// Enlarging a full task file, and copying a section's records.
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <filesystem>

namespace vexlon::storage {

// Blocks added to sections S and T by every enlargement.
constexpr int16_t kGrowthBlocks = 40;
inline constexpr const char* kBufferFileName = "buffer.bib";

// Rebuilds the task file with 40 more blocks and one more catalog block in
// each of S and T. The old file is moved to "buffer.bib" in the engine's
// folder and its records are copied back; when the rebuild fails it is put
// back under its own name.
bool EnlargeTaskFile(EngineState& state, const std::filesystem::path& task);

// Copies every record of one section into another, in catalog order.
bool CopySection(EngineState& state, BlockFile& source, int16_t sourceBase, BlockFile& destination,
                 int16_t destinationBase);

} // namespace vexlon::storage
