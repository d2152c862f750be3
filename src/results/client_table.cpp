/*
 * Holds a table in memory as records of typed field values and stores it as an XML data packet.
 * Each value given through Set, Append, SetValue or loading, other than an assigned AutoInc key,
 * passes through normalised, which turns empty text into null, numbers into text for string fields
 * and text into numbers for integer fields, and rejects what it cannot convert. Append takes
 * AutoInc keys from autoInc_, which Rebuild resets and loading restores. SaveToXml writes field
 * definitions, the counter and one ROW per record; LoadFromXml decodes the bytes, reads the rows,
 * folds in rows marked as updates or deletions, and leaves the table empty if any step throws.
 */
#include "results/client_table.h"

#include "storage/codepage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <map>

namespace vexlon::results {

namespace {

// Row states of a packet's change log (bits).
constexpr int kRowDeleted = 2;
// Only these two bits are acted on in the merge; a row with neither is kept as read.
constexpr int kRowUpdated = 8;

// Only spaces are trimmed and one leading '+' dropped; from_chars must consume the rest and the
// result fit int32: " +42 " gives 42, while "12a", "3000000000" and a text with a tab give
// nothing.
std::optional<int32_t> parseInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

// The first `width` characters of a UTF-8 text.
std::string cutToWidth(std::string text, int width) {
    // Otherwise the cut is at the byte offset reached after width calls of NextCodePoint, or at
    // the end of a shorter text.
    if (width <= 0) return text;
    size_t i = 0;
    for (int n = 0; n < width && i < text.size(); ++n) storage::NextCodePoint(text, i);
    text.resize(i);
    return text;
}

bool isValidUtf8(std::string_view bytes) {
    // The decoded text is discarded; only the error flag after the whole input counts.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// The packet as text. A declared encoding is honoured; without one, bytes
// that are not valid UTF-8 are Windows-1251 text. The declaration itself is
// dropped so the XML reader does not decode a second time.
QString decodePacket(std::string_view bytes) {
    // The byte-order mark is removed first, so a declaration after it is still found.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::string encoding;
    size_t bodyAt = 0;
    if (bytes.starts_with("<?xml")) {
        size_t end = bytes.find("?>");
        // A declaration without its closing "?>" is a damaged packet.
        if (end == std::string_view::npos) throw PacketError("unterminated XML declaration");
        std::string declaration(bytes.substr(0, end));
        // Either quote is accepted, and the name is lowercased, so "Windows-1251" matches below.
        static const QRegularExpression encodingPattern(R"(encoding\s*=\s*["']([^"']*)["'])");
        auto match = encodingPattern.match(QString::fromLatin1(declaration));
        if (match.hasMatch()) encoding = match.captured(1).toLower().toStdString();
        bodyAt = end + 2;
    }
    std::string_view body = bytes.substr(bodyAt);
    auto utf8 = [](std::string_view b) { return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())); };
    // With no declared encoding the body is tried as UTF-8 first, and taken as Windows-1251 only
    // when that fails.
    if (encoding.empty()) return isValidUtf8(body) ? utf8(body) : utf8(storage::Cp1251ToUtf8(body));
    if (encoding == "utf-8" || encoding == "utf8") return utf8(body);
    if (encoding == "windows-1251" || encoding == "cp1251" || encoding == "win-1251")
        return utf8(storage::Cp1251ToUtf8(body));
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "us-ascii")
        return QString::fromLatin1(body.data(), static_cast<qsizetype>(body.size()));
    // Any other name goes to Qt's decoders; one Qt does not know is an error.
    auto decoder = QStringDecoder(encoding.c_str());
    if (!decoder.isValid()) throw PacketError("unsupported packet encoding " + encoding);
    return decoder(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
}

// A blob's base64 text back to its bytes; anything but base64 is damage.
std::string decodeBlob(const std::string& text) {
    // With AbortOnBase64DecodingErrors the result tests false on any character outside base64.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw PacketError("damaged blob");
    return decoded.decoded.toStdString();
}

// A ROW as read, before merging: its RowState bits, the raw text of each known field by index, and
// whether the merge has removed it.
struct PacketRow {
    int state = 0;
    std::map<int, std::string> values; // field index -> attribute text
    bool dropped = false;
};

} // namespace

ClientTable::ClientTable(std::string name, std::vector<FieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

// Exact, case-sensitive match in definition order; Field and Value turn -1 into std::out_of_range.
int ClientTable::FieldIndex(std::string_view field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == field) return static_cast<int>(i);
    return -1;
}

const FieldDef& ClientTable::Field(std::string_view field) const {
    int i = FieldIndex(field);
    if (i < 0) throw std::out_of_range(name_ + " has no field " + std::string(field));
    return fields_[i];
}

// A row past the end throws out_of_range through at().
const FieldValue& ClientTable::Value(size_t row, std::string_view field) const {
    int i = FieldIndex(field);
    if (i < 0) throw std::out_of_range(name_ + " has no field " + std::string(field));
    return rows_.at(row)[i];
}

// A null, or anything not a number or text, gives an empty string.
std::string ClientTable::Text(size_t row, std::string_view field) const {
    const FieldValue& v = Value(row, field);
    if (auto n = std::get_if<int32_t>(&v)) return std::to_string(*n);
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return {};
}

// Text is parsed with parseInt, so " 7 " gives 7 and unparseable text gives no value instead of
// throwing.
std::optional<int32_t> ClientTable::Int(size_t row, std::string_view field) const {
    const FieldValue& v = Value(row, field);
    if (auto n = std::get_if<int32_t>(&v)) return *n;
    if (auto s = std::get_if<std::string>(&v)) return parseInt(*s);
    return std::nullopt;
}

// One value per field, in definition order, each default-constructed.
Record ClientTable::NewRecord() const { return Record(fields_.size()); }

// Blob fields take text or null but never a number; an empty text becomes null.
FieldValue ClientTable::normalised(const FieldDef& def, FieldValue value) const {
    if (def.type == FieldType::Blob) {
        if (std::holds_alternative<int32_t>(value))
            throw std::invalid_argument(name_ + "." + def.name + ": a number is not a blob");
        if (auto s = std::get_if<std::string>(&value); s && s->empty()) return std::monostate{};
        return value;
    }
    if (def.type == FieldType::String) {
        if (auto n = std::get_if<int32_t>(&value)) return std::to_string(*n);
        if (auto s = std::get_if<std::string>(&value)) {
            // An empty text is stored as null, as the packet cannot tell them apart.
            if (s->empty()) return std::monostate{};
            // Control characters have no place in an XML attribute; a packet
            // holding one could not be read back.
            for (char& c : *s)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
            // Cut after cleaning: with width 3, "ab\x01cd" becomes "ab?cd" and then "ab?".
            return cutToWidth(std::move(*s), def.width);
        }
        return value;
    }
    // Integer and AutoInc fields alike take numbers; text is parsed, so "12" becomes 12, empty
    // text is null and "1.5" throws.
    if (auto s = std::get_if<std::string>(&value)) {
        if (s->empty()) return std::monostate{};
        auto n = parseInt(*s);
        if (!n) throw std::invalid_argument(name_ + "." + def.name + ": not a whole number: " + *s);
        return *n;
    }
    return value;
}

// Neither the required rule nor the AutoInc rule is applied here; Append applies both and
// overwrites any AutoInc value. A record of the wrong size is first resized to the field count.
void ClientTable::Set(Record& record, std::string_view field, FieldValue value) const {
    const FieldDef& def = Field(field);
    if (record.size() != fields_.size()) record.resize(fields_.size());
    record[FieldIndex(field)] = normalised(def, std::move(value));
}

size_t ClientTable::Append(Record record) {
    // Missing fields are padded with defaults and surplus ones dropped.
    record.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Every AutoInc field of the row gets the same key.
        if (fields_[i].type == FieldType::AutoInc)
            record[i] = autoInc_;
        else
            record[i] = normalised(fields_[i], std::move(record[i]));
        // Checked after normalising, so an empty text in a required field fails.
        if (fields_[i].required && IsNull(record[i]))
            throw std::invalid_argument(name_ + "." + fields_[i].name + " is required");
    }
    // The counter moves once per row and only after every field has passed, so a rejected record
    // neither adds a row nor uses a key: with the counter at 5, a good record gets 5 and the
    // counter becomes 6.
    for (const FieldDef& f : fields_)
        if (f.type == FieldType::AutoInc) {
            ++autoInc_;
            break;
        }
    rows_.push_back(std::move(record));
    // The new row's index.
    return rows_.size() - 1;
}

// Order of checks: field name, AutoInc, conversion, required, then the row index through at().
void ClientTable::SetValue(size_t row, std::string_view field, FieldValue value) {
    const FieldDef& def = Field(field);
    if (def.type == FieldType::AutoInc) throw std::invalid_argument(name_ + "." + def.name + " is assigned by the table");
    FieldValue v = normalised(def, std::move(value));
    if (def.required && IsNull(v)) throw std::invalid_argument(name_ + "." + def.name + " is required");
    rows_.at(row)[FieldIndex(field)] = std::move(v);
}

// Later rows move down by one, so indices held by callers shift; the counter is not lowered.
void ClientTable::Delete(size_t row) {
    if (row >= rows_.size()) throw std::out_of_range(name_ + ": no row " + std::to_string(row));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
}

// LoadFromXml relies on this before reading and after a failure.
void ClientTable::Rebuild() {
    rows_.clear();
    autoInc_ = 1;
}

// Written as UTF-8 without indentation, with a standalone declaration.
std::string ClientTable::SaveToXml() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    bool hasAutoInc = false;
    for (const FieldDef& f : fields_) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), QString::fromStdString(f.name));
        // Integer and AutoInc are both declared i4; SUBTYPE Autoinc tells them apart.
        w.writeAttribute(QStringLiteral("fieldtype"), f.type == FieldType::String ? QStringLiteral("string")
                                                      : f.type == FieldType::Blob ? QStringLiteral("bin.hex")
                                                                                  : QStringLiteral("i4"));
        if (f.type == FieldType::String) w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.width));
        if (f.readOnly || f.type == FieldType::AutoInc) w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (f.required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (f.type == FieldType::Blob) w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Binary"));
        if (f.type == FieldType::AutoInc) {
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Autoinc"));
            hasAutoInc = true;
        }
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    // Without an AutoInc field no counter is saved.
    if (hasAutoInc) w.writeAttribute(QStringLiteral("AUTOINCVALUE"), QString::number(autoInc_));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    // A value that is neither number nor text writes no attribute, so on loading that field keeps
    // NewRecord's default. Blob bytes go out as base64, which decodeBlob reads back.
    for (const Record& r : rows_) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (auto n = std::get_if<int32_t>(&r[i]))
                w.writeAttribute(QString::fromStdString(fields_[i].name), QString::number(*n));
            else if (auto b = std::get_if<std::string>(&r[i]); b && fields_[i].type == FieldType::Blob)
                w.writeAttribute(QString::fromStdString(fields_[i].name),
                                 QString::fromLatin1(QByteArray(b->data(), qsizetype(b->size())).toBase64()));
            else if (auto s = std::get_if<std::string>(&r[i]))
                w.writeAttribute(QString::fromStdString(fields_[i].name), QString::fromStdString(*s));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    return out.toStdString();
}

void ClientTable::LoadFromXml(std::string_view bytes) {
    Rebuild();
    try {
        // Any exception, from decoding, parsing, merging or converting, leaves the table empty
        // before it is rethrown.
        if (bytes.empty()) throw PacketError("empty packet");
        QXmlStreamReader r(decodePacket(bytes));
        // The root must be DATAPACKET; unknown elements at any level are skipped.
        if (!r.readNextStartElement() || r.name() != QLatin1String("DATAPACKET"))
            throw PacketError("not a data packet");
        std::vector<PacketRow> packetRows;
        std::vector<int> changeLog;
        std::optional<int32_t> autoIncParam;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("METADATA")) {
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("PARAMS")) {
                        auto attrs = r.attributes();
                        // An unparseable AUTOINCVALUE counts as absent, whereas a bad CHANGE_LOG
                        // number is an error.
                        if (attrs.hasAttribute(QLatin1String("AUTOINCVALUE")))
                            autoIncParam = parseInt(attrs.value(QLatin1String("AUTOINCVALUE")).toString().toStdString());
                        for (const QString& n : attrs.value(QLatin1String("CHANGE_LOG")).toString().split(u' ', Qt::SkipEmptyParts)) {
                            auto v = parseInt(n.toStdString());
                            if (!v) throw PacketError("damaged change log");
                            changeLog.push_back(*v);
                        }
                    }
                    // Each METADATA child is skipped past after its attributes are read, PARAMS
                    // included.
                    r.skipCurrentElement();
                }
            } else if (r.name() == QLatin1String("ROWDATA")) {
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("ROW")) {
                        PacketRow row;
                        for (const QXmlStreamAttribute& a : r.attributes()) {
                            std::string name = a.name().toString().toStdString();
                            // RowState must be a whole number; attributes naming no field are
                            // ignored.
                            if (name == "RowState") {
                                auto s = parseInt(a.value().toString().toStdString());
                                if (!s) throw PacketError("damaged row state");
                                row.state = *s;
                            } else if (int i = FieldIndex(name); i >= 0) {
                                row.values[i] = a.value().toString().toStdString();
                            }
                        }
                        packetRows.push_back(std::move(row));
                    }
                    r.skipCurrentElement();
                }
            } else {
                r.skipCurrentElement();
            }
        }
        // Covers malformed XML anywhere in the packet, seen once the loops stop.
        if (r.hasError()) throw PacketError("damaged packet: " + r.errorString().toStdString());

        // Merge the change log: an update carries the changed fields of the
        // row it updates, a deleted row disappears with the row it deletes.
        std::vector<int> base(packetRows.size(), 0); // 1-based, 0: none given
        // Triples of row, the row it applies to, and state, counted from 1; an incomplete final
        // triple and rows outside the packet are ignored. A log state fills in only for a row
        // without its own RowState.
        for (size_t t = 0; t + 2 < changeLog.size(); t += 3) {
            int row = changeLog[t], from = changeLog[t + 1], state = changeLog[t + 2];
            if (row < 1 || static_cast<size_t>(row) > packetRows.size()) continue;
            base[row - 1] = from;
            if (packetRows[row - 1].state == 0) packetRows[row - 1].state = state;
        }
        // target[i] is the row that row i's values end up in, so chains land on the first row:
        // with CHANGE_LOG "2 1 8 3 2 8", row 2 goes into row 1, and row 3 points to row 2, whose
        // target is row 1.
        std::vector<size_t> target(packetRows.size());
        for (size_t i = 0; i < packetRows.size(); ++i) {
            target[i] = i;
            PacketRow& row = packetRows[i];
            if (!(row.state & (kRowUpdated | kRowDeleted))) continue;
            size_t b = i;
            // A base must name an earlier row; otherwise an update falls back to the nearest
            // earlier row still kept.
            if (base[i] >= 1 && static_cast<size_t>(base[i]) <= i) {
                b = target[base[i] - 1];
            } else if (row.state & kRowUpdated) {
                for (size_t k = i; k-- > 0;)
                    if (!packetRows[k].dropped) {
                        b = target[k];
                        break;
                    }
            }
            // A deletion drops itself and the row it deletes; with no usable base and no update
            // bit it removes only itself.
            if (row.state & kRowDeleted) {
                row.dropped = true;
                if (b != i) packetRows[b].dropped = true;
            } else if (b != i) {
                // Only the fields the update carries are overwritten; the base row keeps its
                // others.
                for (auto& [field, text] : row.values) packetRows[b].values[field] = text;
                row.dropped = true;
                target[i] = b;
            }
        }

        // The highest AutoInc key among kept rows, so keys later handed out by Append start above
        // every loaded one.
        int32_t maxKey = 0;
        for (const PacketRow& pr : packetRows) {
            if (pr.dropped) continue;
            Record rec = NewRecord();
            for (const auto& [i, text] : pr.values) {
                try {
                    // Blob text is base64 and is decoded first; a damaged blob throws PacketError
                    // directly.
                    if (fields_[i].type == FieldType::Blob) {
                        rec[i] = normalised(fields_[i], decodeBlob(text));
                        continue;
                    }
                    rec[i] = normalised(fields_[i], text);
                } catch (const std::invalid_argument& e) {
                    // Conversion errors from normalised are reported as packet errors.
                    throw PacketError(e.what());
                }
                if (fields_[i].type == FieldType::AutoInc)
                    if (auto n = std::get_if<int32_t>(&rec[i])) maxKey = std::max(maxKey, *n);
            }
            rows_.push_back(std::move(rec));
        }
        // AUTOINCVALUE 5 with keys up to 9 gives 10; no parameter and no rows give 1.
        autoInc_ = std::max({autoIncParam.value_or(1), maxKey + 1, 1});
    } catch (...) {
        Rebuild();
        throw;
    }
}

} // namespace vexlon::results
