// The structure grid driven by mouse and keys on the offscreen platform.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/grid_painter.h"
#include "grid/widgets/id_enter_dialog.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/tools_frame.h"
#include "options/options_look.h"
#include "test_util.h"
#include "grid_input.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace vexlon::grid;
using namespace vexlon::test;
using vexlon::app::TGrAMolForm;

namespace {

using vexlon::test::MessageRecorder;

// Searches by the exact action text, '&' mnemonic included, and returns nullptr when nothing
// matches; callers trigger the result directly, so the text must match the menu item letter for
// letter.
QAction* popupAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Converted to RGB32 so every grab has one pixel format, which px and anyPixel read the same way.
QImage grabViewport(TGramolGrid* g) { return vp(g)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels by logical position, whatever the screen's pixel ratio.
QRgb px(const QImage& image, int x, int y) {
    // Logical coordinates are scaled by the image's ratio: at ratio 2, logical (10, 5) reads
    // physical pixel (20, 10).
    const qreal r = image.devicePixelRatio();
    // The mask drops the alpha byte, so the result compares equal to a qRgb(...) & 0xFFFFFF value
    // whatever alpha the grab carries.
    return image.pixel(int(x * r), int(y * r)) & 0xFFFFFF;
}

bool anyPixel(const QImage& image, const QRect& area, QRgb colour) {
    const qreal r = image.devicePixelRatio();
    // QRect's bottom and right are inclusive, hence the +1: a cell with top 0 and bottom 9 at
    // ratio 2 scans physical rows 0 to 19.
    for (int y = int(area.top() * r); y < int((area.bottom() + 1) * r); ++y)
        for (int x = int(area.left() * r); x < int((area.right() + 1) * r); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    // Also reached for an empty area, which scans no pixels.
    return false;
}

// With VEXLON_SHOT_DIR set, pictures of the window are kept for a look.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("VEXLON_SHOT_DIR");
    // The result of save is not checked, so a missing or unwritable directory never fails a test.
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

using vexlon::test::whenModal;

} // namespace

// init and cleanup run around every slot, so each test starts from a freshly built window with a
// fresh runtime copy and an empty answer grid.
class GramolGridTest : public QObject {
    Q_OBJECT

private:
    // Owns the runtime folder that the form is built on; it must outlive the form.
    std::unique_ptr<vexlon::test::RuntimeCopy> runtime;
    std::unique_ptr<TGrAMolForm> form;
    // grid and tools point into the form and are valid only between init and cleanup.
    TGramolGrid* grid = nullptr;
    TfrmTools* tools = nullptr;

private slots:
    void init() {
        // The answer grid shows while a problem is open.
        runtime = std::make_unique<vexlon::test::RuntimeCopy>();
        form = std::make_unique<TGrAMolForm>(runtime->folder());
        // The whole window for the grid: the panes on their own pages.
        form->frmOptionsLook()->frmProblemPos()->SetPosition(vexlon::options::TPanePosition::Separate);
        form->frmOptionsLook()->frmErrorsPos()->SetPosition(vexlon::options::TPanePosition::Separate);
        // A fixed size keeps the viewport large enough for the cells the tests click, and keeps it
        // the same on every run.
        form->resize(1000, 700);
        form->show();
        // Grabs and synthetic mouse events need a shown, exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The grid is used only after the task opens; a failed open stops the slot here.
        QVERIFY(form->OpenTask(runtime->file("butane-isomers.str")));
        form->pgctMain()->setCurrentIndex(0);
        // Arrows on by default, so the bond-kind cycle in doubleClicksCycleKinds includes the
        // arrow kinds.
        form->GraMolGrid1()->SetUseArrows(true);
        grid = form->GraMolGrid1();
        tools = form->frmTools();
    }
    void cleanup() {
        // The form goes first, because it was built on the runtime folder that is released next.
        form.reset();
        runtime.reset();
    }

    void drawsABondWithTheMouse() {
        grid->Model().SetSymbol(2, 2, 'C');
        tools->Press("ToolsNewEditedLine");
        QCOMPARE(grid->Model().Mode(), gmNewBond);
        // Dragging from the atom at (2, 2) to (8, 2) adds one line; the end cell gets '~', the
        // start keeps 'C' and the middle cell (5, 2) stays empty.
        drag(grid, 2, 2, 8, 2);
        GridModel& m = grid->Model();
        QCOMPARE(int(m.Lines().size()), 1);
        QCOMPARE(m.Lines()[0]->X2, 8);
        QCOMPARE(int(m.GetSymbol(2, 2)), int('C'));
        QCOMPARE(int(m.GetSymbol(8, 2)), int('~'));
        QCOMPARE(int(m.GetSymbol(5, 2)), 0);
        // The tool stays in bond mode, so further bonds can be drawn without pressing the button
        // again.
        QCOMPARE(m.Mode(), gmNewBond);
        QVERIFY(tools->Button("ToolsNewEditedLine")->isChecked());
        QCOMPARE(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
        shot(form.get(), "bond");
    }

    void typesCH3() {
        tools->Press("ToolsText");
        QCOMPARE(grid->viewport()->cursor().shape(), Qt::IBeamCursor);
        // Each typed character is written at the cursor and moves it one column right: C, H and 3
        // land in columns 10, 11 and 12, leaving the cursor at 13.
        click(grid, 10, 5);
        QTest::keyClicks(grid, "CH3");
        GridModel& m = grid->Model();
        QCOMPARE(int(m.GetSymbol(10, 5)), int('C'));
        QCOMPARE(int(m.GetSymbol(11, 5)), int('H'));
        QCOMPARE(int(m.GetSymbol(12, 5)), int('3'));
        QCOMPARE(grid->Col(), 13);
        QCOMPARE(grid->Row(), 5);
        // Backspace clears the last character typed, at column 12.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(int(m.GetSymbol(12, 5)), 0);
        // Cyrillic letters are typed as the window code page has them.
        QKeyEvent cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("Ж"));
        QApplication::sendEvent(grid, &cyrillic);
        QCOMPARE(int(m.GetSymbol(12, 5)), 0xC6);
        shot(form.get(), "typing");
    }

    void duplicateBondWarnsOnce() {
        MessageRecorder rec;
        tools->Press("ToolsNewEditedLine");
        drag(grid, 3, 3, 9, 3);
        // The second and third drags repeat the same bond; neither adds a line, and only one
        // message is recorded in all.
        drag(grid, 3, 3, 9, 3);
        drag(grid, 3, 3, 9, 3);
        QCOMPARE(int(grid->Model().Lines().size()), 1);
        QCOMPARE(int(rec.messages.size()), 1);
        QCOMPARE(rec.messages[0].text, QString::fromLatin1(kMsgDuplicateBond));
        QCOMPARE(grid->Model().Mode(), gmNewBond);
    }

    void shortBondKeepsNewBond() {
        tools->Press("ToolsNewEditedLine");
        // A drag to the adjacent cell makes no bond, yet the tool stays checked.
        drag(grid, 3, 3, 4, 3);
        QVERIFY(grid->Model().Lines().empty());
        QVERIFY(tools->Button("ToolsNewEditedLine")->isChecked());
    }

    void doubleClicksCycleKinds() {
        tools->Press("ToolsNewEditedLine");
        drag(grid, 2, 4, 12, 4);
        tools->Press("ToolsSelectObject");
        // (7, 4) is the midpoint of the bond from column 2 to column 12.
        const QPoint mid = centre(grid, 7, 4);
        QList<int> kinds;
        for (int i = 0; i < 6; ++i) {
            doubleClick(grid, mid);
            kinds << grid->Model().Lines()[0]->Kind;
        }
        // Starting from kind 1, six double clicks step 2, 3, 255, 254, 253 and wrap back to 1.
        QCOMPARE(kinds, (QList<int>{2, 3, 255, 254, 253, 1}));
        // As for a student: no arrows.
        grid->SetUseArrows(false);
        // Without arrows the cycle skips 255 to 253: from kind 1, three clicks go 2, 3, 1.
        for (int i = 0; i < 3; ++i) doubleClick(grid, mid);
        QCOMPARE(int(grid->Model().Lines()[0]->Kind), 1);
    }

    void copiesAndPastesAtAnOffset() {
        GridModel& m = grid->Model();
        m.SetSymbol(2, 2, 'C');
        m.SetSymbol(5, 2, 'O');
        m.AddLine(2, 2, 5, 2, clGreen, 2);
        tools->Press("ToolsSelectObject");
        click(grid, 2, 2);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The click marked the cell the copy starts from.
        QVERIFY(m.Cell(2, 2).Marked);
        shot(form.get(), "copied");
        // The pop-up menu opens at the target; Paste places relative to the anchor.
        mouse(grid, QEvent::MouseButtonPress, centre(grid, 20, 10), Qt::RightButton, Qt::RightButton);
        mouse(grid, QEvent::MouseButtonRelease, centre(grid, 20, 10), Qt::RightButton, Qt::NoButton);
        QMenu* popup = form->GridPopupMenu();
        QVERIFY(popup->isVisible());
        popupAction(popup, "&Paste")->trigger();
        // Triggering the action does not close the menu, so it is hidden by hand.
        popup->hide();
        // The offset from anchor (2, 2) to target (20, 10) is (18, 8): the O at (5, 2) lands at
        // (23, 10), and the copied line starts at X1 = 20 with kind 2.
        QCOMPARE(int(m.GetSymbol(20, 10)), int('C'));
        QCOMPARE(int(m.GetSymbol(23, 10)), int('O'));
        QCOMPARE(int(m.Lines().size()), 2);
        QCOMPARE(int(m.Lines()[1]->Kind), 2);
        QCOMPARE(m.Lines()[1]->X1, 20);
    }

    void cutsAndDeletes() {
        GridModel& m = grid->Model();
        m.SetSymbol(2, 2, 'N');
        m.SetSymbol(3, 2, 'a');
        tools->Press("ToolsSelectObject");
        click(grid, 2, 2);
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        // Ctrl+X on the N also clears the letter in (3, 2).
        QCOMPARE(int(m.GetSymbol(2, 2)), 0);
        QCOMPARE(int(m.GetSymbol(3, 2)), 0);
        // A cut cell goes back to black.
        QCOMPARE(m.GetCellColor(2, 2), clBlack);
        // A block selected by dragging goes with Del.
        m.SetSymbol(10, 10, 'X');
        m.SetSymbol(12, 11, 'Y');
        // In select mode the drag marks the block from (9, 9) to (13, 12), which covers both (10,
        // 10) and (12, 11).
        drag(grid, 9, 9, 13, 12);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(int(m.GetSymbol(10, 10)), 0);
        QCOMPARE(int(m.GetSymbol(12, 11)), 0);
    }

    void delDeletesTheSelectedBond() {
        GridModel& m = grid->Model();
        tools->Press("ToolsNewEditedLine");
        drag(grid, 2, 6, 8, 6);
        drag(grid, 2, 9, 8, 9);
        tools->Press("ToolsSelectObject");
        // Clicking a cell on the bond selects that bond.
        click(grid, 5, 6);
        QVERIFY(m.CurrentLine() != nullptr);
        shot(form.get(), "selected-bond");
        // Tab moves the selection on to the next bond, the one on row 9.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(m.CurrentLine()->Y1, 9);
        // Del removes only the selected bond, leaving the row-6 one.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(int(m.Lines().size()), 1);
        QCOMPARE(m.Lines()[0]->Y1, 6);
    }

    void ringTemplatePlacedAndTurned() {
        tools->Press("btnDoubleSexta");
        GridModel& m = grid->Model();
        QCOMPARE(m.Mode(), gmTemplateReady);
        QCOMPARE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // Six lines placed with the template's top atom in the clicked cell.
        click(grid, 20, 6);
        QCOMPARE(int(m.GetSymbol(20, 6)), int('~')); // the top atom where the click was
        QCOMPARE(int(m.Lines().size()), 6);
        // Hold the template, turn it with the right button, let go.
        press(grid, 40, 8);
        // The move away and back turns the press into template placing and leaves the pointer on
        // (40, 8) again.
        mouse(grid, QEvent::MouseMove, centre(grid, 41, 8), Qt::NoButton, Qt::LeftButton);
        mouse(grid, QEvent::MouseMove, centre(grid, 40, 8), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(m.Mode(), gmPlacingTemplate);
        shot(form.get(), "template-ghost");
        // While the left button holds the template, a right click turns it instead of opening the
        // pop-up menu.
        mouse(grid, QEvent::MouseButtonPress, centre(grid, 40, 8), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        mouse(grid, QEvent::MouseButtonRelease, centre(grid, 40, 8), Qt::RightButton, Qt::LeftButton);
        QVERIFY(!form->GridPopupMenu()->isVisible());
        shot(form.get(), "template-turned");
        // Letting go places the second ring: 6 + 6 = 12 lines, with atoms at (37, 11) and (43,
        // 11), three columns either side of column 40.
        release(grid, 40, 8);
        QCOMPARE(int(m.Lines().size()), 12);
        // Turned about (9, 8): the top and bottom atoms now lie on one row.
        QCOMPARE(int(m.GetSymbol(43, 11)), int('~'));
        QCOMPARE(int(m.GetSymbol(37, 11)), int('~'));
        // After placing, the tool is ready for another template.
        QCOMPARE(m.Mode(), gmTemplateReady);
        shot(form.get(), "templates");
    }

    void maskModeTakesOnlyEditableCells() {
        GridModel& m = grid->Model();
        m.SetCellColor(5, 5, clEditable);
        // With the mask on, only cells coloured clEditable take input; here that is (5, 5) alone.
        grid->SetUseMask(true);
        tools->Press("ToolsNewEditedLine");
        // The bond's cells are not editable, so no line is added.
        drag(grid, 2, 2, 8, 2);
        QVERIFY(m.Lines().empty());
        tools->Press("ToolsText");
        click(grid, 4, 5);
        // C falls on (4, 5), which is not editable, and is dropped; the cursor still advances, so
        // O lands in the editable (5, 5).
        QTest::keyClicks(grid, "CO");
        QCOMPARE(int(m.GetSymbol(4, 5)), 0);
        QCOMPARE(int(m.GetSymbol(5, 5)), int('O'));
        QCOMPARE(m.GetCellColor(5, 5), clEditable);
        // Clear leaves a mask alone.
        form->ClearAnswer();
        QCOMPARE(int(m.GetSymbol(5, 5)), int('O'));
    }

    void keyboardPasteGoesToTheCursor() {
        GridModel& m = grid->Model();
        m.SetSymbol(2, 2, 'N');
        tools->Press("ToolsSelectObject");
        click(grid, 2, 2);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The menu opened far away once; the keyboard pastes where the cursor is.
        mouse(grid, QEvent::MouseButtonPress, centre(grid, 30, 12), Qt::RightButton, Qt::RightButton);
        mouse(grid, QEvent::MouseButtonRelease, centre(grid, 30, 12), Qt::RightButton, Qt::NoButton);
        form->GridPopupMenu()->hide();
        click(grid, 8, 5);
        // Ctrl+V pastes at the cursor (8, 5), not at the menu's target (30, 12).
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(int(m.GetSymbol(8, 5)), int('N'));
        QCOMPARE(int(m.GetSymbol(30, 12)), 0);
        QTest::keyClick(grid, Qt::Key_Down);
        // Shift+Insert pastes too, at the cursor now moved down to (8, 6).
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(int(m.GetSymbol(8, 6)), int('N'));
    }

    void clearTakesTheSelectionBlockOffTheScreen() {
        GridModel& m = grid->Model();
        m.SetSymbol(10, 10, 'X');
        tools->Press("ToolsSelectObject");
        drag(grid, 9, 9, 13, 12);
        // The colour expected where the drag's selection block is drawn over cell (12, 11).
        const QRgb navy = 0x000080;
        QVERIFY(anyPixel(grabViewport(grid), grid->CellRect(12, 11), navy));
        form->ClearAnswer();
        // A fresh grab, after the clear has repainted the viewport.
        QVERIFY(!anyPixel(grabViewport(grid), grid->CellRect(12, 11), navy));
    }

    void ringButtonsSayWhatTheyDraw() {
        const struct {
            const char* button;
            const char* hint;
        } rings[] = {{"btnTriangle", "Cyclopropane (3-ring)"}, {"btnSquare", "Cyclobutane (4-ring)"},
                     {"btnPenta", "Cyclopentane (5-ring)"},    {"btnSex", "Cyclohexane (6-ring)"},
                     {"btnSeven", "Cycloheptane (7-ring)"},    {"btnEight", "Cyclooctane (8-ring)"},
                     {"btnDoublePenta", "Pyrrole-type five-ring with N"}, {"btnDoubleSexta", "Benzene"}};
        // Each tooltip has to match the table exactly.
        for (const auto& r : rings) QCOMPARE(tools->Button(r.button)->toolTip(), QString(r.hint));
        // The seven- and eight-ring glyphs differ clearly, not in a few pixels.
        const QImage seven = tools->Button("btnSeven")->icon().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage eight = tools->Button("btnEight")->icon().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(seven.size(), eight.size());
        int differing = 0;
        for (int y = 0; y < seven.height(); ++y)
            for (int x = 0; x < seven.width(); ++x)
                differing += qAbs(qAlpha(seven.pixel(x, y)) - qAlpha(eight.pixel(x, y))) > 96;
        // On failure the message shows how many pixels differed.
        QVERIFY2(differing > 20, qPrintable(QString::number(differing)));
        shot(tools, "ring-buttons");
    }

    void placesAtomsFromThePalette() {
        tools->Press("SpeedButton5"); // Cl
        QCOMPARE(tools->CurrentAtom(), QString("Cl"));
        QCOMPARE(grid->Model().Mode(), gmPlacingAtom);
        click(grid, 7, 7);
        // The two-letter atom takes two cells: 'C' in (7, 7) and 'l' in (8, 7).
        QCOMPARE(int(grid->Model().GetSymbol(7, 7)), int('C'));
        QCOMPARE(int(grid->Model().GetSymbol(8, 7)), int('l'));
        // A second press releases the button and clears the current atom.
        tools->Press("SpeedButton5"); // released: nothing to place
        QCOMPARE(tools->CurrentAtom(), QString());
    }

    void graphNodesAskForAnId() {
        MessageRecorder rec;
        grid->SetIsGraph(true);
        tools->SetNodeTypesVisible(true);
        // Showing the node types makes the tool frame taller.
        QCOMPARE(tools->height(), TfrmTools::kHeightWithNodes);
        QToolButton* structure = tools->findChild<QToolButton*>("btnNodeStructure");
        QVERIFY(structure);
        structure->click();
        // Registered before the grid click at (6, 3), which is what opens the ID dialog; the
        // handler enters "12" and accepts.
        whenModal<Tfrm_IDEnter>([](Tfrm_IDEnter* d) {
            d->edtID()->setText("12");
            d->accept();
        });
        click(grid, 6, 3);
        GridModel& m = grid->Model();
        // The node letter sits in (6, 3), red, and the ID follows from (7, 3) in green; afterwards
        // the tool is back in select mode.
        QCOMPARE(int(m.GetSymbol(6, 3)), 0xD1); // С
        QCOMPARE(m.GetCellColor(6, 3), clRed);
        QCOMPARE(int(m.GetSymbol(7, 3)), int('1'));
        QCOMPARE(m.GetCellColor(7, 3), clGreen);
        QVERIFY(tools->Button("ToolsSelectObject")->isChecked());
        QCOMPARE(m.Mode(), gmSelect);
        // The node letter is drawn as its picture, red (away from the cursor,
        // which shows it inverted).
        click(grid, 20, 20);
        const QImage image = grabViewport(grid);
        QVERIFY(anyPixel(image, grid->CellRect(6, 3), qRgb(255, 0, 0)));
        shot(form.get(), "graph");

        // Double-clicking the node asks to show structure 12.
        QString shown;
        // Catches the name the grid asks to show instead of opening anything.
        grid->OnShowStr = [&](TGramolGrid*, const QString& name) { shown = name; };
        doubleClick(grid, centre(grid, 6, 3));
        QCOMPARE(shown, QString("12"));

        // An existing object is inserted only when the author agrees.
        form->TaskObjects.exists = [](bool, const QString&) { return true; };
        // This recorder answers no, so nothing is inserted at (6, 8) and one message is recorded.
        MessageRecorder no(false);
        structure->click();
        whenModal<Tfrm_IDEnter>([](Tfrm_IDEnter* d) {
            d->edtID()->setText("7");
            d->accept();
        });
        click(grid, 6, 8);
        QCOMPARE(int(m.GetSymbol(6, 8)), 0);
        QCOMPARE(int(no.messages.size()), 1);
        QCOMPARE(no.messages[0].text, QString::fromLatin1(kMsgInsertExistingObject));
    }

    void idDialogChecksNames() {
        MessageRecorder rec;
        // With true, the dialog keeps names to three characters and checks them.
        Tfrm_IDEnter d(nullptr, true);
        QTest::keyClicks(d.edtID(), "abcd");
        // Letters are upper-cased, and the fourth is refused with one TooLong message.
        QCOMPARE(d.edtID()->text(), QString("ABC"));
        QCOMPARE(int(rec.messages.size()), 1);
        QCOMPARE(rec.messages[0].text, QString::fromLatin1(Tfrm_IDEnter::kMsgTooLong));
        d.edtID()->clear();
        QTest::keyClicks(d.edtID(), "A,");
        // The comma is refused with the BadName message, and the A typed before it is gone as
        // well.
        QCOMPARE(d.edtID()->text(), QString());
        QCOMPARE(rec.messages.back().text, QString::fromLatin1(Tfrm_IDEnter::kMsgBadName));
        QTest::keyClicks(d.edtID(), "+#$");
        QCOMPARE(d.edtID()->text(), QString("+#$"));
        // With false there is no three-character limit: seven letters stay, upper-cased.
        Tfrm_IDEnter free(nullptr, false);
        QTest::keyClicks(free.edtID(), "benzene");
        QCOMPARE(free.edtID()->text(), QString("BENZENE"));
    }

    void paintsSelectionStrokesAndGridLines() {
        GridModel& m = grid->Model();
        m.SetSymbol(4, 4, 'C');
        tools->Press("ToolsSelectObject");
        click(grid, 4, 4);
        QImage image = grabViewport(grid);
        const QRect cell = grid->CellRect(4, 4);
        // Inside the selected cell the background is navy, and the green symbol is drawn inverted:
        // 0xFF - 0x00, 0xFF - 0x80, 0xFF - 0x00 gives (FF, 7F, FF).
        QCOMPARE(px(image, cell.left() + 1, cell.top() + 1), qRgb(0, 0, 0x80) & 0xFFFFFF);
        QVERIFY(anyPixel(image, cell, qRgb(0xFF, 0x7F, 0xFF))); // green inverted: magenta

        // A double bond: two strokes two pixels either side of the centre line.
        m.AddLine(10, 8, 16, 8, clGreen, 2);
        // The click moves the selection off the bond before the grab.
        click(grid, 30, 30);
        image = grabViewport(grid);
        const QPoint c = centre(grid, 13, 8);
        const PixelPoint modelCentre = m.Geometry().Centre(13, 8);
        // The model's pixel centre less the scroll offset gives the viewport row.
        const int y = modelCentre.y - grid->ScrollOffset().y();
        // A kind-2 line draws two green strokes at y + 2 and y - 2, with white between them at y.
        QCOMPARE(px(image, c.x(), y + 2), qRgb(0, 0x80, 0) & 0xFFFFFF);
        QCOMPARE(px(image, c.x(), y - 2), qRgb(0, 0x80, 0) & 0xFFFFFF);
        QCOMPARE(px(image, c.x(), y), qRgb(0xFF, 0xFF, 0xFF) & 0xFFFFFF);

        // Grid lines on and off.
        const QRect r = grid->CellRect(20, 20);
        // The pixel just right of cell (20, 20) lies on a grid line, so it is not white.
        QVERIFY(px(image, r.right() + 1, r.center().y()) != 0xFFFFFFu);
        grid->SetGridLineWidth(0);
        image = grabViewport(grid);
        // The rect is read again after the width change.
        const QRect r0 = grid->CellRect(20, 20);
        QCOMPARE(px(image, r0.right() + 1, r0.center().y()), 0xFFFFFFu);
    }

    void zoomButtonsStepTheGridSize() {
        tools->Press("speedZoomIn");
        // One step in gives size 3, and a second step in leaves it at 3.
        QCOMPARE(grid->GridSize(), 3);
        QCOMPARE(grid->CellRect(1, 1).size(), QSize(32, 52));
        tools->Press("speedZoomIn");
        QCOMPARE(grid->GridSize(), 3);
        tools->Press("speedZoomOut");
        tools->Press("speedZoomOut");
        // Two steps out from 3 give 1; the cell shrinks from 32 by 52 to 12 by 20 pixels.
        QCOMPARE(grid->GridSize(), 1);
        QCOMPARE(grid->CellRect(1, 1).size(), QSize(12, 20));
    }

    void keyboardMovesScrollTheCursorIntoView() {
        tools->Press("ToolsSelectObject");
        click(grid, 1, 1);
        QTest::keyClick(grid, Qt::Key_End);
        // End, then eight PageDowns, move the cursor to the last cell (119, 119).
        for (int i = 0; i < 8; ++i) QTest::keyClick(grid, Qt::Key_PageDown);
        QCOMPARE(grid->Col(), 119); // the answer grid has 120 columns
        QCOMPARE(grid->Row(), 119);
        // The viewport scrolls along, so the cursor cell stays fully visible.
        QVERIFY(grid->viewport()->rect().contains(grid->CellRect(119, 119)));
        QVERIFY(grid->ScrollOffset().x() > 0);
        QTest::keyClick(grid, Qt::Key_Home);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->Col(), 0);
        // Home goes to column 0, and the scroll returns to its left edge.
        QCOMPARE(grid->Row(), 118);
        QCOMPARE(grid->ScrollOffset().x(), 0);
    }

    void colourBoxRecoloursAndFollowsTheCursor() {
        QComboBox* box = form->ColorBox();
        QCOMPARE(box->count(), 17);
        QCOMPARE(box->itemText(2), QString("Answer Color"));
        QCOMPARE(box->itemText(16), QString("Editable"));
        GridModel& m = grid->Model();
        m.SetSymbol(3, 3, 'O');
        m.SetCellColor(3, 3, clRed);
        tools->Press("ToolsSelectObject");
        click(grid, 3, 3);
        // The red cell's colour selects index 4 in the box.
        QCOMPARE(box->currentIndex(), 4);
        // Choosing blue colours the selected cell.
        emit box->activated(9);
        QCOMPARE(m.GetCellColor(3, 3), clBlue);
        // Typing takes the chosen colour.
        tools->Press("ToolsText");
        click(grid, 6, 6);
        // In text mode the chosen colour applies to what is typed next, and the box stays on it.
        emit box->activated(1);
        QTest::keyClicks(grid, "N");
        QCOMPARE(m.GetCellColor(6, 6), clNavy);
        QCOMPARE(box->currentIndex(), 1);
    }

    void answerSavedAndLoadedThroughTheWindow() {
        MessageRecorder rec;
        vexlon::test::TempDir dir;
        const QString file = QString::fromStdString((dir / "answer.stu").string());
        // Nothing drawn: the error reaches the error box.
        form->SaveAnswerTo(file);
        QCOMPARE(int(rec.messages.size()), 1);
        QCOMPARE(rec.messages[0].text, QString::fromLatin1(kMsgNothingToAnalyze));
        QCOMPARE(rec.messages[0].kind, vexlon::gui::MessageKind::Error);

        GridModel& m = grid->Model();
        tools->Press("ToolsText");
        click(grid, 4, 4);
        QTest::keyClicks(grid, "CH3");
        tools->Press("ToolsNewEditedLine");
        drag(grid, 4, 4, 4, 9);
        form->SaveAnswerTo(file);
        // The save succeeds: no new message.
        QCOMPARE(int(rec.messages.size()), 1);
        form->ClearAnswer();
        QCOMPARE(int(m.GetSymbol(4, 4)), 0);
        form->LoadAnswer(file);
        QCOMPARE(int(m.GetSymbol(4, 4)), int('C'));
        // The cells, the bond end at (4, 9) and the single line come back from the file, and the
        // grid is not marked modified after loading.
        QCOMPARE(int(m.GetSymbol(6, 4)), int('3'));
        QCOMPARE(int(m.GetSymbol(4, 9)), int('~'));
        QCOMPARE(int(m.Lines().size()), 1);
        QVERIFY(!m.Modified());

        // A missing file gives a second message, also of kind Error.
        form->LoadAnswer(QString::fromStdString((dir / "missing.stu").string()));
        QCOMPARE(int(rec.messages.size()), 2);
        QCOMPARE(rec.messages[1].kind, vexlon::gui::MessageKind::Error);

        // The dialogs offer answer files.
        QCOMPARE(form->OpenAnswer()->nameFilters(), (QStringList{"Vexlon Answer File (*.stu)", "All Files (*.*)"}));
        // The save dialog adds ".stu" when no suffix is typed.
        QCOMPARE(form->SaveAnswer()->defaultSuffix(), QString("stu"));
        QStringList items;
        for (QAction* a : form->AnswerMenu()->actions()) items << a->text();
        QCOMPARE(items, (QStringList{"&Clear...", "&Load from file...", "Save to file...", "Analy&ze..."}));
    }

    void readonlyGridIgnoresTheMouse() {
        // A read-only grid ignores the bond drag: no line is added and (2, 2) stays empty.
        grid->SetReadonly(true);
        tools->Press("ToolsNewEditedLine");
        drag(grid, 2, 2, 8, 2);
        QVERIFY(grid->Model().Lines().empty());
        QCOMPARE(int(grid->Model().GetSymbol(2, 2)), 0);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init and cleanup
// around it.
QTEST_MAIN(GramolGridTest)
#include "gramol_grid_test.moc"
