#pragma once
// Files of 64-byte blocks addressed by signed 16-bit block numbers. Each open
// BlockFile is one engine slot with its own position.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexlon::storage {

constexpr int kBlockSize = 64;

struct Block {
    std::array<uint8_t, kBlockSize> bytes{};

    int16_t word(int offset) const {
        return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }
    void setWord(int offset, int v) {
        bytes[offset] = static_cast<uint8_t>(v & 0xFF);
        bytes[offset + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    // Pairs are counted from 1: pair k holds the words at 4k-4 and 4k-2.
    int16_t pairA(int k) const { return word(4 * k - 4); }
    int16_t pairB(int k) const { return word(4 * k - 2); }
    void setPair(int k, int a, int b) { setWord(4 * k - 4, a); setWord(4 * k - 2, b); }
};

class BlockFile {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    BlockFile() = default;
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    BlockFile(BlockFile&& other) noexcept;
    BlockFile& operator=(BlockFile&& other) noexcept;

    // recordSize is 64 for block access or 1 for byte access (films). Only
    // regular files open: a FIFO or a device named like a task file is
    // refused at once instead of blocking the reader.
    void open(const std::filesystem::path& path, Mode mode = Mode::ReadWrite, int recordSize = kBlockSize);
    // Works on the bytes of a file held in memory instead of the file: a save
    // runs the engine's block writes on the copy and replaces the file whole
    // afterwards. Several slots may share one image.
    void openImage(std::shared_ptr<std::vector<uint8_t>> image, const std::filesystem::path& path,
                   int recordSize = kBlockSize);
    void close();
    bool isOpen() const { return fd_ >= 0 || image_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    int recordSize() const { return recordSize_; }

    // Position at a record (a block number, or a byte offset for byte access).
    void seek(long record);
    long position() const { return pos_; }
    void readBlock(Block& block);       // reads the record at the position, moves on
    Block readBlockAt(long record) { seek(record); Block b; readBlock(b); return b; }
    void writeBlock(const Block& block); // writes at the position, moves on
    void writeBlockAt(long record, const Block& b) { seek(record); writeBlock(b); }
    // Byte access: reads `count` bytes at the position.
    void readBytes(uint8_t* out, long count);
    long sizeInBlocks() const;
    long sizeInBytes() const;
    // Reads up to `maxBlocks` whole blocks from `record` on without moving the
    // position; gives how many were there (0 at the end of the file).
    long peekBlocks(long record, uint8_t* out, long maxBlocks);

private:
    int fd_ = -1;
    std::shared_ptr<std::vector<uint8_t>> image_;
    int recordSize_ = kBlockSize;
    long pos_ = 0;
    std::filesystem::path path_;
};

// Takes consecutive blocks from a slot's position with few system calls.
// Running past the end of the file is the same I/O error as a plain read;
// the slot is left after the last block taken.
class BlockReader {
public:
    explicit BlockReader(BlockFile& file) : file_(file), next_(file.position()) {}
    ~BlockReader() { file_.seek(next_); }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;
    void next(Block& block);

private:
    static constexpr long kChunk = 16;
    BlockFile& file_;
    long next_;          // record of the next block to hand out
    long bufferStart_ = 0;
    long buffered_ = 0;
    std::array<uint8_t, kChunk * kBlockSize> buffer_{};
};

// A regular file that this user may read. Reading never needs write access:
// a shared installation whose files are read-only still works.
bool FileExists(const std::filesystem::path& path);

// Finds `name` in `folder` without regard to case; gives folder/name when no
// file matches so that the caller's open fails naturally.
std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name);

} // namespace vexlon::storage
