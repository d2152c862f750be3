/*
 * Keeps two tables of stored parts: built-in parts filled from the ring templates when the object
 * is made, and user parts read from and written to an XML file in a folder. A part is a list of
 * moving objects encoded back to back into a blob, with their count and an anchor cell. Open loads
 * the user table and, on a bad file, either refuses later saves (keepFile_) or renames the file
 * aside. StorePart, SetDescription and DeleteUserPart set changed_, which SaveChanges checks
 * before writing. Lookups by name try user parts before built-in ones.
 */
#include "parts/moving_object_dm.h"

#include "storage/errors.h"
#include "storage/safe_file.h"

#include <algorithm>
#include <system_error>

namespace vexlon::parts {

using results::ClientTable;
using results::FieldDef;
using results::FieldType;

namespace {

// A width of 0 is given to every field that is not a string.
FieldDef field(const char* name, FieldType type, int width = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
}

// Both tables have the same fields; the user table declares the anchor row
// before the anchor column.
ClientTable makeTable(const char* name, bool user) {
    FieldDef objName = field("OBJNAME", FieldType::String, kNameWidth);
    objName.required = true;
    // The name is required in both tables but read-only only in the user table.
    objName.readOnly = user;
    objName.displayLabel = "Part Name";
    FieldDef descr = field("DESCR", FieldType::String, kDescriptionWidth);
    descr.displayLabel = "Description";
    FieldDef startX = field("STARTX", FieldType::Integer);
    FieldDef startY = field("STARTY", FieldType::Integer);
    std::vector<FieldDef> fields = {objName, descr, field("OBJECT", FieldType::Blob), field("OBJCOUNT", FieldType::Integer)};
    // Fields are reached by name everywhere below, so the order of STARTX and STARTY does not
    // change what is read or written.
    if (user) fields.insert(fields.end(), {startY, startX});
    else fields.insert(fields.end(), {startX, startY});
    return ClientTable(name, std::move(fields));
}

void fillRecord(const ClientTable& table, results::Record& r, const std::string& description,
                const grid::MovingList& list, int anchorRow, int anchorCol) {
    table.Set(r, "DESCR", description);
    // STARTX holds the anchor column and STARTY the anchor row.
    table.Set(r, "STARTX", anchorCol);
    table.Set(r, "STARTY", anchorRow);
    // The count is stored beside the blob because DecodeItems reads exactly that many objects.
    table.Set(r, "OBJCOUNT", static_cast<int32_t>(list.size()));
    table.Set(r, "OBJECT", EncodeItems(list));
}

// A free name beside the damaged file: fragments.damaged.xml, then -2, -3, ...
std::filesystem::path asideName(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    // Names are tried up to "-1000"; after that the empty path means no free name. An error from
    // exists() counts as taken.
    for (int n = 1;; ++n) {
        std::string name = "fragments.damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".xml";
        std::filesystem::path candidate = folder / name;
        if (!std::filesystem::exists(candidate, ec) && !ec) return candidate;
        if (n > 999) return {};
    }
}

} // namespace

std::string EncodeItems(const grid::MovingList& list) {
    std::vector<uint8_t> bytes;
    // Objects are written one after another in list order and then copied into a string for the
    // blob field.
    for (const auto& item : list) grid::WriteMovingObject(bytes, item);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<grid::MovingList> DecodeItems(std::string_view blob, int count) {
    // A negative count, or any object that fails to read, gives no list at all, not a partial one;
    // a count of 0 gives an empty list, and bytes after the last counted object are ignored.
    if (count < 0) return std::nullopt;
    storage::ByteReader in(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    grid::MovingList list;
    for (int i = 0; i < count; ++i) {
        grid::TGramolMovingObject item;
        if (!grid::ReadMovingObject(in, item)) return std::nullopt;
        // Each object is put at the front, so a blob holding A, B, C decodes to C, B, A.
        list.insert(list.begin(), item);
    }
    return list;
}

TMovingObjectDM::TMovingObjectDM(std::filesystem::path folder)
    : folder_(std::move(folder)), builtIn_(makeTable("cdsMovingObjects", false)),
      user_(makeTable("cdsUserObjects", true)) {
    for (const std::string& name : grid::RingTemplateNames()) {
        const std::optional<grid::StoredPart> part = grid::RingTemplate(name);
        if (!part) continue;
        // A loaded part comes back reversed: the table holds the stored order.
        grid::MovingList stored(part->items.rbegin(), part->items.rend());
        results::Record r = builtIn_.NewRecord();
        builtIn_.Set(r, "OBJNAME", name);
        // Built-in parts get an empty description.
        fillRecord(builtIn_, r, {}, stored, part->anchor.row, part->anchor.col);
        builtIn_.Append(std::move(r));
    }
}

std::string TMovingObjectDM::Open(bool putAside) {
    // The table and both flags are reset first, so each Open starts fresh; a missing file leaves
    // an empty table, no message and saving allowed.
    user_.Rebuild();
    changed_ = false;
    keepFile_ = false;
    const std::filesystem::path file = FileName();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    std::vector<uint8_t> bytes;
    try {
        bytes = storage::ReadWholeFile(file);
    } catch (const storage::EngineIoError& e) {
        // keepFile_ makes Save refuse, so the unreadable file is never overwritten.
        keepFile_ = true;
        return "The parts database " + std::string(kFragmentsFile) + " could not be read (" + e.what() +
               "). The parts database starts empty, and parts added now are not saved.";
    }
    std::string reason;
    try {
        user_.LoadFromXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        for (size_t row = 0; row < user_.RecordCount(); ++row)
            if (results::IsNull(user_.Value(row, "OBJNAME"))) throw results::PacketError("a part without a name");
        return {};
    } catch (const results::PacketError& e) {
        reason = e.what();
    }
    // Rows loaded before the error are dropped.
    user_.Rebuild();
    if (!putAside) {
        keepFile_ = true;
        return "The parts database " + std::string(kFragmentsFile) + " is damaged (" + reason + ").";
    }
    const std::filesystem::path aside = asideName(file);
    // The rename is tried only when a free name was found; a missing name or a failed rename both
    // set keepFile_.
    if (!aside.empty()) std::filesystem::rename(file, aside, ec);
    if (aside.empty() || ec) {
        keepFile_ = true;
        return "The parts database " + std::string(kFragmentsFile) + " is damaged (" + reason +
               ") and could not be renamed. The parts database starts empty; the file is left as it is, and "
               "parts added now are not saved.";
    }
    // After a successful rename keepFile_ stays false, so the next save writes a new file under
    // the original name.
    return "The parts database " + std::string(kFragmentsFile) + " is damaged (" + reason + ") and cannot be read. " +
           "It has been kept as " + aside.filename().string() + ", and the parts database starts empty.";
}

void TMovingObjectDM::Save() {
    // changed_ is cleared only after a write that did not throw.
    if (keepFile_)
        throw std::runtime_error(std::string(kFragmentsFile) + " could not be read, so it is not replaced");
    storage::WriteWholeFile(FileName(), user_.SaveToXml());
    changed_ = false;
}

std::string TMovingObjectDM::SaveChanges() {
    // Nothing is written when nothing changed. Any exception becomes a message, and changed_ stays
    // true so a later call tries again.
    if (!changed_) return {};
    try {
        Save();
    } catch (const std::exception& e) {
        return "The parts database could not be saved: " + std::string(e.what());
    }
    return {};
}

std::optional<std::string> TMovingObjectDM::FindDescription(const std::string& name) const {
    // The user table comes first, so a user part with a built-in name supplies its description.
    for (const ClientTable* table : {&user_, &builtIn_})
        for (size_t row = 0; row < table->RecordCount(); ++row)
            if (table->Text(row, "OBJNAME") == name) return table->Text(row, "DESCR");
    return std::nullopt;
}

int TMovingObjectDM::FindUser(const std::string& name) const {
    for (size_t row = 0; row < user_.RecordCount(); ++row)
        if (user_.Text(row, "OBJNAME") == name) return static_cast<int>(row);
    return -1;
}

std::optional<grid::StoredPart> TMovingObjectDM::loadRow(const ClientTable& table, size_t row) const {
    grid::StoredPart part;
    // Missing anchor fields read as 0, and a row always yields a part: loadRow never returns
    // nullopt.
    part.anchor = {table.Int(row, "STARTX").value_or(0), table.Int(row, "STARTY").value_or(0)};
    // A damaged blob gives an empty part: placing it puts nothing.
    if (auto items = DecodeItems(table.Text(row, "OBJECT"), table.Int(row, "OBJCOUNT").value_or(0)))
        part.items = std::move(*items);
    return part;
}

std::optional<grid::StoredPart> TMovingObjectDM::LoadUserPart(size_t row) const {
    if (row >= user_.RecordCount()) return std::nullopt;
    return loadRow(user_, row);
}

std::optional<grid::StoredPart> TMovingObjectDM::LoadPart(const std::string& name) const {
    // A user part with the same name shadows the built-in one.
    if (int row = FindUser(name); row >= 0) return loadRow(user_, static_cast<size_t>(row));
    for (size_t row = 0; row < builtIn_.RecordCount(); ++row)
        if (builtIn_.Text(row, "OBJNAME") == name) return loadRow(builtIn_, row);
    return std::nullopt;
}

size_t TMovingObjectDM::StorePart(const std::string& name, const std::string& description,
                                  const grid::MovingList& list, int anchorRow, int anchorCol) {
    size_t row;
    // An existing name is updated in place and keeps its row number; only its description, anchor,
    // count and blob change, not its name.
    if (int found = FindUser(name); found >= 0) {
        row = static_cast<size_t>(found);
        // A copy of the row is filled, then each changed field is written back one by one.
        results::Record r = user_.Row(row);
        fillRecord(user_, r, description, list, anchorRow, anchorCol);
        for (const char* f : {"DESCR", "STARTX", "STARTY", "OBJCOUNT", "OBJECT"})
            user_.SetValue(row, f, r[user_.FieldIndex(f)]);
    } else {
        results::Record r = user_.NewRecord();
        user_.Set(r, "OBJNAME", name);
        fillRecord(user_, r, description, list, anchorRow, anchorCol);
        row = user_.Append(std::move(r));
    }
    changed_ = true;
    return row;
}

void TMovingObjectDM::SetDescription(size_t row, const std::string& description) {
    // An equal description changes nothing and leaves changed_ as it was.
    if (user_.Text(row, "DESCR") == description) return;
    user_.SetValue(row, "DESCR", description);
    changed_ = true;
}

void TMovingObjectDM::DeleteUserPart(size_t row) {
    user_.Delete(row);
    changed_ = true;
}

std::vector<PartInfo> TMovingObjectDM::List() const {
    std::vector<PartInfo> all;
    for (const ClientTable* table : {&builtIn_, &user_}) {
        const size_t first = all.size();
        for (size_t row = 0; row < table->RecordCount(); ++row)
            all.push_back({table->Text(row, "OBJNAME"), table->Text(row, "DESCR"), table == &builtIn_,
                           table->Int(row, "OBJCOUNT").value_or(0)});
        // Sorting starts at first, so built-in parts come first sorted by name, then user parts
        // sorted among themselves; the two groups are never merged, and std::sort keeps no order
        // among equal names.
        std::sort(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(),
                  [](const PartInfo& a, const PartInfo& b) { return a.name < b.name; });
    }
    return all;
}

} // namespace vexlon::parts
