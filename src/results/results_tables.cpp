/*
 * Builds the column layouts of the results tables from four small FieldDef helpers and derives the
 * display texts of computed columns. tblDeleted reuses the definitions of tblResults in another
 * order. The export list holds RESULTID as a plain number, so a copied key is kept.
 * CopyToRecycleBin moves values by field name, so it works whatever field order each table keeps.
 */
#include "results/results_tables.h"

#include <QDateTime>
#include <QLocale>

namespace vexlon::results {

namespace {

// FieldDef is filled by position: name, type, width, a flag set only by key(), label, display
// width and visibility. Text fields are always visible, and hidden() makes an invisible integer.
FieldDef text(std::string name, int width, std::string label = {}, int displayWidth = 0) {
    return {std::move(name), FieldType::String, width, false, std::move(label), displayWidth, true};
}
FieldDef number(std::string name, std::string label = {}, int displayWidth = 0, bool visible = true) {
    return {std::move(name), FieldType::Integer, 0, false, std::move(label), displayWidth, visible};
}
FieldDef hidden(std::string name) { return number(std::move(name), {}, 0, false); }
FieldDef key(std::string name) { return {std::move(name), FieldType::AutoInc, 0, true, {}, 0, false}; }

// The stored fields of a result, in the order of tblResults.
std::vector<FieldDef> resultFields() {
    // This order is the field order of tblResults.
    return {number("FAILCOUNT", "Incorrect", 5), number("MARK", "Mark", 5), number("PASSCOUNT", "Correct ", 5),
            number("TIMESPENT", "Spent", 7),     hidden("TASKID"),          hidden("ID"),
            key("RESULTID"),                     hidden("DATESTART"),       hidden("SECSTART")};
}

} // namespace

ClientTable MakeStudentsTable() {
    return ClientTable("tblStudents", {text("EMAIL", 100, "Email", 24), text("FIRSTNAME", 100, "First Name", 24),
                                       number("GRADE", "Grade", 12), text("LASTNAME", 100, "Last Name", 24),
                                       number("STUDENTID", "Student ID", 12), text("USERNAME", 100, "Username", 19),
                                       key("ID")});
}

ClientTable MakeTasksTable() {
    return ClientTable("tblTasks", {text("TASKCLASS", 100, "Problem Class", 12),
                                    text("TASKDESCR", 100, "Problem Description", 20),
                                    text("TASKFILE", 100, "Problem File", 20), key("TASKID")});
}

ClientTable MakeResultsTable() { return ClientTable("tblResults", resultFields()); }

ClientTable MakeDeletedTable() {
    auto all = resultFields();
    auto find = [&](const char* name) {
        // The find_if result is dereferenced unchecked, so every name passed in must be a field of
        // resultFields; all nine listed below are.
        return *std::find_if(all.begin(), all.end(), [&](const FieldDef& f) { return f.name == name; });
    };
    std::vector<FieldDef> fields;
    // The same nine definitions as tblResults, only reordered, so labels and widths stay
    // identical.
    for (const char* name : {"DATESTART", "SECSTART", "FAILCOUNT", "MARK", "PASSCOUNT", "TIMESPENT", "TASKID", "ID", "RESULTID"})
        fields.push_back(find(name));
    return ClientTable("tblDeleted", std::move(fields));
}

ClientTable MakeResultPacketTable() {
    // In the packet, PACKETID is the key and TASKID an ordinary number that may be null; the merge
    // then searches for key 0.
    return ClientTable("tblResultPacket",
                       {hidden("DATESTART"), hidden("SECSTART"), number("FAILCOUNT", "Incorrect", 5),
                        number("MARK", "Mark", 5), key("PACKETID"), number("PASSCOUNT", "Correct ", 5),
                        text("TASKFILE", 100, "Problem File", 20), number("TASKID", "TASKID", 10),
                        number("TIMESPENT", "Spent", 7), text("USERNAME", 100, "UserName", 20)});
}

// RESULTID is a hidden plain number here, not an AutoInc key, so the value copied from tblResults
// is kept and AddLatestForExport can recognize entries by it.
ClientTable MakeResultsTempTable() {
    return ClientTable("tblResultsTemp",
                       {hidden("DATESTART"), hidden("SECSTART"), text("LASTNAME", 100, "Last Name", 20),
                        text("FIRSTNAME", 100, "First Name", 20), number("STUDENTID", "STUDENTID", 0),
                        text("EMAIL", 255, "EMAIL", 255), text("TASKCLASS", 100, "Problem Class", 12),
                        text("TASKDESCR", 100, "Problem Description", 20), number("MARK", "Mark", 5),
                        number("PASSCOUNT", "Correct ", 5), number("FAILCOUNT", "Incorrect", 5),
                        number("TIMESPENT", "Spent", 7), hidden("TASKID"), hidden("ID"), number("RESULTID", {}, 0, false)});
}

const std::vector<DerivedField>& DerivedResultFields() {
    // Built on the first call only; C++ initializes a function-local static once, even across
    // threads.
    static const std::vector<DerivedField> fields = {
        {"TASKCLASS", "Problem Class", 12}, {"TASKDESCR", "Problem Description", 20}, {"TASKFILE", "TASKFILE", 0},
        {"FIRSTNAME", "First Name", 20},    {"LASTNAME", "Last Name", 20},            {"EMAIL", "EMAIL", 255},
        {"STUDENTID", "STUDENTID", 0},      {"STUDENTNAME", "Student", 20},           {"DATETIMESTART", "DATETIMESTART", 0},
    };
    return fields;
}

std::string DateTimeStartText(const ClientTable& table, size_t row) {
    if (row >= table.RecordCount()) return {};
    auto days = table.Int(row, "DATESTART");
    if (!days) return {};
    // Day 0 is 30 December 1899, so DATESTART 2 with SECSTART 3600 gives 1 January 1900 at 01:00.
    // A SECSTART of 86400 or more carries into later days, and a null SECSTART counts as 0.
    QDateTime moment(QDate(1899, 12, 30).addDays(*days), QTime(0, 0));
    moment = moment.addSecs(table.Int(row, "SECSTART").value_or(0));
    QLocale locale = QLocale::system();
    // The long time format without the time zone, which the tables do not keep.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Every 't' is removed from the format, and trimmed() then drops the blank left where the zone
    // stood.
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return (locale.toString(moment.date(), QLocale::ShortFormat) + u' ' + locale.toString(moment.time(), timeFormat))
        .toStdString();
}

std::string StudentNameText(const ClientTable& table, size_t row) {
    // An out-of-range row gives the same single blank that two empty names would give.
    if (row >= table.RecordCount()) return " ";
    return table.Text(row, "FIRSTNAME") + " " + table.Text(row, "LASTNAME");
}

size_t CopyToRecycleBin(const ClientTable& tblResults, size_t row, ClientTable& tblDeleted) {
    Record record = tblDeleted.NewRecord();
    // Fields of tblDeleted with no match in tblResults stay unset; the key RESULTID is among the
    // fields copied.
    for (const FieldDef& f : tblDeleted.Fields())
        if (tblResults.FieldIndex(f.name) >= 0) tblDeleted.Set(record, f.name, tblResults.Value(row, f.name));
    return tblDeleted.Append(std::move(record));
}

} // namespace vexlon::results
