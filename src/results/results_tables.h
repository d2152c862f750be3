#pragma once
// The five tables of the results data and the texts derived from their rows.
#include "results/client_table.h"

#include <string>

namespace vexlon::results {

// Field definitions in the stored order, with display labels and widths.
ClientTable MakeStudentsTable();    // tblStudents, students.cod
ClientTable MakeTasksTable();       // tblTasks, tasks.cod
ClientTable MakeResultsTable();     // tblResults, results.cod
ClientTable MakeDeletedTable();     // tblDeleted, deleted.cod (the recycle bin)
ClientTable MakeResultPacketTable(); // tblResultPacket, the result packet
ClientTable MakeResultsTempTable(); // tblResultsTemp, the export list (never saved)

// Display label and width of the derived (lookup and calculated) columns of
// tblResults, tblDeleted and tblResultsTemp: TASKCLASS, TASKDESCR, TASKFILE,
// FIRSTNAME, LASTNAME, EMAIL, STUDENTID, STUDENTNAME, DATETIMESTART.
struct DerivedField {
    std::string name;
    std::string displayLabel;
    int displayWidth = 0;
};
const std::vector<DerivedField>& DerivedResultFields();

// DATETIMESTART: DATESTART days since 30 December 1899 plus SECSTART seconds,
// in the system's short date and long time format; "" when DATESTART is null
// or `row` is past the last record.
std::string DateTimeStartText(const ClientTable& table, size_t row);
// STUDENTNAME: FIRSTNAME, one blank, LASTNAME of the same record.
std::string StudentNameText(const ClientTable& table, size_t row);

// Copies every stored field of tblResults row `row` into a new, posted record
// of tblDeleted (run before the result is deleted). Returns the new row.
size_t CopyToRecycleBin(const ClientTable& tblResults, size_t row, ClientTable& tblDeleted);

} // namespace vexlon::results
