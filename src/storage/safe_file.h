#pragma once
// The one way this program replaces a file: the whole new content is written
// beside the old file, flushed to disk and renamed over it. A crash, a full
// disk or a failed rename leaves the old file whole; the mode and owner of
// the old file are kept, and a symbolic link is written through to its target.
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

// "disk full", "permission denied", ... for an errno value.
std::string DescribeSystemError(int code);

} // namespace vexlon::storage
