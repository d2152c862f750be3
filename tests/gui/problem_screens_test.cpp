// Every screen of every shipped problem, shown in the window's panes: each
// problem is opened and walked along its solving paths by the problem
// runner, with two conditions frames as its conditions and errors panes.
// Set VEXLON_SCREENS to a folder to keep the screens as PNG files.
#include "app/task_adapter.h"
#include "authoring/check_runner.h"
#include "authoring/problem_source.h"
#include "grid/widgets/gramol_grid.h"
#include "test_util.h"
#include "text/widgets/conditions_frame.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cctype>
#include <fstream>
#include <sstream>

using namespace vexlon;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, and the
// parser then reports on that.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels that are not the pane's background in a band of rows.
int inkRows(const QImage& image, int top, int bottom) {
    // Counts the rows in [top, bottom), clamped to the image, that hold at least one pixel unlike
    // the top-left pixel, which is taken as the background. The inner loop breaks at the first
    // such pixel, so each row counts once. A band of 0 rows means nothing was drawn there.
    int rows = 0;
    const QRgb background = image.pixel(0, 0);
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                ++rows;
                break;
            }
    return rows;
}

} // namespace

class ProblemScreensTest : public QObject {
    Q_OBJECT
private slots:
    void everyScreenReadsAsWritten();
};

// Pairs each .vxp source with the built .str of the same stem in the runtime folder. It parses the
// source and runs each of its checks through RunCheck, with hooks that capture both panes after
// every shown screen.
void ProblemScreensTest::everyScreenReadsAsWritten() {
    const std::filesystem::path runtime = VEXLON_RUNTIME_DIR;
    const std::filesystem::path sources = VEXLON_PROBLEMS_DIR;
    QTemporaryDir scratch;
    const QString keep = qEnvironmentVariable("VEXLON_SCREENS");
    // With VEXLON_SCREENS unset, the PNGs go to the temporary folder, which is removed when
    // scratch leaves scope. mkpath creates a kept folder if it does not exist yet.
    const QDir out(keep.isEmpty() ? scratch.path() : keep);
    QDir().mkpath(out.path());

    int problems = 0, screens = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        // Only .vxp sources are problems; any other file in the folder is skipped.
        if (entry.path().extension() != ".vxp") continue;
        const std::string name = entry.path().stem().string();
        const std::filesystem::path task = runtime / (name + ".str");
        // The failure message names the missing built file, so a problem whose build is absent is
        // easy to find.
        QVERIFY2(std::filesystem::exists(task), task.string().c_str());
        std::vector<authoring::SourceError> errors;
        const authoring::ProblemSource source = authoring::ParseProblemSource(readFile(entry.path()), errors);
        // A source that parses with errors fails here. One with no checks fails on the next line,
        // since every problem must be walked at least once.
        QVERIFY2(errors.empty(), name.c_str());
        QVERIFY(!source.checks.empty());
        ++problems;
        for (size_t k = 0; k < source.checks.size(); ++k) {
            // The frames are fresh for each check, so nothing shown in one check's run can be seen
            // in the next check's screens.
            text::TfrmConditions conditions, problemErrors;
            conditions.resize(700, 500);
            problemErrors.resize(700, 500);
            // Only the conditions pane's grid gets size 1; the errors pane keeps its default.
            conditions.GridAndTextObject1()->Grid()->SetGridSize(1);
            // Fits one pane to its content and checks its layout, ink and stored lines, then saves
            // it as a PNG. `where` names the problem, check, screen line and pane in every failure
            // message.
            auto grab = [&](text::TfrmConditions& frame, const char* which, int line) {
                text::TGridAndTextObject* pane = frame.GridAndTextObject1();
                pane->FitToContent();
                const QSize size = pane->ContentSize();
                const QSize grid = pane->GridContentSize(), txt = pane->TextContentSize();
                // A pane with neither picture nor text, such as an errors pane with nothing to
                // show, is not a screen and is not counted.
                if (grid.isEmpty() && txt.isEmpty()) return;
                ++screens;
                const QString where = QString("%1 check %2 line %3 %4").arg(name.c_str()).arg(k).arg(line).arg(which);
                // The picture above its text, and nothing outside the pane.
                if (!grid.isEmpty() && !txt.isEmpty())
                    QVERIFY2(pane->TextOrigin().y() >= pane->GridOrigin().y() + grid.height() + 10, qPrintable(where));
                // Every part must end inside the content size, or FitToContent has clipped it.
                QVERIFY2(pane->TextOrigin().y() + txt.height() <= size.height(), qPrintable(where));
                QVERIFY2(pane->GridOrigin().x() + grid.width() <= size.width(), qPrintable(where));
                QVERIFY2(pane->TextOrigin().x() + txt.width() <= size.width(), qPrintable(where));
                // RGB32 gives plain QRgb values, so inkRows compares pixels the same way whatever
                // format grab returns.
                const QImage image = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The grabbed picture must be exactly the content size, which holds only if
                // FitToContent resized the pane.
                QCOMPARE(image.size(), size);
                // Each non-empty part must leave ink in its own band. The grid band spans the
                // grid's height; the text band runs from the text origin to the pane's bottom.
                if (!grid.isEmpty())
                    QVERIFY2(inkRows(image, pane->GridOrigin().y(), pane->GridOrigin().y() + grid.height()) > 0,
                             qPrintable(where));
                if (!txt.isEmpty())
                    QVERIFY2(inkRows(image, pane->TextOrigin().y(), size.height()) > 0, qPrintable(where));
                // Source comments stay out of texts, and a number is raised
                // or lowered as a whole.
                for (const std::string& l : pane->Editor()->StoredLines()) {
                    // rfind with position 0 only tests whether the line starts with "# ".
                    QVERIFY2(l.rfind("# ", 0) != 0, qPrintable(where + ": " + QString::fromStdString(l)));
                    // Codes 24 and 25 are the editor's raise and lower markers (kUp and kDown in
                    // the text panes test). A marker followed directly by two digits fails the
                    // check. The bound i + 2 < size keeps l[i + 2] in range, so markers in a
                    // line's last two places are not examined.
                    for (size_t i = 0; i + 2 < l.size(); ++i)
                        if (l[i] == 24 || l[i] == 25)
                            QVERIFY2(!(std::isdigit(static_cast<unsigned char>(l[i + 1])) &&
                                       std::isdigit(static_cast<unsigned char>(l[i + 2]))),
                                     qPrintable(where + ": " + QString::fromStdString(l)));
                }
                // The line number is zero-padded to three digits so the files of one check sort in
                // screen order, for example "name-0-007-problem.png".
                const QString file = QString("%1-%2-%3-%4.png").arg(name.c_str()).arg(k).arg(line, 3, 10, QChar('0')).arg(which);
                QVERIFY(image.save(out.filePath(file)));
            };
            authoring::CheckHooks hooks;
            // Hands the two frames to the adapter as its conditions and errors panes before the
            // check runs.
            hooks.wire = [&](app::TTaskAdapter& adapter) {
                adapter.SetConditionsPane(&conditions);
                adapter.SetErrorsPane(&problemErrors);
            };
            // Both panes are captured on every shown screen, so one screen adds up to two
            // pictures.
            hooks.shown = [&](int line) {
                grab(conditions, "problem", line);
                grab(problemErrors, "errors", line);
            };
            // Each check runs in its own scratch folder.
            test::TempDir work;
            const authoring::CheckResult result =
                authoring::RunCheck(source, source.checks[k], task, runtime / "SYSTEM.BIB", work.path(), hooks);
            QVERIFY2(result.opened, name.c_str());
            // A check with an expectation must pass it. One without an expectation only has to
            // open.
            QVERIFY2(result.passed(source.checks[k]) || !source.checks[k].hasExpectation, name.c_str());
        }
    }
    // At least eight shipped problems must be found.
    QVERIFY(problems >= 8);
    // On average more than two pictures per problem; for example, 8 problems need at least 17
    // screens.
    QVERIFY(screens > problems * 2);
    // The count is reported only when the pictures are kept.
    if (!keep.isEmpty()) qInfo("%d screens of %d problems in %s", screens, problems, qPrintable(out.path()));
}

QTEST_MAIN(ProblemScreensTest)
#include "problem_screens_test.moc"
