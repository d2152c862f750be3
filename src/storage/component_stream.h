#pragma once
// The window library's component stream ("TPF0"): the form in which grid
// lines, moving objects and the add-in file's blocks store their published
// properties.

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlon::storage {

// Reads little-endian values from a byte range; every read reports a short
// read instead of running past the end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}
    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }
    bool read(void* out, size_t n) {
        if (n > remaining()) return false;
        if (n) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool skip(size_t n) {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }
    bool u8(uint8_t& v) { return read(&v, 1); }
    bool i32(int32_t& v) {
        uint8_t b[4];
        if (!read(b, 4)) return false;
        v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void AppendI32(std::vector<uint8_t>& out, int32_t v);

// Colour identifiers of the window library (clBlack, clGreen, ...); colours
// are its 0x00BBGGRR values.
std::optional<std::string> ColorToIdent(uint32_t colour);
std::optional<uint32_t> IdentToColor(std::string_view ident);

// Writes one component: signature, class name, empty object name, then the
// properties in the order they are added, then the two end markers.
class ComponentWriter {
public:
    ComponentWriter(std::vector<uint8_t>& out, std::string_view className);
    // Tagged with the shortest of 1, 2 or 4 bytes that holds the value.
    void Integer(std::string_view name, int32_t value);
    // An identifier when the colour has a name, else an integer.
    void Color(std::string_view name, uint32_t value);
    void Boolean(std::string_view name, bool value);
    // A short string up to 255 bytes, a long string beyond; bytes as given.
    void String(std::string_view name, std::string_view value);
    void End();

private:
    void shortString(std::string_view s);
    std::vector<uint8_t>& out_;
};

// One component read back: its class and its simple properties by name.
// Child components are stepped over and only counted.
struct ComponentObject {
    std::string className;
    std::string objectName;
    struct Value {
        enum class Type { Integer, Ident, Boolean, String, Other } type = Type::Other;
        int64_t integer = 0;
        std::string ident;
        bool boolean = false;
        std::string text; // in the window code page, whatever form it was stored in
    };
    std::map<std::string, Value> properties;
    size_t childCount = 0;

    // Integer properties, and colour identifiers resolved to their values.
    std::optional<int64_t> Integer(const std::string& name) const;
    std::optional<bool> Boolean(const std::string& name) const;
    // String properties, and identifiers taken as their text.
    std::optional<std::string> String(const std::string& name) const;
};

// False on a missing signature, a short read or a value it cannot step over.
bool ReadComponent(ByteReader& in, ComponentObject& out);

} // namespace vexlon::storage
