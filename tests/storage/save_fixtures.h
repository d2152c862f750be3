#pragma once
// Records to save in tests: pictures of symbols in a row, a small structure,
// texts of an exact number of blocks.
#include "storage/picture.h"
#include "storage/text_record.h"

#include <string>

namespace vexlon::test {

// The characters of `text` in successive columns, in the answer colour.
inline storage::Picture Row(const std::string& text, int x, int y) {
    storage::Picture p;
    for (char c : text) p.push_back({static_cast<int16_t>(c), 2, static_cast<int16_t>(x++), static_cast<int16_t>(y)});
    return p;
}

// CH3-OH with a long bond.
inline storage::Picture Methanol() {
    storage::Picture p = Row("CH3", 10, 10);
    auto oh = Row("OH", 16, 10);
    p.insert(p.end(), oh.begin(), oh.end());
    p.push_back({501, 2, 12, 10});
    p.push_back({501, 2, 16, 10});
    return p;
}

// Lines that take exactly `blocks` blocks: 62 characters and a line end per block.
inline storage::TextLines LinesOfBlocks(int blocks) {
    storage::TextLines lines(blocks, std::string(62, 'x'));
    lines.back().pop_back(); // room for the final 0
    return lines;
}

} // namespace vexlon::test
