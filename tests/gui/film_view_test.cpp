// A shipped film played by the dialog run into the errors pane of the
// window, sped down while it plays, and stopped by a page change.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "authoring/builder.h"
#include "authoring/problem_source.h"
#include "grid/grid_model.h"
#include "grid/widgets/gramol_grid.h"
#include "text/widgets/conditions_frame.h"
#include "text/widgets/grid_and_text.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

using namespace vexlon;

namespace {

bool gridHas(grid::GridModel& m, char symbol) {
    for (int r = 0; r <= grid::kLastCell; ++r)
        for (int c = 0; c <= grid::kLastCell; ++c)
            if (m.GetSymbol(c, r) == uint8_t(symbol)) return true;
    return false;
}

} // namespace

class FilmViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aPageChangeStopsTheFilmOfTheRightAnswer() {
        test::RuntimeCopy runtime;
        test::MessageRecorder boxes;
        app::TGrAMolForm form(runtime.folder());
        form.show();
        QVERIFY(form.OpenTask(runtime.file("markovnikov.str")));

        std::ifstream in(std::string(VEXLON_PROBLEM_SOURCES) + "/markovnikov.vxp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::vector<authoring::SourceError> errors;
        authoring::ProblemSource source = authoring::ParseProblemSource(s.str(), errors);
        grid::GridModel answer;
        authoring::PlaceDrawing(answer, source.answer("secondary")->drawing);
        const auto file = runtime.path() / "secondary.stu";
        answer.WriteAnswerFile(file, false, true);
        form.LoadAnswer(QString::fromStdString(file.string()));

        // Once the film's first picture is in the errors pane, the speed box
        // goes to "Slowest" (the film would now take hours) and the student
        // turns to another page.
        form.cmbTemp()->setCurrentText("+16x");
        // No fanfare after the right answer: the status bar keeps the film's notice.
        form.Engine().SoundOn = false;
        grid::GridModel& pane = form.frmErrors()->GridAndTextObject1()->Grid()->Model();
        bool sawPicture = false, animatingThen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (sawPicture || !gridHas(pane, 'B')) return;
            sawPicture = true;
            animatingThen = form.Adapter().Animating && form.isEnabled();
            form.cmbTemp()->setCurrentText("Slowest");
            // The constants page is a page wherever the panes are placed.
            form.pgctMain()->setCurrentWidget(form.pageConstants());
        });
        watch.start(2);
        form.Action("btnAnalyze")->trigger();
        watch.stop();

        QVERIFY(sawPicture);
        QVERIFY(animatingThen);
        QVERIFY(!form.Adapter().Animating);
        QVERIFY(!form.Films().Playing());
        QCOMPARE(form.PanelText(0), QString("Animation Finished."));
        // The film's picture is gone; the explanation stays.
        QVERIFY(!gridHas(pane, 'B'));
        QVERIFY(form.Adapter().Finished());
        QCOMPARE(form.PanelText(3), QString("Your Mark:1000"));
        QVERIFY(form.isEnabled());
    }
};

QTEST_MAIN(FilmViewTest)
#include "film_view_test.moc"
