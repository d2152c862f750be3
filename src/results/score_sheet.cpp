/*
 * Lays out the export list as a grid of cells, with one row per student and one column per
 * problem, then writes it as CSV or XLSX. ExportOrder fixes the row order. LayOutScoreSheet
 * records the cells and the furthest row and column. Both writers place cells through placedCells,
 * so a later cell wins at a shared position. The XLSX writer builds a temporary file beside the
 * target, syncs it and renames it over the target.
 */
#include "results/score_sheet.h"

#include "storage/safe_file.h"

#include <QString>
#include <xlsxwriter.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace vexlon::results {

namespace fs = std::filesystem;

namespace {

int compareNoCase(const std::string& a, const std::string& b) {
    // Case-insensitive comparison goes through QString, so letters beyond ASCII also compare by
    // their Unicode case instead of byte by byte.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}

// The cells with later ones replacing earlier ones at the same place.
std::map<std::pair<int, int>, const SheetCell*> placedCells(const ScoreSheet& sheet) {
    std::map<std::pair<int, int>, const SheetCell*> placed;
    // std::map orders by row, then column, which is the order both writers walk.
    for (const SheetCell& c : sheet.cells) placed[{c.row, c.column}] = &c;
    return placed;
}

// Excel's limits (rows and columns counted from 1).
constexpr int kXlsxRows = 1048576;
// Compared with lastRow and lastColumn, which count from 1 like these limits.
constexpr int kXlsxColumns = 16384;

} // namespace

std::vector<size_t> ExportOrder(const ClientTable& list) {
    std::vector<size_t> rows(list.RecordCount());
    std::iota(rows.begin(), rows.end(), size_t{0});
    // Ties on both names fall to ID and then TASKID, so all rows of one student end up next to
    // each other, which LayOutScoreSheet relies on.
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        if (int c = compareNoCase(list.Text(a, "LASTNAME"), list.Text(b, "LASTNAME"))) return c < 0;
        if (int c = compareNoCase(list.Text(a, "FIRSTNAME"), list.Text(b, "FIRSTNAME"))) return c < 0;
        // Two students of the same name stay apart, each on a row of their own.
        auto ia = list.Int(a, "ID").value_or(0), ib = list.Int(b, "ID").value_or(0);
        if (ia != ib) return ia < ib;
        return list.Int(a, "TASKID").value_or(0) < list.Int(b, "TASKID").value_or(0);
    });
    return rows;
}

ScoreSheet LayOutScoreSheet(const ClientTable& list) {
    ScoreSheet sheet;
    auto put = [&](int row, int column, std::string text, bool number = false) {
        sheet.lastRow = std::max(sheet.lastRow, row);
        sheet.lastColumn = std::max(sheet.lastColumn, column);
        sheet.cells.push_back({row, column, std::move(text), number});
    };
    put(kHeaderRow, 2, "Lastname");
    put(kHeaderRow, 3, "Firstname");
    put(kHeaderRow, 4, "Student ID");
    put(kHeaderRow, 5, "E-mail");

    int row = kHeaderRow;
    // Empty at first, so the first student opens a row even when its ID is 0.
    std::optional<int32_t> lastStudent;
    std::vector<int32_t> problemColumns; // TASKID of column kFirstProblemColumn + k
    for (size_t r : ExportOrder(list)) {
        int32_t student = list.Int(r, "ID").value_or(0);
        if (student != lastStudent) {
            // Each change of ID opens the next row; IDs 5, 5, 9 in turn fill rows kHeaderRow + 1,
            // the same row again, then kHeaderRow + 2.
            ++row;
            put(row, 3, list.Text(r, "FIRSTNAME"));
            put(row, 2, list.Text(r, "LASTNAME"));
            put(row, 4, list.Text(r, "STUDENTID"), list.Int(r, "STUDENTID").has_value());
            put(row, 5, list.Text(r, "EMAIL"));
            lastStudent = student;
        }
        int32_t task = list.Int(r, "TASKID").value_or(0);
        auto owned = std::find(problemColumns.begin(), problemColumns.end(), task);
        // Computed before push_back, so an unseen task gets index size(), which becomes its new
        // column; tasks 7, 3, 7 land in kFirstProblemColumn, the column after it, then
        // kFirstProblemColumn again.
        int column = kFirstProblemColumn + static_cast<int>(owned - problemColumns.begin());
        if (owned == problemColumns.end()) {
            problemColumns.push_back(task);
            // The column heading comes from the first row met for that problem.
            put(kHeaderRow, column, list.Text(r, "TASKDESCR"));
        }
        // The cell is flagged numeric only when MARK holds an integer, so a null mark becomes a
        // text cell.
        put(row, column, list.Text(r, "MARK"), list.Int(r, "MARK").has_value());
    }
    return sheet;
}

std::string ScoreSheetCsv(const ScoreSheet& sheet) {
    auto placed = placedCells(sheet);
    // A UTF-8 byte order mark, so readers take the text as UTF-8.
    std::string out = "\xEF\xBB\xBF";
    // Row and column 0 are written too, and places without a cell give empty fields; with cells
    // starting at column 2, each line begins with two commas.
    for (int row = 0; row <= sheet.lastRow; ++row) {
        for (int column = 0; column <= sheet.lastColumn; ++column) {
            if (column > 0) out += ',';
            auto it = placed.find({row, column});
            if (it == placed.end()) continue;
            out += '"';
            for (char c : it->second->text) {
                // Quotes inside a field are doubled: Jo"e is written as "Jo""e".
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

void WriteScoreSheetCsv(const fs::path& path, const ScoreSheet& sheet) {
    storage::WriteWholeFile(path, ScoreSheetCsv(sheet));
}

void WriteScoreSheetXlsx(const fs::path& path, const ScoreSheet& sheet) {
    if (sheet.lastRow > kXlsxRows || sheet.lastColumn > kXlsxColumns)
        throw std::runtime_error("the score sheet has " + std::to_string(sheet.lastRow) + " rows and " +
                                 std::to_string(sheet.lastColumn) + " columns, more than a workbook holds");
    // The temporary file sits in the target's folder, so the final rename stays within one file
    // system.
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error(path.string() + ": " + storage::DescribeSystemError(errno));
    // A new file gets the usual mode, not the private one of a temporary file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    fs::path temp = pattern;
    auto fail = [&](const std::string& reason) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw std::runtime_error(path.string() + ": " + reason);
    };

    // libxlsxwriter opens the file by name, so the closed descriptor only served to reserve a
    // unique name.
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book) fail("the workbook cannot be made");
    lxw_worksheet* ws = workbook_add_worksheet(book, kScoreSheetName);
    lxw_format* right = workbook_add_format(book);
    format_set_align(right, LXW_ALIGN_RIGHT);
    lxw_format* header = workbook_add_format(book);
    format_set_align(header, LXW_ALIGN_RIGHT);
    format_set_bold(header);
    // Gives every column the format allows a width of 14 and right alignment.
    lxw_error err = worksheet_set_column(ws, 0, kXlsxColumns - 1, 14, right);
    for (const auto& [place, cell] : placedCells(sheet)) {
        // Writing stops at the first error, but the workbook is still closed below.
        if (err != LXW_NO_ERROR) break;
        lxw_row_t row = static_cast<lxw_row_t>(cell->row - 1);
        lxw_col_t column = static_cast<lxw_col_t>(cell->column - 1);
        // Cells in the header row get the bold right-aligned format.
        lxw_format* format = cell->row == kHeaderRow ? header : right;
        if (cell->number)
            err = worksheet_write_number(ws, row, column, std::stod(cell->text), format);
        else if (cell->text.empty())
            err = worksheet_write_blank(ws, row, column, format);
        else
            err = worksheet_write_string(ws, row, column, cell->text.c_str(), format);
    }
    lxw_error closed = workbook_close(book);
    // A write error is reported ahead of a close error; either one removes the temporary file
    // before throwing.
    if (err != LXW_NO_ERROR) fail(lxw_strerror(err));
    if (closed != LXW_NO_ERROR) fail(lxw_strerror(closed));
    // On disk before it replaces the older file.
    int written = ::open(temp.c_str(), O_RDONLY);
    bool synced = written >= 0 && ::fsync(written) == 0;
    // errno is saved before close can change it.
    int error = errno;
    if (written >= 0) ::close(written);
    if (!synced) fail(storage::DescribeSystemError(error));
    std::error_code ec;
    // rename replaces the target in one step, so the path holds either the old workbook or the new
    // one.
    fs::rename(temp, path, ec);
    if (ec) fail(ec.message());
}

} // namespace vexlon::results
