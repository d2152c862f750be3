#pragma once
// Task files: a header block, sections S (objects) and T (texts) and F
// (fragments), each with a catalog mapping name codes to positions.
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::storage {

struct TaskBases {
    int16_t s = 1;
    int16_t t = 0;
};
// S begins at block 1; T at the word at offset 14, less 1224 when above 1024.
TaskBases SectionBases(const Block& header);

struct CatalogHit {
    bool found = false;
    int16_t position = 0;   // the record's position, or the first free one
    int entry = 1;          // 1..16 within `catalogBlock`
    int16_t catalogBlock = 0;
};
CatalogHit FindRecord(BlockFile& slot, int16_t base, int16_t code);

struct NextPos {
    int16_t position = 0;
    int16_t gapTotal = 0;
};
NextPos NextPosition(BlockFile& slot, int16_t catalogBlock, int entry);
int16_t RecordLength(BlockFile& slot, int16_t catalogBlock, int entry);

CatalogHit RemoveRecord(BlockFile& slot, int16_t base, int16_t code);

struct SpaceResult {
    bool ok = false;
    bool atEnd = false;
    int entry = 1;
    int16_t catalogBlock = 0;
};
SpaceResult FindSpace(EngineState& state, BlockFile& slot, int16_t base, int16_t length);

struct AddResult {
    bool ok = false;
    int16_t firstBlock = 0;
};
// Replaces any record of that name; the caller writes the blocks after.
AddResult AddRecord(EngineState& state, BlockFile& slot, int16_t base, int16_t code, int16_t length);

// Lays out a new block file and puts it in place of `path` whole; false when
// it cannot be written.
bool CreateBlockFile(const std::filesystem::path& path, int16_t ns, int16_t cs, int16_t nt, int16_t ct,
                     int16_t nf, int16_t cf);
// The same layout written through an open slot (a file or an image in memory).
void LayOutBlockFile(BlockFile& f, int16_t ns, int16_t cs, int16_t nt, int16_t ct, int16_t nf, int16_t cf);

// Kind letter of a record from its first block.
uint8_t RecordKind(const Block& first);

std::vector<std::string> ListNames(BlockFile& slot, int16_t base);
bool NameLess(const std::string& a, const std::string& b);

bool CheckTaskFile(EngineState& state, const std::filesystem::path& path);

// The 512 bytes of the new-problem template.
const std::vector<uint8_t>& NewTaskTemplate();
void NewTaskFile(const std::filesystem::path& path);

// Queries of the main window; each opens the file for the call only.
enum DisplayKind : int {
    kDisplayMelody = 0,
    kDisplayPicture = 1,
    kDisplayFilm = 2,
    kDisplayText = 3,
    kDisplayStructure = 4,
    kDisplaySpectrum = 12,
    kDisplayNotFound = 14,
};
struct ObjectLocation {
    int16_t firstBlock = 0;
    int kind = kDisplayNotFound;
};
ObjectLocation FindObject(const std::filesystem::path& task, const std::string& name);
ObjectLocation FindText(const std::filesystem::path& task, const std::string& name);
int16_t ObjectPosition(const std::filesystem::path& task, const std::string& name);
enum class Section { S, T };
std::vector<std::string> NameList(const std::filesystem::path& task, Section section);
bool HasName(const std::filesystem::path& task, Section section, const std::string& name);

} // namespace vexlon::storage
