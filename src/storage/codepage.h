#pragma once
// The engine's texts are CP866 bytes and the windows' texts CP1251 bytes;
// these helpers move either to and from UTF-8 for sources and terminals.
#include <string>
#include <string_view>

namespace vexlon::storage {

std::string Cp866ToUtf8(std::string_view bytes);
std::string Cp1251ToUtf8(std::string_view bytes);
// Characters with no place in the code page become '?'.
std::string Utf8ToCp866(std::string_view utf8);
std::string Utf8ToCp1251(std::string_view utf8);

// Engine message literals are written in UTF-8 in the source.
inline std::string Cp866(std::string_view utf8) { return Utf8ToCp866(utf8); }

// Decodes one UTF-8 character at `i`, advancing it; invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);
void AppendUtf8(std::string& out, char32_t cp);

} // namespace vexlon::storage
