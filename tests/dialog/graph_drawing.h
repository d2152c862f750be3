#pragma once
// Dialog graphs drawn as the author draws them: letters in the dialog colour,
// names and numbers right of them, arrows and plain bonds between letters.
#include "storage/picture.h"
#include "storage/codepage.h"

#include <string>

namespace vexlon::test {

class GraphDrawing {
public:
    struct Cell {
        int16_t x, y;
    };

    // A letter (UTF-8) at the next free row, followed by `suffix` (ASCII;
    // "@" is written as the system-library mark in the answer colour).
    Cell vertex(const std::string& letter, const std::string& suffix = "") {
        const Cell at{2, row_};
        row_ = static_cast<int16_t>(row_ + 2);
        put(letter, at.x, at.y, 4);
        int16_t x = at.x;
        for (char c : suffix) put(std::string(1, c), ++x, at.y, c == '@' ? 2 : 4);
        return at;
    }
    void arrow(Cell from, Cell to) { bond(from, to, -1); }
    void attach(Cell owner, Cell data) { bond(owner, data, 1); }
    void bond(Cell a, Cell b, int kind) {
        const auto code = static_cast<int16_t>(500 + kind);
        items.push_back({code, 4, a.x, a.y});
        items.push_back({code, 4, b.x, b.y});
    }
    void put(const std::string& utf8, int16_t x, int16_t y, int16_t colour) {
        std::string c = storage::Utf8ToCp866(utf8);
        items.push_back({static_cast<int16_t>(static_cast<unsigned char>(c[0])), colour, x, y});
    }

    storage::Picture items;

private:
    int16_t row_ = 1;
};

} // namespace vexlon::test
