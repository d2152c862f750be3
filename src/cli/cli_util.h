#pragma once
// Helpers shared by the command files of vexlon-cli.
#include "cli/command.h"
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "storage/task_file.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace vexlon::cli {

// A task file opened read-only, after the checks that make the readers safe.
struct ReadOnlyTask {
    storage::BlockFile file;
    storage::TaskBases bases;
    explicit ReadOnlyTask(const std::string& path);
};

// Codes a record name given on the command line or fails with a reason.
int16_t RecordCode(const std::string& name);

// Prints status messages as they come, in UTF-8.
class PrintingSink : public storage::MessageSink {
public:
    explicit PrintingSink(std::ostream& out, bool json = false) : out_(out), json_(json) {}
    void showStatus(const std::string& text, int, bool, int) override;
    void showStatusAt(const std::string& text, int x, int y) override;

private:
    std::ostream& out_;
    bool json_;
};

// A private working folder for the engine's files, with an empty working
// library, removed at the end.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The folder of the vexlon-cli executable: the runtime folder.
std::filesystem::path RuntimeFolder();
// --system-library, or SYSTEM.BIB of the runtime folder.
std::filesystem::path SystemLibrary(const Args& a);

// A line of the window code page in UTF-8, raised characters as ^x and
// lowered ones as _x.
std::string MarkedLine(const std::string& cp1251);

} // namespace vexlon::cli
