/*
 * Reads and writes fixed-size records, either through a POSIX descriptor with positioned reads and
 * writes or in a shared in-memory byte image. Each BlockFile keeps one record position that every
 * read and write starts at and advances. At most one backing is live at a time, because open and
 * openImage both close the previous one first, and isOpen is true for either. Failures become
 * EngineIoError carrying an errno code and the path. BlockReader fills a 16-block buffer through
 * peekBlocks and writes its final position back to the slot when it is destroyed, and the last two
 * functions find readable files by name.
 */
#include "storage/block_file.h"

#include "storage/errors.h"
#include "storage/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlon::storage {

namespace {
// The message is the verb, then the path, then the system's description of code, so every failure
// names the file involved.
[[noreturn]] void fail(int code, const std::string& what, const std::filesystem::path& path) {
    throw EngineIoError(code, what + " " + path.string() + ": " + DescribeSystemError(code));
}
} // namespace

BlockFile::~BlockFile() { close(); }

// The source is left with fd_ at -1 so its destructor will not close the descriptor now owned
// here, and its image was moved out, so the source ends up closed.
BlockFile::BlockFile(BlockFile&& o) noexcept
    : fd_(o.fd_), image_(std::move(o.image_)), recordSize_(o.recordSize_), pos_(o.pos_), path_(std::move(o.path_)) {
    o.fd_ = -1;
}

BlockFile& BlockFile::operator=(BlockFile&& o) noexcept {
    if (this != &o) {
        // This object's own descriptor or image is released before it takes over the other's; the
        // self-check keeps a self-move from closing the file it is about to keep.
        close();
        fd_ = o.fd_;
        image_ = std::move(o.image_);
        recordSize_ = o.recordSize_;
        pos_ = o.pos_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

void BlockFile::open(const std::filesystem::path& path, Mode mode, int recordSize) {
    close();
    // ReadWrite opens an existing file for reading and writing, Create also makes a missing file
    // and then empties it below, and ReadOnly only reads.
    int flags = O_RDWR;
    if (mode == Mode::ReadOnly) flags = O_RDONLY;
    if (mode == Mode::Create) flags = O_RDWR | O_CREAT;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the
    // type is checked before anything is truncated or read.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) fail(errno, "cannot open", path);
    struct stat st {};
    // When fstat fails, st stays zeroed, so the error given is EINVAL; a directory gives EISDIR.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "not a regular file:", path);
    }
    // Create empties an existing file, so a newly created file never keeps old blocks past what is
    // written into it.
    if (mode == Mode::Create && ::ftruncate(fd, 0) != 0) {
        int code = errno;
        ::close(fd);
        fail(code, "cannot create", path);
    }
    // State is set only after every check has passed, so a failed open leaves the object closed by
    // the close call at the top.
    fd_ = fd;
    recordSize_ = recordSize;
    pos_ = 0;
    path_ = path;
}

void BlockFile::openImage(std::shared_ptr<std::vector<uint8_t>> image, const std::filesystem::path& path,
                          int recordSize) {
    close();
    // The image is shared, not copied, so writes through this slot are seen by every other slot
    // opened on the same image.
    image_ = std::move(image);
    recordSize_ = recordSize;
    pos_ = 0;
    path_ = path;
}

void BlockFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    image_.reset();
}

void BlockFile::seek(long record) {
    if (!isOpen()) throw EngineIoError(EBADF, "seek on a closed file");
    // Only negative records are refused. Seeking past the end is allowed: a following read fails
    // short, while a write extends the file or image.
    if (record < 0) fail(EINVAL, "seek to a negative record in", path_);
    pos_ = record;
}

void BlockFile::readBlock(Block& block) {
    if (recordSize_ != kBlockSize) fail(EINVAL, "block read on a byte slot", path_);
    readBytes(block.bytes.data(), kBlockSize);
}

void BlockFile::readBytes(uint8_t* out, long count) {
    if (!isOpen()) throw EngineIoError(EBADF, "read on a closed file");
    // The byte offset is record times recordSize, so record 3 is byte 192 for block access and
    // byte 3 for byte access; the position then advances by count divided by the record size.
    off_t at = static_cast<off_t>(pos_) * recordSize_;
    if (image_) {
        if (at < 0 || static_cast<size_t>(at) + static_cast<size_t>(count) > image_->size())
            fail(EIO, "short read in", path_);
        std::copy_n(image_->begin() + at, count, out);
        pos_ += count / recordSize_;
        return;
    }
    long done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked, so the loop continues from where it stopped and
        // retries on EINTR; reaching end of file before count bytes is an EIO short read.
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
    if (!isOpen()) throw EngineIoError(EBADF, "write on a closed file");
    // The position advances by kBlockSize / recordSize_ records: one record for block access, 64
    // for byte access.
    off_t at = static_cast<off_t>(pos_) * recordSize_;
    if (image_) {
        // As in a file, blocks skipped by a write past the end are zeros.
        if (image_->size() < static_cast<size_t>(at) + kBlockSize) image_->resize(static_cast<size_t>(at) + kBlockSize, 0);
        std::copy(block.bytes.begin(), block.bytes.end(), image_->begin() + at);
        pos_ += kBlockSize / recordSize_;
        return;
    }
    long done = 0;
    while (done < kBlockSize) {
        // A partial write is continued from the byte where it stopped, and an interrupted call is
        // retried.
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
    if (!isOpen()) throw EngineIoError(EBADF, "size of a closed file");
    if (image_) return static_cast<long>(image_->size());
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno, "cannot stat", path_);
    return static_cast<long>(st.st_size);
}

// Only whole blocks count, so a 130-byte file has 2 blocks.
long BlockFile::sizeInBlocks() const { return sizeInBytes() / kBlockSize; }

long BlockFile::peekBlocks(long record, uint8_t* out, long maxBlocks) {
    if (!isOpen()) throw EngineIoError(EBADF, "read on a closed file");
    if (recordSize_ != kBlockSize) fail(EINVAL, "block read on a byte slot", path_);
    off_t at = static_cast<off_t>(record) * kBlockSize;
    if (image_) {
        // Only complete blocks after at are counted; a record at or past the end gives 0 and
        // copies nothing.
        long have = at < static_cast<off_t>(image_->size()) ? (static_cast<long>(image_->size()) - at) / kBlockSize : 0;
        long n = std::min(have, maxBlocks);
        if (n > 0) std::copy_n(image_->begin() + at, n * kBlockSize, out);
        return n;
    }
    // Reading stops when want bytes have arrived or at end of file. A partial trailing block is
    // read but not counted, so 200 available bytes give 3 blocks.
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
    // The buffer is refilled when next_ lies outside the buffered window; the first call always
    // refills because buffered_ starts at 0.
    if (next_ < bufferStart_ || next_ >= bufferStart_ + buffered_) {
        bufferStart_ = next_;
        buffered_ = file_.peekBlocks(next_, buffer_.data(), kChunk);
        if (buffered_ == 0) {
            // Nothing is left at next_, so the plain read repeats the file's own end-of-file
            // failure and callers see one kind of error.
            file_.seek(next_);
            file_.readBlock(block); // raises the short-read error
        }
    }
    // After a refill bufferStart_ equals next_, so the copy starts at the first buffered block;
    // each later call takes the block after.
    std::copy_n(buffer_.begin() + (next_ - bufferStart_) * kBlockSize, kBlockSize, block.bytes.begin());
    ++next_;
}

bool FileExists(const std::filesystem::path& path) {
    struct stat st {};
    // stat follows links, and access checks read permission for the real user, so an unreadable or
    // non-regular name counts as missing.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path exact = folder / name;
    std::error_code ec;
    // An exact name wins without listing the folder. Errors from exists and from the directory
    // listing are absorbed through ec, so an unreadable folder gives no matches.
    if (std::filesystem::exists(exact, ec)) return exact;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string candidate = entry.path().filename().string();
        // The first case-insensitive match in directory iteration order is taken, and that order
        // is not fixed when names differ only by case.
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return entry.path();
    }
    return exact;
}

} // namespace vexlon::storage
