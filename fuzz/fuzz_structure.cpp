// libFuzzer target: the structure reader, checks, key, comparison and
// picture operations on arbitrary pictures. Built with clang only
// (-DVEXLON_FUZZ=ON).
#include "fuzz_entry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexlon::structure::FuzzStructureReader(data, size);
    return 0;
}
