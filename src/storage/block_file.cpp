#include "storage/block_file.h"

#include "storage/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlon::storage {

namespace {
[[noreturn]] void fail(int code, const std::string& what, const std::filesystem::path& path) {
    throw EngineIoError(code, what + " " + path.string() + ": " + std::strerror(code));
}
} // namespace

BlockFile::~BlockFile() { close(); }

BlockFile::BlockFile(BlockFile&& o) noexcept
    : fd_(o.fd_), recordSize_(o.recordSize_), pos_(o.pos_), path_(std::move(o.path_)) {
    o.fd_ = -1;
}

BlockFile& BlockFile::operator=(BlockFile&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.fd_;
        recordSize_ = o.recordSize_;
        pos_ = o.pos_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

void BlockFile::open(const std::filesystem::path& path, Mode mode, int recordSize) {
    close();
    int flags = O_RDWR;
    if (mode == Mode::ReadOnly) flags = O_RDONLY;
    if (mode == Mode::Create) flags = O_RDWR | O_CREAT | O_TRUNC;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) fail(errno, "cannot open", path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(EISDIR, "cannot open", path);
    }
    fd_ = fd;
    recordSize_ = recordSize;
    pos_ = 0;
    path_ = path;
}

void BlockFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void BlockFile::seek(long record) {
    if (fd_ < 0) throw EngineIoError(EBADF, "seek on a closed file");
    if (record < 0) fail(EINVAL, "seek to a negative record in", path_);
    pos_ = record;
}

void BlockFile::readBlock(Block& block) {
    if (recordSize_ != kBlockSize) fail(EINVAL, "block read on a byte slot", path_);
    readBytes(block.bytes.data(), kBlockSize);
}

void BlockFile::readBytes(uint8_t* out, long count) {
    if (fd_ < 0) throw EngineIoError(EBADF, "read on a closed file");
    off_t at = static_cast<off_t>(pos_) * recordSize_;
    long done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, out + done, count - done, at + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "read failed in", path_);
        }
        if (n == 0) fail(EIO, "short read in", path_);
        done += n;
    }
    pos_ += count / recordSize_;
}

void BlockFile::writeBlock(const Block& block) {
    if (fd_ < 0) throw EngineIoError(EBADF, "write on a closed file");
    off_t at = static_cast<off_t>(pos_) * recordSize_;
    long done = 0;
    while (done < kBlockSize) {
        ssize_t n = ::pwrite(fd_, block.bytes.data() + done, kBlockSize - done, at + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "write failed in", path_);
        }
        done += n;
    }
    pos_ += kBlockSize / recordSize_;
}

long BlockFile::sizeInBytes() const {
    if (fd_ < 0) throw EngineIoError(EBADF, "size of a closed file");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno, "cannot stat", path_);
    return static_cast<long>(st.st_size);
}

long BlockFile::sizeInBlocks() const { return sizeInBytes() / kBlockSize; }

long BlockFile::peekBlocks(long record, uint8_t* out, long maxBlocks) {
    if (fd_ < 0) throw EngineIoError(EBADF, "read on a closed file");
    if (recordSize_ != kBlockSize) fail(EINVAL, "block read on a byte slot", path_);
    off_t at = static_cast<off_t>(record) * kBlockSize;
    long want = maxBlocks * kBlockSize, done = 0;
    while (done < want) {
        ssize_t n = ::pread(fd_, out + done, want - done, at + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "read failed in", path_);
        }
        if (n == 0) break;
        done += n;
    }
    return done / kBlockSize;
}

void BlockReader::next(Block& block) {
    if (next_ < bufferStart_ || next_ >= bufferStart_ + buffered_) {
        bufferStart_ = next_;
        buffered_ = file_.peekBlocks(next_, buffer_.data(), kChunk);
        if (buffered_ == 0) {
            file_.seek(next_);
            file_.readBlock(block); // raises the short-read error
        }
    }
    std::copy_n(buffer_.begin() + (next_ - bufferStart_) * kBlockSize, kBlockSize, block.bytes.begin());
    ++next_;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path exact = folder / name;
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string candidate = entry.path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return entry.path();
    }
    return exact;
}

} // namespace vexlon::storage
