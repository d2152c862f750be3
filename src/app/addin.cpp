#include "app/addin.h"

#include "storage/codepage.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vexlon::app {

uint8_t ByteReader::u8() {
    if (remaining() < 1) throw AddinFormatError("content ends early");
    return bytes_[at_++];
}

int32_t ByteReader::i32() {
    if (remaining() < 4) throw AddinFormatError("content ends early");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return static_cast<int32_t>(v);
}

std::vector<uint8_t> ByteReader::take(size_t n) {
    if (remaining() < n) throw AddinFormatError("content ends early");
    std::vector<uint8_t> out(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + n));
    at_ += n;
    return out;
}

std::string ByteReader::str(size_t n) {
    auto b = take(n);
    return std::string(b.begin(), b.end());
}

void ByteWriter::i32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void ByteWriter::raw(const void* data, size_t n) {
    auto p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
}

// The window library's component stream: value tags of its properties.
namespace {
enum ValueTag : uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20,
};

std::string shortString(ByteReader& r) { return r.str(r.u8()); }

size_t checkedLength(int32_t n) {
    if (n < 0) throw AddinFormatError("negative length in component stream");
    return static_cast<size_t>(n);
}

std::string utf16ToCp1251(const std::vector<uint8_t>& b) {
    std::string utf8;
    for (size_t i = 0; i + 1 < b.size(); i += 2) storage::AppendUtf8(utf8, static_cast<char32_t>(b[i] | (b[i + 1] << 8)));
    return storage::Utf8ToCp1251(utf8);
}

void skipValue(ByteReader& r, uint8_t tag);

void skipProperties(ByteReader& r) {
    for (;;) {
        std::string name = shortString(r);
        if (name.empty()) return;
        skipValue(r, r.u8());
    }
}

void skipValue(ByteReader& r, uint8_t tag) {
    switch (tag) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList:
        for (uint8_t t = r.u8(); t != vaNull; t = r.u8()) skipValue(r, t);
        return;
    case vaInt8: r.take(1); return;
    case vaInt16: r.take(2); return;
    case vaInt32: case vaSingle: r.take(4); return;
    case vaExtended: r.take(10); return;
    case vaCurrency: case vaDate: case vaInt64: r.take(8); return;
    case vaString: case vaIdent: shortString(r); return;
    case vaBinary: case vaLString: case vaUTF8String: r.take(checkedLength(r.i32())); return;
    case vaWString: r.take(2 * checkedLength(r.i32())); return;
    case vaSet:
        while (!shortString(r).empty()) {}
        return;
    case vaCollection:
        for (uint8_t t = r.u8(); t != vaNull; t = r.u8()) {
            if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
                skipValue(r, t);
                t = r.u8();
            }
            if (t != vaList) throw AddinFormatError("bad collection item");
            skipProperties(r);
        }
        return;
    default:
        throw AddinFormatError("unknown value tag " + std::to_string(tag));
    }
}

std::string stringValue(ByteReader& r, uint8_t tag) {
    switch (tag) {
    case vaString: case vaIdent: return shortString(r);
    case vaLString: return r.str(checkedLength(r.i32()));
    case vaUTF8String: return storage::Utf8ToCp1251(r.str(checkedLength(r.i32())));
    case vaWString: return utf16ToCp1251(r.take(2 * checkedLength(r.i32())));
    default: throw AddinFormatError("string property with tag " + std::to_string(tag));
    }
}

void writeShortString(ByteWriter& w, const std::string& s) {
    w.u8(static_cast<uint8_t>(s.size()));
    w.raw(s.data(), s.size());
}
} // namespace

void TStructureMaskBlock::Assign(const TAddinBlock& other) {
    const auto* o = dynamic_cast<const TStructureMaskBlock*>(&other);
    if (!o) throw AddinFormatError("cannot assign " + other.ClassName() + " to " + ClassName());
    OwnedBy = o->OwnedBy;
    OwnerRecordNumber = o->OwnerRecordNumber;
    Mask = o->Mask;
}

void TStructureMaskBlock::LoadFromStream(const std::vector<uint8_t>& content) {
    ByteReader r(content);
    if (r.str(4) != "TPF0") throw AddinFormatError("no component stream signature");
    uint8_t first = r.u8();
    std::string cls;
    if ((first & 0xF0) == 0xF0) {
        // A filer prefix: inherited, child position (followed by an integer), inline.
        if (first & 0x02) skipValue(r, r.u8());
        cls = shortString(r);
    } else {
        cls = r.str(first);
    }
    if (cls != kClassName) throw AddinFormatError("component stream of class " + cls);
    shortString(r); // the object name
    std::string owned;
    for (;;) {
        std::string prop = shortString(r);
        if (prop.empty()) break;
        uint8_t tag = r.u8();
        if (prop == "OwnedBy")
            owned = stringValue(r, tag);
        else
            skipValue(r, tag);
    }
    if (r.u8() != 0) throw AddinFormatError("mask block with child components");
    int32_t size = r.i32();
    if (size < 0) throw AddinFormatError("negative mask size");
    std::vector<uint8_t> mask = r.take(static_cast<size_t>(size));
    OwnedBy = std::move(owned);
    Mask = std::move(mask);
}

std::vector<uint8_t> TStructureMaskBlock::SaveToStream() const {
    ByteWriter w;
    w.raw("TPF0", 4);
    writeShortString(w, kClassName);
    w.u8(0); // empty object name
    if (!OwnedBy.empty()) {
        writeShortString(w, "OwnedBy");
        if (OwnedBy.size() <= 255) {
            w.u8(vaString);
            writeShortString(w, OwnedBy);
        } else {
            w.u8(vaLString);
            w.i32(static_cast<int32_t>(OwnedBy.size()));
            w.raw(OwnedBy.data(), OwnedBy.size());
        }
    }
    w.u8(0); // end of the properties
    w.u8(0); // end of the children
    w.i32(static_cast<int32_t>(Mask.size()));
    w.raw(Mask.data(), Mask.size());
    return std::move(w.bytes);
}

TAddinRegistrator::TAddinRegistrator() {
    Register(TStructureMaskBlock::kClassName, TStructureMaskBlock::kType,
             [] { return std::make_unique<TStructureMaskBlock>(); });
}

TAddinRegistrator& TAddinRegistrator::Instance() {
    static TAddinRegistrator instance;
    return instance;
}

void TAddinRegistrator::Register(const std::string& className, int32_t blockType, Factory create) {
    for (const auto& e : classes_)
        if (e.className == className) return;
    classes_.push_back({className, blockType, std::move(create)});
}

std::unique_ptr<TAddinBlock> TAddinRegistrator::Create(int32_t blockType) const {
    for (const auto& e : classes_)
        if (e.blockType == blockType) return e.create();
    return nullptr;
}

std::unique_ptr<TAddinBlock> Clone(const TAddinBlock& block) {
    auto copy = block.CreateNew();
    copy->Assign(block);
    return copy;
}

void TAddinAccessor::Add(std::unique_ptr<TAddinBlock> block) { blocks_.push_back(std::move(block)); }

std::unique_ptr<TAddinBlock> TAddinAccessor::Remove(const TAddinBlock* block) {
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const auto& b) { return b.get() == block; });
    if (it == blocks_.end()) return nullptr;
    auto out = std::move(*it);
    blocks_.erase(it);
    return out;
}

void TAddinAccessor::Clear() { blocks_.clear(); }

bool TAddinAccessor::Load(const std::filesystem::path& name) {
    Clear();
    try {
        std::ifstream in(name, std::ios::binary);
        if (!in) return false;
        in.seekg(0, std::ios::end);
        const std::streamoff end = in.tellg();
        in.seekg(0);
        auto readI32 = [&](int32_t& v) {
            uint8_t b[4];
            if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
            v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
            return true;
        };
        int32_t signature = 0;
        if (!readI32(signature) || static_cast<uint32_t>(signature) != kAddinSignature) return false;
        while (in.tellg() < end) {
            int32_t size = 0, type = 0;
            if (!readI32(size) || !readI32(type)) return false;
            // A size beyond the file's end cannot be read; don't try to hold it.
            if (size < 0 || size > end - in.tellg()) return false;
            std::vector<uint8_t> content(static_cast<size_t>(size));
            if (size > 0 && !in.read(reinterpret_cast<char*>(content.data()), size)) return false;
            int32_t trailing = 0;
            if (!readI32(trailing) || trailing != size) return false;
            auto block = registrator_.Create(type);
            if (!block) continue;
            block->LoadFromStream(content);
            blocks_.push_back(std::move(block));
        }
        return in.tellg() == end;
    } catch (const std::exception&) {
        return false;
    }
}

bool TAddinAccessor::Save(const std::filesystem::path& name) const {
    try {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        ByteWriter w;
        w.i32(static_cast<int32_t>(kAddinSignature));
        out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
        for (const auto& block : blocks_) {
            std::vector<uint8_t> content = block->SaveToStream();
            ByteWriter b;
            b.i32(static_cast<int32_t>(content.size()));
            b.i32(block->BlockType());
            b.raw(content.data(), content.size());
            b.i32(static_cast<int32_t>(content.size()));
            out.write(reinterpret_cast<const char*>(b.bytes.data()), static_cast<std::streamsize>(b.bytes.size()));
            if (!out) return false;
        }
        out.flush();
        return static_cast<bool>(out);
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::path AddinFileName(const std::filesystem::path& taskFile) {
    std::filesystem::path p = taskFile;
    p.replace_extension(".sta");
    return p;
}

} // namespace vexlon::app
