/*
 * Reads a task file whole into a shared byte buffer, checks that it is a task file whose S and T
 * catalogs can be read, and writes it back in one piece after checking the changed bytes again.
 * HeldStatus puts itself in place of the engine's message sink for the length of a change, queues
 * what it is given, and on release hands it on to the former sink.
 */
#include "storage/task_image.h"

#include "storage/catalog_listing.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"

namespace vexlon::storage {

void CheckTaskImage(const std::shared_ptr<std::vector<uint8_t>>& bytes, const std::filesystem::path& path) {
    // An empty image or one ending in a partial block is refused before any block is read.
    if (bytes->empty() || bytes->size() % kBlockSize != 0)
        throw DamagedFileError("not a task file (its size is not a whole number of blocks): " + path.string());
    BlockFile slot;
    slot.openImage(bytes, path);
    Block header = slot.readBlockAt(0);
    if (header.word(0) != kInfoCode || header.word(8) != kCodeSS || header.word(12) != kCodeTT)
        throw DamagedFileError("not a task file: " + path.string());
    TaskBases bases = SectionBases(header);
    try {
        ReadCatalog(slot, bases.s, false);
        ReadCatalog(slot, bases.t, true);
    } catch (const DamagedFileError& e) {
        throw DamagedFileError(path.string() + ": " + e.what());
    }
}

TaskImage LoadTaskImage(const std::filesystem::path& path) {
    // Block numbers are 16-bit: no task file is larger than 32768 blocks and its final block.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // When the size cannot be taken, this check is skipped and the read itself decides.
    if (!ec && size > (32768u + 1) * kBlockSize) throw DamagedFileError("not a task file (too large): " + path.string());
    TaskImage image{path, std::make_shared<std::vector<uint8_t>>(ReadWholeFile(path))};
    CheckTaskImage(image.bytes, path);
    return image;
}

void CommitTaskImage(const TaskImage& image) {
    // Checked again because the engine's block writes have changed the bytes since loading.
    CheckTaskImage(image.bytes, image.path);
    WriteWholeFile(image.path, *image.bytes);
}

HeldStatus::HeldStatus(EngineState& state) : state_(state), target_(state.sink) { state.sink = this; }

void HeldStatus::showStatus(const std::string& text, int colour, bool newGroup, int kind) {
    held_.push_back({text, colour, kind, -1, -1, newGroup, false});
}

void HeldStatus::showStatusAt(const std::string& text, int x, int y) { held_.push_back({text, 0, 0, x, y, false, true}); }

void HeldStatus::release(bool written) {
    // Does nothing once another sink is in place, so a release followed by the destructor passes
    // the messages on only once.
    if (state_.sink != this) return;
    state_.sink = target_;
    if (!target_) return;
    for (const auto& m : held_) {
        if (!written && m.text == "Object written succesfully") continue;
        if (m.at) target_->showStatusAt(m.text, m.x, m.y);
        else target_->showStatus(m.text, m.colour, m.newGroup, m.kind);
    }
}

} // namespace vexlon::storage
