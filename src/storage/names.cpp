/*
 * Converts record names to 16-bit codes and back by reading up to three characters as a base-40
 * number and adding -32000. It also checks whether a string may name a record.
 */
#include "storage/names.h"

#include "storage/engine_state.h"
#include "storage/codepage.h"

namespace vexlon::storage {

namespace {
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    switch (c) {
    case '+': return 36;
    case '-': return 37;
    case '#': return 38;
    case '$': return 39;
    // '&' counts as the digit -10, which can take a code below -32000; -100 marks a character
    // outside the set.
    case '&': return -10;
    default: return -100;
    }
}
char digitChar(int d) {
    if (d < 10) return static_cast<char>('0' + d);
    if (d < 36) return static_cast<char>('A' + d - 10);
    static const char signs[] = "+-#$";
    return signs[d - 36];
}
} // namespace

NameCode NameToCode(std::string_view name, EngineState* state) {
    int len = 0;
    while (len < 3 && len < static_cast<int>(name.size()) && name[len] != ' ') ++len;
    if (len == 0) {
        if (state && state->WindowedOutput)
            state->ShowStatus(Cp866("Не хотите дать имя - НЕ НАДО  !"), 0, false, 0);
        return {kEndCode, false};
    }
    int32_t sum = 0;
    for (int k = 0; k < len; ++k) {
        int v = digitValue(name[k]);
        if (v == -100) return {kEndCode, false};
        sum = sum * 40 + v;
    }
    // Example: "$SS" is 39*1600 + 28*40 + 28 = 63548, so the code is 31548; only the low 16 bits
    // are kept.
    int32_t code = -32000 + sum;
    return {static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF)), true};
}

std::string CodeToName(int16_t code) {
    // The digit count follows from the code: below -31960 the sum is under 40, and below -30400 it
    // is under 1600.
    int len = code < -31960 ? 1 : code < -30400 ? 2 : 3;
    int32_t v = static_cast<int32_t>(code) + 32000;
    std::string out(4, ' ');
    for (int k = len - 1; k >= 0; --k) {
        // Digits are taken from the right with a non-negative remainder: 63548 gives 28 'S', 28
        // 'S', 39 '$', i.e. "$SS ".
        int d = ((v % 40) + 40) % 40;
        out[k] = digitChar(d);
        v = (v - d) / 40;
    }
    return out;
}

std::string TrimmedName(int16_t code) {
    std::string s = CodeToName(code);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

NameCode NameFromString(std::string_view s, EngineState* state) {
    // Pads or cuts to the four-character field, so "AB" ends at its blank.
    std::string field(s.substr(0, 4));
    field.resize(4, ' ');
    return NameToCode(field, state);
}

} // namespace vexlon::storage

namespace vexlon::storage {

std::string RecordNameProblem(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const std::string shown = "'" + std::string(name) + "'";
    if (name.empty()) return "a record name cannot be empty";
    if (name.find(' ') != std::string_view::npos) return shown + ": a record name cannot contain a blank";
    for (char c : name)
        if (digitValue(c) == -100)
            return shown + ": '" + std::string(1, c) + "' is not allowed in a record name (A-Z, 0-9, + - # $ &)";
    // Only three characters count: a fourth would silently name another record.
    if (name.size() > 3) return shown + ": a record name has at most three characters";
    // The added blanks end the name within NameToCode's field; "&" gives -32010, under
    // kEmptyNameCode, and is refused.
    const int16_t code = NameToCode(std::string(name) + "    ").code;
    if (code < kEmptyNameCode || code > 31999)
        return shown + ": its code " + std::to_string(code) + " is reserved for the markers of the file";
    return {};
}

} // namespace vexlon::storage
