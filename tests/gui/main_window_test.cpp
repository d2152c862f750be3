// The main window solving the shipped problems through its own commands, on
// the offscreen platform, with the results kept in a copy of the runtime folder.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "app/program_fonts.h"
#include "authoring/builder.h"
#include "authoring/problem_source.h"
#include "grid/grid_model.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/tools_frame.h"
#include "options/options_look.h"
#include "results/dm_results.h"
#include "storage/codepage.h"
#include "text/widgets/conditions_frame.h"
#include "text/widgets/new_editor.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <fstream>
#include <sstream>

using namespace vexlon;
using app::TGrAMolForm;
using test::MessageRecorder;
using test::RuntimeCopy;

namespace {

// The parse errors are collected and dropped. Callers judge the parsed source by its contents; the
// data function, for one, demands at least one check.
authoring::ProblemSource readSource(const std::string& problem) {
    std::ifstream in(std::string(VEXLON_PROBLEM_SOURCES) + "/" + problem + ".vxp", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<authoring::SourceError> errors;
    return authoring::ParseProblemSource(s.str(), errors);
}

// An answer file as "Save to file..." writes it.
QString writeAnswer(const std::filesystem::path& folder, const authoring::SourceDrawing& answer) {
    // A fresh model is used, so only the given drawing is written. The file is named after the
    // answer and placed in the given folder, which is what LoadAnswer is then handed.
    grid::GridModel model;
    authoring::PlaceDrawing(model, answer.drawing);
    const std::filesystem::path file = folder / (answer.name + ".stu");
    model.WriteAnswerFile(file, false, true);
    return QString::fromStdString(file.string());
}

// The text of a pane as one string (UTF-8), without its mark line.
QString paneText(text::TfrmConditions* pane) {
    QString all;
    const storage::TextLines lines = pane->GridAndTextObject1()->Editor()->StoredLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The stored lines are CP1251; the first line is skipped only when it starts with '@', and
        // each kept line is converted to UTF-8 and ends with a newline.
        if (i == 0 && !lines[i].empty() && lines[i][0] == '@') continue;
        all += QString::fromStdString(storage::Cp1251ToUtf8(lines[i])) + "\n";
    }
    return all;
}

// Owns one solving session: a private copy of the runtime folder, the result store opened in it,
// and the main window bound to both.
struct Window {
    RuntimeCopy runtime;
    std::unique_ptr<results::TDMResults> results;
    std::unique_ptr<TGrAMolForm> form;

    Window() {
        // The window is rooted in the runtime copy, so every file a test opens or writes stays in
        // that copy.
        form = std::make_unique<TGrAMolForm>(runtime.folder());
        // These tests look at the panes on their own pages.
        form->frmOptionsLook()->frmProblemPos()->SetPosition(options::TPanePosition::Separate);
        form->frmOptionsLook()->frmErrorsPos()->SetPosition(options::TPanePosition::Separate);
        // The store's callback answers true for every string passed to it.
        results = std::make_unique<results::TDMResults>(runtime.path(), results::ResultsSettings{},
                                                        [](const std::string&) { return true; });
        results->OpenDatabase();
        // The form is given only a raw pointer to the store. The destructor therefore resets the
        // form before the store, and the runtime copy, declared first, outlives both.
        form->SetResults(results.get());
        // The films of the right answers play at once.
        form->cmbTemp()->setCurrentText("Fastest");
        form->resize(1000, 700);
        form->show();
    }
    ~Window() {
        form.reset();
        results.reset();
    }
    QAction* action(const char* name) const { return form->Action(QString::fromLatin1(name)); }
    // The result records kept in the packet store, read back as the teacher's side does.
    size_t storedRecords(results::ClientTable* out = nullptr) const {
        // A second store is opened on the same folder, so the count reflects what reached disk
        // rather than the window's own view. The packet table is copied out when a table is passed
        // in.
        results::TDMResults reader(runtime.path(), results::ResultsSettings{}, [](const std::string&) { return true; });
        reader.OpenDatabase();
        if (out) *out = reader.tblResultPacket();
        return reader.tblResultPacket().RecordCount();
    }
    // The mark is read from status-bar panel 3.
    QString mark() const { return form->PanelText(3); }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's test mode moves standard locations to test-only folders, so settings written by the
    // window do not reach the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every solving path written into the shipped problems, walked through
    // the window: open by file name, load answer files, Analyze, hints
    // through their question, typing into masks; then the mark in the status
    // bar and the decrypted record in the packet store.
    void solvesTheShippedProblems_data() {
        // Builds one row per check of each listed problem, named "problem: check", with the
        // check's index. A problem with no checks fails the data function.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("check");
        for (const char* p : {"butane-isomers", "pentane-isomers", "markovnikov", "esterification", "nitration",
                              "two-step-synthesis", "glycine-zwitterion", "zaitsev"}) {
            const auto source = readSource(p);
            QVERIFY2(!source.checks.empty(), p);
            for (size_t i = 0; i < source.checks.size(); ++i)
                QTest::newRow((std::string(p) + ": " + source.checks[i].name).c_str()) << QString(p) << int(i);
        }
    }
    void solvesTheShippedProblems() {
        QFETCH(QString, problem);
        QFETCH(int, check);
        // The rows carry only the name and index, so the source is parsed again to reach the
        // check's steps and expectations.
        const auto source = readSource(problem.toStdString());
        const authoring::SourceCheck& c = source.checks[size_t(check)];
        Window w;
        MessageRecorder boxes;
        // The problem is opened from the runtime copy. A fresh run shows its file name in the
        // title, the problem page with its conditions, and a mark of 0.
        QVERIFY(w.form->OpenTask(w.runtime.file(problem.toStdString() + ".str")));
        QCOMPARE(w.form->windowTitle(), "VeXlon 1.0 - (" + problem + ".str)");
        QCOMPARE(w.form->pgctMain()->currentWidget()->objectName(), QString("pageProblem"));
        QVERIFY(!paneText(w.form->frmCondit()).trimmed().isEmpty());
        QCOMPARE(w.mark(), QString("Your Mark:0"));

        // Hints are counted so the recorded message boxes can be matched against them after the
        // loop.
        int hints = 0;
        for (const authoring::CheckStep& step : c.steps) {
            if (step.kind == authoring::CheckStep::Kind::Hint) {
                w.action("btnHint")->trigger();
                ++hints;
            } else if (step.kind == authoring::CheckStep::Kind::Answer) {
                // An answer step writes the named answer as a .stu file into the runtime folder,
                // loads it, and analyses it with the toolbar button.
                w.form->LoadAnswer(writeAnswer(w.runtime.path(), *source.answer(step.name)));
                w.action("btnAnalyze")->trigger();
            } else {
                // The mask lies over the answer grid: one sign per editable cell.
                grid::GridModel& m = w.form->GraMolGrid1()->Model();
                QVERIFY(w.form->GraMolGrid1()->UseMask());
                size_t next = 0;
                // Editable cells are filled in a row-major scan of the 127 by 127 grid: row 0 left
                // to right, then row 1. With symbols "C" and "H", the first two editable cells
                // found get them, and any later editable cells stay as they are. Each symbol is
                // stored as the first byte of its CP1251 form.
                for (int r = 0; r < 127; ++r)
                    for (int col = 0; col < 127; ++col)
                        if (m.GetCellColor(col, r) == grid::clEditable && next < step.symbols.size())
                            m.SetSymbol(col, r, uint8_t(storage::Utf8ToCp1251(step.symbols[next++])[0]));
                // This fails if the mask has fewer editable cells than the step has symbols. This
                // path also exercises the menu's analyse command rather than the button.
                QCOMPARE(next, step.symbols.size());
                w.action("miAnalyze")->trigger();
            }
            // After every step the window must be usable again, with the errors page in front and
            // not empty. A failure names the step's line in the source.
            QVERIFY(w.form->isEnabled());
            QCOMPARE(w.form->pgctMain()->currentWidget()->objectName(), QString("pageErrors"));
            QVERIFY2(!paneText(w.form->frmErrors()).trimmed().isEmpty(), qPrintable(QString::number(step.line)));
        }
        // Every hint asked first, and nothing else came up.
        QCOMPARE(int(boxes.messages.size()), hints);
        for (const auto& m : boxes.messages) QCOMPARE(m.text, QString(app::kHintQuestion));

        // An unfinished run is closed so that it is recorded, since the store is checked next
        // either way.
        QCOMPARE(w.form->Adapter().Finished(), c.expectFinished);
        QCOMPARE(w.mark(), QString("Your Mark:%1").arg(c.expectMark));
        if (!c.expectFinished) w.action("btnClose")->trigger();

        // Exactly one record must exist. The fallbacks differ from any expected value, so a
        // missing field fails the comparison.
        results::ClientTable stored("packet", {});
        QCOMPARE(w.storedRecords(&stored), size_t(1));
        QCOMPARE(QString::fromStdString(stored.Text(0, "TASKFILE")), problem + ".str");
        QCOMPARE(stored.Int(0, "MARK").value_or(-99999), c.expectMark);
        QCOMPARE(stored.Int(0, "PASSCOUNT").value_or(-1), c.expectCorrect);
        QCOMPARE(stored.Int(0, "FAILCOUNT").value_or(-1), c.expectWrong);
    }

    void refusesAProblemFromAnotherFolder() {
        Window w;
        MessageRecorder boxes;
        test::TempDir elsewhere;
        // The problem is copied outside the runtime folder. Opening it must be refused with that
        // one message, with no task name set, no atom.stu written and the bare title left.
        std::filesystem::copy_file(w.runtime.path() / "butane-isomers.str", elsewhere / "butane-isomers.str");
        QVERIFY(!w.form->OpenTask(QString::fromStdString((elsewhere / "butane-isomers.str").string())));
        QCOMPARE(boxes.texts(), QStringList{app::kNotInProgramFolder});
        QVERIFY(!w.form->ProblemOpen());
        QVERIFY(w.form->Runner().TaskFileName.empty());
        QVERIFY(!std::filesystem::exists(w.runtime.path() / "atom.stu"));
        QCOMPARE(w.form->windowTitle(), QString("VeXlon 1.0"));
    }

    void aProblemThatFailsToOpenIsClosedWithoutARecord() {
        Window w;
        MessageRecorder boxes;
        // The file holds 100 'x' bytes. Only containment of the failure text is checked, so other
        // boxes may come up as well.
        std::ofstream(w.runtime.path() / "broken.str", std::ios::binary) << std::string(100, 'x');
        QVERIFY(!w.form->OpenTask(w.runtime.file("broken.str")));
        QVERIFY(boxes.texts().contains(app::kOpenFailed));
        QVERIFY(!w.form->ProblemOpen());
        QVERIFY(w.form->isEnabled());
        QCOMPARE(w.storedRecords(), size_t(0));
    }

    void analyzeAfterTheEndIsRefusedAndRecordsNothing() {
        Window w;
        MessageRecorder boxes;
        // Loading and analysing both butane-isomers answers finishes the run. Finishing writes the
        // one record and raises no box.
        const auto source = readSource("butane-isomers");
        QVERIFY(w.form->OpenTask(w.runtime.file("butane-isomers.str")));
        for (const char* name : {"butane", "isobutane"}) {
            w.form->LoadAnswer(writeAnswer(w.runtime.path(), *source.answer(name)));
            w.form->Analyze();
        }
        QVERIFY(w.form->Adapter().Finished());
        QCOMPARE(w.storedRecords(), size_t(1));
        QVERIFY(boxes.messages.empty());

        // Analysing again must show only the already-solved box and leave the window enabled.
        w.action("btnAnalyze")->trigger();
        QCOMPARE(boxes.texts(), QStringList{app::kAlreadySolved});
        QVERIFY(w.form->isEnabled());
        // Closing a finished run records nothing more.
        w.action("miClose")->trigger();
        QCOMPARE(w.storedRecords(), size_t(1));
    }

    void closingAnUnfinishedRunRecordsItOnce() {
        Window w;
        MessageRecorder boxes;
        const auto source = readSource("butane-isomers");
        QVERIFY(w.form->OpenTask(w.runtime.file("butane-isomers.str")));
        // One of the two answers gives the mark 50 checked below.
        w.form->LoadAnswer(writeAnswer(w.runtime.path(), *source.answer("butane")));
        w.form->Analyze();
        QCOMPARE(w.mark(), QString("Your Mark:50"));
        // The spy counts recordings across both closes. The second close finds no problem open and
        // must not record again.
        QSignalSpy recorded(w.form.get(), &TGrAMolForm::ResultRecorded);
        w.action("miClose")->trigger();
        w.action("miClose")->trigger();
        QCOMPARE(recorded.count(), 1);
        results::ClientTable stored("packet", {});
        QCOMPARE(w.storedRecords(&stored), size_t(1));
        QCOMPARE(stored.Int(0, "MARK").value_or(-1), 50);
        QCOMPARE(stored.Int(0, "PASSCOUNT").value_or(-1), 1);
        // Back to the window without a problem.
        QVERIFY(!w.form->ProblemOpen());
        QVERIFY(!w.form->GraMolGrid1()->isVisible());
        QVERIFY(w.action("btnOpen")->isEnabled());
        QVERIFY(!w.action("btnAnalyze")->isEnabled());
        QCOMPARE(w.form->windowTitle(), QString("VeXlon 1.0"));
    }

    void aHintDeclinedChangesNothing() {
        Window w;
        // The recorder is built with false. After the hint question comes up, the wrong count
        // stays 0 and the problem page stays in front.
        MessageRecorder boxes(false);
        QVERIFY(w.form->OpenTask(w.runtime.file("butane-isomers.str")));
        w.action("btnHint")->trigger();
        QCOMPARE(boxes.texts(), QStringList{app::kHintQuestion});
        QCOMPARE(w.form->Adapter().WrongCount(), 0);
        QCOMPARE(w.form->pgctMain()->currentWidget()->objectName(), QString("pageProblem"));
    }

    void errorLogItemsMoveTheGridCursor() {
        Window w;
        QVERIFY(w.form->OpenTask(w.runtime.file("butane-isomers.str")));
        w.form->pgctMain()->setCurrentIndex(0);
        app::TErrorLogList* log = w.form->ErrorLogList();
        w.form->LeftEditPanel()->show();
        log->clear();
        // Of three messages, only the two that are not the success text reach the log; the success
        // text goes to status panel 0. The first message carries cell (5,7), and the others carry
        // -1, -1.
        w.form->Adapter().Message("Incorrect valency", 5, 7);
        w.form->Adapter().Message("Bad Graph", -1, -1);
        w.form->Adapter().Message("Object written succesfully", -1, -1);
        QCOMPARE(log->count(), 2);
        QCOMPARE(log->item(0)->data(app::TErrorLogList::kCellRole).toInt(), 1797);
        QCOMPARE(w.form->PanelText(0), QString("Object written succesfully"));
        // The window must be exposed before clicks on the list reach its items.
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));

        // Selecting the line tool first makes the switch to the select tool observable.
        w.form->frmTools()->Press("ToolsNewEditedLine");
        auto clickItem = [&](int row) {
            QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, log->visualItemRect(log->item(row)).center());
        };
        // Without a cell: nothing happens.
        clickItem(1);
        QCOMPARE(w.form->GraMolGrid1()->Col(), 0);
        QVERIFY(w.form->frmTools()->Button("ToolsNewEditedLine")->isChecked());
        // An item with a cell moves the grid cursor to (5,7) and selects the select-object tool.
        clickItem(0);
        QCOMPARE(w.form->GraMolGrid1()->Col(), 5);
        QCOMPARE(w.form->GraMolGrid1()->Row(), 7);
        QVERIFY(w.form->frmTools()->Button("ToolsSelectObject")->isChecked());
    }

    void aChangedPaneBlinksUntilItsPageIsShown() {
        Window w;
        app::TPageTabBar* tabs = w.form->pgctMain()->Tabs();
        QVERIFY(w.form->OpenTask(w.runtime.file("butane-isomers.str")));
        const int errors = w.form->pgctMain()->indexOf(w.form->frmErrors()->parentWidget());
        // Highlighting starts the blink timer, and one tick turns the blink on. The tab is then
        // painted in the highlight colour, sampled 4 pixels below the tab's top at its centre.
        tabs->Highlight(errors);
        QVERIFY(tabs->Timer().isActive());
        tabs->Tick();
        QVERIFY(tabs->Blink());
        const QImage lit = tabs->grab().toImage();
        const QRect r = tabs->tabRect(errors);
        QCOMPARE(QColor(lit.pixel(r.center().x(), r.top() + 4)), app::TPageTabBar::kHighlightTab);
        // Showing the page clears the tab's tag to 0, and the next tick stops the timer.
        w.form->pgctMain()->setCurrentIndex(errors);
        QCOMPARE(tabs->Tag(errors), 0);
        tabs->Tick();
        QVERIFY(!tabs->Timer().isActive());
    }

    void modeSwitchShowsTheSolvingCommands() {
        Window w;
        // Before a problem is opened, the answer menu is hidden, close and hint are disabled, and
        // open is enabled with its fixed shortcuts and tooltip.
        QVERIFY(!w.form->AnswerMenu()->menuAction()->isVisible());
        QVERIFY(!w.action("btnClose")->isEnabled());
        QVERIFY(!w.action("btnHint")->isEnabled());
        QVERIFY(w.action("btnOpen")->isEnabled());
        QCOMPARE(w.action("miOpen")->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(w.action("miAnalyze")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(w.action("miClose")->shortcut(), QKeySequence(Qt::Key_F4));
        QCOMPARE(w.action("btnAnalyze")->toolTip(), QString("Analyze Answer"));
        // Opening a problem reverses those states and hides the left edit panel.
        QVERIFY(w.form->OpenTask(w.runtime.file("butane-isomers.str")));
        QVERIFY(w.form->AnswerMenu()->menuAction()->isVisible());
        QVERIFY(w.action("btnHint")->isEnabled());
        QVERIFY(!w.action("btnOpen")->isEnabled());
        QCOMPARE(w.form->pgctMain()->tabText(0), QString("Answer Editor"));
        QVERIFY(!w.form->LeftEditPanel()->isVisible());
        // The animation speed reaches the adapter.
        w.form->cmbTemp()->setCurrentText("-16x");
        QCOMPARE(w.form->Adapter().AnimationSpeed, 16.0);
    }

    void fontsComeFromTheRuntimeFolder() {
        test::TempDir empty;
        // From an empty folder, the call returns the file of the first listed font. From the
        // runtime copy, which holds every font, it returns an empty string.
        QCOMPARE(app::AddProgramFonts(QString::fromStdString(empty.path().string())),
                 QString(app::ProgramFonts().front().file));
        RuntimeCopy runtime;
        QCOMPARE(app::AddProgramFonts(runtime.folder()), QString());
    }

    // The program started from another folder with a problem named on the
    // command line: it opens it and keeps its files in its own folder.
    void theProgramStartsFromAnyFolder() {
        RuntimeCopy runtime;
        const std::filesystem::path program = runtime.path() / "vexlon";
        // The built program is copied into the runtime copy, and the problem is also placed in
        // another folder that serves as the working directory. This checks that the program finds
        // its files next to itself rather than in the current folder.
        std::filesystem::copy_file(VEXLON_PROGRAM, program);
        test::TempDir elsewhere;
        std::filesystem::copy_file(runtime.path() / "butane-isomers.str", elsewhere / "butane-isomers.str");
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(elsewhere.path().string()));
        // Config and data locations are redirected under the temporary folder, and the offscreen
        // platform is used, so the child process needs no display and leaves no settings behind.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((elsewhere / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((elsewhere / "data").string()));
        p.setProcessEnvironment(env);
        // The problem is given by its full path in the runtime folder, and the program is asked to
        // quit once its window is shown.
        p.start(QString::fromStdString(program.string()),
                {"--no-splash", "--quit-when-shown", QString::fromStdString(runtime.path().string()) + "/butane-isomers.str"});
        // The wait allows up to 60 seconds. A clean start exits with 0 and leaves its log,
        // atom.stu and guilib.dll in its own folder, with no log in the working folder.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(std::filesystem::exists(runtime.path() / "GraMol.log"));
        QVERIFY(std::filesystem::exists(runtime.path() / "atom.stu"));
        QVERIFY(std::filesystem::exists(runtime.path() / "guilib.dll"));
        QVERIFY(!std::filesystem::exists(elsewhere / "GraMol.log"));

        // An unknown option ends the program with exit code 2.
        p.start(QString::fromStdString(program.string()), {"--bogus"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }
};

// The test class is declared in this .cpp, so its moc output is included here after QTEST_MAIN
// builds main().
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
