#pragma once
// The add-in file beside a task file (".sta"): a signature and typed blocks.
// The only block type is the structure mask, a saved state of the answer grid
// laid over it while the student answers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlon::app {

constexpr uint32_t kAddinSignature = 0xD105B601;

// Raised by a block that cannot read its content; Load turns it into false.
class AddinFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAddinBlock {
public:
    virtual ~TAddinBlock() = default;
    virtual int32_t BlockType() const = 0;
    virtual std::string ClassName() const = 0;
    // Copies what the block holds from another block of the same class.
    virtual void Assign(const TAddinBlock& other) = 0;
    // The content between the block's two size words.
    virtual void LoadFromStream(const std::vector<uint8_t>& content) = 0;
    virtual std::vector<uint8_t> SaveToStream() const = 0;
    // A new, empty block of the same class.
    virtual std::unique_ptr<TAddinBlock> CreateNew() const = 0;
};

class TStructureMaskBlock : public TAddinBlock {
public:
    static constexpr int32_t kType = 1;
    static constexpr const char* kClassName = "TStructureMaskBlock";

    // Name of the structure record in section S that the mask belongs to
    // (window code page).
    std::string OwnedBy;
    // First block of the OwnedBy record once a problem is opened; not stored.
    int32_t OwnerRecordNumber = -1;
    // The answer grid's stream.
    std::vector<uint8_t> Mask;

    int32_t BlockType() const override { return kType; }
    std::string ClassName() const override { return kClassName; }
    void Assign(const TAddinBlock& other) override;
    void LoadFromStream(const std::vector<uint8_t>& content) override;
    std::vector<uint8_t> SaveToStream() const override;
    std::unique_ptr<TAddinBlock> CreateNew() const override { return std::make_unique<TStructureMaskBlock>(); }
};

// The block classes known to the program, each under its block type.
class TAddinRegistrator {
public:
    using Factory = std::function<std::unique_ptr<TAddinBlock>()>;
    TAddinRegistrator();
    // The program's registrator, with the structure mask registered.
    static TAddinRegistrator& Instance();
    // Registering a class name twice keeps one entry.
    void Register(const std::string& className, int32_t blockType, Factory create);
    // A new block of the first registered class of that type, or none.
    std::unique_ptr<TAddinBlock> Create(int32_t blockType) const;
    size_t Count() const { return classes_.size(); }

private:
    struct Entry {
        std::string className;
        int32_t blockType;
        Factory create;
    };
    std::vector<Entry> classes_;
};

// A new block of the same class, copied from the given one.
std::unique_ptr<TAddinBlock> Clone(const TAddinBlock& block);

// The blocks of one add-in file; owns them.
class TAddinAccessor {
public:
    explicit TAddinAccessor(const TAddinRegistrator& registrator = TAddinRegistrator::Instance())
        : registrator_(registrator) {}

    void Add(std::unique_ptr<TAddinBlock> block);
    // Takes the block out of the list and hands it back.
    std::unique_ptr<TAddinBlock> Remove(const TAddinBlock* block);
    size_t Count() const { return blocks_.size(); }
    TAddinBlock* Get(size_t index) const { return blocks_.at(index).get(); }
    void Clear();

    // False for a missing or damaged file; the blocks read before the damage
    // stay in the list. Never raises.
    bool Load(const std::filesystem::path& name);
    // False when the file could not be written; never raises. The old file
    // is replaced whole or not at all.
    bool Save(const std::filesystem::path& name) const;
    // The file's content as Save writes it.
    std::vector<uint8_t> Bytes() const;

private:
    const TAddinRegistrator& registrator_;
    std::vector<std::unique_ptr<TAddinBlock>> blocks_;
};

// The task file's name with ".sta" for ".str".
std::filesystem::path AddinFileName(const std::filesystem::path& taskFile);

} // namespace vexlon::app
