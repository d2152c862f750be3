// The authors' browse of the shift database: the entries group by group,
// the messages of the load and the consistency check.
#include "app/shift_database_dialog.h"

#include "test_util.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <fstream>

using namespace vexlon;

class ShiftDatabaseDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Three entries are written. XYZ is refused with a load message, so the one group keeps MET
    // and ALD. Values show with two decimals: 0.7 becomes "0.70" and 10.0 becomes "10.00".
    void showsTheEntriesAndTheMessagesOfTheLoad() {
        test::TempDir dir;
        std::filesystem::copy_file(std::filesystem::path(VEXLON_RUNTIME_SOURCE) / "SYSTEM.BIB", dir / "SYSTEM.BIB");
        std::ofstream(dir / "sdvigi.txt") << "MET   0.7  1.3\nXYZ   1.0  2.0\nALD   9.0 10.0\n";
        app::ShiftDatabaseDialog dialog(dir.path(), {});
        QTreeWidget* tree = dialog.Entries();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* group = tree->topLevelItem(0);
        QCOMPARE(group->childCount(), 2);
        QCOMPARE(group->child(0)->text(0), QStringLiteral("MET"));
        QCOMPARE(group->child(0)->text(1), QStringLiteral("0.70"));
        // Column 3 describes the entry in words.
        QCOMPARE(group->child(0)->text(3), QStringLiteral("C with 3 H"));
        QCOMPARE(group->child(1)->text(2), QStringLiteral("10.00"));
        QVERIFY(dialog.Messages()->toPlainText().contains(QStringLiteral("плохо Sdirpoisk   XYZ")));
        QVERIFY(!std::filesystem::exists(dir / "SortBaza.txt")); // browsing writes nothing

        // The check button replaces the messages with the consistency check's own, which begin and
        // end with its fixed lines.
        dialog.findChild<QPushButton*>(QStringLiteral("btnCheck"))->click();
        const QString checked = dialog.Messages()->toPlainText();
        QVERIFY(checked.startsWith(QStringLiteral("Ищу противоречия в базе")));
        QVERIFY(checked.endsWith(QStringLiteral("Больше нет противоречий")));
    }

    // An empty folder gives no entries and a label saying that no shift database was found.
    void saysWhenThereIsNoDatabase() {
        test::TempDir dir;
        app::ShiftDatabaseDialog dialog(dir.path(), {});
        QCOMPARE(dialog.Entries()->topLevelItemCount(), 0);
        QVERIFY(dialog.findChild<QLabel*>()->text().startsWith(QStringLiteral("No shift database")));
    }
};

QTEST_MAIN(ShiftDatabaseDialogTest)
#include "shift_database_dialog_test.moc"
