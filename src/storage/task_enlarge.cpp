// Rebuilding a full task file larger.
#include "storage/catalog_listing.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_enlarge.h"
#include "storage/task_file.h"
#include "storage/text_record.h"

#include <cerrno>
#include <vector>

namespace vexlon::storage {

namespace {
// One catalog entry that names a record: its code, its position relative to the section base, and
// the catalog block and entry index where it stands, which RecordLength needs.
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
    // The second pair of a catalog's first block holds its count of catalog blocks. The walk stops
    // there even if no end entry turns up.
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
    // The first two pairs of a catalog hold the section size and the catalog block count, as
    // LayOutBlockFile writes them.
    return {b.pairB(1), b.pairB(2)};
}

} // namespace

bool CopySection(EngineState& state, BlockFile& source, int16_t sourceBase, BlockFile& destination,
                 int16_t destinationBase) {
    for (const RecordEntry& e : recordEntries(source, sourceBase)) {
        const int16_t length = RecordLength(source, e.catalogBlock, e.entry);
        // AddRecord chooses where the record goes in the destination, so positions can differ from
        // the source; only block contents are copied. On failure, the records copied so far stay
        // in the destination.
        AddResult added = AddRecord(state, destination, destinationBase, e.code, length);
        if (!added.ok) return false;
        const int16_t from = add16(sourceBase, e.position);
        for (int16_t i = 0; i < length; ++i)
            destination.writeBlockAt(add16(added.firstBlock, i), source.readBlockAt(add16(from, i)));
    }
    return true;
}

bool EnlargeTaskImage(EngineState& state, TaskImage& image) {
    BlockFile old;
    old.openImage(image.bytes, image.path);
    Block header = old.readBlockAt(0);
    TaskBases oldBases = SectionBases(header);
    SectionSizes s = sectionSizes(old, oldBases.s);
    SectionSizes t = sectionSizes(old, oldBases.t);
    // Both sections grow by 40 blocks, plus 2 for section F. S of 100 and T of 200 give 382.
    const long blocks = static_cast<long>(s.size) + kGrowthBlocks + t.size + kGrowthBlocks + 2;
    if (blocks > INT16_MAX || s.catalogBlocks >= INT16_MAX || t.catalogBlocks >= INT16_MAX) {
        // No larger file can be addressed with 16-bit block numbers.
        state.ConsoleWriteLine(Cp866("ДАЛЬНЕЙШАЯ РАБОТА НЕВОЗМОЖНА. ВЫЙДЕТЕ ИЗ ПРОГРАММЫ MAKR."));
        state.ConsoleWriteLine(Cp866("ОСВОБОДИТЕ МЕСТО НА РАБОЧЕМ ДИСКЕ."));
        return false;
    }
    auto grown = std::make_shared<std::vector<uint8_t>>();
    BlockFile fresh;
    fresh.openImage(grown, image.path);
    // Each of S and T gets 40 more blocks and one more catalog block. F is laid out anew with 2
    // blocks and 1 catalog block, and its records are not copied.
    LayOutBlockFile(fresh, add16(s.size, kGrowthBlocks), add16(s.catalogBlocks, 1), add16(t.size, kGrowthBlocks),
                    add16(t.catalogBlocks, 1), 2, 1);
    Block newHeader = fresh.readBlockAt(0);
    // Word 10 of the old header replaces what the layout wrote there, before the new bases are
    // read from the header.
    newHeader.setWord(10, header.word(10));
    fresh.writeBlockAt(0, newHeader);
    TaskBases newBases = SectionBases(newHeader);
    if (!CopySection(state, old, oldBases.s, fresh, newBases.s) || !CopySection(state, old, oldBases.t, fresh, newBases.t))
        return false;

    // Every record must read back from the new file exactly as it stood in
    // the old one; a catalog that hid records must not lose them silently.
    for (bool text : {false, true}) {
        CatalogListing before = ReadCatalog(old, text ? oldBases.t : oldBases.s, text);
        CatalogListing after = ReadCatalog(fresh, text ? newBases.t : newBases.s, text);
        std::vector<const CatalogEntry*> records;
        for (const auto& e : after.entries)
            if (!e.gap) records.push_back(&e);
        // Records are matched by order: the n-th record of the old catalog must be the n-th of the
        // new one, with equal code, length and block contents.
        size_t next = 0;
        for (const auto& e : before.entries) {
            if (e.gap) continue;
            const CatalogEntry* copy = next < records.size() ? records[next++] : nullptr;
            bool same = copy && copy->code == e.code && copy->length == e.length;
            for (int16_t i = 0; same && i < e.length; ++i)
                same = old.readBlockAt(e.firstBlock + i).bytes == fresh.readBlockAt(copy->firstBlock + i).bytes;
            if (!same)
                throw DamagedFileError("enlarging " + image.path.string() + " would lose record " + e.name + " of section " +
                                       (text ? "T" : "S"));
        }
        // Records left over in the new catalog mean the copy added entries that the old file did
        // not have.
        if (next != records.size())
            throw DamagedFileError("enlarging " + image.path.string() + " made records out of nothing");
    }
    // The image is replaced only after every check passes, so a false return or a throw leaves it
    // as it was.
    image.bytes = grown;
    return true;
}

bool EnlargeTaskFile(EngineState& state, const std::filesystem::path& task) {
    TaskImage image = LoadTaskImage(task);
    HeldStatus messages(state);
    if (!EnlargeTaskImage(state, image)) return false;
    try {
        CommitTaskImage(image);
        // Release with true happens only after the commit succeeds; the early false return and the
        // rethrow both skip it.
        messages.release(true);
    } catch (const EngineIoError& e) {
        // A full disk or an exceeded quota also gets the console advice before the error travels
        // on.
        if (e.systemCode() == ENOSPC || e.systemCode() == EDQUOT) {
            state.ConsoleWriteLine(Cp866("ДАЛЬНЕЙШАЯ РАБОТА НЕВОЗМОЖНА. ВЫЙДЕТЕ ИЗ ПРОГРАММЫ MAKR."));
            state.ConsoleWriteLine(Cp866("ОСВОБОДИТЕ МЕСТО НА РАБОЧЕМ ДИСКЕ."));
        }
        throw;
    }
    return true;
}

} // namespace vexlon::storage
