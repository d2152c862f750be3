/*
 * Opens the system and working libraries into the shared engine record and takes their section
 * bases from block 0. It then fills the three lookup tables by parsing texts from the system
 * library's text section into at most 128 sorted word-digit entries.
 */
#include "storage/libraries.h"

#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_file.h"

#include <algorithm>

namespace vexlon::storage {

namespace {
// Bytes 8 to 32, backspace through blank, separate the tokens.
bool isSeparator(uint8_t c) { return c >= 8 && c <= 32; }

// Byte source over a text record, a block at a time.
class RecordBytes {
public:
    RecordBytes(BlockFile& slot, int16_t first) : slot_(slot) { slot_.seek(first); }
    uint8_t next() {
        if (at_ == kBlockSize) {
            slot_.readBlock(block_);
            at_ = 0;
        }
        return block_.bytes[at_++];
    }

private:
    BlockFile& slot_;
    Block block_;
    // Starting at the block size makes the first next() read the record's first block; reading
    // goes on into later blocks until the parser sees a zero byte.
    int at_ = kBlockSize;
};

template <typename NextByte>
LookupTable parse(NextByte next) {
    LookupTable table{};
    int count = 0;
    uint8_t c = next();
    while (c != 0 && isSeparator(c)) c = next();
    while (c != 0 && count < 128) {
        TableEntry e;
        int len = 0;
        while (c != 0 && !isSeparator(c)) {
            if (len < 4) e.word[len++] = static_cast<char>(c);
            c = next();
        }
        while (c != 0 && isSeparator(c)) c = next();
        if (c == 0) break;
        // Only one character is the value, so "C 4 N 3" gives {"C   ",4} and {"N   ",3}, with the
        // words padded by the default blanks.
        e.value = static_cast<int16_t>(c - '0');
        table[count++] = e;
        c = next();
        while (c != 0 && isSeparator(c)) c = next();
    }
    // Unused slots keep their default entry and are sorted along with the read ones.
    std::sort(table.begin(), table.end());
    return table;
}
} // namespace

LookupTable ParseTable(const std::string& text) {
    size_t i = 0;
    // The end of the string reads as a zero byte, which ends the table.
    return parse([&]() -> uint8_t { return i < text.size() ? static_cast<uint8_t>(text[i++]) : 0; });
}

void FillTable(EngineState& state, const std::string& name, LookupTable& table) {
    NameCode nc = NameFromString(name);
    CatalogHit hit = FindRecord(state.LibObjects, state.LibTextBase, nc.code);
    if (!hit.found) return;
    // The catalog position is relative to the text section's base; add16 raises a range error if
    // the sum leaves 16 bits.
    RecordBytes bytes(state.LibTexts, add16(state.LibTextBase, hit.position));
    table = parse([&] { return bytes.next(); });
}

bool OpenLibraries(EngineState& state, const std::filesystem::path& systemLibrary) {
    std::filesystem::path work = state.homeFile(kWorkLibraryName);
    state.WorkLibOpen = false;
    if (FileExists(work)) {
        state.WorkLib.open(work, BlockFile::Mode::ReadOnly);
        state.WorkLibBase = state.WorkLib.readBlockAt(0).word(10);
        state.WorkLibOpen = true;
    } else {
        state.ShowStatus(Cp866("Нет рабочей библиотеки"), 0, false, 0);
    }
    std::filesystem::path sys = systemLibrary.empty() ? state.homeFile(kSystemLibraryName) : systemLibrary;
    // A missing system library also closes the working library, so on false neither is open.
    if (!FileExists(sys)) {
        if (state.WorkLibOpen) state.WorkLib.close();
        state.WorkLibOpen = false;
        return false;
    }
    state.LibraryOpen = true;
    state.LibObjects.open(sys, BlockFile::Mode::ReadOnly);
    state.LibTexts.open(sys, BlockFile::Mode::ReadOnly);
    state.LibMusic.open(sys, BlockFile::Mode::ReadOnly);
    Block header = state.LibObjects.readBlockAt(0);
    state.LibObjectBase = header.word(10);
    state.LibTextBase = header.word(14);
    state.LibThirdBase = header.word(18);
    // Tables are filled only after the bases are known, since FillTable reads from LibTextBase.
    FillTable(state, "$VA", state.ValencyTable);
    FillTable(state, "$RE", state.RingTable);
    FillTable(state, "$OP", state.ValueTable);
    return true;
}

bool CreateWorkLibrary(const std::filesystem::path& path) {
    constexpr int16_t kDrawingBlocks = 40;
    return CreateBlockFile(path, kDrawingBlocks, 1, 2, 1, 0, 0);
}

void CloseLibraries(EngineState& state) {
    if (state.WorkLibOpen) state.WorkLib.close();
    state.WorkLibOpen = false;
    state.LibObjects.close();
    state.LibTexts.close();
    state.LibMusic.close();
    state.LibraryOpen = false;
}

} // namespace vexlon::storage
