/*
 * Turns arbitrary bytes into lookup-table text and a list of picture entries, then runs the
 * structure operations on them inside one engine state whose sink, display, grid and tracer are
 * recording objects. The first byte gives the table's length. The same parsed table serves as the
 * valency, ring and value tables. The entries are read as a structure, rebuilt as a stored graph,
 * compared and counted, split, and finally remapped into picture items to be turned and searched.
 * Engine range errors end a run quietly; any other exception leaves the function.
 */
#include "fuzz_entry.h"

#include "storage/engine_state.h"
#include "storage/engine_views.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "structure/graph_operations.h"
#include "structure/picture_operations.h"
#include "structure/recognition.h"
#include "structure/stored_structure.h"

#include <string>

namespace vexlon::structure {

namespace {
// Caps the entry list so long inputs stay bounded.
constexpr size_t kMaxEntries = 2048;
}

void FuzzStructureReader(const uint8_t* data, size_t size) {
    if (size == 0) return;
    // First byte: length of the table text that follows (all three tables).
    size_t tableLength = std::min<size_t>(data[0], size - 1);
    std::string table(reinterpret_cast<const char*>(data + 1), tableLength);
    size_t at = 1 + tableLength;
    std::vector<PictureEntry> entries;
    // Each entry takes four bytes as two little-endian 16-bit words. A trailing group of fewer
    // than four bytes is ignored.
    for (; at + 4 <= size && entries.size() < kMaxEntries; at += 4) {
        PictureEntry e;
        e.Word0 = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
        e.Word1 = static_cast<int16_t>(data[at + 2] | (data[at + 3] << 8));
        // A first word of -1 (bytes FF FF) ends the list.
        if (e.Word0 == -1) break;
        entries.push_back(e);
    }

    storage::RecordingSink sink;
    storage::RecordingDisplay display;
    storage::RecordingGrid grid;
    storage::RecordingTrace trace;
    storage::EngineState state({}, &sink);
    state.Display = &display;
    state.AnswerGrid = &grid;
    state.Tracer = &trace;
    state.ValencyTable = state.RingTable = state.ValueTable = storage::ParseTable(table);
    try {
        AnswerReading answer = ReadAnswerEntries(state, entries, true, false);
        Graph stored = StoredGraphOfEntries(state, entries, answer.key.Aromatic());
        // The comparison and proton count run only on a reading that succeeded.
        if (answer.ok) {
            SameStructure(state, answer.graph, stored);
            LabelList labels = answer.labels;
            Graph copy = answer.graph;
            CountLabelProtons(state, labels, copy, true);
        }
        std::array<bool, 10> chosen{};
        chosen[1] = chosen[3] = true;
        SplittingTableOfEntries(state, entries, chosen, {});

        storage::Picture picture;
        for (const auto& e : entries) {
            storage::PictureItem item;
            // Word0 splits into code and colour, and Word1 into X and Y, with truncating division.
            // For example, Word0 = 1030 gives code 6, colour 2, and Word1 = 300 gives X 2, Y 44.
            // Negative words give negative parts.
            item.Code = static_cast<int16_t>(e.Word0 % 512);
            item.ColorIndex = static_cast<int16_t>(e.Word0 / 512);
            item.X = static_cast<int16_t>(e.Word1 / 128);
            item.Y = static_cast<int16_t>(e.Word1 % 128);
            picture.push_back(item);
        }
        TurnPicture(state, picture, '|', 60, 60);
        if (!entries.empty())
            FindAndRemovePictureItem(state, picture, "DST"[(entries[0].Word0 & 0xff) % 3], entries[0].Word1,
                                     entries.back().Word1, entries[0].Word0, true);
    } catch (const storage::EngineRangeError&) {
    }
}

} // namespace vexlon::structure
