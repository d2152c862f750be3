#include "authoring/marked_text.h"

#include "authoring/char_art.h"
#include "storage/codepage.h"

namespace vexlon::authoring {

std::string MarkedToWindow(const std::string& utf8, std::string* bad) {
    std::vector<std::string> chars = Utf8Chars(utf8);
    std::string out;
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string& c = chars[i];
        if (c == "\\" && i + 1 < chars.size() && (chars[i + 1] == "^" || chars[i + 1] == "_" || chars[i + 1] == "\\")) {
            out += chars[++i];
            continue;
        }
        if ((c == "^" || c == "_") && i + 1 < chars.size()) {
            out.push_back(c == "^" ? storage::kRaiseMarker : storage::kLowerMarker);
            continue;
        }
        std::string b = storage::Utf8ToCp1251(c);
        if (b == "?" && c != "?" && bad) *bad += c;
        out += b;
    }
    return out;
}

std::string WindowToMarked(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == storage::kRaiseMarker) out += '^';
        else if (c == storage::kLowerMarker) out += '_';
        else if (c == '^' || c == '_' || c == '\\') out += std::string("\\") + c;
        else out += storage::Cp1251ToUtf8(std::string(1, c));
    }
    return out;
}

storage::TextLines MarkedLinesToWindow(const std::vector<std::string>& utf8Lines) {
    storage::TextLines out;
    for (const auto& l : utf8Lines) out.push_back(MarkedToWindow(l));
    return out;
}

} // namespace vexlon::authoring
