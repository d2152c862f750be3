// Making a problem in the window: New, the dialog graph drawn with node
// letters and arrows, the objects, texts and a mask, saved and closed, then
// solved in the window and on the command line.
#include "app/addin.h"
#include "app/editing_undo.h"
#include "app/main_window.h"
#include "app/obj_list.h"
#include "app/page_tabs.h"
#include "app/problem_editing.h"
#include "app/text_editor_page.h"
#include "app/task_adapter.h"
#include "authoring/object_remove.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/id_enter_dialog.h"
#include "grid/widgets/tools_frame.h"
#include "storage/task_file.h"
#include "text/widgets/new_editor.h"
#include "grid_input.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace vexlon;
using app::TGrAMolForm;
using app::TObjList;
using grid::TGramolGrid;
using test::MessageRecorder;
using namespace vexlon::test;

namespace {

// Drives the window as an author does: palette buttons, clicks, drags, keys.
struct Author {
    // The Author holds a reference to the window, so the window must outlive it.
    TGrAMolForm& w;
    Author(TGrAMolForm& window) : w(window) {}
    TGramolGrid* g() { return w.GraMolGrid1(); }
    grid::TfrmTools* tools() { return w.frmTools(); }
    app::TProblemEditing& editing() { return w.Editing(); }
    TObjList* list() { return w.frmObjList(); }

    // Lets the window handle queued events before the next step reads its state.
    void flush() { QCoreApplication::processEvents(); }
    // A node letter from the palette; data vertices ask for their ID.
    void node(const char* button, int c, int r, const QString& id = QString()) {
        tools()->Press(QString::fromLatin1(button));
        if (!id.isEmpty())
            whenModal<grid::Tfrm_IDEnter>([id](grid::Tfrm_IDEnter* d) {
                d->edtID()->setText(id);
                d->accept();
            });
        click(g(), c, r);
        tools()->Press(QStringLiteral("ToolsSelectObject"));
        flush();
    }
    // Characters typed from a cell on ("Enter any symbol").
    void type(int c, int r, const QString& text) {
        tools()->Press(QStringLiteral("ToolsText"));
        g()->MoveCursor(c, r);
        QTest::keyClicks(g(), text);
        tools()->Press(QStringLiteral("ToolsSelectObject"));
        flush();
    }
    void line(int c1, int r1, int c2, int r2) {
        tools()->Press(QStringLiteral("ToolsNewEditedLine"));
        drag(g(), c1, r1, c2, r2);
        tools()->Press(QStringLiteral("ToolsSelectObject"));
        flush();
    }
    // Double clicks on a line's middle turn it double, triple, then into an arrow.
    void turn(int c1, int r1, int c2, int r2, int times) {
        const QPoint mid = (centre(g(), c1, r1) + centre(g(), c2, r2)) / 2;
        for (int i = 0; i < times; ++i) doubleClick(g(), mid);
        flush();
    }
    // Three steps from a plain line reach kind 255, which the main test counts as arrows.
    void arrow(int c1, int r1, int c2, int r2) {
        line(c1, r1, c2, r2);
        turn(c1, r1, c2, r2, 3);
    }
    // Selecting a list node loads its object into the grid or the text page.
    void select(TObjList::Root root, const QString& name) {
        QTreeWidgetItem* item = list()->FindChild(root, name);
        QVERIFY2(item, qPrintable(name));
        list()->SelectNode(item);
        flush();
    }
    // Save must be enabled before, as there are changes, and disabled after, which shows they were
    // written.
    void save() {
        QVERIFY(w.Action(QStringLiteral("btnSave"))->isEnabled());
        w.Action(QStringLiteral("btnSave"))->trigger();
        flush();
        QVERIFY(!w.Action(QStringLiteral("btnSave"))->isEnabled());
    }
    // A text typed on the "Text Editor" page: ^ raises and _ lowers the next character.
    void write(const QString& name, const QString& text, int mark = 0) {
        select(TObjList::kTexts, name);
        app::TTextEditorPage* page = w.pageTxtEditor();
        QCOMPARE(w.pgctMain()->currentWidget(), page);
        text::TNewEditor* editor = page->Editor();
        editor->setFocus();
        for (int i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            if ((ch == '^' || ch == '_') && i + 1 < text.size()) {
                QPushButton* b = ch == '^' ? page->btnSuperscript() : page->btnSubscript();
                b->click();
                QTest::keyClicks(editor, text.mid(++i, 1));
                b->click();
            } else if (ch == '\n') {
                QTest::keyClick(editor, Qt::Key_Return);
            } else {
                QTest::keyClicks(editor, QString(ch));
            }
        }
        if (mark) {
            page->edtMark()->clear();
            QTest::keyClicks(page->edtMark(), QString::number(mark));
            QTest::keyClick(page->edtMark(), Qt::Key_Return);
        }
        save();
    }
};

// A window in a private runtime folder, its message boxes answered.
struct Session {
    // Members are initialised in declaration order: the runtime copy must exist before the window
    // opens its folder, and the window before the Author that refers to it. answer sets how
    // message boxes are answered; shown resizes and shows the window for tests that need it on
    // screen.
    test::RuntimeCopy copy;
    MessageRecorder messages;
    TGrAMolForm w{copy.folder()};
    Author a{w};
    explicit Session(bool answer = true, bool shown = false) : messages(answer) {
        if (!shown) return;
        w.resize(1200, 900);
        w.show();
    }
};

// The command-line program's path comes from VEXLON_CLI at build time.
QString cli() { return QStringLiteral(VEXLON_CLI); }

// Waits up to 120000 ms, two minutes, for the process, reads its standard output as UTF-8 and
// returns the exit code.
int runCli(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(cli(), args);
    p.waitForFinished(120000);
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
}

// Runs the text command on a task file for one named text and returns its output.
std::string textOf(const std::filesystem::path& task, const std::string& name) {
    QString out;
    runCli({QStringLiteral("text"), QString::fromStdString(task.string()), QString::fromStdString(name)}, &out);
    return out.toStdString();
}

} // namespace

// QtTest runs the private slots in order, initTestCase first.
class AuthoringWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths to test locations, away from the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Builds a whole problem (a dialog graph, structures, a mask and texts), then solves it three
    // ways in the window and once on the command line.
    void makesAProblemAndSolvesIt() {
        Session session(true, true);
        auto& [copy, messages, w, a] = session;
        const QString file = copy.file("made.str");
        const std::filesystem::path task = file.toStdString();

        // NewProblem creates the task file and shows the text editor page and the left edit panel.
        // The new problem has no masks but does have a graph node.
        QVERIFY(a.editing().NewProblem(file));
        QVERIFY(w.windowTitle().endsWith("Editing (made.str)"));
        QVERIFY(w.pgctMain()->isTabVisible(w.pgctMain()->indexOf(w.pageTxtEditor())));
        QVERIFY(!w.LeftEditPanel()->isHidden());
        QCOMPARE(a.list()->RootNode(TObjList::kMasks)->childCount(), 0);
        QVERIFY(a.list()->GraphNode());

        // The template's graph, drawn anew.
        w.Action(QStringLiteral("btnLoadGraph"))->trigger();
        QVERIFY(a.g()->IsGraph());
        QVERIFY(a.tools()->NodeTypesVisible());
        // Clearing the answer empties the loaded graph, so it can be drawn from scratch.
        w.Action(QStringLiteral("btnClearAnswer"))->trigger();
        // Picture R at (2,1) and text 1 at (8,1) lead to the start node at (5,4). Text 2 at (20,1)
        // leads to the question at (20,4), with 1 typed right after it.
        a.node("btnNodePicture", 2, 1, "R");
        a.node("btnNodeText", 8, 1, "1");
        a.node("btnNodeStart", 5, 4);
        a.node("btnNodeText", 20, 1, "2");
        a.node("btnNodeQuestion", 20, 4);
        a.type(21, 4, "1");
        // Three answer branches sit at columns 2, 12 and 28. Each has text 3+i at row 9, an answer
        // node at row 12 (the first correct, the other two bad with 2 and 1 typed after them) and
        // structure 1+i at row 15, joined by lines and reached by an arrow from the question.
        const int cols[] = {2, 12, 28};
        const char* answers[] = {"btnNodeCorrect", "btnNodeBadAnswer", "btnNodeBadAnswer"};
        const char* answerNumbers[] = {"", "2", "1"};
        for (int i = 0; i < 3; ++i) {
            a.node("btnNodeText", cols[i], 9, QString::number(3 + i));
            a.node(answers[i], cols[i], 12);
            if (*answerNumbers[i]) a.type(cols[i] + 1, 12, QString::fromLatin1(answerNumbers[i]));
            a.node("btnNodeStructure", cols[i], 15, QString::number(1 + i));
            a.line(cols[i], 9, cols[i], 12);
            a.line(cols[i], 12, cols[i], 15);
            a.arrow(20, 4, cols[i], 12);
        }
        // The picture and text 1 join the start node, text 2 joins the question, and one arrow
        // runs from the start to the question.
        a.line(2, 1, 5, 4);
        a.line(8, 1, 5, 4);
        a.line(20, 1, 20, 4);
        a.arrow(5, 4, 20, 4);
        // The three branch arrows plus the start-to-question arrow make four lines of kind 255.
        int arrows = 0;
        for (const auto& l : a.g()->Model().Lines()) arrows += l->Kind == 255;
        QCOMPARE(arrows, 4);
        // Each data vertex placed with a new ID made its record.
        for (const char* name : {"R", "1", "2", "3"}) QVERIFY(a.list()->FindChild(TObjList::kStructures, name));
        for (const char* name : {"1", "2", "3", "4", "5"}) QVERIFY(a.list()->FindChild(TObjList::kTexts, name));
        a.save();

        // The reference structures and the picture.
        a.select(TObjList::kStructures, "1");
        // A plain structure leaves graph mode and hides the node buttons.
        QVERIFY(!a.g()->IsGraph());
        QVERIFY(!a.tools()->NodeTypesVisible());
        a.type(0, 0, "O_");
        a.save();
        a.select(TObjList::kStructures, "2");
        a.type(0, 0, "N_");
        a.save();
        a.select(TObjList::kStructures, "3");
        a.type(0, 0, "HINT");
        a.save();
        // R is a chain (1,0)-(3,0)-(5,0) with a branch to (3,2) turned double once, O at (3,2) and
        // ? at (5,0).
        a.select(TObjList::kStructures, "R");
        a.line(1, 0, 3, 0);
        a.line(3, 0, 3, 2);
        a.turn(3, 0, 3, 2, 1);
        a.line(3, 0, 5, 0);
        a.type(5, 0, "?");
        a.type(3, 2, "O");
        a.save();

        // The mask of R: the same drawing, the place of "?" left editable.
        a.list()->trObjList()->setCurrentItem(a.list()->FindChild(TObjList::kStructures, "R"));
        // NewStructureMask acts on the list's current item, R, and the new mask starts with no
        // lines.
        a.editing().NewStructureMask();
        a.select(TObjList::kMasks, "R");
        QCOMPARE(a.g()->Model().Lines().size(), size_t(0));
        // The mask repeats R's drawing but leaves (5,0) empty, and that cell then gets clEditable.
        a.line(1, 0, 3, 0);
        a.line(3, 0, 3, 2);
        a.turn(3, 0, 3, 2, 1);
        a.type(3, 2, "O");
        click(a.g(), 5, 0);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand with the
        // editable entry.
        w.frmObjList()->ColorBox()->setCurrentIndex(grid::kColorBoxEditable);
        emit w.frmObjList()->ColorBox()->activated(grid::kColorBoxEditable);
        a.flush();
        QCOMPARE(a.g()->Model().GetCellColor(5, 0), grid::clEditable);
        a.save();

        // Marks: 100 on the right answer's text, -20 on the wrong answer's text and -10 on the
        // hint.
        a.write("1", "Acetic acid, CH_3COOH");
        a.write("2", "Type the missing atom.");
        a.write("3", "Right: the acid has the group COO^-H^+ to give.", 100);
        a.write("4", "No: nitrogen.", -20);
        a.write("5", "Hint: O", -10);
        // The command line reads the saved texts back from the file: the lowered 3 shows as _3,
        // and text 3's mark as @100.
        QVERIFY(textOf(task, "1").find("CH_3COOH") != std::string::npos);
        QVERIFY(textOf(task, "3").find("@100") != std::string::npos);

        // Closing writes the add-in file for the task, which must hold R's one mask.
        w.CloseProblem();
        app::TAddinAccessor masks;
        QVERIFY(masks.Load(app::AddinFileName(task)));
        QCOMPARE(masks.Count(), size_t(1));

        QString lint;
        // lint must pass with the runtime's system library.
        QCOMPARE(runCli({"lint", file, "--system-library", copy.file("SYSTEM.BIB")}, &lint), 0);

        // Solved in the window: the mask is laid over the answer grid.
        const QString answer = copy.file("answer.stu");
        // Each run opens the task with the mask over the answer grid and optionally takes a hint.
        // It then types into (5,0) first the given atom, then O, writing the answer file and
        // analysing after each, until the adapter reports the problem finished.
        auto solve = [&](bool hint, const QString& first) {
            QVERIFY(w.OpenTask(file));
            QVERIFY(a.g()->UseMask());
            if (hint) w.Hint();
            for (const QString& atom : {first, QStringLiteral("O")}) {
                if (w.Adapter().Finished()) break;
                a.type(5, 0, atom);
                a.g()->Model().WriteAnswerFile(answer.toStdString(), true, true);
                w.Analyze();
            }
            QVERIFY(w.Adapter().Finished());
        };
        // O at once gives 1000. N first gives 980, which is 20 less and matches the -20 on the
        // wrong answer's text; the hint run gives 990, 10 less, matching its -10.
        solve(false, "O");
        QCOMPARE(int(w.Adapter().CurrentMark()), 1000);
        w.CloseProblem();
        solve(false, "N");
        QCOMPARE(int(w.Adapter().CurrentMark()), 980);
        w.CloseProblem();
        solve(true, "O");
        QCOMPARE(int(w.Adapter().CurrentMark()), 990);
        w.CloseProblem();

        // The same answer on the command line.
        QString out;
        // The answer file last written holds O. The CLI's final output line is a JSON result with
        // finished true and mark 1000.
        QCOMPARE(runCli({"solve", file, "--answer", answer, "--json", "--system-library", copy.file("SYSTEM.BIB")}, &out), 0);
        const QJsonObject result = QJsonDocument::fromJson(out.trimmed().split('\n').last().toUtf8()).object();
        QCOMPARE(result.value("event").toString(), QStringLiteral("result"));
        QVERIFY(result.value("finished").toBool());
        QCOMPARE(result.value("mark").toInt(), 1000);
        // No message during the whole session may be an error.
        for (const auto& m : messages.messages) QVERIFY2(m.kind != gui::MessageKind::Error, qPrintable(m.text));
    }

    // Names typed with blanks around them are stored without; a name that
    // cannot be a record name is refused with the reason.
    void newObjectNames() {
        Session session;
        auto& [copy, messages, w, a] = session;
        const QString file = copy.file("named.str");
        QVERIFY(a.editing().NewProblem(file));
        // Each AskObjectName call takes the next typed name: "  7 " becomes structure 7, " T1"
        // becomes text T1, "A B" is refused, and a second "7" finds structure 7 taken.
        QStringList typed = {"  7 ", " T1", "A B", "7"};
        a.editing().AskObjectName = [&typed]() -> std::optional<QString> { return typed.takeFirst(); };
        a.editing().NewStructure();
        a.editing().NewText();
        QVERIFY(storage::HasName(file.toStdString(), storage::Section::S, "7"));
        QVERIFY(storage::HasName(file.toStdString(), storage::Section::T, "T1"));
        QVERIFY(a.list()->FindChild(TObjList::kStructures, "7"));
        QVERIFY(a.list()->FindChild(TObjList::kTexts, "T1"));
        messages.messages.clear();
        a.editing().NewStructure();
        QCOMPARE(messages.messages.size(), size_t(1));
        QVERIFY(messages.texts().first().startsWith("\"A B\" cannot name an object"));
        a.editing().NewStructure();
        QCOMPARE(messages.texts().last(), QStringLiteral("Structure 7 already exists. Please try again."));
        // The empty record loads as an empty drawing.
        a.select(TObjList::kStructures, "7");
        // The new record is empty but still loads, and its node keeps the default image.
        QCOMPARE(a.editing().StructureNode(), a.list()->FindChild(TObjList::kStructures, "7"));
        QCOMPARE(TObjList::ImageOf(a.editing().StructureNode()), int(TObjList::kImageDefault));
    }

    // Works on a copy of a task that already has one mask, G.
    void masksAndClose() {
        Session session;
        auto& [copy, messages, w, a] = session;
        const QString file = copy.file("glycine-zwitterion.str");
        const auto addin = app::AddinFileName(file.toStdString());
        QVERIFY(w.BeginEditing(file));
        QCOMPARE(a.list()->RootNode(TObjList::kMasks)->childCount(), 1);
        QVERIFY(a.list()->FindChild(TObjList::kMasks, "G"));

        // A mask needs a structure, and one mask per structure.
        a.list()->trObjList()->setCurrentItem(nullptr);
        // With no current item there is no structure to own a mask.
        a.editing().NewStructureMask();
        QCOMPARE(messages.texts().last(), QString::fromLatin1(app::kMsgMaskNeedsStructure));
        a.select(TObjList::kStructures, "G");
        a.editing().NewStructureMask();
        QCOMPARE(messages.texts().last(), QString::fromLatin1(app::kMsgMaskExists));
        a.select(TObjList::kStructures, "1");
        a.editing().NewStructureMask();
        QCOMPARE(a.list()->RootNode(TObjList::kMasks)->childCount(), 2);

        // Removed before Close: not in the add-in file Close writes.
        a.select(TObjList::kMasks, "1");
        // Answering No to the question keeps the mask; answering Yes removes it.
        messages.answer = false;
        a.editing().Remove();
        QCOMPARE(a.list()->RootNode(TObjList::kMasks)->childCount(), 2);
        messages.answer = true;
        a.editing().Remove();
        QCOMPARE(a.list()->RootNode(TObjList::kMasks)->childCount(), 1);
        // Close writes only the remaining mask, the one owned by G.
        w.CloseProblem();
        app::TAddinAccessor masks;
        QVERIFY(masks.Load(addin));
        QCOMPARE(masks.Count(), size_t(1));
        QCOMPARE(dynamic_cast<app::TStructureMaskBlock*>(masks.Get(0))->OwnedBy, std::string("G"));

        // Dragging: only a mask onto a structure, after the question.
        QVERIFY(w.BeginEditing(file));
        QTreeWidgetItem* mask = a.list()->FindChild(TObjList::kMasks, "G");
        // A text dropped on a structure is refused, because only masks may be dragged.
        a.editing().DropNode(a.list()->FindChild(TObjList::kTexts, "1"), a.list()->FindChild(TObjList::kStructures, "1"));
        QCOMPARE(messages.texts().last(), QString::fromLatin1(app::kMsgDragMaskOnly));
        a.select(TObjList::kMasks, "G");
        // The author fills the mask's editable cells as a student would.
        a.g()->SetUseMask(true);
        // In mask mode the author fills the editable cells found in the first 40 columns and 20
        // rows, putting + into the first and - into each later one. Two such cells are expected.
        int filled = 0;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 40; ++c)
                if (a.g()->Model().GetCellColor(c, r) == grid::clEditable) a.type(c, r, filled++ ? "-" : "+");
        a.g()->SetUseMask(false);
        QCOMPARE(filled, 2);
        messages.messages.clear();
        // Dropping G onto structure 5 asks first. On Yes the structure is generated, mask mode is
        // off again, and the CLI finds items in picture 5.
        a.list()->DropNode(mask, a.list()->FindChild(TObjList::kStructures, "5"));
        QCOMPARE(messages.texts().first(),
                 QStringLiteral("You are going to generate and save structure 5 from mask G. Do you wish to continue?"));
        QVERIFY(!a.g()->UseMask());
        QString picture;
        runCli({"picture", file, "5"}, &picture);
        QVERIFY2(!picture.startsWith("picture 5: 0 items"), qPrintable(picture));
        w.CloseProblem();
    }

    // The graph record "+++" cannot be removed. Other structures and texts can be, after the
    // question is answered.
    void removingObjects() {
        Session session;
        auto& [copy, messages, w, a] = session;
        const QString file = copy.file("markovnikov.str");
        const std::string task = file.toStdString();
        QVERIFY(w.BeginEditing(file));
        a.select(TObjList::kStructures, "+++");
        a.editing().Remove();
        QCOMPARE(messages.texts().last(), QString::fromLatin1(app::kMsgGraphNotRemovable));
        QVERIFY(storage::HasName(task, storage::Section::S, "+++"));

        // No keeps structure 6 in the file. Yes removes it from the file and the list and leaves
        // no structure current.
        a.select(TObjList::kStructures, "6");
        messages.answer = false;
        a.editing().Remove();
        QVERIFY(storage::HasName(task, storage::Section::S, "6"));
        messages.answer = true;
        a.editing().Remove();
        QVERIFY(!storage::HasName(task, storage::Section::S, "6"));
        QVERIFY(!a.list()->FindChild(TObjList::kStructures, "6"));
        QVERIFY(!a.editing().StructureNode());
        a.select(TObjList::kTexts, "13");
        // Text 13 is removed with the answer still Yes, and the text editor is left empty.
        a.editing().Remove();
        QVERIFY(!storage::HasName(task, storage::Section::T, "13"));
        QVERIFY(!a.editing().TextNode());
        QCOMPARE(a.w.pageTxtEditor()->Editor()->Model().Items().size(), size_t(0));
        // The file still opens and is read whole.
        QCOMPARE(runCli({"check", file}), 0);
    }

    // An object the task file no longer holds (changed behind the window)
    // is marked and cannot be selected until the list is rebuilt.
    void anObjectThatFailsToLoad() {
        // The records are removed straight from the file with authoring::RemoveObject while the
        // window still lists them.
        Session session;
        auto& [copy, messages, w, a] = session;
        const QString file = copy.file("markovnikov.str");
        QVERIFY(w.BeginEditing(file));
        a.select(TObjList::kStructures, "1");
        QVERIFY(authoring::RemoveObject(file.toStdString(), authoring::RecordSection::S, "2"));
        QVERIFY(authoring::RemoveObject(file.toStdString(), authoring::RecordSection::T, "3"));
        QTreeWidgetItem* gone = a.list()->FindChild(TObjList::kStructures, "2");
        // Selecting the stale structure marks its node not editable and not selectable, leaves no
        // structure current, shows the reason in panel 0, and leaves the grid empty.
        a.list()->SelectNode(gone);
        QCOMPARE(TObjList::ImageOf(gone), int(TObjList::kImageNotEditable));
        QVERIFY(!a.editing().StructureNode());
        QVERIFY(!(gone->flags() & Qt::ItemIsSelectable));
        QVERIFY(w.PanelText(0).contains("could not be loaded"));
        QCOMPARE(a.g()->Model().Lines().size(), size_t(0));
        QTreeWidgetItem* text = a.list()->FindChild(TObjList::kTexts, "3");
        // A stale text behaves the same way.
        a.list()->SelectNode(text);
        QCOMPARE(TObjList::ImageOf(text), int(TObjList::kImageNotEditable));
        QVERIFY(!a.editing().TextNode());
    }

    void switchingAsksBeforeChangesAreLost() {
        // Message boxes are answered No at first.
        Session session(false);
        auto& [copy, messages, w, a] = session;
        QVERIFY(w.BeginEditing(copy.file("markovnikov.str")));
        a.select(TObjList::kStructures, "1");
        a.type(20, 20, "Br");
        QVERIFY(w.Action("btnSave")->isEnabled());
        // With the unsaved Br, switching to 2 asks first, and No keeps 1 current in both the list
        // and the editor.
        a.select(TObjList::kStructures, "2");
        QCOMPARE(messages.texts().last(), QString::fromLatin1(app::kMsgLooseChanges));
        QCOMPARE(a.list()->trObjList()->currentItem()->text(0), QStringLiteral("1"));
        QCOMPARE(a.editing().StructureNode()->text(0), QStringLiteral("1"));
        // Close asks too; No keeps the problem open.
        w.CloseProblem();
        // Close was answered No, so the problem stays open.
        QVERIFY(w.ProblemOpen());
        messages.answer = true;
        // Yes discards the changes: structure 2 loads and Save goes off.
        a.select(TObjList::kStructures, "2");
        QCOMPARE(a.editing().StructureNode()->text(0), QStringLiteral("2"));
        QVERIFY(!w.Action("btnSave")->isEnabled());
        // Changes given up are gone: the text shows as saved, Close asks nothing.
        a.select(TObjList::kTexts, "1");
        // The typed zz is given up on the switch back, so the text model again equals what was
        // loaded, and Close has nothing to ask.
        const auto saved = w.pageTxtEditor()->Editor()->Model().Items();
        QTest::keyClicks(w.pageTxtEditor()->Editor(), "zz");
        a.select(TObjList::kStructures, "1");
        QVERIFY(!a.editing().HasUnsavedChanges());
        QVERIFY(w.pageTxtEditor()->Editor()->Model().Items() == saved);
        messages.messages.clear();
        w.CloseProblem();
        QVERIFY(!w.ProblemOpen());
        QVERIFY(messages.messages.empty());
    }

    // The grid's double click on a data vertex loads that object; selecting
    // "+++" shows the node buttons.
    void dataVerticesOpenTheirObjects() {
        Session session(true, true);
        auto& [copy, messages, w, a] = session;
        QVERIFY(w.BeginEditing(copy.file("markovnikov.str")));
        // Loading the graph shows the node buttons and makes the graph node the current structure.
        w.Action("miLoadGraph")->trigger();
        QVERIFY(a.tools()->NodeTypesVisible());
        QCOMPARE(a.editing().StructureNode(), a.list()->GraphNode());
        // Т1 of the graph, then С1.
        auto cellOf = [&](uint8_t letter, char name) -> std::pair<int, int> {
            for (int r = 0; r < 40; ++r)
                for (int c = 0; c < 60; ++c)
                    if (a.g()->Model().GetSymbol(c, r) == letter && a.g()->Model().GetSymbol(c + 1, r) == uint8_t(name) &&
                        a.g()->Model().GetSymbol(c + 2, r) == 0)
                        return {c, r};
            return {-1, -1};
        };
        const auto text = cellOf(0xD2, '1');
        QVERIFY(text.first >= 0);
        // Double clicking the text vertex switches to the text editor page with text 1.
        doubleClick(a.g(), centre(a.g(), text.first, text.second));
        a.flush();
        QCOMPARE(w.pgctMain()->currentWidget(), w.pageTxtEditor());
        QCOMPARE(a.editing().TextNode()->text(0), QStringLiteral("1"));
        // Goes back to the first page before the structure vertex, which loads structure 1 into
        // the grid and leaves graph mode.
        w.pgctMain()->setCurrentIndex(0);
        const auto structure = cellOf(0xD1, '1');
        QVERIFY(structure.first >= 0);
        doubleClick(a.g(), centre(a.g(), structure.first, structure.second));
        a.flush();
        QCOMPARE(a.editing().StructureNode()->text(0), QStringLiteral("1"));
        QVERIFY(!a.tools()->NodeTypesVisible());
        // The page shown selects its object in the list.
        w.pgctMain()->setCurrentWidget(w.pageTxtEditor());
        // Showing the text page selects its text, 1, under the texts root.
        QCOMPARE(a.list()->trObjList()->currentItem()->text(0), QStringLiteral("1"));
        QCOMPARE(TObjList::RootOf(a.list()->trObjList()->currentItem()), int(TObjList::kTexts));
        // A film of the list plays through the window's player on the
        // "Problem" page, which goes away again afterwards.
        w.cmbTemp()->setCurrentText("Fastest");
        a.editing().PreviewFilm("F");
        QCOMPARE(w.PanelText(0), QStringLiteral("Animation Finished."));
        QVERIFY(!w.pgctMain()->isTabVisible(w.pgctMain()->indexOf(w.pageProblem())));
        QCOMPARE(w.pgctMain()->currentIndex(), 0);
        // A film name the task lacks is only reported in panel 0.
        a.editing().PreviewFilm("ZZ");
        QCOMPARE(w.PanelText(0), QStringLiteral("There is no film ZZ in the task file."));
    }

    // The Edit menu shows while editing, and Undo and Redo use Ctrl+Z and Ctrl+Shift+Z for both
    // the grid and the text editor.
    void undoInBothEditors() {
        Session session(true, true);
        auto& [copy, messages, w, a] = session;
        QVERIFY(w.BeginEditing(copy.file("markovnikov.str")));
        QVERIFY(w.Editing().EditMenu()->menuAction()->isVisible());
        QAction* undo = w.findChild<QAction*>("miUndo");
        QAction* redo = w.findChild<QAction*>("miRedo");
        QVERIFY(undo && redo);
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

        a.select(TObjList::kStructures, "1");
        // TGridUndo::Content takes a snapshot of the grid, so states can be compared after undo
        // and redo.
        const auto loaded = app::TGridUndo::Content(*a.g());
        a.line(30, 30, 33, 30);
        a.type(40, 40, "Cl");
        const auto drawn = app::TGridUndo::Content(*a.g());
        QVERIFY(undo->isEnabled());
        // The line and the Cl are separate steps, so the first undo removes only the Cl and the
        // grid still differs from what was loaded.
        undo->trigger();
        QCOMPARE(a.g()->Model().GetSymbol(40, 40), uint8_t(0));
        QVERIFY(a.g()->Model().Modified());
        // The second undo returns to the loaded content, clears Modified and turns Save off; two
        // redos then bring both steps back.
        undo->trigger();
        QVERIFY(app::TGridUndo::Content(*a.g()) == loaded);
        QVERIFY(!a.g()->Model().Modified());
        QVERIFY(!w.Action("btnSave")->isEnabled());
        redo->trigger();
        redo->trigger();
        QVERIFY(app::TGridUndo::Content(*a.g()) == drawn);
        QVERIFY(w.Action("btnSave")->isEnabled());
        // Cutting with the key is a step too.
        a.tools()->Press(QStringLiteral("ToolsSelectObject"));
        // Ctrl+X on the selected Cl cell cuts it as one undoable step.
        click(a.g(), 40, 40);
        QTest::keyClick(a.g(), Qt::Key_X, Qt::ControlModifier);
        a.flush();
        QCOMPARE(a.g()->Model().GetSymbol(40, 40), uint8_t(0));
        undo->trigger();
        QVERIFY(app::TGridUndo::Content(*a.g()) == drawn);

        // The text editor: a run of typing is one step; the mark is one too.
        a.select(TObjList::kTexts, "1");
        text::TNewEditor* editor = w.pageTxtEditor()->Editor();
        const auto before = editor->Model().Items();
        editor->setFocus();
        // Ethene, the blank and x make three undo steps and the mark a fourth. They are undone in
        // reverse: the mark back to 0, then x, then the blank, then the six items of Ethene.
        QTest::keyClicks(editor, "Ethene");
        QTest::keyClick(editor, Qt::Key_Space);
        QTest::keyClicks(editor, "x");
        w.pageTxtEditor()->edtMark()->setText("7");
        w.pageTxtEditor()->ApplyMark();
        QCOMPARE(editor->Mark(), 7);
        undo->trigger();
        QCOMPARE(editor->Mark(), 0);
        undo->trigger(); // x
        undo->trigger(); // the blank
        QCOMPARE(editor->Model().Items().size(), before.size() + 6);
        undo->trigger(); // Ethene
        QVERIFY(editor->Model().Items() == before);
        // Undoing back to the saved text clears Modified; redo sets it again.
        QVERIFY(!editor->Modified());
        redo->trigger();
        QCOMPARE(editor->Model().Items().size(), before.size() + 6);
        QVERIFY(editor->Modified());
        // Ctrl+Down types lowered characters at once, Ctrl+Down again normal ones.
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClicks(editor, "2");
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClicks(editor, "3");
        const auto& items = editor->Model().Items();
        const size_t at = editor->Model().CursorIndex();
        // Of the last two items before the cursor, the 2 is eiDown and the 3 is eiNormal.
        QCOMPARE(int(items[at - 2].Index), int(text::eiDown));
        QCOMPARE(int(items[at - 1].Index), int(text::eiNormal));
        const auto typed = editor->Model().Items();
        // The keys reach the window's actions from the editor; the typing
        // joined the run it continued.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        // One Ctrl+Z takes away Ethene together with the 2 and 3, back to the text as loaded;
        // Ctrl+Shift+Z restores all of it.
        QVERIFY(editor->Model().Items() == before);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(editor->Model().Items() == typed);
        // Saved: the saved text is the one without changes.
        a.save();
        QTest::keyClicks(editor, "y");
        QVERIFY(editor->Modified());
        // After saving, undoing the y returns to the saved text, so Modified clears and Save goes
        // off.
        undo->trigger();
        QVERIFY(!editor->Modified());
        QVERIFY(!w.Action("btnSave")->isEnabled());
    }
};

// QTEST_MAIN creates the application and runs the test object's slots.
QTEST_MAIN(AuthoringWindowTest)
#include "authoring_window_test.moc"
