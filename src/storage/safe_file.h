#pragma once
// The one way this program replaces a file: the whole new content is written
// beside the old file, flushed to disk and renamed over it. A crash, a full
// disk or a failed rename leaves the old file whole; the mode and owner of
// the old file are kept, and a symbolic link is written through to its target.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace vexlon::storage {

// Replaces (or creates) `path` with `bytes`. Raises EngineIoError with errno
// and a readable reason ("disk full", "permission denied", ...) on failure;
// the temporary file is then removed and `path` is unchanged.
void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// The whole content of a regular file; EngineIoError when it cannot be read
// or is not a regular file (a FIFO or a folder).
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

// `preferred` when this user may write there; otherwise a private folder of
// this user in the temporary folder (made when missing). Scratch files of a
// run (the answer structure file, the trace) go there in a read-only
// installation.
std::filesystem::path WritableWorkFolder(const std::filesystem::path& preferred);

// "disk full", "permission denied", ... for an errno value.
std::string DescribeSystemError(int code);

// Failures made on purpose, so that tests can prove that every writer leaves
// the old file whole. Off (a null pointer test per call) unless a test sets it.
struct WriteFaults {
    int failWrite = 0;      // the n-th write call (counted over all files, from 1) fails; 0 never
    bool failSync = false;  // flushing the new file fails
    bool failRename = false; // putting the new file in place fails
    int error = ENOSPC;     // the errno the failure reports
    int writes = 0;         // write calls so far
    int replaced = 0;       // files put in place so far
};
// Sets the faults for the calls that follow; nullptr turns them off.
void SetWriteFaults(WriteFaults* faults);

} // namespace vexlon::storage
