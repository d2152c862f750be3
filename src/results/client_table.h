#pragma once
// An in-memory table of typed fields and rows that saves itself as an XML
// data packet (<DATAPACKET Version="2.0">) and loads packets written by this
// program or by any other program that uses the same format.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexlon::results {

// A packet that cannot be read: not XML, not a data packet, a value that does
// not fit its field.
class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldType {
    String,  // text of at most `width` characters ("string")
    Integer, // signed 32-bit ("i4")
    AutoInc, // signed 32-bit key the table assigns ("i4", SUBTYPE="Autoinc")
    Blob,    // raw bytes, base64 in the packet ("bin.hex", SUBTYPE="Binary")
};

struct FieldDef {
    std::string name; // column name inside the packet, e.g. "PASSCOUNT"
    FieldType type = FieldType::Integer;
    int width = 0;    // characters, strings only
    bool readOnly = false;
    // For grids that show the table: label and width in characters; a hidden
    // field has visible == false.
    std::string displayLabel;
    int displayWidth = 0;
    bool visible = true;
    bool required = false; // a record without it is not posted
};

// A field value: null, a number or a text (UTF-8; the bytes of a blob).
using FieldValue = std::variant<std::monostate, int32_t, std::string>;
using Record = std::vector<FieldValue>;

inline bool IsNull(const FieldValue& v) { return std::holds_alternative<std::monostate>(v); }

class ClientTable {
public:
    ClientTable(std::string name, std::vector<FieldDef> fields);

    const std::string& Name() const { return name_; }
    const std::vector<FieldDef>& Fields() const { return fields_; }
    // Index of the field, or -1.
    int FieldIndex(std::string_view field) const;
    const FieldDef& Field(std::string_view field) const; // std::out_of_range when missing

    size_t RecordCount() const { return rows_.size(); }
    bool IsEmpty() const { return rows_.empty(); }
    const Record& Row(size_t row) const { return rows_.at(row); }
    const FieldValue& Value(size_t row, std::string_view field) const;
    // The value as text: "" for null, decimal for numbers.
    std::string Text(size_t row, std::string_view field) const;
    // The value as a number; std::nullopt for null.
    std::optional<int32_t> Int(size_t row, std::string_view field) const;

    // A record of nulls shaped like this table's rows.
    Record NewRecord() const;
    // Sets a field of a record that is not yet posted (read-only fields too).
    void Set(Record& record, std::string_view field, FieldValue value) const;
    // Appends and posts a record: the auto-increment field gets the next key,
    // strings are cut to their width, numbers given as text are converted;
    // std::invalid_argument when a required field is null.
    // Returns the new row's index.
    size_t Append(Record record);
    // Changes a field of a posted row; the auto-increment key cannot change.
    void SetValue(size_t row, std::string_view field, FieldValue value);
    void Delete(size_t row);
    // Removes every row and starts the key counter again at 1, as a table
    // rebuilt from its field definitions.
    void Rebuild();
    // The key the next appended record gets.
    int32_t NextAutoInc() const { return autoInc_; }

    // The table as an XML data packet (UTF-8), byte for byte the same for the
    // same content.
    std::string SaveToXml() const;
    // Replaces the rows with those of a packet: fields are matched by name,
    // fields this table lacks are ignored and missing ones are null; a change
    // log is merged. Raises PacketError and leaves the table rebuilt empty when
    // the packet cannot be read.
    void LoadFromXml(std::string_view bytes);

private:
    FieldValue normalised(const FieldDef& def, FieldValue value) const;

    std::string name_;
    std::vector<FieldDef> fields_;
    std::vector<Record> rows_;
    int32_t autoInc_ = 1;
};

} // namespace vexlon::results
