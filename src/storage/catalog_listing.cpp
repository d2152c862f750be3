/*
 * Walks one catalog of a task file, checks it against the file's size and turns it into a list of
 * entries with positions, lengths, absolute first blocks and kinds. The first block opens with two
 * information pairs that give the section size and the catalog length. Entries follow as key and
 * value pairs up to an end entry, and a backward pass then derives the lengths and gap positions
 * the catalog stores only implicitly. Any mismatch throws DamagedFileError, and the reads move the
 * slot's position.
 */
#include "storage/catalog_listing.h"

#include "storage/names.h"
#include "storage/task_file.h"

namespace vexlon::storage {

CatalogListing ReadCatalog(BlockFile& slot, int16_t base, bool textSection) {
    const long fileBlocks = slot.sizeInBlocks();
    auto damaged = [&](const std::string& why) {
        return DamagedFileError("damaged catalog at block " + std::to_string(base) + ": " + why);
    };
    if (base < 1 || base >= fileBlocks) throw damaged("base outside the file");
    CatalogListing out;
    out.base = base;
    Block first = slot.readBlockAt(base);
    if (first.pairA(1) != kInfoCode || first.pairA(2) != kInfoCode) throw damaged("no section information");
    out.size = first.pairB(1);
    out.catalogBlocks = first.pairB(2);
    if (out.catalogBlocks < 1 || out.catalogBlocks > out.size) throw damaged("bad catalog size");
    if (base + static_cast<long>(out.catalogBlocks) > fileBlocks) throw damaged("catalog runs past the end of the file");

    bool ended = false;
    // Each 64-byte block holds 16 pairs. Pairs 1 and 2 of the first block are the information
    // pairs, so entries start at pair 3 there and at pair 1 in later blocks.
    for (int blk = 0; blk < out.catalogBlocks && !ended; ++blk) {
        Block b = blk == 0 ? first : slot.readBlockAt(base + blk);
        for (int k = (blk == 0 ? 3 : 1); k <= 16; ++k) {
            int16_t key = b.pairA(k), value = b.pairB(k);
            // The end entry's value is the first free position, which closes the last record.
            if (key == kEndCode) {
                out.firstFree = value;
                ended = true;
                break;
            }
            CatalogEntry e;
            e.position = value;
            if (key == kGapCode) {
                e.gap = true;
                e.length = value;
            } else if (key >= -32000 || key == kInfoCode) {
                if (key == kInfoCode) throw damaged("stray information entry");
                e.code = key;
                e.name = TrimmedName(key);
            } else {
                throw damaged("unknown entry key " + std::to_string(key));
            }
            out.entries.push_back(e);
        }
    }
    if (!ended) throw damaged("no end entry");
    if (out.firstFree < out.catalogBlocks || out.firstFree > out.size) throw damaged("first free position out of range");

    // Lengths follow from the next non-gap position; gap positions from the
    // gaps behind them.
    long next = out.firstFree;
    // Walking backward from first free, a record's length is the distance to the position after
    // it, and a gap's position is found by stepping back its length. With first free 20, a record
    // at 15 gets length 5, a gap of 3 before it gets position 12, and a record at 10 then gets
    // length 2.
    for (size_t i = out.entries.size(); i-- > 0;) {
        CatalogEntry& e = out.entries[i];
        if (e.gap) {
            next -= e.length;
            e.position = static_cast<int16_t>(next);
        } else {
            long len = next - e.position;
            if (e.position < out.catalogBlocks || len < 0) throw damaged("record " + e.name + " out of order");
            e.length = static_cast<int16_t>(len);
            next = e.position;
        }
        if (e.length < 0 || next < out.catalogBlocks) throw damaged("gap lengths out of range");
    }
    for (CatalogEntry& e : out.entries) {
        long firstBlock = static_cast<long>(base) + e.position;
        if (firstBlock + e.length > fileBlocks) throw damaged("record " + e.name + " runs past the end of the file");
        e.firstBlock = static_cast<int16_t>(firstBlock);
        // Gaps and empty records are not read; every other entry has its kind told from its first
        // block.
        if (e.gap || e.length == 0) continue;
        Block b = slot.readBlockAt(firstBlock);
        e.kind = textSection ? uint8_t(b.bytes[0] != 0 ? kLetterText : kLetterFilm) : RecordKind(b);
    }
    return out;
}

} // namespace vexlon::storage
