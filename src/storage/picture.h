#pragma once
// Pictures: the engine's form of every drawing, a list of symbols and bonds
// on its character field, stored as blocks of 16 two-word entries.
#include "storage/block_file.h"

#include <cstdint>
#include <vector>

namespace vexlon::storage {

struct PictureItem {
    int16_t Code = 0;       // engine symbol code
    int16_t ColorIndex = 0; // palette index; 13 and above mark labels
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Tag = 0;        // work field of the engine's passes
    int16_t Spare = 0;
    bool operator==(const PictureItem& o) const {
        return Code == o.Code && ColorIndex == o.ColorIndex && X == o.X && Y == o.Y;
    }
};

// Element 0 is the head of the engine's list.
using Picture = std::vector<PictureItem>;

struct ReadPictureResult {
    Picture items;
    int16_t background = 0; // background colour index of the end entry
    bool hadKeyBlock = false;
};

// Writes from `record` on and advances it past the last block written.
void WritePicture(const Picture& picture, storage::BlockFile& file, int16_t& record, int16_t background = 0);
// Reads from the file's current position. A first block starting with the
// key-block mark is skipped. Items come back head first, that is in reverse
// file order, with each long bond's start item ahead of its end item.
ReadPictureResult ReadPicture(storage::BlockFile& file);

// Blocks a picture of n items takes.
inline int PictureBlocks(size_t n) { return static_cast<int>(n / 16 + 1); }

} // namespace vexlon::storage
