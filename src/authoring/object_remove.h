#pragma once
// Removing a record (a drawing of section S or a text of section T) from a
// task file.
#include <filesystem>
#include <string>

namespace vexlon::authoring {

enum class RecordSection { S, T };

// Takes the record out of the section's catalog (RemoveRecord) and replaces
// the file in one piece. False when the name is invalid or not listed; the
// dialog graph "+++" is never removed here. Raises as the saves do when the
// file fails the checks or cannot be written.
bool RemoveObject(const std::filesystem::path& task, RecordSection section, const std::string& name);

} // namespace vexlon::authoring
