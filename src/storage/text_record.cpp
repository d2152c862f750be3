/*
 * Reads and writes a text record as a byte stream over consecutive blocks: lines end in CR LF, a
 * line of full width has no ending, and a zero byte ends the text. Reading wraps at the line
 * width, expands tabs and stops at the line limit. Writing cuts long lines, reserves the blocks
 * with AddRecord, then writes the stream from the record's first block.
 */
#include "storage/text_record.h"

#include "storage/symbol_codes.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_file.h"

namespace vexlon::storage {

namespace {
// An empty line stays one empty line; a line of 160 characters becomes pieces of 77, 77 and 6.
TextLines splitLong(const TextLines& lines) {
    TextLines out;
    for (const auto& line : lines) {
        if (line.empty()) out.push_back(line);
        for (size_t at = 0; at < line.size(); at += kTextLineWidth) out.push_back(line.substr(at, kTextLineWidth));
    }
    return out;
}
} // namespace

TextLines ReadTextLines(BlockFile& slot, int16_t firstBlock) {
    slot.seek(firstBlock);
    Block block;
    // Starting at the end of a block makes the first call read the first block.
    int at = kBlockSize;
    auto next = [&]() -> uint8_t {
        if (at == kBlockSize) {
            slot.readBlock(block);
            at = 0;
        }
        return block.bytes[at++];
    };
    TextLines lines;
    std::string current;
    // Gives false once the list is full: the rest of the text is ignored.
    auto closeLine = [&]() -> bool {
        if (static_cast<int>(lines.size()) >= kMaxTextLines) return false;
        lines.push_back(std::move(current));
        current.clear();
        return static_cast<int>(lines.size()) < kMaxTextLines;
    };
    auto append = [&](char c) -> bool {
        current.push_back(c);
        // The character that brings the line to 77 closes it, which matches full lines that were
        // written with no ending.
        return static_cast<int>(current.size()) < kTextLineWidth || closeLine();
    };
    bool going = true;
    while (going) {
        uint8_t c = next();
        if (c == 0) break;
        if (c == 13) {
            // Skips the byte after CR, the LF of the pair.
            next();
            going = closeLine();
        } else if (c == 9) {
            int k = static_cast<int>(current.size()) + 1;
            // Pads to the next column that is a multiple of 8, always with at least one space: 5
            // spaces are added after 3 characters, 1 after 7, and 8 after 0.
            int spaces = (k % 8 != 0 ? 8 - k % 8 : 0) + 1;
            for (int i = 0; i < spaces && going; ++i) going = append(' ');
        } else {
            going = append(static_cast<char>(c));
        }
    }
    // A last line without an ending is kept, and an empty text still gives one empty line.
    if ((!current.empty() || lines.empty()) && static_cast<int>(lines.size()) < kMaxTextLines)
        lines.push_back(std::move(current));
    for (auto& l : lines) l = storage::EngineTextToWindow(l);
    return lines;
}

int16_t TextRecordLength(const TextLines& lines) {
    long long chars = 0;
    TextLines split = splitLong(lines);
    for (const auto& l : split) chars += static_cast<long long>(l.size()) + 2;
    // Two bytes per line for its ending and one for the final zero, rounded up to whole blocks:
    // the lines "ab" and "" give 4 + 2 + 1 = 7 bytes, which is one block.
    return checked16((chars + 1 + kBlockSize - 1) / kBlockSize);
}

std::optional<TextLines> ReadNamedText(const std::filesystem::path& task, const std::string& name) {
    NameCode nc = NameFromString(name);
    if (!nc.ok) return std::nullopt;
    BlockFile f;
    f.open(task, BlockFile::Mode::ReadOnly);
    TaskBases bases = SectionBases(f.readBlockAt(0));
    CatalogHit hit = FindRecord(f, bases.t, nc.code);
    if (!hit.found) return std::nullopt;
    // Catalog positions count from the section base.
    return ReadTextLines(f, add16(bases.t, hit.position));
}

bool WriteTextLines(EngineState& state, BlockFile& slot, int16_t base, const std::string& name, const TextLines& lines) {
    NameCode nc = NameFromString(name);
    if (!nc.ok) return false;
    TextLines split = splitLong(lines);
    // No lines still writes one empty line.
    if (split.empty()) split.emplace_back();
    for (auto& l : split) l = storage::WindowTextToEngine(l);
    AddResult added = AddRecord(state, slot, base, nc.code, TextRecordLength(split));
    if (!added.ok) return false;
    std::string stream;
    for (const auto& l : split) {
        stream += l;
        if (static_cast<int>(l.size()) < kTextLineWidth) stream += "\r\n";
    }
    stream.push_back('\0');
    slot.seek(added.firstBlock);
    for (size_t at = 0; at < stream.size(); at += kBlockSize) {
        Block b;
        for (size_t i = 0; i < kBlockSize && at + i < stream.size(); ++i) b.bytes[i] = static_cast<uint8_t>(stream[at + i]);
        slot.writeBlock(b);
    }
    return true;
}

} // namespace vexlon::storage
