#pragma once
// A checked, complete reading of one catalog, for tools that show or verify
// a task file (the engine's own lookups stay as lean as the format asks).
#include "storage/block_file.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlon::storage {

class DamagedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CatalogEntry {
    bool gap = false;
    int16_t code = 0;       // name code of a record
    std::string name;       // trimmed name of a record
    int16_t position = 0;
    int16_t length = 0;
    int16_t firstBlock = 0; // base + position
    uint8_t kind = 0;       // RecordKind letter (S) or the text/film letter (T)
};

struct CatalogListing {
    int16_t base = 0;
    int16_t size = 0;          // N
    int16_t catalogBlocks = 0; // C
    int16_t firstFree = 0;     // E
    std::vector<CatalogEntry> entries; // in catalog order
};

// Throws DamagedFileError when the catalog or a record does not fit the file.
// `textSection` selects how kinds are told (text or film by the first byte).
CatalogListing ReadCatalog(BlockFile& slot, int16_t base, bool textSection);

} // namespace vexlon::storage
