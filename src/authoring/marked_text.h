#pragma once
// Texts as authors type them: "^x" raises and "_x" lowers the character x
// ("H_2O", "Na^+"); "^{...}" and "_{...}" raise or lower every character
// inside the braces ("C_{n}H_{2n+2}", "Cr_2O_7^{2-}"); "\^", "\_", "\{",
// "\}" and "\\" stand for the characters themselves.
#include "storage/text_record.h"

#include <string>
#include <vector>

namespace vexlon::authoring {

// One UTF-8 line to a window-code-page line with the index markers. Characters
// that the code page lacks become "?"; `bad` receives them. A brace left open
// marks the rest of the line; `error` then says so.
std::string MarkedToWindow(const std::string& utf8, std::string* bad = nullptr, std::string* error = nullptr);
// The inverse, for printing texts back: runs of two or more raised (lowered)
// characters come back in braces.
std::string WindowToMarked(const std::string& cp1251);

storage::TextLines MarkedLinesToWindow(const std::vector<std::string>& utf8Lines);

} // namespace vexlon::authoring
