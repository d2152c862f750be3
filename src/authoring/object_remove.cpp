/*
 * Removes one named record from section S or T of a task file held in memory, and writes the file
 * back only when the record was found.
 */
#include "authoring/object_remove.h"

#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/task_image.h"

namespace vexlon::authoring {

using namespace storage;

bool RemoveObject(const std::filesystem::path& task, RecordSection section, const std::string& name) {
    if (!RecordNameProblem(name).empty()) return false;
    const int16_t code = NameFromString(name).code;
    // Only section S protects the graph's code; a section T record with that code can still be
    // removed.
    if (section == RecordSection::S && code == kGraphCode) return false;
    TaskImage image = LoadTaskImage(task);
    BlockFile file;
    file.openImage(image.bytes, image.path);
    // Block 0 holds the bases of both sections.
    const TaskBases bases = SectionBases(file.readBlockAt(0));
    const CatalogHit hit = RemoveRecord(file, section == RecordSection::S ? bases.s : bases.t, code);
    if (hit.found) CommitTaskImage(image);
    return hit.found;
}

} // namespace vexlon::authoring
