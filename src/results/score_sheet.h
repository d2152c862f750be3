#pragma once
// The score sheet made from the export list, and its two file forms: CSV and
// an Excel workbook (.xlsx).
#include "results/client_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::results {

// One cell; rows and columns count from 1 as in a spreadsheet program.
struct SheetCell {
    int row = 0;
    int column = 0;
    std::string text;
    bool number = false; // a mark or a student number: written as a number where the format allows
};

struct ScoreSheet {
    std::vector<SheetCell> cells; // in writing order; a later cell at the same place wins
    int lastRow = 0;
    int lastColumn = 0;
};

inline constexpr const char* kScoreSheetName = "Vexlon Results";
inline constexpr int kHeaderRow = 2;
inline constexpr int kFirstProblemColumn = 7;

// The export list in FOREXPORT order: last name, first name (both without
// regard to case), then the student's record and the problem.
std::vector<size_t> ExportOrder(const ClientTable& exportList);

// Header cells in row 2 ("Lastname", "Firstname", "Student ID", "E-mail"),
// one row per student (a new row whenever the student's record changes),
// one column per problem from column 7 in order of first appearance, its
// description in row 2 and the marks below. Nothing is left out, however
// many problems there are.
ScoreSheet LayOutScoreSheet(const ClientTable& exportList);

// The CSV text: a line for every row from 0, a field for every column from 0,
// written cells quoted with inner quotes doubled, CR LF line ends, UTF-8 with
// a byte-order mark.
std::string ScoreSheetCsv(const ScoreSheet& sheet);
void WriteScoreSheetCsv(const std::filesystem::path& path, const ScoreSheet& sheet);

// The workbook: one sheet "Vexlon Results", the header row bold, all columns
// right-aligned and 14 characters wide, marks as numbers. Written beside the
// target and renamed over it, so a failure leaves an older file whole. Raises
// std::runtime_error with the reason.
void WriteScoreSheetXlsx(const std::filesystem::path& path, const ScoreSheet& sheet);

} // namespace vexlon::results
