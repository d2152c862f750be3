#pragma once
// Record names of at most three significant characters and their 16-bit codes.
#include <cstdint>
#include <string>
#include <string_view>

namespace vexlon::storage {

// Markers that never arise from a name of the base characters.
constexpr int16_t kEndCode = 32767;        // end of a catalog; invalid name
constexpr int16_t kInfoCode = -32001;      // section information; task file mark
constexpr int16_t kGapCode = -32002;       // catalog gap; key block of a structure
constexpr int16_t kPictureMark = -32003;   // block always taken as a picture
constexpr int16_t kIrSpectrumMark = -32203;
constexpr int16_t kUvSpectrumMark = -32204;
constexpr int16_t kEmptyNameCode = -32000;

constexpr int16_t kCodeSS = 31548; // "$SS"
constexpr int16_t kCodeTT = 31589; // "$TT"
constexpr int16_t kCodeFF = 31015; // "$FF"
constexpr int16_t kGraphCode = 27076; // "+++"

// Data-kind letters (CP866 capitals); letter + 2048 is the dialog vertex kind.
enum KindLetter : uint8_t {
    kLetterPicture = 138,   // К
    kLetterSpectrumIrUv = 139, // Л
    kLetterMelody = 140,    // М
    kLetterNone = 141,      // Н
    kLetterStructure = 145, // С
    kLetterText = 146,      // Т
    kLetterSpectrumNmr = 131, // Г
    kLetterFilm = 148,      // Ф
};

class EngineState;

struct NameCode {
    int16_t code = kEndCode;
    bool ok = false;
};

// `name` is the 4-character field; only the characters before the first
// space, and at most three, count. With a state whose WindowedOutput is set
// an empty name shows the engine's complaint.
NameCode NameToCode(std::string_view name, EngineState* state = nullptr);
std::string CodeToName(int16_t code); // always 4 characters, space padded
NameCode NameFromString(std::string_view s, EngineState* state = nullptr);
// CodeToName without the padding.
std::string TrimmedName(int16_t code);

// Why a name given as a string cannot name a record (a blank inside, a sign
// outside the set, more than three characters, or a code the file formats
// reserve for their markers, as "&" alone); empty when it can.
std::string RecordNameProblem(std::string_view name);

} // namespace vexlon::storage
