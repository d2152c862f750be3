/*
 * Converts character and glyph codes between the grid's form and the engine's. The byte
 * conversions use fixed offsets for some ranges and lookup tables for the others. The code
 * conversions add the super point and three glyph ranges on top, and the text conversions apply
 * the byte conversion to each byte.
 */
#include "storage/symbol_codes.h"

#include <array>

namespace vexlon::storage {

namespace {
// Grid 0x80..0xBF to engine; only 0x80 and 0xB0..0xBF are reached by cells.
constexpr uint8_t kGridHigh[64] = {
    0xFE, 0xDD, 0xDE, 0xDC, 0xDF, 0x3A, 0xC5, 0xD8, 0x5F, 0x25, 0x5F, 0x3C, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x27, 0x27, 0x22, 0x22, 0x07, 0x2D, 0xBA, 0xB9, 0xBF, 0xD9, 0xD4, 0xD0, 0xD2, 0xCC, 0xCD,
    0xD8, 0xF6, 0xF7, 0x5F, 0xFD, 0x5F, 0xB3, 0x15, 0xF0, 0x63, 0xF2, 0x3C, 0xBF, 0x2D, 0x52, 0xFF,
    0xF8, 0x2B, 0x5F, 0x5F, 0x5F, 0xE7, 0x14, 0xFA, 0xF1, 0xFC, 0xF3, 0x3E, 0x5F, 0x5F, 0x5F, 0xF5,
};
// Engine 0xB0..0xDF and 0xF0..0xFF to grid.
constexpr uint8_t kEngineBox[48] = {
    0xAF, 0xAF, 0xAF, 0x97, 0x98, 0x98, 0x98, 0x99, 0x99, 0x98, 0x97, 0x99, 0x9A, 0x9A, 0x9A, 0x99,
    0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0x9E, 0x9E, 0x9B, 0xA1, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0x9C,
    0x9C, 0x9D, 0x9D, 0x9B, 0x9B, 0xA1, 0xA1, 0xA0, 0xA0, 0x9A, 0xA1, 0xAF, 0x83, 0x81, 0x82, 0x84,
};
constexpr uint8_t kEngineF0[16] = {
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0x80, 0xB7, 0x76, 0xB9, 0xA4, 0x80, 0xAF,
};
} // namespace

// Ranges are tested in order: 192..239 move down 64 and 240..255 down 16, so grid 192 becomes 128
// and grid 240 becomes 224.
uint8_t GridByteToEngine(uint8_t c) {
    if (c < 128) return c == 118 ? 251 : c;
    if (c < 192) return kGridHigh[c - 128];
    if (c < 224) return static_cast<uint8_t>(c - 64);  // А..Я
    if (c < 240) return static_cast<uint8_t>(c - 64);  // а..п
    return static_cast<uint8_t>(c - 16);               // р..я
}

// The reverse ranges are: 128..175 up 64, 176..223 through kEngineBox, 224..239 up 16, and
// 240..255 through kEngineF0. Engine 224 gives grid 240.
uint8_t EngineByteToGrid(uint8_t c) {
    if (c < 128) return c;
    if (c < 176) return static_cast<uint8_t>(c + 64);
    if (c < 224) return kEngineBox[c - 176];
    if (c < 240) return static_cast<uint8_t>(c + 16);
    return kEngineF0[c - 240];
}

int GridCodeToEngine(int g) {
    if (g == 0) return 0;
    // '~' is tested before the tables because, as a byte below 128, it would otherwise pass
    // through unchanged.
    if (g == '~') return kSuperPointCode;
    // Glyph ranges move by fixed offsets: grid 129 becomes 269 and grid 160 becomes 368.
    if (g >= 129 && g <= 150) return g + 140;
    if (g >= 151 && g <= 159) return g + 169;
    if (g >= 160 && g <= 175) return g + 208;
    return GridByteToEngine(static_cast<uint8_t>(g & 0xFF));
}

int EngineCodeToGrid(int e) {
    // Codes 0..255 go through the byte tables first; a code in none of the ranges, such as 300,
    // gives 0.
    if (e >= 0 && e <= 255) return EngineByteToGrid(static_cast<uint8_t>(e));
    if (e == kSuperPointCode) return '~';
    if (e >= 268 && e <= 290) return e - 140;
    if (e >= 320 && e <= 328) return e - 169;
    if (e >= 368 && e <= 383) return e - 208;
    return 0;
}

std::string EngineTextToWindow(const std::string& cp866) {
    // The output always has the input's length, one byte for each byte.
    std::string out(cp866.size(), '\0');
    for (size_t i = 0; i < cp866.size(); ++i)
        out[i] = static_cast<char>(EngineByteToGrid(static_cast<uint8_t>(cp866[i])));
    return out;
}

std::string WindowTextToEngine(const std::string& cp1251) {
    std::string out(cp1251.size(), '\0');
    for (size_t i = 0; i < cp1251.size(); ++i)
        out[i] = static_cast<char>(GridByteToEngine(static_cast<uint8_t>(cp1251[i])));
    return out;
}

} // namespace vexlon::storage
