/*
 * Reads and maintains the catalogs of a block file whose header block 0 points to sections S, T
 * and F. Each section starts with catalog blocks of 16 (key, value) pairs. Two info pairs hold the
 * section size and the catalog block count. Records map a code to a position relative to the base,
 * gap entries keep the length of a removed record, and the end entry holds the first free
 * position. Cursor walks these pairs for the lookup, removal and space functions, which AddRecord
 * combines; the rest lays out new files, builds the new-task template, guesses record kinds and
 * looks names up by path.
 */
#include "storage/task_file.h"

#include "storage/picture.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/safe_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>

namespace vexlon::storage {

TaskBases SectionBases(const Block& header) {
    TaskBases b;
    int16_t t = header.word(14);
    // Values of header word 14 above 1024 are stored offset by 1224, so 1300 gives a T base of 76.
    b.t = t > 1024 ? static_cast<int16_t>(t - 1224) : t;
    return b;
}

namespace {
// Walks catalog entries block by block from `block`, entry `entry`.
struct Cursor {
    BlockFile& slot;
    int16_t block;
    int entry;
    Block data;
    // Holds a copy of the current catalog block. step loads the next block after entry 16 and
    // never checks the catalog's block count, so callers stop it at the end entry.
    Cursor(BlockFile& s, int16_t b, int e) : slot(s), block(b), entry(e) { data = slot.readBlockAt(block); }
    int16_t key() const { return data.pairA(entry); }
    int16_t value() const { return data.pairB(entry); }
    void step() {
        if (++entry > 16) {
            entry = 1;
            block = add16(block, 1);
            data = slot.readBlockAt(block);
        }
    }
};
} // namespace

CatalogHit FindRecord(BlockFile& slot, int16_t base, int16_t code) {
    Cursor c(slot, base, 1);
    for (;;) {
        // When the code is missing, the hit points at the end entry and its position is the end's
        // value, the first free position.
        if (c.key() == kEndCode || c.key() == code) {
            CatalogHit hit;
            hit.found = c.key() == code;
            hit.position = c.value();
            hit.entry = c.entry;
            hit.catalogBlock = c.block;
            return hit;
        }
        c.step();
    }
}

NextPos NextPosition(BlockFile& slot, int16_t catalogBlock, int entry) {
    Cursor c(slot, catalogBlock, entry);
    c.step();
    NextPos r;
    // Gap values are lengths, not positions, so a record ends at the next record's position less
    // the gaps between them.
    if (c.key() != kEndCode) {
        while (c.key() == kGapCode) {
            r.gapTotal = add16(r.gapTotal, c.value());
            c.step();
        }
    }
    r.position = c.value();
    slot.seek(catalogBlock);
    return r;
}

int16_t RecordLength(BlockFile& slot, int16_t catalogBlock, int entry) {
    int16_t own = slot.readBlockAt(catalogBlock).pairB(entry);
    NextPos next = NextPosition(slot, catalogBlock, entry);
    // A record at 10, followed by a gap of 5 and a record at 20, has length 20 - 5 - 10 = 5.
    return sub16(sub16(next.position, next.gapTotal), own);
}

CatalogHit RemoveRecord(BlockFile& slot, int16_t base, int16_t code) {
    CatalogHit hit = FindRecord(slot, base, code);
    if (!hit.found) return hit;
    NextPos next = NextPosition(slot, hit.catalogBlock, hit.entry);
    Block block = slot.readBlockAt(hit.catalogBlock);
    // The entry keeps its place but becomes a gap of the record's length; the returned hit still
    // holds the old position so AddRecord can restore it.
    block.setPair(hit.entry, kGapCode, sub16(sub16(next.position, next.gapTotal), hit.position));
    slot.writeBlockAt(hit.catalogBlock, block);
    return hit;
}

SpaceResult FindSpace(EngineState& state, BlockFile& slot, int16_t base, int16_t length) {
    Block first = slot.readBlockAt(base);
    int16_t n = first.pairB(1);
    int16_t cats = first.pairB(2);
    Cursor c(slot, base, 1);
    int blocksRead = 1;
    for (;;) {
        // Only a gap of exactly the wanted length is reused, including the gap RemoveRecord just
        // made when a record is rewritten at its old length.
        if (c.key() == kGapCode && c.value() == length) {
            return {true, false, c.entry, c.block};
        }
        if (c.key() == kEndCode) {
            // Room at the end is the section size less the end position: size 50, end at 45 and
            // length 6 fail because 5 < 6.
            if (sub16(n, c.value()) < length) return {false, true, c.entry, c.block};
            // An end entry in the 16th pair of the last catalog block has no pair left to move
            // into, so the catalog is full.
            if (c.entry == 16 && blocksRead == cats) {
                state.ShowStatus(Cp866("Переполнение каталога файла"), 0, false, 0);
                return {false, true, c.entry, c.block};
            }
            return {true, true, c.entry, c.block};
        }
        if (c.entry == 16) ++blocksRead;
        c.step();
    }
}

AddResult AddRecord(EngineState& state, BlockFile& slot, int16_t base, int16_t code, int16_t length) {
    // Removing first keeps one entry per code; when no space is found, the removed entry is
    // written back unchanged.
    CatalogHit removed = RemoveRecord(slot, base, code);
    SpaceResult space = FindSpace(state, slot, base, length);
    if (!space.ok) {
        if (removed.found) {
            Block block = slot.readBlockAt(removed.catalogBlock);
            block.setPair(removed.entry, code, removed.position);
            slot.writeBlockAt(removed.catalogBlock, block);
        }
        return {};
    }
    state.ShowStatus(Cp866("Object written succesfully"), 0, false, 0);
    Block block = slot.readBlockAt(space.catalogBlock);
    int16_t position;
    if (space.atEnd) {
        // The new record takes the end's position, and the end entry moves one pair on with that
        // position plus the length. From the 16th pair it moves to pair 1 of the next block.
        position = block.pairB(space.entry);
        block.setPair(space.entry, code, position);
        int16_t newEnd = add16(position, length);
        if (space.entry == 16) {
            slot.writeBlockAt(space.catalogBlock, block);
            int16_t next = add16(space.catalogBlock, 1);
            // The block after a catalog's last used block may be past the end
            // of a sparse file only in a damaged catalog; read it when there.
            Block nb;
            if (next < slot.sizeInBlocks()) nb = slot.readBlockAt(next);
            nb.setPair(1, kEndCode, newEnd);
            slot.writeBlockAt(next, nb);
        } else {
            block.setPair(space.entry + 1, kEndCode, newEnd);
            slot.writeBlockAt(space.catalogBlock, block);
        }
    } else {
        NextPos next = NextPosition(slot, space.catalogBlock, space.entry);
        // The record fills the gap exactly, so it starts at the gap's end less its length: a gap
        // of 4 before a record at 30 gives 26.
        position = sub16(sub16(next.position, next.gapTotal), length);
        block.setPair(space.entry, code, position);
        slot.writeBlockAt(space.catalogBlock, block);
    }
    int16_t firstBlock = add16(base, position);
    slot.seek(firstBlock);
    return {true, firstBlock};
}

bool CreateBlockFile(const std::filesystem::path& path, int16_t ns, int16_t cs, int16_t nt, int16_t ct,
                     int16_t nf, int16_t cf) {
    auto image = std::make_shared<std::vector<uint8_t>>();
    BlockFile f;
    f.openImage(image, path);
    LayOutBlockFile(f, ns, cs, nt, ct, nf, cf);
    f.close();
    try {
        WriteWholeFile(path, *image);
    } catch (const EngineIoError&) {
        return false;
    }
    return true;
}

void LayOutBlockFile(BlockFile& f, int16_t ns, int16_t cs, int16_t nt, int16_t ct, int16_t nf, int16_t cf) {
    // ns 10, nt 20 and nf 2 give a total of 33: S at base 1, T at 11, F at 31, and the final block
    // at 33.
    int16_t total = checked16(static_cast<long long>(ns) + nt + nf + 1);
    Block header;
    header.setWord(8, kGapCode);
    header.setWord(12, kGapCode);
    header.setWord(16, kGapCode);
    f.writeBlockAt(0, header);
    struct Sec {
        int16_t n, c, base;
    } secs[3] = {{ns, cs, 1}, {nt, ct, add16(ns, 1)}, {nf, cf, add16(add16(ns, nt), 1)}};
    bool exists[3];
    for (int i = 0; i < 3; ++i) {
        // A section exists only with at least one catalog block and more blocks than catalog
        // blocks. Other sections get no catalog and keep the gap code in the header.
        exists[i] = secs[i].c >= 1 && secs[i].n > secs[i].c;
        if (!exists[i]) continue;
        Block cat;
        cat.setPair(1, kInfoCode, secs[i].n);
        cat.setPair(2, kInfoCode, secs[i].c);
        // The end starts at the catalog block count, so the first record lands right after the
        // catalog blocks.
        cat.setPair(3, kEndCode, secs[i].c);
        f.writeBlockAt(secs[i].base, cat);
    }
    header.setPair(1, kInfoCode, total);
    header.setPair(2, kInfoCode, 1);
    header.setPair(3, kEndCode, 1);
    f.writeBlockAt(0, header);
    // The final block copies the header before the section words are filled in, so it keeps the
    // gap codes there and adds word 60.
    Block final = header;
    final.setWord(60, kEndCode);
    f.writeBlockAt(total, final);
    if (exists[0]) {
        header.setWord(8, kCodeSS);
        header.setWord(10, 1);
    }
    if (exists[1]) {
        header.setWord(12, kCodeTT);
        header.setWord(14, secs[1].base);
    }
    if (exists[2]) {
        header.setWord(16, kCodeFF);
        header.setWord(18, secs[2].base);
    }
    header.setWord(32, kEndCode);
    header.setWord(34, total);
    header.setWord(36, kEndCode);
    f.writeBlockAt(0, header);
}

uint8_t RecordKind(const Block& b) {
    int16_t a1 = b.pairA(1);
    // The checks run in order, so a block whose 32 words all lie in -127..127 counts as melody
    // before the picture test is reached.
    if (a1 == kIrSpectrumMark || a1 == kUvSpectrumMark) return kLetterSpectrumIrUv;
    if (a1 == kGapCode) return kLetterStructure;
    bool small = true;
    for (int k = 1; k <= 16 && small; ++k)
        small = b.pairA(k) >= -127 && b.pairA(k) <= 127 && b.pairB(k) >= -127 && b.pairB(k) <= 127;
    if (small) return kLetterMelody;
    bool cells = true;
    for (int k = 1; k <= 16; ++k) {
        if (b.pairA(k) == -1) break;
        int bb = b.pairB(k);
        // Picture entries pack 128 * X + Y: 2440 gives X 19 and Y 8, both inside 1..120. Only
        // entries before a -1 key are tested.
        int d = bb / 128, m = bb % 128;
        if (d < 1 || d > 120 || m < 1 || m > 120) {
            cells = false;
            break;
        }
    }
    if (cells || a1 == kPictureMark) return kLetterPicture;
    return kLetterNone;
}

namespace {
bool wholeNumber(const std::string& s, long& value) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::stol(s);
    return true;
}
} // namespace

bool NameLess(const std::string& a, const std::string& b) {
    long va = 0, vb = 0;
    bool na = wholeNumber(a, va), nb = wholeNumber(b, vb);
    // Numbers sort before other names and among themselves by value, so "2" < "10" < "abc"; other
    // names compare without regard to case.
    if (na && nb) return va < vb;
    if (na != nb) return na;
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::vector<std::string> ListNames(BlockFile& slot, int16_t base) {
    std::vector<std::string> names;
    Block first = slot.readBlockAt(base);
    int16_t cats = first.pairB(2);
    for (int blk = 0; blk < cats; ++blk) {
        Block b = blk == 0 ? first : slot.readBlockAt(add16(base, blk));
        for (int k = 1; k <= 16; ++k) {
            int16_t key = b.pairA(k);
            if (key == kEndCode) goto done;
            if (key < -32000) continue;
            std::string name = TrimmedName(key);
            auto at = std::lower_bound(names.begin(), names.end(), name, NameLess);
            // Inserting at the lower_bound keeps the list sorted by NameLess and drops exact
            // duplicates.
            if (at == names.end() || *at != name) names.insert(at, name);
        }
    }
done:
    return names;
}

bool CheckTaskFile(EngineState& state, const std::filesystem::path& path) {
    if (!FileExists(path)) {
        state.ConsoleWriteLine(Cp866("Нет файла ") + path.string());
        return false;
    }
    BlockFile f;
    f.open(path, BlockFile::Mode::ReadOnly);
    long size = f.sizeInBytes();
    // A task file must be a nonzero whole number of blocks. Its header must start with the info
    // code and hold the S and T codes in words 8 and 12.
    if (size % kBlockSize != 0 || size == 0) {
        state.ConsoleWriteLine(Cp866("Плохой размер "));
        return false;
    }
    Block h = f.readBlockAt(0);
    if (h.word(0) == kInfoCode && h.word(8) == kCodeSS && h.word(12) == kCodeTT) return true;
    for (int off : {0, 8, 12}) state.ConsoleWrite(std::to_string(h.word(off)) + "  ");
    return false;
}

namespace {
std::vector<uint8_t> buildTemplate() {
    // Eight blocks: the header, the S catalog at 1 with its record at 2, the T catalog at 3 with
    // its text at 4, the F catalog at 5, an empty block 6, and the final block at 7.
    std::vector<Block> blocks(8);
    Block& h = blocks[0];
    h.setPair(1, kInfoCode, 7);
    h.setPair(2, kInfoCode, 1);
    h.setPair(3, kCodeSS, 1);
    h.setPair(4, kCodeTT, 3);
    h.setPair(5, kCodeFF, 5);
    h.setPair(9, kEndCode, 7);
    h.setWord(36, kEndCode);
    for (int b : {1, 3}) {
        blocks[b].setPair(1, kInfoCode, 2);
        blocks[b].setPair(2, kInfoCode, 1);
        blocks[b].setPair(3, kGraphCode, 1);
        blocks[b].setPair(4, kEndCode, 2);
    }
    blocks[5].setPair(1, kInfoCode, 2);
    blocks[5].setPair(2, kInfoCode, 1);
    blocks[5].setPair(3, kEndCode, 1);
    // The starting question with arrows to a final remark, an error answer
    // and a correct answer.
    auto letter = [](int cp866, int x, int y) { return storage::PictureItem{int16_t(cp866), 4, int16_t(x), int16_t(y)}; };
    const storage::PictureItem start = letter(0x93, 19, 8); // У
    const storage::PictureItem ends[3] = {letter(0x88, 13, 17), letter(0x8D, 30, 13), letter(0x8F, 30, 8)}; // И Н П
    storage::Picture graph{start, ends[0], ends[1], ends[2]};
    for (const auto& e : ends) {
        // Each arrow is two items coded 499, the first at the start letter and the second at its
        // target, giving 10 items in one block.
        graph.push_back({499, 4, start.X, start.Y});
        graph.push_back({499, 4, e.X, e.Y});
    }
    int k = 1;
    // Packed the way WritePicture packs items, and closed by an end entry holding kGapCode, which
    // is what WritePicture writes for background 0.
    for (const auto& item : graph) blocks[2].setPair(k++, item.Code + 512 * item.ColorIndex, 128 * item.X + item.Y);
    blocks[2].setPair(k, -1, kGapCode);
    blocks[4].bytes[0] = 13;
    blocks[4].bytes[1] = 10;
    Block& fin = blocks[7];
    fin.setPair(1, kInfoCode, 7);
    fin.setPair(2, kInfoCode, 1);
    fin.setPair(3, kEndCode, 1);
    fin.setWord(60, kEndCode);
    std::vector<uint8_t> out;
    for (const auto& b : blocks) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    return out;
}
} // namespace

const std::vector<uint8_t>& NewTaskTemplate() {
    static const std::vector<uint8_t> bytes = buildTemplate();
    return bytes;
}

void NewTaskFile(const std::filesystem::path& path) { WriteWholeFile(path, NewTaskTemplate()); }

namespace {
struct OpenTask {
    BlockFile file;
    TaskBases bases;
    explicit OpenTask(const std::filesystem::path& p) {
        file.open(p, BlockFile::Mode::ReadOnly);
        bases = SectionBases(file.readBlockAt(0));
    }
};
} // namespace

ObjectLocation FindObject(const std::filesystem::path& task, const std::string& name) {
    NameCode nc = NameFromString(name);
    OpenTask t(task);
    // The file is opened before the name is checked; a name that does not parse gives block 0 and
    // not-found.
    if (!nc.ok) return {0, kDisplayNotFound};
    CatalogHit hit = FindRecord(t.file, t.bases.s, nc.code);
    int16_t first = add16(t.bases.s, hit.position);
    // A missing record still gives a block: the section base plus the end entry's position.
    if (!hit.found) return {first, kDisplayNotFound};
    switch (RecordKind(t.file.readBlockAt(first))) {
    case kLetterPicture: return {first, kDisplayPicture};
    case kLetterSpectrumIrUv: return {first, kDisplaySpectrum};
    case kLetterMelody: return {first, kDisplayMelody};
    default: return {first, kDisplayStructure};
    }
}

ObjectLocation FindText(const std::filesystem::path& task, const std::string& name) {
    NameCode nc = NameFromString(name);
    OpenTask t(task);
    if (!nc.ok) return {0, kDisplayNotFound};
    CatalogHit hit = FindRecord(t.file, t.bases.t, nc.code);
    int16_t first = add16(t.bases.t, hit.position);
    if (!hit.found) return {first, kDisplayNotFound};
    Block b = t.file.readBlockAt(first);
    // A zero first byte marks a film; any other first byte marks a text.
    return {first, b.bytes[0] != 0 ? kDisplayText : kDisplayFilm};
}

int16_t ObjectPosition(const std::filesystem::path& task, const std::string& name) {
    return FindObject(task, name).firstBlock;
}

std::vector<std::string> NameList(const std::filesystem::path& task, Section section) {
    OpenTask t(task);
    return ListNames(t.file, section == Section::S ? t.bases.s : t.bases.t);
}

bool HasName(const std::filesystem::path& task, Section section, const std::string& name) {
    for (const auto& n : NameList(task, section))
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

} // namespace vexlon::storage
