// libFuzzer target: the component stream behind the add-in file's mask
// blocks, the answer grid's stream and moving-object lists. Damaged input
// must end in a refusal, never a crash, a hang or undefined behaviour.
#include "app/addin.h"
#include "grid/grid_model.h"
#include "grid/moving_object.h"
#include "storage/component_stream.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using namespace vexlon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    // As the content of a mask block; its mask then goes on the grid.
    app::TStructureMaskBlock block;
    try {
        block.LoadFromStream(bytes);
    } catch (const app::AddinFormatError&) {
    }
    static grid::GridModel model;
    for (const std::vector<uint8_t>* stream : {&bytes, &std::as_const(block.Mask)}) {
        storage::ByteReader in(*stream);
        model.LoadFromStream(in);
    }
    // As stored moving objects, one after another.
    storage::ByteReader in(bytes);
    grid::TGramolMovingObject item;
    while (grid::ReadMovingObject(in, item)) {
    }
    return 0;
}
