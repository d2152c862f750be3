#include "app/addin.h"

#include "storage/component_stream.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace vexlon::app {

void TStructureMaskBlock::Assign(const TAddinBlock& other) {
    const auto* o = dynamic_cast<const TStructureMaskBlock*>(&other);
    if (!o) throw AddinFormatError("cannot assign " + other.ClassName() + " to " + ClassName());
    OwnedBy = o->OwnedBy;
    OwnerRecordNumber = o->OwnerRecordNumber;
    Mask = o->Mask;
}

void TStructureMaskBlock::LoadFromStream(const std::vector<uint8_t>& content) {
    storage::ByteReader r(content);
    storage::ComponentObject obj;
    if (!storage::ReadComponent(r, obj)) throw AddinFormatError("damaged component stream");
    if (obj.className != kClassName) throw AddinFormatError("component stream of class " + obj.className);
    if (obj.childCount != 0) throw AddinFormatError("mask block with child components");
    std::optional<std::string> owned = obj.String("OwnedBy");
    if (!owned && obj.properties.count("OwnedBy")) throw AddinFormatError("OwnedBy is not a string");
    int32_t size = 0;
    if (!r.i32(size) || size < 0 || static_cast<size_t>(size) > r.remaining())
        throw AddinFormatError("mask size beyond the content");
    std::vector<uint8_t> mask(static_cast<size_t>(size));
    r.read(mask.data(), mask.size());
    OwnedBy = owned.value_or("");
    Mask = std::move(mask);
}

std::vector<uint8_t> TStructureMaskBlock::SaveToStream() const {
    std::vector<uint8_t> out;
    storage::ComponentWriter w(out, kClassName);
    if (!OwnedBy.empty()) w.String("OwnedBy", OwnedBy);
    w.End();
    storage::AppendI32(out, static_cast<int32_t>(Mask.size()));
    out.insert(out.end(), Mask.begin(), Mask.end());
    return out;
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
        std::vector<uint8_t> head;
        storage::AppendI32(head, static_cast<int32_t>(kAddinSignature));
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        for (const auto& block : blocks_) {
            std::vector<uint8_t> content = block->SaveToStream();
            std::vector<uint8_t> b;
            storage::AppendI32(b, static_cast<int32_t>(content.size()));
            storage::AppendI32(b, block->BlockType());
            b.insert(b.end(), content.begin(), content.end());
            storage::AppendI32(b, static_cast<int32_t>(content.size()));
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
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
