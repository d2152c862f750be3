/*
 * Reads and writes the add-in file: a 32-bit signature, then blocks framed as size, type, content
 * and the size again. Load reads each word little-endian and checks both size words against each
 * other and against the file's end. It asks the registrator for a block of each type and lets the
 * block parse its own content. Blocks of unknown types are skipped, so they are missing from Bytes
 * and Save afterwards. The accessor owns its blocks. Remove hands a block's ownership back to the
 * caller.
 */
#include "app/addin.h"

#include "storage/component_stream.h"
#include "storage/safe_file.h"

#include <algorithm>
#include <optional>

namespace vexlon::app {

// Only a TStructureMaskBlock, or a class derived from it, is accepted. OwnerRecordNumber is copied
// as well, although SaveToStream never writes it.
void TStructureMaskBlock::Assign(const TAddinBlock& other) {
    const auto* o = dynamic_cast<const TStructureMaskBlock*>(&other);
    if (!o) throw AddinFormatError("cannot assign " + other.ClassName() + " to " + ClassName());
    OwnedBy = o->OwnedBy;
    OwnerRecordNumber = o->OwnerRecordNumber;
    Mask = o->Mask;
}

// All checks run before any field is assigned, so a content that raises leaves the block as it
// was. Bytes after the mask are not looked at.
void TStructureMaskBlock::LoadFromStream(const std::vector<uint8_t>& content) {
    storage::ByteReader r(content);
    storage::ComponentObject obj;
    if (!storage::ReadComponent(r, obj)) throw AddinFormatError("damaged component stream");
    if (obj.className != kClassName) throw AddinFormatError("component stream of class " + obj.className);
    if (obj.childCount != 0) throw AddinFormatError("mask block with child components");
    // String gives no value both when the property is absent and when it has another type. The
    // count check tells the two apart: an absent OwnedBy is read as empty, a wrong type raises.
    std::optional<std::string> owned = obj.String("OwnedBy");
    if (!owned && obj.properties.count("OwnedBy")) throw AddinFormatError("OwnedBy is not a string");
    int32_t size = 0;
    // The size is checked against the bytes left before any buffer is made. Example: 10 bytes left
    // and a size of 12 raises, and allocates nothing.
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
    // An empty OwnedBy is not written. LoadFromStream reads an absent one as empty, so saving and
    // loading give back the same value.
    if (!OwnedBy.empty()) w.String("OwnedBy", OwnedBy);
    w.End();
    storage::AppendI32(out, static_cast<int32_t>(Mask.size()));
    out.insert(out.end(), Mask.begin(), Mask.end());
    return out;
}

// The mask block is registered here in every registrator, not only in Instance, so a
// TAddinAccessor built on any registrator reads type 1.
TAddinRegistrator::TAddinRegistrator() {
    Register(TStructureMaskBlock::kClassName, TStructureMaskBlock::kType,
             [] { return std::make_unique<TStructureMaskBlock>(); });
}

TAddinRegistrator& TAddinRegistrator::Instance() {
    static TAddinRegistrator instance;
    return instance;
}

// Entries are matched by class name alone. A second name with the same type is still added, but
// Create only ever reaches the first one.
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
    // The copy is an empty block of the same dynamic class. Assign then fills it, so any field
    // Assign copies is carried over.
    auto copy = block.CreateNew();
    copy->Assign(block);
    return copy;
}

void TAddinAccessor::Add(std::unique_ptr<TAddinBlock> block) { blocks_.push_back(std::move(block)); }

std::unique_ptr<TAddinBlock> TAddinAccessor::Remove(const TAddinBlock* block) {
    // Blocks are found by address. An unknown pointer gives null and leaves the list unchanged.
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const auto& b) { return b.get() == block; });
    if (it == blocks_.end()) return nullptr;
    auto out = std::move(*it);
    blocks_.erase(it);
    return out;
}

void TAddinAccessor::Clear() { blocks_.clear(); }

bool TAddinAccessor::Load(const std::filesystem::path& name) {
    // The list is cleared first. A later failure returns false with the blocks read up to that
    // point still held.
    Clear();
    try {
        // Read whole and read-only; a FIFO or folder under the name is refused.
        const std::vector<uint8_t> data = storage::ReadWholeFile(name);
        size_t at = 0;
        const size_t end = data.size();
        auto readI32 = [&](int32_t& v) {
            // at never passes end, so end - at cannot wrap.
            if (end - at < 4) return false;
            const uint8_t* b = data.data() + at;
            // The top byte is widened to unsigned before the 24-bit shift, so the shift never
            // reaches the sign bit of an int.
            v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
            at += 4;
            return true;
        };
        int32_t signature = 0;
        if (!readI32(signature) || static_cast<uint32_t>(signature) != kAddinSignature) return false;
        // Each block takes 12 bytes of framing plus its content. An 8-byte mask block takes 20
        // bytes.
        while (at < end) {
            int32_t size = 0, type = 0;
            if (!readI32(size) || !readI32(type)) return false;
            // A size beyond the file's end cannot be read; don't try to hold it.
            if (size < 0 || static_cast<size_t>(size) > end - at) return false;
            std::vector<uint8_t> content(data.begin() + static_cast<std::ptrdiff_t>(at),
                                         data.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(size)));
            at += static_cast<size_t>(size);
            int32_t trailing = 0;
            // The trailing word must repeat the leading size. A mismatch means the framing is
            // lost, and the whole load fails.
            if (!readI32(trailing) || trailing != size) return false;
            auto block = registrator_.Create(type);
            // An unknown type is dropped once its framing has passed the checks, and reading goes
            // on with the next block.
            if (!block) continue;
            // LoadFromStream may raise AddinFormatError. The catch below turns that into false,
            // and the blocks read before stay in the list.
            block->LoadFromStream(content);
            blocks_.push_back(std::move(block));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<uint8_t> TAddinAccessor::Bytes() const {
    std::vector<uint8_t> out;
    storage::AppendI32(out, static_cast<int32_t>(kAddinSignature));
    for (const auto& block : blocks_) {
        std::vector<uint8_t> content = block->SaveToStream();
        // The size word is the content's byte count, written before and after it. That is the
        // framing Load checks.
        storage::AppendI32(out, static_cast<int32_t>(content.size()));
        storage::AppendI32(out, block->BlockType());
        out.insert(out.end(), content.begin(), content.end());
        storage::AppendI32(out, static_cast<int32_t>(content.size()));
    }
    return out;
}

bool TAddinAccessor::Save(const std::filesystem::path& name) const {
    try {
        // The whole file replaces the old one at once: a failure keeps the old masks.
        storage::WriteWholeFile(name, Bytes());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::path AddinFileName(const std::filesystem::path& taskFile) {
    // replace_extension swaps any extension, not only ".str". "task.str" and "task" both give
    // "task.sta", and "a.b.str" gives "a.b.sta".
    std::filesystem::path p = taskFile;
    p.replace_extension(".sta");
    return p;
}

} // namespace vexlon::app
