#pragma once
// A task file held in memory while it is changed: read whole, checked, changed
// by the engine's own block writes, and put back in one piece. A failure at
// any point leaves the file on disk as it was.
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexlon::storage {

struct TaskImage {
    std::filesystem::path path;
    std::shared_ptr<std::vector<uint8_t>> bytes;
};

// Reads a task file for a change. DamagedFileError when it is no task file or
// its catalogs do not fit the file (nothing may be written into it then);
// EngineIoError when it cannot be read.
TaskImage LoadTaskImage(const std::filesystem::path& path);

// The checks of LoadTaskImage on bytes in memory; DamagedFileError naming
// `path` when they fail.
void CheckTaskImage(const std::shared_ptr<std::vector<uint8_t>>& bytes, const std::filesystem::path& path);

// Checks the image once more and replaces the file with it (mode, owner and
// a symbolic link are kept).
void CommitTaskImage(const TaskImage& image);

// Holds back the status messages of a change until the new file is in place:
// "Object written succesfully" must never be seen for a change that failed.
// The other messages pass on when released, or when it ends.
class HeldStatus : public MessageSink {
public:
    explicit HeldStatus(EngineState& state);
    ~HeldStatus() override { release(false); }
    HeldStatus(const HeldStatus&) = delete;
    HeldStatus& operator=(const HeldStatus&) = delete;
    void showStatus(const std::string& text, int colour, bool newGroup, int kind) override;
    void showStatusAt(const std::string& text, int x, int y) override;
    void release(bool written);

private:
    struct Held {
        std::string text;
        int colour, kind, x, y;
        bool newGroup, at;
    };
    EngineState& state_;
    MessageSink* target_;
    std::vector<Held> held_;
};

} // namespace vexlon::storage
