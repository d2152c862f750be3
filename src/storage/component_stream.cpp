/*
 * Reads and writes a tagged binary component stream. A stream is a four-byte signature, then an
 * object made of a class name, an object name, named values ending in an empty name, and child
 * objects ending in a zero byte. Reading keeps the top object's properties as typed values and
 * counts its children, passing over the content of tags it does not keep. Writing goes through
 * ComponentWriter, which appends one property at a time in the smallest encoding and closes the
 * object with End. Colours go both ways either as identifiers from a fixed table or as plain
 * integers.
 */
#include "storage/component_stream.h"

#include "storage/codepage.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vexlon::storage {

namespace {

struct IdentEntry {
    uint32_t value;
    const char* name;
};
// First match wins when a value has two names.
constexpr uint32_t kSys = 0xFF000000u;
// Entries built as kSys | n combine the kSys high bits with a small number; a colour read from a
// stream must match the whole 32-bit value to get a name.
constexpr std::array<IdentEntry, 50> kColorIdents{{
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {kSys | 10, "clActiveBorder"}, {kSys | 2, "clActiveCaption"}, {kSys | 12, "clAppWorkSpace"},
    {kSys | 1, "clBackground"}, {kSys | 15, "clBtnFace"}, {kSys | 20, "clBtnHighlight"},
    {kSys | 16, "clBtnShadow"}, {kSys | 18, "clBtnText"}, {kSys | 9, "clCaptionText"},
    {0x20000000, "clDefault"}, {kSys | 27, "clGradientActiveCaption"}, {kSys | 28, "clGradientInactiveCaption"},
    {kSys | 17, "clGrayText"}, {kSys | 13, "clHighlight"}, {kSys | 14, "clHighlightText"},
    {kSys | 26, "clHotLight"}, {kSys | 11, "clInactiveBorder"}, {kSys | 3, "clInactiveCaption"},
    {kSys | 19, "clInactiveCaptionText"}, {kSys | 24, "clInfoBk"}, {kSys | 23, "clInfoText"},
    {kSys | 4, "clMenu"}, {kSys | 30, "clMenuBar"}, {kSys | 29, "clMenuHighlight"}, {kSys | 7, "clMenuText"},
    {0x1FFFFFFF, "clNone"}, {kSys | 0, "clScrollBar"}, {kSys | 21, "cl3DDkShadow"}, {kSys | 22, "cl3DLight"},
    {kSys | 5, "clWindow"},
}};
// Names read but never written.
constexpr std::array<IdentEntry, 4> kColorAliases{{
    {kSys | 6, "clWindowFrame"}, {kSys | 8, "clWindowText"}, {0xC0C0C0, "clLtGray"}, {0x808080, "clDkGray"},
}};

// These explicit numbers are what readTagged compares against and what the writer emits, so
// changing one changes the bytes in the stream.
enum : uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21,
};

// A length byte is followed by that many bytes, so a short string holds at most 255; the result is
// false when either read fails.
bool readShortString(ByteReader& in, std::string& s) {
    uint8_t n;
    if (!in.u8(n)) return false;
    s.resize(n);
    return in.read(s.data(), n);
}

// Reads n bytes into s, checking the length against what is left first so
// that a damaged length never reserves memory.
bool readBytes(ByteReader& in, int64_t n, std::string& s) {
    if (n < 0 || static_cast<uint64_t>(n) > in.remaining()) return false;
    s.resize(static_cast<size_t>(n));
    return in.read(s.data(), s.size());
}

bool readTagged(ByteReader& in, uint8_t tag, ComponentObject::Value& v, int depth);

bool readValue(ByteReader& in, ComponentObject::Value& v, int depth) {
    uint8_t tag;
    return in.u8(tag) && readTagged(in, tag, v, depth);
}

// Name and value pairs up to an empty name; kept when props is given.
bool readProperties(ByteReader& in, std::map<std::string, ComponentObject::Value>* props, int depth) {
    for (;;) {
        std::string name;
        if (!readShortString(in, name)) return false;
        // An empty name ends the list, and the failure of any name or value fails the whole list.
        if (name.empty()) return true;
        ComponentObject::Value v;
        if (!readValue(in, v, depth)) return false;
        // With no map the values are still parsed so the reader moves past them; a repeated name
        // keeps its last value.
        if (props) (*props)[name] = std::move(v);
    }
}

bool readTagged(ByteReader& in, uint8_t tag, ComponentObject::Value& v, int depth) {
    using T = ComponentObject::Value::Type;
    switch (tag) {
    case vaInt8: {
        int8_t b;
        if (!in.read(&b, 1)) return false;
        // vaInt8 is a signed byte, so 0xFF reads as -1.
        v.type = T::Integer, v.integer = b;
        return true;
    }
    case vaInt16: {
        uint8_t b[2];
        if (!in.read(b, 2)) return false;
        // Two little-endian bytes are read as signed, so FF 7F is 32767 and 00 80 is -32768.
        v.type = T::Integer, v.integer = static_cast<int16_t>(b[0] | b[1] << 8);
        return true;
    }
    case vaInt32: {
        int32_t x;
        if (!in.i32(x)) return false;
        v.type = T::Integer, v.integer = x;
        return true;
    }
    case vaInt64: {
        uint8_t b[8];
        if (!in.read(b, 8)) return false;
        uint64_t x = 0;
        // Bytes are combined from the last to the first, which reads them in little-endian order.
        for (int i = 7; i >= 0; --i) x = x << 8 | b[i];
        v.type = T::Integer, v.integer = static_cast<int64_t>(x);
        return true;
    }
    case vaIdent:
        v.type = T::Ident;
        return readShortString(in, v.ident);
    case vaFalse: v.type = T::Boolean, v.boolean = false; return true;
    case vaTrue: v.type = T::Boolean, v.boolean = true; return true;
    // Null and nil carry no payload.
    case vaNil: case vaNull: v.type = T::Other; return true;
    case vaString:
        v.type = T::String;
        return readShortString(in, v.text);
    case vaLString: case vaUTF8String: {
        int32_t n;
        if (!in.i32(n) || !readBytes(in, n, v.text)) return false;
        // UTF-8 text is brought into the CP1251 bytes held in text, and characters with no place
        // there become '?'.
        if (tag == vaUTF8String) v.text = Utf8ToCp1251(v.text);
        v.type = T::String;
        return true;
    }
    case vaWString: {
        int32_t n;
        std::string units;
        // n counts UTF-16 units of two bytes each; doubling in 64 bits keeps a large n from
        // overflowing before the length check.
        if (!in.i32(n) || !readBytes(in, int64_t{n} * 2, units)) return false;
        std::string utf8;
        // Each 16-bit unit becomes one code point, and the length read is always even, so no byte
        // is left over.
        for (size_t i = 0; i + 1 < units.size(); i += 2)
            AppendUtf8(utf8, static_cast<char32_t>(uint8_t(units[i]) | uint8_t(units[i + 1]) << 8));
        v.type = T::String, v.text = Utf8ToCp1251(utf8);
        return true;
    }
    case vaBinary: {
        int32_t n;
        if (!in.i32(n) || n < 0) return false;
        v.type = T::Other;
        // A negative length fails, and the payload is skipped, not kept.
        return in.skip(static_cast<size_t>(n));
    }
    // Fixed-size numbers are skipped by width: 10 bytes for extended, 4 for single and 8 for the
    // rest.
    case vaExtended: v.type = T::Other; return in.skip(10);
    case vaSingle: v.type = T::Other; return in.skip(4);
    case vaCurrency: case vaDate: case vaDouble: v.type = T::Other; return in.skip(8);
    // A set is a run of names up to an empty one; only the read position matters.
    case vaSet: {
        v.type = T::Other;
        for (;;) {
            std::string s;
            if (!readShortString(in, s)) return false;
            if (s.empty()) return true;
        }
    }
    case vaList: {
        // Nesting deeper than 8 fails rather than recursing further, which bounds the recursion on
        // damaged input.
        if (depth > 8) return false;
        v.type = T::Other;
        for (;;) {
            uint8_t next;
            if (!in.u8(next)) return false;
            if (next == vaNull) return true;
            ComponentObject::Value inner;
            if (!readTagged(in, next, inner, depth + 1)) return false;
        }
    }
    case vaCollection: {
        // Items up to a null, each an optional integer index and a property list.
        if (depth > 8) return false;
        v.type = T::Other;
        for (;;) {
            uint8_t next;
            if (!in.u8(next)) return false;
            if (next == vaNull) return true;
            if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
                ComponentObject::Value index;
                // After an index a second tag byte is read, and it must be vaList for the item's
                // properties.
                if (!readTagged(in, next, index, depth + 1) || !in.u8(next)) return false;
            }
            if (next != vaList || !readProperties(in, nullptr, depth + 1)) return false;
        }
    }
    default:
        return false; // unknown tags
    }
}

} // namespace

// The value is written little-endian, so 1000 appends E8 03 00 00.
void AppendI32(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The match must be exact on all 32 bits; a colour not in the table gives nullopt, and Color then
// writes it as an integer.
std::optional<std::string> ColorToIdent(uint32_t colour) {
    for (const auto& e : kColorIdents)
        if (e.value == colour) return std::string(e.name);
    return std::nullopt;
}

std::optional<uint32_t> IdentToColor(std::string_view ident) {
    // The comparison ignores case for ASCII letters, so clred and CLRED both match clRed.
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const auto& e : kColorIdents)
        if (same(e.name, ident)) return e.value;
    // Aliases are searched after the main table, so a main name wins on a clash.
    for (const auto& e : kColorAliases)
        if (same(e.name, ident)) return e.value;
    return std::nullopt;
}

// The header is the signature, the class name and an empty object name; properties follow, and End
// must close the object.
ComponentWriter::ComponentWriter(std::vector<uint8_t>& out, std::string_view className) : out_(out) {
    for (char c : std::string_view("TPF0")) out_.push_back(static_cast<uint8_t>(c));
    shortString(className);
    shortString("");
}

void ComponentWriter::shortString(std::string_view s) {
    // Longer strings are cut to 255 bytes, the most one length byte can hold.
    size_t n = std::min<size_t>(s.size(), 255);
    out_.push_back(static_cast<uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

void ComponentWriter::Integer(std::string_view name, int32_t value) {
    shortString(name);
    // The narrowest tag is chosen: 100 is one byte after vaInt8, 1000 is vaInt16 with E8 03, and
    // 70000 needs vaInt32.
    if (value >= -128 && value <= 127) {
        out_.push_back(vaInt8);
        out_.push_back(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        out_.push_back(vaInt16);
        uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(value));
        out_.push_back(static_cast<uint8_t>(u & 0xFF));
        out_.push_back(static_cast<uint8_t>(u >> 8));
    } else {
        out_.push_back(vaInt32);
        AppendI32(out_, value);
    }
}

void ComponentWriter::Color(std::string_view name, uint32_t value) {
    // A named colour is written as an identifier, and any other colour as a signed integer with
    // the same bits.
    if (auto ident = ColorToIdent(value)) {
        shortString(name);
        out_.push_back(vaIdent);
        shortString(*ident);
    } else {
        Integer(name, static_cast<int32_t>(value));
    }
}

void ComponentWriter::Boolean(std::string_view name, bool value) {
    shortString(name);
    out_.push_back(value ? vaTrue : vaFalse);
}

void ComponentWriter::String(std::string_view name, std::string_view value) {
    shortString(name);
    // Up to 255 bytes fit a short string; longer text takes vaLString with a 32-bit length.
    if (value.size() <= 255) {
        out_.push_back(vaString);
        shortString(value);
    } else {
        out_.push_back(vaLString);
        AppendI32(out_, static_cast<int32_t>(value.size()));
        out_.insert(out_.end(), value.begin(), value.end());
    }
}

void ComponentWriter::End() {
    out_.push_back(0); // end of properties
    out_.push_back(0); // end of children
}

std::optional<int64_t> ComponentObject::Integer(const std::string& name) const {
    auto it = properties.find(name);
    if (it == properties.end()) return std::nullopt;
    // An identifier counts as an integer when it is a colour name, so a colour written either way
    // reads back as the same number.
    if (it->second.type == Value::Type::Integer) return it->second.integer;
    if (it->second.type == Value::Type::Ident)
        if (auto c = IdentToColor(it->second.ident)) return static_cast<int64_t>(*c);
    return std::nullopt;
}

std::optional<bool> ComponentObject::Boolean(const std::string& name) const {
    auto it = properties.find(name);
    if (it == properties.end() || it->second.type != Value::Type::Boolean) return std::nullopt;
    return it->second.boolean;
}

std::optional<std::string> ComponentObject::String(const std::string& name) const {
    auto it = properties.find(name);
    if (it == properties.end()) return std::nullopt;
    if (it->second.type == Value::Type::String) return it->second.text;
    // An identifier is returned as its text, so enumerated names read as strings.
    if (it->second.type == Value::Type::Ident) return it->second.ident;
    return std::nullopt;
}

namespace {
bool readObject(ByteReader& in, ComponentObject& out, int depth) {
    uint8_t first;
    // The first byte is read from a copy of the reader, so it can be examined without being
    // consumed.
    ByteReader probe = in;
    if (!probe.u8(first)) return false;
    // A high nibble of 0xF marks a flags byte; when bit 0x02 is set, a position value follows,
    // which is read and dropped.
    if ((first & 0xF0) == 0xF0) { // filer flags of inherited or positioned children
        in.skip(1);
        if (first & 0x02) {
            ComponentObject::Value pos;
            if (!readValue(in, pos, depth)) return false;
        }
    }
    // Both the class name and the object name must be present; this object's properties go into
    // out.
    if (!readShortString(in, out.className) || !readShortString(in, out.objectName)) return false;
    if (!readProperties(in, &out.properties, depth)) return false;
    for (;;) {
        ByteReader peek = in;
        uint8_t next;
        if (!peek.u8(next)) return false;
        // A zero byte ends the children and is consumed.
        if (next == 0) return in.skip(1);
        if (depth > 8) return false;
        ComponentObject child;
        // Children are parsed fully only to move past them; they are counted, and their properties
        // are discarded.
        if (!readObject(in, child, depth + 1)) return false;
        ++out.childCount;
    }
}
} // namespace

bool ReadComponent(ByteReader& in, ComponentObject& out) {
    char sig[4];
    // Input that does not start with the four-byte signature is refused before any parsing.
    if (!in.read(sig, 4) || std::memcmp(sig, "TPF0", 4) != 0) return false;
    return readObject(in, out, 0);
}

} // namespace vexlon::storage
