// Feeds arbitrary bytes as a task file to the readers behind `vexlon-cli
// inspect`, `text` and `picture`: they must end with a clean error or an
// answer, never a crash or a hang.
#include "cli/cli_util.h"
#include "storage/picture.h"
#include "storage/catalog_listing.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/text_record.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace vexlon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vexlon-fuzz-" + std::to_string(getpid()) + ".str";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        cli::ReadOnlyTask task(path);
        for (bool text : {false, true}) {
            storage::CatalogListing c = storage::ReadCatalog(task.file, text ? task.bases.t : task.bases.s, text);
            for (const auto& e : c.entries) {
                if (e.gap || e.length == 0) continue;
                if (text && e.kind == storage::kLetterText) {
                    storage::ReadTextLines(task.file, e.firstBlock);
                } else if (!text && (e.kind == storage::kLetterPicture || e.kind == storage::kLetterStructure)) {
                    task.file.seek(e.firstBlock);
                    storage::ReadPicture(task.file);
                }
            }
        }
    } catch (const storage::EngineIoError&) {
    } catch (const storage::EngineRangeError&) {
    } catch (const storage::DamagedFileError&) {
    } catch (const cli::UsageError&) {
    }
    return 0;
}
