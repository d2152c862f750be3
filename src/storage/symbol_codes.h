#pragma once
// The grid keeps CP1251 characters and a private range of bond glyphs; the
// engine keeps 9-bit codes (CP866 below 256, glyphs and bonds above).
#include <cstdint>
#include <string>

namespace vexlon::storage {

constexpr int kSuperPointCode = 278;   // a bare vertex, "~" on the grid
constexpr int kShortBondFirst = 256;   // 256..267
constexpr int kShortBondLast = 267;
constexpr int kLongBondBase = 500;     // 497..499, 501..503: kind = code - 500

inline bool IsShortBondCode(int code) { return code >= kShortBondFirst && code <= kShortBondLast; }
inline bool IsLongBondCode(int code) { return code >= 497 && code <= 503 && code != 500; }

// The byte tables alone (used for texts).
uint8_t GridByteToEngine(uint8_t c);
uint8_t EngineByteToGrid(uint8_t c);

// Cell codes: the tables plus glyphs and the super point.
int GridCodeToEngine(int gridCode);
int EngineCodeToGrid(int engineCode);

// Whole texts: CP866 engine texts to and from the window code page.
std::string EngineTextToWindow(const std::string& cp866);
std::string WindowTextToEngine(const std::string& cp1251);

} // namespace vexlon::storage
