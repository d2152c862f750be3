#pragma once
// Enlarging a full task file, and copying a section's records.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "storage/task_image.h"

#include <filesystem>

namespace vexlon::storage {

// Blocks added to sections S and T by every enlargement.
constexpr int16_t kGrowthBlocks = 40;

// Rebuilds the task file with 40 more blocks and one more catalog block in
// each of S and T. The larger file is made whole in memory, every copied
// record is verified, and it then replaces the old file in one rename: no
// moment exists at which the task's name holds anything but a whole file.
// EngineIoError when it cannot be written, DamagedFileError when the file
// fails the checks or a record would be lost.
bool EnlargeTaskFile(EngineState& state, const std::filesystem::path& task);

// The same on a task file held in memory; `image` holds the larger file
// afterwards. False (and `image` unchanged) when the records do not fit or
// the sizes exceed the block numbers.
bool EnlargeTaskImage(EngineState& state, TaskImage& image);

// Copies every record of one section into another, in catalog order.
bool CopySection(EngineState& state, BlockFile& source, int16_t sourceBase, BlockFile& destination,
                 int16_t destinationBase);

} // namespace vexlon::storage
