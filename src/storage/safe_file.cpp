/*
 * Replaces files by writing a hidden temporary file in the target's folder, flushing it and
 * renaming it over the target, and reads whole files. A process-wide WriteFaults pointer, set by
 * SetWriteFaults, lets the write loop, the flush and the rename fail on demand, and counts writes
 * and replacements. Each failure leaves through fail as an EngineIoError that names the path and a
 * readable reason.
 */
#include "storage/safe_file.h"

#include "storage/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlon::storage {

namespace fs = std::filesystem;

// Common errno values get short wordings; any other value falls back to strerror's text.
std::string DescribeSystemError(int code) {
    switch (code) {
    case ENOSPC: return "disk full";
    case EDQUOT: return "disk quota exceeded";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "read-only file system";
    case ENOENT: return "no such file or folder";
    case EISDIR: return "is a folder";
    default: return std::strerror(code);
    }
}

namespace {

WriteFaults* faults = nullptr;

// One write call at most this large, so that a failure can strike in the
// middle of a file.
constexpr size_t kWriteChunk = 4096;

[[noreturn]] void fail(int code, const fs::path& path, const char* doing) {
    throw EngineIoError(code, std::string(doing) + " " + path.string() + ": " + DescribeSystemError(code));
}

// Follows symbolic links so that the target is replaced, not the link.
fs::path resolveTarget(const fs::path& path) {
    std::error_code ec;
    fs::path target = path;
    // At most 40 links are followed, so a link loop ends at the last path reached. A relative link
    // target is taken from the link's own folder.
    for (int depth = 0; depth < 40 && fs::is_symlink(target, ec); ++depth) {
        fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // The counter rises once per chunk, before the write. With failWrite 3, the third
        // 4096-byte chunk fails, even within one file.
        if (faults && ++faults->writes == faults->failWrite) {
            errno = faults->error;
            return false;
        }
        ssize_t n = ::write(fd, data, std::min(size, kWriteChunk));
        if (n < 0) {
            // A write interrupted by a signal is retried; a short write only advances data and
            // loops.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void WriteWholeFile(const fs::path& path, std::span<const uint8_t> bytes) {
    const fs::path target = resolveTarget(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system. mkstemp fills the six X's and creates the file readable by its owner alone.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail(errno, target, "cannot write");
    const fs::path temp = pattern;
    auto abandon = [&](int code, const char* doing) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(code, target, doing);
    };
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) abandon(EISDIR, "not a regular file:");
        // A file its owner made read-only is not replaced behind its back.
        if (::access(target.c_str(), W_OK) != 0) abandon(errno, "cannot write");
        // Keep who owns the file and who may read it; a chown that is not
        // permitted leaves the file ours, which is all a user can do anyway.
        if (::fchmod(fd, old.st_mode & 07777) != 0) abandon(errno, "cannot write");
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) abandon(errno, "cannot write");
    } else {
        // umask cannot be read without setting it, so it is set to 0 and put straight back. A new
        // file then gets 0666 less the mask, as open would give it.
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) abandon(errno, "cannot write");
    }
    if (!writeAll(fd, bytes.data(), bytes.size())) abandon(errno, "cannot write");
    if (faults && faults->failSync) abandon(faults->error, "cannot write");
    // The data reaches the disk before the rename, so the name points at content that is already
    // flushed.
    if (::fsync(fd) != 0) abandon(errno, "cannot write");
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        fail(code, target, "cannot write");
    }
    // With failRename set, the rename is not attempted at all and the fault's errno is reported.
    if ((faults && faults->failRename) || ::rename(temp.c_str(), target.c_str()) != 0) {
        int code = faults && faults->failRename ? faults->error : errno;
        ::unlink(temp.c_str());
        fail(code, target, "cannot replace");
    }
    if (faults) ++faults->replaced;
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void SetWriteFaults(WriteFaults* f) { faults = f; }

fs::path WritableWorkFolder(const fs::path& preferred) {
    const fs::path folder = preferred.empty() ? fs::path(".") : preferred;
    // The access test uses "." for an empty preferred path, but the empty path itself is what is
    // returned.
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return preferred;
    std::error_code ec;
    fs::path own = fs::temp_directory_path(ec) / ("vexlon-" + std::to_string(::getuid()));
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return preferred;
    struct stat st {};
    // Only a folder of our own is used; another user's could be a trap.
    if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return preferred;
    return own;
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
    WriteWholeFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
    // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, which is then
    // refused as not regular.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail(errno, path, "cannot read");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int code = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        throw EngineIoError(code, "not a regular file: " + path.string());
    }
    std::vector<uint8_t> data;
    // The size is only a reservation; the loop reads until read returns 0, however long the file
    // turns out.
    data.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            fail(code, path, "cannot read");
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

} // namespace vexlon::storage
