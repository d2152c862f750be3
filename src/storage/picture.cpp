/*
 * Packs a picture into block entries and unpacks it again. WritePicture stores each item as two
 * 16-bit words, sixteen pairs per block, and closes the list with a (-1, ...) end entry that
 * carries the background. ReadPicture walks entries across blocks until that end entry, then
 * reverses them and reorders long bonds.
 */
#include "storage/picture.h"

#include "storage/errors.h"
#include "storage/names.h"

namespace vexlon::storage {

using storage::Block;
using storage::checked16;

void WritePicture(const Picture& picture, storage::BlockFile& file, int16_t& record, int16_t background) {
    file.seek(record);
    Block block;
    int k = 1;
    auto flush = [&] {
        file.writeBlock(block);
        record = storage::add16(record, 1);
        block = Block{};
        k = 1;
    };
    for (const PictureItem& item : picture) {
        // Code and ColorIndex share one word and X and Y the other: Code 147, ColorIndex 4, X 19
        // and Y 8 give 2195 and 2440.
        int16_t w0 = checked16(static_cast<long long>(item.Code) + 512LL * item.ColorIndex);
        int16_t w1 = checked16(128LL * item.X + item.Y);
        block.setPair(k, w0, w1);
        if (++k > 16) flush();
    }
    block.setPair(k, -1, checked16(static_cast<long long>(storage::kGapCode) - background));
    // The end entry always needs one more flush, so 16 items take two blocks, as PictureBlocks(16)
    // gives.
    flush();
}

ReadPictureResult ReadPicture(storage::BlockFile& file) {
    ReadPictureResult result;
    Block block;
    file.readBlock(block);
    if (block.word(0) == storage::kGapCode) {
        result.hadKeyBlock = true;
        file.readBlock(block);
    }
    std::vector<PictureItem> fileOrder;
    for (int k = 1;; ++k) {
        if (k > 16) {
            file.readBlock(block);
            k = 1;
        }
        int16_t w0 = block.pairA(k);
        int16_t w1 = block.pairB(k);
        if (w0 == -1) {
            // Only end words -32002..-32017 give a background, 0..15; any other value leaves it 0.
            if (w1 >= -32017 && w1 <= -32002) result.background = static_cast<int16_t>(-w1 - 32002);
            break;
        }
        PictureItem item;
        item.Y = static_cast<int16_t>(w1 % 128);
        item.X = static_cast<int16_t>((w1 - item.Y) / 128);
        item.Code = static_cast<int16_t>(w0 % 512);
        item.ColorIndex = static_cast<int16_t>(w0 / 512);
        fileOrder.push_back(item);
    }
    result.items.assign(fileOrder.rbegin(), fileOrder.rend());
    Picture& items = result.items;
    for (size_t i = 0; i < items.size(); ++i) {
        // An item coded above 479 trades X and Y with the item after it. That item is then
        // skipped, so each pair is swapped once.
        if (items[i].Code > 479 && i + 1 < items.size()) {
            std::swap(items[i].X, items[i + 1].X);
            std::swap(items[i].Y, items[i + 1].Y);
            ++i;
        }
    }
    return result;
}

} // namespace vexlon::storage
