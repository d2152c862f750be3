/*
 * Escapes strings and appends JSON tokens to one growing string. needComma_ decides whether a ", "
 * goes before the next item. Openers, keys and values all call separate() first. Openers and keys
 * then clear the flag, so the first member, or the value after a key, gets no comma. Closers set
 * it, so the next sibling gets one.
 */
#include "cli/json.h"

#include <cstdio>

namespace vexlon::cli {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

void JsonWriter::separate() {
    if (needComma_) out_ += ", ";
    needComma_ = true;
}
JsonWriter& JsonWriter::beginObject() { separate(); out_ += "{"; needComma_ = false; return *this; }
JsonWriter& JsonWriter::endObject() { out_ += "}"; needComma_ = true; return *this; }
JsonWriter& JsonWriter::beginArray() { separate(); out_ += "["; needComma_ = false; return *this; }
JsonWriter& JsonWriter::endArray() { out_ += "]"; needComma_ = true; return *this; }
JsonWriter& JsonWriter::key(const std::string& k) {
    separate();
    out_ += JsonString(k) + ": ";
    needComma_ = false;
    return *this;
}
JsonWriter& JsonWriter::value(const std::string& s) { separate(); out_ += JsonString(s); return *this; }
JsonWriter& JsonWriter::value(long long n) { separate(); out_ += std::to_string(n); return *this; }
JsonWriter& JsonWriter::value(double d) {
    separate();
    char buf[32];
    // %g keeps six significant digits, so 18.998403162 prints as 18.9984; number() is the way to
    // keep such a literal exact.
    std::snprintf(buf, sizeof buf, "%g", d);
    out_ += buf;
    return *this;
}
JsonWriter& JsonWriter::value(bool b) { separate(); out_ += b ? "true" : "false"; return *this; }
JsonWriter& JsonWriter::null() { separate(); out_ += "null"; return *this; }
JsonWriter& JsonWriter::number(const std::string& literal) { separate(); out_ += literal; return *this; }

} // namespace vexlon::cli
