/*
 * Converts single lines between the authors' markup and the window code page, where each raised or
 * lowered character is preceded by a marker byte. MarkedToWindow walks UTF-8 characters and emits
 * marker-character pairs; WindowToMarked walks those bytes back and gathers a run of pairs that
 * share one marker into a single mark.
 */
#include "authoring/marked_text.h"

#include "authoring/char_art.h"
#include "storage/codepage.h"

namespace vexlon::authoring {

namespace {

// The characters a backslash can escape; a backslash before any other character stays as itself.
bool escapable(const std::string& c) { return c == "^" || c == "_" || c == "\\" || c == "{" || c == "}"; }

} // namespace

std::string MarkedToWindow(const std::string& utf8, std::string* bad, std::string* error) {
    std::vector<std::string> chars = Utf8Chars(utf8);
    std::string out;
    char group = 0; // the marker of an open brace group
    auto put = [&](const std::string& c, char marker) {
        if (marker) out.push_back(marker);
        std::string b = storage::Utf8ToCp1251(c);
        // A "?" that comes from a character other than "?" means the code page lacks that
        // character.
        if (b == "?" && c != "?" && bad) *bad += c;
        out += b;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string& c = chars[i];
        // Escapes are checked before the open group, so "\}" inside "^{...}" is a marked brace and
        // does not close the group.
        if (c == "\\" && i + 1 < chars.size() && escapable(chars[i + 1])) {
            put(chars[++i], group);
            continue;
        }
        if (group) {
            if (c == "}") group = 0;
            else put(c, group);
            continue;
        }
        // A "^" or "_" at the end of the line fails this test and stays a plain character. For
        // example, "H_2O" gives H, the lower marker, 2, O.
        if ((c == "^" || c == "_") && i + 1 < chars.size()) {
            char marker = c == "^" ? storage::kRaiseMarker : storage::kLowerMarker;
            if (chars[i + 1] == "{") {
                group = marker;
                ++i;
            } else {
                out.push_back(marker);
            }
            continue;
        }
        put(c, 0);
    }
    if (group && error) *error = "a brace opened after " + std::string(group == storage::kRaiseMarker ? "^" : "_") + " is not closed";
    return out;
}

std::string WindowToMarked(const std::string& line) {
    auto plain = [](char c) {
        std::string s = storage::Cp1251ToUtf8(std::string(1, c));
        return s == "^" || s == "_" || s == "\\" ? "\\" + s : s;
    };
    std::string out;
    for (size_t i = 0; i < line.size();) {
        char m = line[i];
        if (m != storage::kRaiseMarker && m != storage::kLowerMarker) {
            out += plain(line[i++]);
            continue;
        }
        // The run of characters that carry the same marker.
        size_t end = i;
        while (end + 1 < line.size() && line[end] == m) end += 2;
        std::string run;
        for (size_t k = i + 1; k < end; k += 2) {
            char c = line[k];
            run += c == '{' || c == '}' ? std::string("\\") + c : plain(c);
        }
        // Markers and characters alternate, so the span holds count pairs. With a raised a and b
        // starting at i, end stops at i + 4, count is 2 and the output is "^{ab}".
        size_t count = (end - i) / 2;
        if (count == 0) { // a marker that ends the line marks nothing
            out += m == storage::kRaiseMarker ? "^" : "_";
            ++i;
            continue;
        }
        // A lone marked brace is also put in braces, as in "^{\{}".
        bool brace = count > 1 || (count == 1 && (line[i + 1] == '{' || line[i + 1] == '}'));
        out += (m == storage::kRaiseMarker ? "^" : "_");
        out += brace ? "{" + run + "}" : run;
        i = end;
    }
    return out;
}

// Unmappable characters and unclosed braces are not reported from here.
storage::TextLines MarkedLinesToWindow(const std::vector<std::string>& utf8Lines) {
    storage::TextLines out;
    for (const auto& l : utf8Lines) out.push_back(MarkedToWindow(l));
    return out;
}

} // namespace vexlon::authoring
