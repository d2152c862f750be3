#pragma once
// Text records: lines of at most 77 characters in a stream of CP866 bytes,
// with 24 raising and 25 lowering the next character.
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexlon::storage {

constexpr int kTextLineWidth = 77;
constexpr int kMaxTextLines = 300;
constexpr char kRaiseMarker = 24;
constexpr char kLowerMarker = 25;

// Lines in the window code page.
using TextLines = std::vector<std::string>;

TextLines ReadTextLines(BlockFile& slot, int16_t firstBlock);
std::optional<TextLines> ReadNamedText(const std::filesystem::path& task, const std::string& name);
bool WriteTextLines(EngineState& state, BlockFile& slot, int16_t base, const std::string& name, const TextLines& lines);

// Blocks that the lines take once split at 77 characters.
int16_t TextRecordLength(const TextLines& lines);

} // namespace vexlon::storage
