#pragma once
// TMovingObjectDM: the parts database. Reusable pieces of structure are kept
// as moving-object lists under a short name in two tables of the same shape:
// the built-in ring templates (cdsMovingObjects) and the user's own parts
// (cdsUserObjects), which live in "fragments.xml" beside the program.
#include "grid/ring_templates.h"
#include "results/client_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlon::parts {

inline constexpr const char* kFragmentsFile = "fragments.xml";
inline constexpr int kNameWidth = 20;
inline constexpr int kDescriptionWidth = 20;

// The OBJECT blob: the items one after another in list order.
std::string EncodeItems(const grid::MovingList& list);
// Reads `count` items, each put at the head of the list (so the list comes
// back reversed); nothing when the blob holds fewer or damaged items.
std::optional<grid::MovingList> DecodeItems(std::string_view blob, int count);

// One part as the lists show it.
struct PartInfo {
    std::string name;
    std::string description;
    bool builtin = false;
    int items = 0;
};

class TMovingObjectDM {
public:
    // `folder` holds fragments.xml (the program's folder).
    explicit TMovingObjectDM(std::filesystem::path folder);

    const results::ClientTable& cdsMovingObjects() const { return builtIn_; }
    const results::ClientTable& cdsUserObjects() const { return user_; }
    std::filesystem::path FileName() const { return folder_ / kFragmentsFile; }

    // Start: loads fragments.xml when there is one. A file that cannot be
    // read as a parts table is renamed aside (unless `putAside` is false)
    // and the table starts empty; the text returned tells the user so.
    // Empty when all went well.
    std::string Open(bool putAside = true);
    // True when the user table holds changes not yet in the file.
    bool Changed() const { return changed_; }
    // Writes the user table to fragments.xml (the whole file replaced at
    // once). Raises storage::EngineIoError, or std::runtime_error when a
    // damaged file could not be put aside and must not be overwritten.
    void Save();
    // Saves when changed; the reason on failure, empty on success.
    std::string SaveChanges();

    // The description of the part of that name: the user table first.
    std::optional<std::string> FindDescription(const std::string& name) const;
    // The part of that name, the user's before the built-in one; nothing
    // when it is in neither table.
    std::optional<grid::StoredPart> LoadPart(const std::string& name) const;
    // The part of a row of the user table.
    std::optional<grid::StoredPart> LoadUserPart(size_t row) const;
    // The row of the user part of that name, or -1.
    int FindUser(const std::string& name) const;
    // Stores the list under the name: the user part of that name is
    // replaced, or one appended. Returns its row.
    size_t StorePart(const std::string& name, const std::string& description, const grid::MovingList& list,
                     int anchorRow, int anchorCol);
    void SetDescription(size_t row, const std::string& description);
    void DeleteUserPart(size_t row);

    // The built-in parts, then the user's, each in name order.
    std::vector<PartInfo> List() const;

private:
    std::optional<grid::StoredPart> loadRow(const results::ClientTable& table, size_t row) const;

    std::filesystem::path folder_;
    results::ClientTable builtIn_;
    results::ClientTable user_;
    bool changed_ = false;
    bool keepFile_ = false; // the file on disk is damaged and was not put aside
};

} // namespace vexlon::parts
