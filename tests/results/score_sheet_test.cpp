// The score sheet: its layout, the CSV read back by Python's csv module, and
// the workbook's XML parts.
#include "results/results_tables.h"
#include "results/score_sheet.h"
#include "cli/cli_run.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vexlon::results;
using namespace vexlon::test;

namespace {

// One export-list row for exportListOf. studentNumber is the STUDENTID shown on the sheet, left
// unset when absent.
struct Entry {
    const char* last;
    const char* first;
    int32_t student; // ID
    std::optional<int32_t> studentNumber;
    int32_t task;
    const char* description;
    int32_t mark;
    const char* email = "";
};

// Builds an export list, giving each entry a RESULTID that counts up from 1.
ClientTable exportListOf(std::initializer_list<Entry> entries) {
    ClientTable t = MakeResultsTempTable();
    int32_t key = 1;
    for (const Entry& e : entries) {
        Record r = t.NewRecord();
        t.Set(r, "LASTNAME", std::string(e.last));
        t.Set(r, "FIRSTNAME", std::string(e.first));
        t.Set(r, "ID", e.student);
        if (e.studentNumber) t.Set(r, "STUDENTID", *e.studentNumber);
        t.Set(r, "TASKID", e.task);
        t.Set(r, "TASKDESCR", std::string(e.description));
        t.Set(r, "MARK", e.mark);
        t.Set(r, "EMAIL", std::string(e.email));
        t.Set(r, "RESULTID", key++);
        t.Append(std::move(r));
    }
    return t;
}

// Rows of a CSV file as Python's csv module reads them (utf-8-sig), fields
// joined by \x1f, rows by \x1e.
std::vector<std::vector<std::string>> readWithPython(const std::filesystem::path& csv) {
    // Reads the file with python3 through the shell. utf-8-sig drops the byte order mark the sheet
    // starts with, and newline='' keeps quoted line breaks inside their field.
    CliResult r = RunShell("python3 -c " +
                           Quote("import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                                 "sys.stdout.write('\\x1e'.join('\\x1f'.join(r) for r in rows))") +
                           " " + Quote(csv.string()));
    EXPECT_EQ(r.exitCode, 0);
    // The control characters \x1e and \x1f split rows and fields, so commas, quotes and line
    // breaks in values need no escaping on the way back. Parsing starts with one row of one empty
    // field, so empty output gives a single empty field.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    for (char c : r.out) {
        if (c == '\x1e') rows.emplace_back(1);
        else if (c == '\x1f') rows.back().emplace_back();
        else rows.back().back() += c;
    }
    return rows;
}

} // namespace

TEST(ScoreSheet, AnEmptyListGivesTheHeaderOnly) {
    ScoreSheet sheet = LayOutScoreSheet(MakeResultsTempTable());
    // After the byte order mark come two empty rows, then the header: two empty columns, the four
    // quoted student headings, and no problem columns.
    EXPECT_EQ(ScoreSheetCsv(sheet), "\xEF\xBB\xBF,,,,,\r\n,,,,,\r\n,,\"Lastname\",\"Firstname\",\"Student ID\",\"E-mail\"\r\n");
}

TEST(ScoreSheet, OneRowPerStudentAndOneColumnPerProblem) {
    // Two students without student number and of one name stay on two rows.
    ClientTable list = exportListOf({{"Unknown", "Unknown", 4, std::nullopt, 2, "Ethanol", 70},
                                     {"Unknown", "Unknown", 3, std::nullopt, 1, "Butane", 90},
                                     {"Unknown", "Unknown", 4, std::nullopt, 1, "Butane", 40},
                                     {"adams", "Ann", 7, 1234, 2, "Ethanol", 55, "ann@school.org"}});
    // A blank column follows E-mail, then one column per problem, with Ethanol first though its
    // TASKID is larger. Student 4's two marks share one row. A missing mark leaves its field
    // empty, and a missing student number is written as an empty quoted text.
    ScoreSheet sheet = LayOutScoreSheet(list);
    std::string csv = ScoreSheetCsv(sheet);
    const char* expected =
        "\xEF\xBB\xBF,,,,,,,,\r\n"
        ",,,,,,,,\r\n"
        ",,\"Lastname\",\"Firstname\",\"Student ID\",\"E-mail\",,\"Ethanol\",\"Butane\"\r\n"
        ",,\"adams\",\"Ann\",\"1234\",\"ann@school.org\",,\"55\",\r\n"
        ",,\"Unknown\",\"Unknown\",\"\",\"\",,,\"90\"\r\n"
        ",,\"Unknown\",\"Unknown\",\"\",\"\",,\"70\",\"40\"\r\n";
    EXPECT_EQ(csv, expected);
}

TEST(ScoreSheet, MoreProblemsThanTheCsvGridOfOldKeepsEveryMark) {
    ClientTable list = MakeResultsTempTable();
    for (int32_t task = 1; task <= 300; ++task) {
        Record r = list.NewRecord();
        list.Set(r, "LASTNAME", std::string("Kim"));
        list.Set(r, "ID", 1);
        list.Set(r, "TASKID", task);
        list.Set(r, "MARK", task);
        list.Set(r, "RESULTID", task);
        list.Append(std::move(r));
    }
    ScoreSheet sheet = LayOutScoreSheet(list);
    // Three hundred problems give three hundred columns with no cap on the grid, the last at
    // kFirstProblemColumn + 299.
    EXPECT_EQ(sheet.lastColumn, kFirstProblemColumn + 299);
    std::string csv = ScoreSheetCsv(sheet);
    // Mark 300 belongs to the last problem, so it ends the row.
    EXPECT_NE(csv.find(",\"300\"\r\n"), std::string::npos);
}

TEST(ScoreSheet, CsvTextsSurviveQuotesCommasLineBreaksAndCyrillic) {
    TempDir dir;
    ClientTable list = exportListOf({{"O\"Brien", "Seán", 1, 17, 1, "Alkanes, part 1", 80, "a\"b@x.org"},
                                     {"Иванов", "Пётр", 2, 18, 1, "Alkanes, part 1", 60},
                                     {"Smith", "Line\r\nbreak", 3, 19, 2, "Two\nlines", 75}});
    WriteScoreSheetCsv(dir / "sheet.csv", LayOutScoreSheet(list));
    // Two empty rows, the header and three students make six rows, and the Cyrillic name comes
    // after Smith.
    auto rows = readWithPython(dir / "sheet.csv");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"", "", "Lastname", "Firstname", "Student ID", "E-mail", "",
                                                 "Alkanes, part 1", "Two\nlines"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"", "", "O\"Brien", "Seán", "17", "a\"b@x.org", "", "80", ""}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"", "", "Smith", "Line\r\nbreak", "19", "", "", "", "75"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"", "", "Иванов", "Пётр", "18", "", "", "60", ""}));
}

TEST(ScoreSheet, WorkbookHasTheSheetBoldHeaderWidthsAndNumericMarks) {
    TempDir dir;
    ClientTable list = exportListOf({{"O\"Brien", "Seán", 1, 17, 1, "Butane", 80}});
    std::filesystem::path target = dir / "sheet.xlsx";
    // A file already at the target must be replaced.
    std::ofstream(target) << "older file";
    WriteScoreSheetXlsx(target, LayOutScoreSheet(list));
    // Nothing left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // The four parts, read with Python's zipfile in one go.
    const std::vector<std::string> names = {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/styles.xml",
                                            "xl/sharedStrings.xml"};
    std::string all = RunShell("python3 -c " +
                               Quote("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                     "sys.stdout.write('\\x1e'.join(z.read(n).decode() for n in sys.argv[2:]))") +
                               " " + Quote(target.string()) + " " + names[0] + " " + names[1] + " " + names[2] +
                               " " + names[3])
                          .out;
    // Finds a part by counting \x1e separators up to the part's position in names. The last part
    // runs to the end of the output.
    auto part = [&](const std::string& name) {
        size_t index = std::find(names.begin(), names.end(), name) - names.begin(), from = 0;
        for (size_t i = 0; i < index && from != std::string::npos; ++i) from = all.find('\x1e', from) + 1;
        return all.substr(from, all.find('\x1e', from) - from);
    };
    std::string workbook = part("xl/workbook.xml");
    EXPECT_NE(workbook.find("name=\"Vexlon Results\""), std::string::npos) << workbook;
    std::string sheet = part("xl/worksheets/sheet1.xml");
    // One col element spans all 16384 columns with a single width.
    EXPECT_NE(sheet.find("<col min=\"1\" max=\"16384\" width=\"14.7109375\""), std::string::npos) << sheet;
    // The mark is a number, not a shared text.
    auto mark = sheet.find("<c r=\"G3\"");
    ASSERT_NE(mark, std::string::npos) << sheet;
    std::string cell = sheet.substr(mark, sheet.find("</c>", mark) - mark);
    // A cell without t="s" holds its number in v rather than an index into the shared strings.
    EXPECT_EQ(cell.find("t=\"s\""), std::string::npos) << cell;
    EXPECT_NE(cell.find("<v>80</v>"), std::string::npos) << cell;
    std::string styles = part("xl/styles.xml");
    EXPECT_NE(styles.find("<b/>"), std::string::npos);
    EXPECT_NE(styles.find("horizontal=\"right\""), std::string::npos);
    std::string strings = part("xl/sharedStrings.xml");
    EXPECT_NE(strings.find("<t>O\"Brien</t>"), std::string::npos) << strings;
    EXPECT_NE(strings.find("Seán"), std::string::npos);
    // Header cells carry the bold format, the others do not.
    auto styleOf = [&](const std::string& ref) {
        auto at = sheet.find("<c r=\"" + ref + "\"");
        if (at == std::string::npos) return std::string("missing");
        auto s = sheet.find(" s=\"", at);
        return sheet.substr(s, sheet.find('"', s + 4) - s);
    };
    EXPECT_NE(styleOf("B2"), "missing");
    // Row 2 holds the header and row 3 the first student, so B2 and G2 share one style and B3 and
    // G3 share another.
    EXPECT_EQ(styleOf("B2"), styleOf("G2"));
    EXPECT_NE(styleOf("B2"), styleOf("B3"));
    EXPECT_EQ(styleOf("B3"), styleOf("G3"));
}

TEST(ScoreSheet, AWorkbookThatCannotBeWrittenLeavesTheOldFile) {
    TempDir dir;
    std::filesystem::path target = dir / "missing-folder" / "sheet.xlsx";
    // The folder does not exist, so writing fails with runtime_error and no file appears at the
    // target.
    EXPECT_THROW(WriteScoreSheetXlsx(target, LayOutScoreSheet(MakeResultsTempTable())), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(target));
}
