// The text editor and the grid-and-text panes on the offscreen platform.
#include "grid/widgets/gramol_grid.h"
#include "storage/engine_state.h"
#include "storage/task_file.h"
#include "test_util.h"
#include "text/widgets/conditions_frame.h"
#include "text/widgets/grid_and_text.h"
#include "text/widgets/new_editor.h"

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlon;
using namespace vexlon::text;
using storage::TextLines;

namespace {

// Stored codes that come before a raised or a lowered character.
constexpr char kUp = 24, kDown = 25;

// RGB32 makes pixels plain QRgb values for direct comparison.
QImage render(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Top and bottom row holding ink darker than the background, in a column band.
std::pair<int, int> inkRows(const QImage& image, int x0, int x1) {
    // Returns the first and last rows that hold a pixel with grey below 128 in columns [x0, x1),
    // or (-1, -1) when there is none.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

// Counts the pixels equal to `colour`, ignoring the alpha byte.
int countColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, static_cast<Qt::Key>(k), mods);
}

// Characters outside ASCII, as a keyboard layout delivers them.
void typeText(QWidget* w, const QString& text) {
    // Each event has Key_unknown and carries only its text, so the editor must take the character
    // from the event's text.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

class TextPanesTest : public QObject {
    Q_OBJECT
private slots:
    void metricsFollowTheFont();
    void typingKeysBuildTheStoredForm();
    void clipboardKeysUseTheCopyList();
    void readOnlyStatesIgnoreKeysAndMouse();
    void mouseSetsCursorDragsAndSelectsWords();
    void indicesAreRaisedAndLowered();
    void selectionIsNavyAndBlanksShowAsDots();
    void loadAndSaveByName();
    void textLiesBelowThePicture();
    void changeNoticesFollowPainting();
    void highlightSwapsTheBackground();
    void gridDisplayDrawsOnTheGridPart();
    void conditionsFrameTakesTheMarkAndFloats();
};

// A cell is the advance of 'W' plus 1. A line is the font height times 1.3, rounded, plus 1. Cells
// start after a 3-pixel margin, so CellRect(2, 1) is at (2w+3, L+3) with size w by L.
void TextPanesTest::metricsFollowTheFont() {
    TNewEditor e;
    const QFontMetrics fm(e.font());
    QCOMPARE(e.CellWidth(), fm.horizontalAdvance('W') + 1);
    QCOMPARE(e.CharHeight(), fm.height());
    QCOMPARE(e.LineHeight(), qRound(fm.height() * 1.3) + 1);
    QCOMPARE(e.CellRect(2, 1), QRect(2 * e.CellWidth() + 3, e.LineHeight() + 3, e.CellWidth(), e.LineHeight()));
    QCOMPARE(e.State(), esEdit);
}

// The default index type applies to the next typed character: "2" typed as eiDown is stored as
// kDown followed by '2'. Switching back to eiNormal keeps the rest plain.
void TextPanesTest::typingKeysBuildTheStoredForm() {
    TNewEditor e;
    QSignalSpy modified(&e, &TNewEditor::OnModifiedChange);
    QSignalSpy cursor(&e, &TNewEditor::OnCursorChange);
    QTest::keyClicks(&e, "H");
    e.SetDefaultIndexType(eiDown);
    QTest::keyClicks(&e, "2");
    e.SetDefaultIndexType(eiNormal);
    QTest::keyClicks(&e, "O is");
    QCOMPARE(e.StoredLines(), (TextLines{std::string{'H', kDown, '2', 'O', ' ', 'i', 's'}}));
    QVERIFY(e.Modified());
    QVERIFY(modified.count() > 0);
    // Home, two to the right, Enter splits the line there.
    key(&e, Qt::Key_Home);
    key(&e, Qt::Key_Right);
    QCOMPARE(cursor.count() > 0, true);
    QCOMPARE(cursor.last().at(0).value<TEditorIndex>(), eiDown); // landed on the lowered 2
    key(&e, Qt::Key_Right);
    key(&e, Qt::Key_Return);
    QCOMPARE(e.StoredLines(), (TextLines{std::string{'H', kDown, '2'}, "O is"}));
    QCOMPARE(e.Model().Cursor(), (TextPos{0, 1}));
    // Shift+End selects the rest of the line; typing replaces it.
    key(&e, Qt::Key_End, Qt::ShiftModifier);
    // Shift+End selects the four items "O is". Typing x replaces them. The first Backspace deletes
    // x, and the second joins the now empty line onto the first.
    QCOMPARE(e.Model().SelectionEnd() - e.Model().SelectionBegin(), 4u);
    QTest::keyClicks(&e, "x");
    key(&e, Qt::Key_Backspace);
    key(&e, Qt::Key_Backspace);
    QCOMPARE(e.StoredLines(), (TextLines{std::string{'H', kDown, '2'}}));
    // Cyrillic keys arrive as CP1251.
    typeText(&e, QString::fromUtf8("Вода"));
    QCOMPARE(e.StoredLines()[0].substr(3), std::string("\xC2\xEE\xE4\xE0"));
}

void TextPanesTest::clipboardKeysUseTheCopyList() {
    struct Keys {
        QKeyCombination copy, cut, paste;
    };
    // The same steps run with Ctrl+C/X/V and with Ctrl+Insert, Shift+Delete, Shift+Insert, each on
    // a fresh editor.
    for (const Keys k : {Keys{Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_V},
                         Keys{Qt::CTRL | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Delete, Qt::SHIFT | Qt::Key_Insert}}) {
        TNewEditor e;
        e.LoadLines({"abc"});
        // Shift+Right selects "a", which is copied and pasted at the end: "abca". Later "b" is
        // selected and cut, giving "aca"; pasting puts it back.
        key(&e, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&e, k.copy.key(), k.copy.keyboardModifiers());
        key(&e, Qt::Key_End);
        QTest::keyClick(&e, k.paste.key(), k.paste.keyboardModifiers());
        QCOMPARE(e.StoredLines(), (TextLines{"abca"}));
        key(&e, Qt::Key_Home);
        key(&e, Qt::Key_Right);
        key(&e, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&e, k.cut.key(), k.cut.keyboardModifiers());
        QCOMPARE(e.StoredLines(), (TextLines{"aca"}));
        QTest::keyClick(&e, k.paste.key(), k.paste.keyboardModifiers());
        QCOMPARE(e.StoredLines(), (TextLines{"abca"}));
    }
    // The editor's keys win over a window shortcut with the same keys.
    QMainWindow window;
    auto* e = new TNewEditor;
    window.setCentralWidget(e);
    int stolen = 0;
    auto* copy = window.addAction("Copy", QKeySequence(Qt::CTRL | Qt::Key_C), [&] { ++stolen; });
    Q_UNUSED(copy);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    e->setFocus();
    e->LoadLines({"xy"});
    key(e, Qt::Key_Right, Qt::ShiftModifier);
    key(e, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(stolen, 0);
    QCOMPARE(e->Model().CopyList().size(), 1u);
}

void TextPanesTest::readOnlyStatesIgnoreKeysAndMouse() {
    // In both read-only states, typing, Delete and a click change neither the text nor the cursor,
    // which stays at index 0. Modified is reset first, so any change would show.
    for (TVexlonEditorState s : {esReadOnly, esRdCompressed}) {
        TNewEditor e;
        e.resize(300, 100);
        e.LoadLines({"abc"});
        e.SetModified(false);
        e.SetState(s);
        QTest::keyClicks(&e, "zz");
        key(&e, Qt::Key_Delete);
        QTest::mouseClick(&e, Qt::LeftButton, {}, e.CellRect(2, 0).center());
        QCOMPARE(e.StoredLines(), (TextLines{"abc"}));
        QCOMPARE(e.Model().CursorIndex(), 0u);
        QVERIFY(!e.Modified());
    }
}

// A click at a cell's centre puts the cursor in that column.
void TextPanesTest::mouseSetsCursorDragsAndSelectsWords() {
    TNewEditor e;
    e.resize(600, 200);
    e.LoadLines({"CH3-CH2=CH2", "ab"});
    QTest::mouseClick(&e, Qt::LeftButton, {}, e.CellRect(5, 0).center());
    QCOMPARE(e.Model().Cursor(), (TextPos{5, 0}));
    // Beyond a line's end: that line's end.
    QTest::mouseClick(&e, Qt::LeftButton, {}, e.CellRect(30, 1).center());
    QCOMPARE(e.Model().Cursor(), (TextPos{2, 1}));
    // A drag from column 1 to the left half of column 3 selects two items.
    QTest::mousePress(&e, Qt::LeftButton, {}, e.CellRect(1, 0).topLeft() + QPoint(1, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(e.CellRect(3, 0).topLeft() + QPoint(2, 5)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &move);
    QTest::mouseRelease(&e, Qt::LeftButton, {}, e.CellRect(3, 0).topLeft() + QPoint(2, 5));
    QCOMPARE(e.Model().SelectionBegin(), 1u);
    QCOMPARE(e.Model().SelectionEnd(), 3u);
    // A double click on column 5 selects the word "CH2" between '-' and '=': items 4 to 7.
    QTest::mouseDClick(&e, Qt::LeftButton, {}, e.CellRect(5, 0).center());
    QCOMPARE(e.Model().SelectionBegin(), 4u);
    QCOMPARE(e.Model().SelectionEnd(), 7u);
}

void TextPanesTest::indicesAreRaisedAndLowered() {
    // In esEdit every item takes one cell of width w from x 3. Compressed, items take their real
    // advances, with index characters in IndexFont. The bands between x1, x2 and x3 isolate the
    // raised, normal and lowered x.
    for (TVexlonEditorState s : {esEdit, esRdCompressed}) {
        TNewEditor e;
        e.resize(300, 60);
        e.SetState(s);
        e.LoadLines({std::string{'x', kUp, 'x', 'x', kDown, 'x'}});
        const QImage image = render(e);
        // The three x in their own columns (cells in edit, widths otherwise).
        const int w = e.CellWidth();
        const QFontMetrics fm(e.font()), im(e.IndexFont());
        const int x1 = s == esEdit ? 3 + w : 3 + fm.horizontalAdvance('x');
        const int x2 = s == esEdit ? 3 + 2 * w : x1 + im.horizontalAdvance('x');
        const int x3 = s == esEdit ? 3 + 3 * w : x2 + fm.horizontalAdvance('x');
        const auto normal = inkRows(image, x2 + 1, x3 - 1);
        const auto raised = inkRows(image, x1 + 1, x2 - 1);
        const auto lowered = inkRows(image, x3 + 1, x3 + im.horizontalAdvance('x'));
        QVERIFY(normal.first > 0);
        QVERIFY2(raised.first < normal.first, qPrintable(QString("%1 %2").arg(raised.first).arg(normal.first)));
        QVERIFY2(lowered.second > normal.second, qPrintable(QString("%1 %2").arg(lowered.second).arg(normal.second)));
        // The content covers at least one line and every drawn letter.
        QVERIFY(e.ContentHeight() >= e.LineHeight());
        QVERIFY(e.ContentWidth() > x3 - 3);
    }
}

// Before any selection, no navy is drawn, and the two blanks in columns 1 and 2 leave no ink.
// SetShowSpaces draws dots there. SelectRange(0, 2) paints the selection navy.
void TextPanesTest::selectionIsNavyAndBlanksShowAsDots() {
    TNewEditor e;
    e.resize(300, 60);
    e.LoadLines({"a  b"});
    QCOMPARE(countColour(render(e), qRgb(0, 0, 0x80)), 0);
    const auto blankBand = [&](const QImage& i) { return inkRows(i, e.CellRect(1, 0).left() + 1, e.CellRect(3, 0).left()); };
    QCOMPARE(blankBand(render(e)).first, -1);
    e.SetShowSpaces(true);
    QVERIFY(blankBand(render(e)).first > 0);
    e.Model().SelectRange(0, 2);
    QVERIFY(countColour(render(e), qRgb(0, 0, 0x80)) > 0);
    // With VEXLON_SHOT_DIR set, the editor is kept as a picture for a look.
    if (const QString dir = qEnvironmentVariable("VEXLON_SHOT_DIR"); !dir.isEmpty()) {
        e.LoadLines({std::string{'H', kDown, '2', 'S', 'O', kDown, '4', ' ', '+', ' ', 'N', 'a', kUp, '+'},
                     "\xC2\xEE\xE4\xE0 \xE8 \xEA\xE8\xF1\xEB\xEE\xF2\xE0"});
        e.Model().SetCursor({3, 0});
        e.Model().SetCursor({6, 0}, true);
        render(e).save(dir + "/editor-edit.png");
        e.SetState(esRdCompressed);
        render(e).save(dir + "/editor-compressed.png");
    }
}

// A first line "@-50" sets the mark and emits one OnMarkChange. SaveText stores the lines under
// "ABC" in the task file and clears Modified. Loading "NOT" fails and leaves the editor empty.
void TextPanesTest::loadAndSaveByName() {
    test::TempDir dir;
    const auto task = dir / "t.str";
    // The task file must exist before text is saved into it.
    storage::NewTaskFile(task);
    storage::EngineState state(dir.path());
    TNewEditor e;
    QSignalSpy mark(&e, &TNewEditor::OnMarkChange);
    e.LoadLines({"@-50", std::string{'H', kDown, '2', 'O'}});
    QCOMPARE(e.Mark(), -50);
    QCOMPARE(mark.count(), 1);
    QVERIFY(e.SaveText(state, task, "ABC"));
    QVERIFY(!e.Modified());
    TNewEditor back;
    QVERIFY(back.LoadTextByName(task, "ABC"));
    QCOMPARE(back.Mark(), -50);
    QCOMPARE(back.StoredLines(), e.StoredLines());
    QVERIFY(!back.Modified());
    QVERIFY(!back.LoadTextByName(task, "NOT"));
    QVERIFY(back.Model().Items().empty());
}

void TextPanesTest::textLiesBelowThePicture() {
    TGridAndTextObject pane;
    pane.Grid()->SetGridSize(1);
    storage::Picture picture;
    // Four atoms on one row. The grid part then ends at Top(4), and the text starts 10 pixels
    // below it.
    for (int x = 2; x < 6; ++x) picture.push_back({'C', 2, static_cast<int16_t>(x), 3});
    pane.ShowPicture(picture);
    pane.LoadText({"Text under the picture"});
    pane.FitToContent();
    const grid::CellGeometry& g = pane.Grid()->Model().Geometry();
    QCOMPARE(pane.GridContentSize().height(), g.Top(4));
    QCOMPARE(pane.TextOrigin().y(), pane.GridOrigin().y() + g.Top(4) + 10);
    // FitToContent resizes the pane to its content size.
    QCOMPARE(pane.size(), pane.ContentSize());
    const QImage image = render(pane);
    const auto text = inkRows(image, 0, image.width());
    // No ink is drawn above the picture's row.
    QVERIFY(text.first >= pane.GridOrigin().y() + g.Top(3)); // the grid's letters
    // Ink below the picture's last row belongs to the text and fits the pane.
    const auto below = inkRows(image.copy(0, pane.TextOrigin().y(), image.width(), image.height() - pane.TextOrigin().y()), 0, image.width());
    QVERIFY(below.first >= 0);
    QVERIFY2(pane.TextOrigin().y() + below.second < image.height() - 1,
             qPrintable(QString("%1 %2 %3").arg(pane.TextOrigin().y()).arg(below.second).arg(image.height())));
    // Only a text: it starts near the top.
    TGridAndTextObject textOnly;
    textOnly.LoadText({"only"});
    textOnly.FitToContent();
    // With no picture, the text keeps only the 10-pixel margin.
    QCOMPARE(textOnly.TextOrigin().y(), 10);
}

// OnChange waits for the pane to be painted. Before the first paint nothing is sent, and clears
// never notify. After a paint, the first change notifies once, and further changes stay silent
// until the next paint.
void TextPanesTest::changeNoticesFollowPainting() {
    TGridAndTextObject pane;
    QSignalSpy change(&pane, &TGridAndTextObject::OnChange);
    pane.LoadText({"never painted"});
    pane.ClearText();
    QCOMPARE(change.count(), 0);
    render(pane);
    pane.ClearGrid();
    pane.ClearText();
    QCOMPARE(change.count(), 0); // a clear is no news
    pane.LoadText({"new screen"});
    pane.ShowPicture({{'C', 2, 1, 1}});
    QCOMPARE(change.count(), 1); // exactly one until the next painting
    render(pane);
    pane.LoadText({"next"});
    QCOMPARE(change.count(), 2);
}

void TextPanesTest::highlightSwapsTheBackground() {
    TGridAndTextObject pane;
    pane.LoadText({"x"});
    pane.FitToContent();
    const QRgb blue = qRgb(0x80, 0xA0, 0xF0); // 15769728 as $00BBGGRR
    QCOMPARE(render(pane).pixel(1, 1), qRgb(255, 255, 255));
    // Highlight(true) toggles: the first call turns the background blue, the second restores
    // white. Highlight(false) after a true also gives white.
    pane.Highlight(true);
    QCOMPARE(render(pane).pixel(1, 1), blue);
    QCOMPARE(pane.Editor()->Color().rgb(), blue);
    pane.Highlight(true);
    QCOMPARE(render(pane).pixel(1, 1), qRgb(255, 255, 255));
    pane.Highlight(true);
    pane.Highlight(false);
    QCOMPARE(render(pane).pixel(1, 1), qRgb(255, 255, 255));
}

void TextPanesTest::gridDisplayDrawsOnTheGridPart() {
    TGridAndTextObject pane;
    // The display writes into the pane's grid model. A cell's colour is ColorOfIndex of the given
    // number. DrawLine adds one line of kind 2, and EraseLine finds it with its ends given in
    // reverse.
    storage::EngineDisplay* d = pane.GridDisplay();
    const grid::GridModel& m = pane.Grid()->Model();
    d->SetCell(3, 4, 'N', 4);
    QCOMPARE(m.GetSymbol(3, 4), uint8_t('N'));
    QCOMPARE(m.GetCellColor(3, 4), grid::ColorOfIndex(4));
    d->DrawLine(1, 1, 3, 1, 2, 2);
    QCOMPARE(m.Lines().size(), 1u);
    QCOMPARE(m.Lines()[0]->Kind, 2);
    d->EraseLine(3, 1, 1, 1); // either direction
    QCOMPARE(m.Lines().size(), 0u);
    // ShowPicture adds to what is there, while Clear empties the grid. The grid stays read-only.
    d->ShowPicture({{'O', 2, 7, 7}});
    QCOMPARE(m.GetSymbol(7, 7), uint8_t('O'));
    QCOMPARE(m.GetSymbol(3, 4), uint8_t('N')); // no clearing
    d->Clear();
    QCOMPARE(m.GetSymbol(7, 7), uint8_t(0));
    QVERIFY(pane.Grid()->Readonly());
}

// DockInto puts the frame's scroll box in the dock. LoadText keeps the lines as given, "@-10"
// included, reads the mark from it and shows them in esRdCompressed.
void TextPanesTest::conditionsFrameTakesTheMarkAndFloats() {
    QMainWindow window;
    auto* frame = new TfrmConditions;
    auto* dock = new QDockWidget("Problem", &window);
    frame->DockInto(dock);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    frame->LoadText({"@-10", "\xC2\xEE\xE4\xE0"}, {}); // CP1251
    QCOMPARE(frame->GridAndTextObject1()->Editor()->Mark(), -10);
    QCOMPARE(frame->GridAndTextObject1()->Editor()->StoredLines(), (TextLines{"@-10", "\xC2\xEE\xE4\xE0"}));
    QCOMPARE(frame->GridAndTextObject1()->Editor()->State(), esRdCompressed);
    QCOMPARE(frame->ScrollBox()->widget(), frame->GridAndTextObject1());
    // The pane reaches its content size only after events are processed, hence QTRY_COMPARE.
    QTRY_COMPARE(frame->GridAndTextObject1()->size(), frame->GridAndTextObject1()->ContentSize());
    QSignalSpy moving(frame->GridAndTextObject1(), &TGridAndTextObject::OnMouseMoving);
    QMouseEvent over(QEvent::MouseMove, QPointF(300, 300), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move over the scroll box's viewport and a move over the pane itself each emit
    // OnMouseMoving once.
    QApplication::sendEvent(frame->ScrollBox()->viewport(), &over);
    QCOMPARE(moving.count(), 1);
    QApplication::sendEvent(frame->GridAndTextObject1(), &over);
    QCOMPARE(moving.count(), 2);
    // Floating, the dock shows "Problems Conditions"; docked again, its own title returns.
    dock->setFloating(true);
    QCOMPARE(dock->windowTitle(), QString("Problems Conditions"));
    dock->setFloating(false);
    QCOMPARE(dock->windowTitle(), QString("Problem"));
    frame->Clear();
    QVERIFY(frame->GridAndTextObject1()->Editor()->Model().Items().empty());
}

QTEST_MAIN(TextPanesTest)
#include "text_panes_test.moc"
