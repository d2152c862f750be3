// Rebuilding a full task file larger.
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_enlarge.h"
#include "storage/task_file.h"
#include "storage/text_record.h"

#include <vector>

namespace vexlon::storage {

namespace {
struct RecordEntry {
    int16_t code;
    int16_t position;
    int16_t catalogBlock;
    int entry;
};

// The record entries of a catalog, walking at most its own catalog blocks.
std::vector<RecordEntry> recordEntries(BlockFile& slot, int16_t base) {
    std::vector<RecordEntry> out;
    Block first = slot.readBlockAt(base);
    const int16_t catalogBlocks = first.pairB(2);
    for (int b = 0; b < catalogBlocks; ++b) {
        const int16_t blockNo = add16(base, b);
        Block block = b == 0 ? first : slot.readBlockAt(blockNo);
        for (int k = 1; k <= 16; ++k) {
            const int16_t key = block.pairA(k);
            if (key == kEndCode) return out;
            if (key == kInfoCode || key == kGapCode) continue;
            out.push_back({key, block.pairB(k), blockNo, k});
        }
    }
    return out;
}

struct SectionSizes {
    int16_t size = 0;
    int16_t catalogBlocks = 0;
};

SectionSizes sectionSizes(BlockFile& slot, int16_t base) {
    Block b = slot.readBlockAt(base);
    return {b.pairB(1), b.pairB(2)};
}

void informUser(EngineState& state, const std::string& text) {
    if (state.InformUser) state.InformUser(text);
}
} // namespace

bool CopySection(EngineState& state, BlockFile& source, int16_t sourceBase, BlockFile& destination,
                 int16_t destinationBase) {
    for (const RecordEntry& e : recordEntries(source, sourceBase)) {
        const int16_t length = RecordLength(source, e.catalogBlock, e.entry);
        AddResult added = AddRecord(state, destination, destinationBase, e.code, length);
        if (!added.ok) return false;
        const int16_t from = add16(sourceBase, e.position);
        for (int16_t i = 0; i < length; ++i)
            destination.writeBlockAt(add16(added.firstBlock, i), source.readBlockAt(add16(from, i)));
    }
    return true;
}

namespace {
// Moves a file, copying it when the two places lie on different file systems.
bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec)) return false;
    if (!std::filesystem::remove(from, ec)) {
        std::filesystem::remove(to, ec);
        return false;
    }
    return true;
}
} // namespace

bool EnlargeTaskFile(EngineState& state, const std::filesystem::path& task) {
    namespace fs = std::filesystem;
    const fs::path buffer = state.home / kBufferFileName;
    std::error_code ec;
    fs::remove(buffer, ec);
    if (fs::exists(buffer, ec))
        informUser(state, "Can't delete file " + buffer.string() + ". May be it have read-only attributes.");
    // Without the move the old file would be overwritten below.
    if (!moveFile(task, buffer)) return false;

    // Puts the old file back under its name; the rebuilt one is dropped.
    auto restore = [&] {
        std::error_code ignored;
        fs::remove(task, ignored);
        moveFile(buffer, task);
    };
    try {
        BlockFile old;
        old.open(buffer, BlockFile::Mode::ReadOnly);
        Block header = old.readBlockAt(0);
        TaskBases oldBases = SectionBases(header);
        SectionSizes s = sectionSizes(old, oldBases.s);
        SectionSizes t = sectionSizes(old, oldBases.t);
        if (!CreateBlockFile(task, add16(s.size, kGrowthBlocks), add16(s.catalogBlocks, 1), add16(t.size, kGrowthBlocks),
                             add16(t.catalogBlocks, 1), 2, 1)) {
            state.ConsoleWriteLine(Cp866("ДАЛЬНЕЙШАЯ РАБОТА НЕВОЗМОЖНА. ВЫЙДЕТЕ ИЗ ПРОГРАММЫ MAKR."));
            state.ConsoleWriteLine(Cp866("ОСВОБОДИТЕ МЕСТО НА РАБОЧЕМ ДИСКЕ."));
            old.close();
            restore();
            return false;
        }
        BlockFile fresh;
        fresh.open(task);
        Block newHeader = fresh.readBlockAt(0);
        newHeader.setWord(10, header.word(10));
        fresh.writeBlockAt(0, newHeader);
        TaskBases newBases = SectionBases(newHeader);
        if (!CopySection(state, old, oldBases.s, fresh, newBases.s) ||
            !CopySection(state, old, oldBases.t, fresh, newBases.t)) {
            fresh.close();
            old.close();
            restore();
            return false;
        }
    } catch (...) {
        restore();
        throw;
    }
    return true;
}

} // namespace vexlon::storage
