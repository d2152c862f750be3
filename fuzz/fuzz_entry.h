#pragma once
// Runs the structure operations on arbitrary bytes, for a fuzzer: the bytes
// become a lookup table text and picture entries. Engine range errors are
// the engine's clean refusal and are swallowed; anything else escapes.
#include <cstddef>
#include <cstdint>

namespace vexlon::structure {

void FuzzStructureReader(const uint8_t* data, size_t size);

} // namespace vexlon::structure
