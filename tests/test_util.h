/*
 * Creates a uniquely named folder under the system temporary directory on construction and deletes
 * it with everything inside on destruction. Copying is disabled so that only one object removes
 * the folder.
 */
#pragma once
// Shared helpers of the tests: a private temporary folder per test.
#include <filesystem>
#include <random>
#include <string>

namespace vexlon::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("vexlon-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace vexlon::test
