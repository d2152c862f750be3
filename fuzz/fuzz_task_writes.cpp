// Saves random records under random names into a valid task file, as put and
// put-text do: after every save the file must still pass the checks, every
// other record must read back unchanged, a refused or failed save must leave
// every record as it was, and a saved picture must hold what the picture
// writer gives.
#include "authoring/object_save.h"
#include "storage/catalog_listing.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/picture.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"
#include "storage/task_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

using namespace vexlon;
using namespace vexlon::storage;

namespace {

// Takes values from the fuzzer's bytes; zeros once they run out.
struct Input {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int word() { return byte() | (byte() << 8); }
};

// Section and code → the record's bytes.
using Records = std::map<std::pair<bool, int16_t>, std::vector<uint8_t>>;

Records recordsOf(const std::filesystem::path& task) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(ReadWholeFile(task));
    CheckTaskImage(bytes, task); // the file must pass the checks after every save
    BlockFile f;
    f.openImage(bytes, task);
    TaskBases bases = SectionBases(f.readBlockAt(0));
    Records out;
    for (bool text : {false, true})
        for (const auto& e : ReadCatalog(f, text ? bases.t : bases.s, text).entries) {
            if (e.gap) continue;
            auto& r = out[{text, e.code}];
            if (!r.empty()) std::abort(); // a name twice in one catalog
            r.assign(bytes->begin() + e.firstBlock * kBlockSize, bytes->begin() + (e.firstBlock + e.length) * kBlockSize);
        }
    return out;
}

std::string nameFrom(Input& in) {
    static const char alphabet[] = "ABC019+-#$& aZ.";
    std::string name;
    const int length = in.byte() % 6;
    for (int i = 0; i < length; ++i) {
        const uint8_t b = in.byte();
        name.push_back(b < 200 ? alphabet[b % (sizeof alphabet - 1)] : static_cast<char>(b));
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        d /= "vexlon-fuzz-writes-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    static const std::filesystem::path task = dir / "T.str";
    NewTaskFile(task);
    EngineState state(dir);
    Input in{data, size};
    for (int op = 0; op < 8 && in.more(); ++op) {
        const uint8_t kind = in.byte() % 3;
        const std::string name = kind == 2 ? "+++" : nameFrom(in);
        const bool text = kind == 1;
        const Records before = recordsOf(task);
        bool saved = false;
        storage::Picture picture;
        try {
            if (text) {
                TextLines lines(in.byte() % 12);
                for (auto& line : lines) {
                    line.resize(in.byte() % 100);
                    for (auto& c : line) c = static_cast<char>(in.byte());
                }
                saved = authoring::SaveText(state, task, name, lines);
            } else {
                const int items = in.byte() % 40;
                for (int i = 0; i < items; ++i)
                    picture.push_back({static_cast<int16_t>(in.word() % 512), static_cast<int16_t>(in.byte() % 16),
                                       static_cast<int16_t>(1 + in.byte() % 120), static_cast<int16_t>(1 + in.byte() % 120)});
                saved = authoring::SaveObject(state, task, name, picture);
            }
        } catch (const EngineRangeError&) {
            // A file at the limit of the block numbers: it must be unchanged.
        } catch (const EngineIoError&) {
            // A structure's checks without a system library: nothing is written.
        }
        const Records after = recordsOf(task);
        const NameCode code = NameFromString(name);
        const bool valid = RecordNameProblem(name).empty();
        for (const auto& [key, bytes] : before) {
            const bool target = saved && key == std::make_pair(text, code.code);
            if (target) continue;
            auto it = after.find(key);
            if (it == after.end() || it->second != bytes) std::abort(); // another record changed
        }
        if (!valid && saved) std::abort(); // a refused name was written
        if (!saved && after.size() != before.size()) std::abort();
        if (saved && !text) {
            // The record holds exactly the blocks the picture writer gives
            // (a structure has its key block in front).
            auto expected = std::make_shared<std::vector<uint8_t>>();
            BlockFile f;
            f.openImage(expected, task);
            int16_t record = 0;
            WritePicture(picture, f, record);
            const std::vector<uint8_t>& got = after.at({false, code.code});
            const size_t key = got.size() >= 2 && got[0] == 0xFE && got[1] == 0x82 ? kBlockSize : 0;
            if (got.size() != key + expected->size() || !std::equal(expected->begin(), expected->end(), got.begin() + key))
                std::abort();
        }
    }
    return 0;
}
