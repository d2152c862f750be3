// The Professor's Database window: packet files written by a student's
// installation imported, results deleted to the recycle bin and restored,
// the score sheet exported.
#include "app/main_window.h"
#include "app/results_form.h"
#include "results/dm_results.h"
#include "results/results_import.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace vexlon;
using namespace vexlon::test;
using vexlon::app::TResultsForm;

namespace {

// Opens a results database in `folder` with default settings and a callback that answers true to
// every string.
results::TDMResults Data(const std::filesystem::path& folder) {
    return results::TDMResults(folder, results::ResultsSettings{}, [](const std::string&) { return true; });
}

// A packet file as a student's program writes it: `user` solved `problems`
// one after the other, one minute apart.
QString WritePacket(const TempDir& dir, const std::string& user, const std::vector<std::string>& problems) {
    // Each student gets a separate install folder under dir, so two packets never share one
    // database.
    std::filesystem::path install = dir / ("install-" + user);
    std::filesystem::create_directories(install);
    results::TDMResults student(install, results::ResultsSettings{}, [](const std::string&) { return true; });
    student.OpenDatabase();
    student.SetLogonName(user);
    auto start = std::chrono::system_clock::now() - std::chrono::hours(1);
    // Marks start at 3 and rise by one per problem, so alice records 3 and 4 and bob records 3.
    // The 4 and 1 show in the import log as Correct and Incorrect. Results start one hour back,
    // each one minute after the last.
    int mark = 3;
    for (const auto& p : problems) {
        student.RecordResult(mark++, 4, 1, start, install / p, start + std::chrono::seconds(90));
        start += std::chrono::minutes(1);
    }
    const std::filesystem::path file = dir / (user + ".rep");
    student.WritePacketFile(file);
    return QString::fromStdString(file.string());
}

// Collects the displayed text of one column, row by row, in the view's current order.
QStringList Column(QTableView* grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r) texts << grid->model()->index(r, column).data().toString();
    return texts;
}

} // namespace

class ResultsFormTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode keeps QStandardPaths locations apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void importDeleteRestoreExport() {
        TempDir dir;
        const QString alice = WritePacket(dir, "alice", {"alkanes.str", "alkenes.str"});
        const QString bob = WritePacket(dir, "bob", {"alkanes.str"});
        std::filesystem::create_directories(dir / "teacher");
        auto data = Data(dir / "teacher");
        QVERIFY(data.OpenDatabase());
        TResultsForm form(data);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Vexlon Professor's Database"));
        // Tab 2 stays hidden in this window.
        QVERIFY(!form.Pages()->isTabVisible(2));

        // The missing third file does not stop the two real packets from importing. Importing
        // alice again adds nothing, and the log says so.
        const QStringList log = form.ImportFiles({alice, bob, alice + QStringLiteral(".missing")}, false);
        QVERIFY2(log.join('\n').contains(QStringLiteral("alice")), qPrintable(log.join('\n')));
        QVERIFY(form.ImportFiles({alice}, false).contains(QString::fromUtf8(results::kNoNewResults)));

        // Page 3 holds the results grid: alice's two results and bob's one make three rows.
        form.Pages()->setCurrentIndex(3);
        QTableView* grid = form.Grid("grdResults");
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Problem File"));
        QCOMPARE(Column(grid, 0), QStringList({"Unknown", "Unknown", "Unknown"}));

        // Sorting by MARK: ascending, then descending, with the mark on the title.
        grid->horizontalHeader()->sectionClicked(4);
        QCOMPARE(Column(grid, 4), QStringList({"3", "3", "4"}));
        QVERIFY(grid->model()->headerData(4, Qt::Horizontal).toString().endsWith(QStringLiteral(" ^")));
        grid->horizontalHeader()->sectionClicked(4);
        QCOMPARE(Column(grid, 4), QStringList({"4", "3", "3"}));
        // After a click on calculated column 9, the MARK order is unchanged.
        grid->horizontalHeader()->sectionClicked(9); // a calculated column does not sort
        QCOMPARE(Column(grid, 4), QStringList({"4", "3", "3"}));

        // Delete the mark 4 with the Delete key: confirmed, it goes to the recycle bin.
        {
            // MessageRecorder answers every box with yes. Exactly one confirmation must appear.
            // Row 0 holds the mark 4 after the descending sort.
            MessageRecorder yes(true);
            grid->selectRow(0);
            QTest::keyClick(grid, Qt::Key_Delete);
            QCOMPARE(yes.messages.size(), size_t{1});
        }
        QCOMPARE(Column(grid, 4), QStringList({"3", "3"}));
        QTableView* bin = form.Grid("grdDeleted");
        QCOMPARE(Column(bin, 4), QStringList({"4"}));
        // The bin grid has its own layout: the value the results grid shows in column 0 is in
        // column 3 here.
        QCOMPARE(Column(bin, 3), QStringList({"Unknown"}));
        {
            // Answering no to the confirmation leaves both rows in place.
            MessageRecorder no(false);
            grid->selectRow(0);
            QTest::keyClick(grid, Qt::Key_Delete);
        }
        QCOMPARE(grid->model()->rowCount(), 2);
        // The deleted result is not imported again.
        QVERIFY(form.ImportFiles({alice}, false).contains(QString::fromUtf8(results::kNoNewResults)));

        // Page 5 holds the bin. Restoring empties it and puts the mark 4 back, still in descending
        // order.
        form.Pages()->setCurrentIndex(5);
        bin->selectRow(0);
        form.RestoreSelected();
        QCOMPARE(bin->model()->rowCount(), 0);
        QCOMPARE(Column(grid, 4), QStringList({"4", "3", "3"}));

        // Students page: the lower grid follows the selected students.
        form.Pages()->setCurrentIndex(0);
        QTableView* students = form.Grid("grdStudents");
        QTableView* theirs = form.Grid("grdStudentResults");
        QCOMPARE(students->model()->rowCount(), 2);
        QCOMPARE(theirs->model()->rowCount(), 0);
        students->selectAll();
        QCOMPARE(theirs->model()->rowCount(), 3);
        // Adding the latest results fills the export list with three rows.
        form.AddLatestForExport();
        QCOMPARE(form.Grid("grdExport")->model()->rowCount(), 3);
        QCOMPARE(theirs->model()->rowCount(), 3); // the chosen students stay chosen

        const QString csv = QString::fromStdString((dir / "sheet.csv").string());
        form.ExportCsv(csv);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The header and each student row begin with two empty fields. Rows end in CRLF, so
        // counting "\r\n" followed by a row's start counts student rows: 2.
        QVERIFY2(text.contains(QStringLiteral(",,\"Lastname\",\"Firstname\",\"Student ID\",\"E-mail\"")),
                 qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("\r\n,,\"Unknown\",\"Unknown\",")), 2); // two students, two rows

        // The same list as a workbook: a zip holding the sheet.
        const QString xlsx = QString::fromStdString((dir / "sheet.xlsx").string());
        // An xlsx file is a zip, which starts with "PK" and stores its entry names as plain text,
        // so the sheet's path can be found in the bytes.
        form.ExportXlsx(xlsx);
        QFile book(xlsx);
        QVERIFY(book.open(QIODevice::ReadOnly));
        const QByteArray bytes = book.readAll();
        QVERIFY(bytes.startsWith("PK"));
        QVERIFY(bytes.contains("xl/worksheets/sheet1.xml"));

        // Hiding the window saves the database.
        form.hide();
        auto reread = Data(dir / "teacher");
        QVERIFY(reread.OpenDatabase());
        QCOMPARE(reread.tblResults().RecordCount(), size_t{3});
        QCOMPARE(reread.tblStudents().RecordCount(), size_t{2});
    }

    // The log window lists what was added, and closes with Esc.
    void importLogWindow() {
        // Without the false argument, ImportFiles shows its log modally. The zero-delay timer runs
        // once that dialog's event loop starts, reads the tree and presses Esc, so ImportFiles can
        // return.
        TempDir dir;
        const QString alice = WritePacket(dir, "alice", {"alkanes.str"});
        std::filesystem::create_directories(dir / "teacher");
        auto data = Data(dir / "teacher");
        QVERIFY(data.OpenDatabase());
        TResultsForm form(data);
        QStringList shown;
        bool treeVisible = false;
        QTimer::singleShot(0, &form, [&] {
            auto* log = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(log);
            QCOMPARE(log->windowTitle(), QStringLiteral("Import Results Log"));
            auto* tree = log->findChild<QTreeWidget*>(QStringLiteral("tvLog"));
            treeVisible = tree->isVisible();
            // The iterator walks each group heading followed by its children, which gives the flat
            // order compared below.
            for (QTreeWidgetItemIterator it(tree); *it; ++it) shown << (*it)->text(0);
            QTest::keyClick(log, Qt::Key_Escape);
        });
        form.ImportFiles({alice});
        QVERIFY(treeVisible);
        QCOMPARE(shown, QStringList({"New Users", "alice", "New Tasks", "alkanes.str", "New Results",
                                     "alice (alkanes.str)", "Mark: 3", "Correct: 4", "Incorrect: 1"}));
    }

    void mainWindowOpensIt() {
        RuntimeCopy runtime;
        app::TGrAMolForm window(runtime.folder());
        // The results action is disabled until a database is set.
        QVERIFY(!window.Action("btnResults")->isEnabled());
        auto data = Data(runtime.path());
        QVERIFY(data.OpenDatabase());
        window.SetResults(&data);
        QVERIFY(window.Action("btnResults")->isEnabled());
        // The timer fires inside the modal loop that trigger starts, and reject ends it, so
        // trigger returns with the form hidden.
        QTimer::singleShot(0, window.ResultsForm(), [&] {
            QVERIFY(window.ResultsForm()->isModal());
            window.ResultsForm()->reject();
        });
        window.Action("btnResults")->trigger();
        QVERIFY(!window.ResultsForm()->isVisible());
        // Detaches the database before `data`, declared after the window, is destroyed first.
        window.SetResults(nullptr);
    }
};

QTEST_MAIN(ResultsFormTest)
#include "results_form_test.moc"
