// The parts database in the main window: a part added from the grid's
// pop-up menu, found in "Chemical Parts Database" and inserted with "Parts".
#include "app/main_window.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/id_enter_dialog.h"
#include "grid/widgets/tools_frame.h"
#include "parts/moving_object_dm.h"
#include "parts/widgets/fragments_gui.h"
#include "parts/widgets/parts_commands.h"
#include "window_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <fstream>

using namespace vexlon;
using parts::TFragmentsGUI;

namespace {

using test::whenModal;

// Queues a reply for the next name dialog: types the name and accepts; it must be queued before
// the action that opens that dialog.
void enterName(const QString& name) {
    whenModal<grid::Tfrm_IDEnter>([name](grid::Tfrm_IDEnter* d) {
        d->edtID()->setText(name);
        d->accept();
    });
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class PartsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void addAPartFindItAndInsertIt() {
        test::RuntimeCopy runtime;
        test::MessageRecorder messages;
        // A database on the copied runtime folder; Open returns an empty string when it succeeds.
        parts::TMovingObjectDM dm(runtime.path());
        QCOMPARE(QString::fromStdString(dm.Open()), QString());
        app::TGrAMolForm form(runtime.folder());
        form.SetParts(&dm);
        form.resize(1000, 700);
        form.show();
        // "Parts" stays off until a task is open.
        QVERIFY(!form.Action("btnFragments")->isEnabled());
        QVERIFY(form.OpenTask(runtime.file("butane-isomers.str")));
        QVERIFY(form.Action("btnFragments")->isEnabled());

        // C-C-O on the answer grid, the cursor on its first atom.
        grid::TGramolGrid* grid = form.GraMolGrid1();
        grid::GridModel& model = grid->Model();
        // Three atoms two cells apart along the row, joined by two lines.
        model.SetSymbol(10, 10, 'C');
        model.SetSymbol(12, 10, 'C');
        model.SetSymbol(14, 10, 'O');
        model.AddLine(10, 10, 12, 10);
        model.AddLine(12, 10, 14, 10);
        grid->MoveCursor(10, 10);

        // Added from the pop-up menu, the part shows in the window at once.
        QString shownName;
        // Starts true, so false proves the window hid its Insert button.
        bool insertShown = true;
        uint8_t previewFirst = 0, previewLast = 0;
        // Both replies are queued before the trigger: the name dialog comes first, then the parts
        // window.
        enterName("ethanol");
        whenModal<TFragmentsGUI>([&](TFragmentsGUI* w) {
            shownName = w->CurrentName();
            insertShown = w->btnInsert()->isVisible();
            // The part's first atom moves to (2, 2) in the preview, so the oxygen, four cells
            // further along, is at (6, 2).
            previewFirst = w->grdPreview()->Model().GetSymbol(2, 2);
            previewLast = w->grdPreview()->Model().GetSymbol(6, 2);
            QTest::keyClicks(w->edtDescr(), "alcohol");
            QTest::keyClick(w->edtDescr(), Qt::Key_Return);
            w->btnClose()->click();
        });
        QVERIFY(form.GridPopupMenu()->actions().contains(form.Action("miAddToDatabase")));
        form.Action("miAddToDatabase")->trigger();
        // The name typed as "ethanol" is kept in capitals.
        QCOMPARE(shownName, QString("ETHANOL"));
        QVERIFY(!insertShown);
        QCOMPARE(previewFirst, uint8_t('C'));
        QCOMPARE(previewLast, uint8_t('O'));
        QCOMPARE(dm.FindDescription("ETHANOL"), std::optional<std::string>("alcohol"));
        // The description reaches fragments.xml at once, not only the database in memory.
        QVERIFY(slurp(runtime.path() / "fragments.xml").find("DESCR=\"alcohol\"") != std::string::npos);

        // Storing again under the name asks first and keeps the description.
        QString description;
        enterName("ETHANOL");
        whenModal<TFragmentsGUI>([&](TFragmentsGUI* w) {
            description = w->edtDescr()->text();
            w->reject();
        });
        form.Action("miAddToDatabase")->trigger();
        // A name already stored brings up the message, and the window opens with the old
        // description.
        QVERIFY(messages.texts().contains(QString::fromLatin1(parts::kMsgPartExists)));
        QCOMPARE(description, QString("alcohol"));
        // Rejecting the window leaves one stored part, not two.
        QCOMPARE(int(dm.cdsUserObjects().RecordCount()), 1);

        // "Parts": found in the window and inserted, the part waits for a click.
        int rows = 0;
        whenModal<TFragmentsGUI>([&](TFragmentsGUI* w) {
            rows = w->grdParts()->model()->rowCount();
            QVERIFY(w->btnInsert()->isVisible());
            QVERIFY(w->Locate("ETHANOL"));
            w->btnInsert()->click();
        });
        form.Action("btnFragments")->trigger();
        QCOMPARE(rows, 1);
        // After Insert, the grid waits for a click to place the part, with no palette tool
        // checked.
        QCOMPARE(model.Mode(), grid::gmTemplateReady);
        QVERIFY(!form.frmTools()->Button("ToolsSelectObject")->isChecked());
        // The part's first atom goes to the clicked cell (16, 14), the others two and four cells
        // further along.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(16, 14).center());
        QCOMPARE(model.GetSymbol(16, 14), uint8_t('C'));
        QCOMPARE(model.GetSymbol(18, 14), uint8_t('C'));
        QCOMPARE(model.GetSymbol(20, 14), uint8_t('O'));

        // Closed without a choice, the palette goes back to "Select Bond".
        whenModal<TFragmentsGUI>([](TFragmentsGUI* w) { w->btnClose()->click(); });
        // Closing without Insert checks "Select Bond" again and puts the grid back into select
        // mode.
        form.Action("btnFragments")->trigger();
        QVERIFY(form.frmTools()->Button("ToolsSelectObject")->isChecked());
        QCOMPARE(model.Mode(), grid::gmSelect);
    }

    // Deleting in the parts window moves its selection and preview to the part that remains, and
    // the deletion reaches the database and its file.
    void navigatorDeletesAndThePreviewFollows() {
        test::TempDir dir;
        test::MessageRecorder messages;
        parts::TMovingObjectDM dm(dir.path());
        // Copies the parts named SIX and FIVE under the names MYSIX and MYFIVE, with an empty
        // description and the same anchor.
        for (const char* name : {"SIX", "FIVE"}) {
            const auto part = dm.LoadPart(name);
            dm.StorePart(std::string("MY") + name, "", part->items, part->anchor.row, part->anchor.col);
        }
        TFragmentsGUI window(dm);
        window.Reload();
        whenModal<TFragmentsGUI>([&](TFragmentsGUI* w) {
            // MYFIVE comes first although it was stored second, so Prior is off and Next leads to
            // MYSIX.
            QCOMPARE(w->CurrentName(), QString("MYFIVE"));
            QVERIFY(!w->NavButton("nbPrior")->isEnabled());
            w->NavButton("nbNext")->click();
            QCOMPARE(w->CurrentName(), QString("MYSIX"));
            // The six-ring's leftmost atoms land in column 2, its top in row 2.
            QCOMPARE(w->grdPreview()->Model().GetSymbol(2, 4), uint8_t('~'));
            QCOMPARE(w->grdPreview()->Model().GetSymbol(4, 2), uint8_t('~'));
            QVERIFY(!w->NavButton("nbNext")->isEnabled());
            // Deleting the last part moves back to MYFIVE; the window asks "Delete record?" first.
            w->NavButton("nbDelete")->click();
            QCOMPARE(w->CurrentName(), QString("MYFIVE"));
            w->reject();
        });
        window.Browse();
        QVERIFY(messages.texts().contains("Delete record?"));
        // After the deletion FindUser gives -1 for MYSIX.
        QCOMPARE(dm.FindUser("MYSIX"), -1);
        QVERIFY(std::filesystem::exists(dir / "fragments.xml"));
    }
};

QTEST_MAIN(PartsWindowTest)
#include "parts_window_test.moc"
