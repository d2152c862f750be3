// The "Periodic Table" and "Constants" pages, alone and as the palette's
// element picker in the main window, on the offscreen platform.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/tools_frame.h"
#include "reference/elements_data.h"
#include "reference/widgets/periodic_table.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace vexlon;
using reference::TfrmPeriodicTable;

class ReferencePagesTest : public QObject {
    Q_OBJECT
private slots:
    // 118 buttons with 118 distinct captions means no element is missing or doubled. Right after
    // AttachData, before any click, Hydrogen is the element shown.
    void tableHasOneButtonPerElementAndShowsHydrogen() {
        reference::TElementsData data;
        TfrmPeriodicTable frame;
        frame.AttachData(&data);
        QCOMPARE(int(frame.ElementButtons().size()), 118);
        QSet<QString> captions;
        for (auto* b : frame.ElementButtons()) captions.insert(b->text());
        QCOMPARE(captions.size(), 118);
        QCOMPARE(frame.btnMainSymbol()->text(), QString("H"));
        QCOMPARE(frame.lblType()->text(), QString("( Non-Metal )"));
        QCOMPARE(frame.lblTitle()->text(), QString("Hydrogen"));
        // A tooltip holds the name and type on the first line, then the atomic number and the
        // atomic weight each on a line of its own.
        QCOMPARE(frame.ElementButton("Fe")->toolTip(),
                 QString("Iron, Transition Metal\nAtomic Number:26\nAtomic Weight:55.845"));
        // Both choosers list each element once.
        QCOMPARE(frame.cmbSymbol()->count(), 118);
        QCOMPARE(frame.cmbName()->count(), 118);
    }

    // One click updates the big symbol, the title, the type and the value labels, and moves both
    // choosers to the element.
    void clickingAnElementShowsItsProperties() {
        reference::TElementsData data;
        TfrmPeriodicTable frame;
        frame.AttachData(&data);
        QTest::mouseClick(frame.ElementButton("Fe"), Qt::LeftButton);
        QCOMPARE(frame.btnMainSymbol()->text(), QString("Fe"));
        QCOMPARE(frame.lblTitle()->text(), QString("Iron"));
        QCOMPARE(frame.lblType()->text(), QString("( Transition Metal )"));
        QCOMPARE(frame.ValueLabel("ATOMNUMBER")->text(), QString("26"));
        QCOMPARE(frame.ValueLabel("ATOMWEIGHT")->text(), QString("55.845"));
        // The crystals label is compared with the data itself rather than a written literal.
        QCOMPARE(frame.ValueLabel("CRYSTALS")->text(),
                 QString::fromStdString(data.cdsPeriodic().BySymbol("Fe")->crystals));
        QCOMPARE(frame.cmbSymbol()->currentText(), QString("Fe"));
        QCOMPARE(frame.cmbName()->currentText(), QString("Iron"));
        // The thousands are set apart; an unknown value shows nothing.
        QTest::mouseClick(frame.ElementButton("C"), Qt::LeftButton);
        const auto* carbon = data.cdsPeriodic().BySymbol("C");
        QCOMPARE(frame.ValueLabel("BOILINGPOINT")->text(),
                 QString::fromStdString(reference::FormatReferenceNumber(
                     carbon->Value(reference::ElementProperty::BoilingPoint))));
        QVERIFY(frame.ValueLabel("BOILINGPOINT")->text().contains(' '));
        // Og is the element used here for a value that is missing from the data.
        QTest::mouseClick(frame.ElementButton("Og"), Qt::LeftButton);
        QVERIFY(frame.ValueLabel("SPECIFICHEAT")->text().isEmpty());
        // The name list chooses too.
        frame.cmbName()->setCurrentText("Vanadium");
        QCOMPARE(frame.btnMainSymbol()->text(), QString("V"));
    }

    // ElementClicked finds the element from the button's caption, trimming blanks and ignoring
    // case, so " v " shows Vanadium. It then passes on the button it received, not one of the
    // table's own.
    void captionIsFoundWithoutBlanksOrCaseAndReachesTheCallback() {
        reference::TElementsData data;
        TfrmPeriodicTable frame;
        frame.AttachData(&data);
        QPushButton padded(" v ");
        QAbstractButton* received = nullptr;
        frame.OnElementClick = [&](QAbstractButton* b) { received = b; };
        frame.ElementClicked(&padded);
        QCOMPARE(frame.btnMainSymbol()->text(), QString("V"));
        QCOMPARE(frame.lblTitle()->text(), QString("Vanadium"));
        QCOMPARE(received, &padded);
    }

    // Ten rows in two columns, opened from the constants data alone. The gas constant label
    // appears on three rows.
    void constantsPageListsTenRows() {
        reference::TElementsData data;
        reference::TfrmConstants page(data.cdsConst());
        QAbstractItemModel* model = page.Grid()->model();
        QCOMPARE(model->rowCount(), 10);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Constant"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Value"));
        QCOMPARE(model->index(0, 0).data().toString(), QString("Avogadro Constant (NA)"));
        int gas = 0;
        for (int r = 0; r < 10; ++r) gas += model->index(r, 0).data().toString() == "Molar Gas Constant (R)";
        QCOMPARE(gas, 3);
        // Editing is shut off twice: by the model's flags and by the view's edit triggers.
        QCOMPARE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable, Qt::ItemFlags());
        QCOMPARE(page.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The palette's btnCustom switches to the table as a one-shot picker. A pick returns to page
    // 0, sets the palette's atom and clears OnElementClick, so the callback runs once.
    void customAtomButtonPicksAnElementForThePalette() {
        test::RuntimeCopy runtime;
        app::TGrAMolForm form(runtime.folder());
        form.resize(1000, 700);
        form.show();
        auto* pages = form.pgctMain();
        QCOMPARE(pages->tabText(pages->indexOf(form.pagePeriodic())), QString("Periodic Table"));
        QCOMPARE(pages->tabText(pages->indexOf(form.pageConstants())), QString("Constants"));

        QTest::mouseClick(form.frmTools()->Button("btnCustom"), Qt::LeftButton);
        QCOMPARE(pages->currentWidget(), form.pagePeriodic());
        QCOMPARE(form.frmPeriodicTable()->btnMainSymbol()->text(), QString("H"));
        QTest::mouseClick(form.frmPeriodicTable()->ElementButton("Fe"), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(form.frmTools()->CurrentAtom(), QString("Fe"));
        QVERIFY(!form.frmPeriodicTable()->OnElementClick);

        // Opened by the tab, the table only browses.
        pages->setCurrentWidget(form.pagePeriodic());
        QTest::mouseClick(form.frmPeriodicTable()->ElementButton("Cl"), Qt::LeftButton);
        QCOMPARE(pages->currentWidget(), form.pagePeriodic());
        QCOMPARE(form.frmTools()->CurrentAtom(), QString("Fe"));

        // Leaving the picker without a pick gives the palette back its select tool.
        pages->setCurrentIndex(0);
        QTest::mouseClick(form.frmTools()->Button("btnCustom"), Qt::LeftButton);
        QCOMPARE(pages->currentWidget(), form.pagePeriodic());
        pages->setCurrentWidget(form.pageConstants());
        QVERIFY(!form.frmPeriodicTable()->OnElementClick);
        QVERIFY(form.frmTools()->Button("ToolsSelectObject")->isChecked());
    }

    // The window must be active for keyboard focus. Opening a task gives the grid a problem that
    // accepts the picked atom.
    void keyboardPicksAnElementAndTheGridPlacesIt() {
        test::RuntimeCopy runtime;
        app::TGrAMolForm form(runtime.folder());
        form.resize(1000, 700);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.OpenTask(runtime.file("butane-isomers.str")));
        QTest::mouseClick(form.frmTools()->Button("btnCustom"), Qt::LeftButton);
        TfrmPeriodicTable* table = form.frmPeriodicTable();
        // The keyboard starts on the element shown; arrows follow the table
        // across its gaps, Tab the atomic numbers.
        QTRY_COMPARE(QApplication::focusWidget(), table->ElementButton("H"));
        // Each entry is a key and the button it must land on. Down from H goes to Li. Up from Al
        // skips the gap above it and reaches B. Tab from B goes to C, the next atomic number, 5 to
        // 6.
        const struct {
            Qt::Key key;
            const char* lands;
        } steps[] = {{Qt::Key_Down, "Li"}, {Qt::Key_Down, "Na"},  {Qt::Key_Right, "Mg"}, {Qt::Key_Right, "Al"},
                     {Qt::Key_Up, "B"},    {Qt::Key_Tab, "C"},    {Qt::Key_Down, "Si"},  {Qt::Key_Right, "P"},
                     {Qt::Key_Right, "S"}, {Qt::Key_Right, "Cl"}, {Qt::Key_Right, "Ar"}, {Qt::Key_Left, "Cl"}};
        for (const auto& step : steps) {
            // Each key goes to the current focus widget, so every step starts where the last one
            // landed.
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(QApplication::focusWidget(), table->ElementButton(step.lands));
        }
        // Return picks the focused Cl, the same as a click.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form.pgctMain()->currentIndex(), 0);
        QCOMPARE(form.frmTools()->CurrentAtom(), QString("Cl"));
        grid::TGramolGrid* grid = form.GraMolGrid1();
        // A click in cell (6, 5) places the picked Cl. Its two letters take two cells: 'C' at (6,
        // 5) and 'l' at (7, 5).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(6, 5).center());
        QCOMPARE(grid->Model().GetSymbol(6, 5), uint8_t('C'));
        QCOMPARE(grid->Model().GetSymbol(7, 5), uint8_t('l'));
    }
};

QTEST_MAIN(ReferencePagesTest)
#include "reference_pages_test.moc"
