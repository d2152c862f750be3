// One Analyze step in the main window: the answer file written from the
// answer grid, judged, the errors pane filled and painted offscreen.
#include "app/main_window.h"
#include "authoring/builder.h"
#include "authoring/problem_source.h"
#include "grid/widgets/gramol_grid.h"
#include "text/widgets/conditions_frame.h"
#include "test_util.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

using namespace vexlon;

namespace {

// Each iteration times one Analyze and the grab of the errors pane into an image.
void BM_AnalyzeStep(benchmark::State& state) {
    test::TempDir folder;
    // The library and task file are copied into a temporary folder, so the form opens and writes
    // the copies.
    for (const char* name : {"SYSTEM.BIB", "butane-isomers.str"})
        std::filesystem::copy_file(std::filesystem::path(VEXLON_RUNTIME_SOURCE) / name, folder / name);
    // The problem source is read only to take the drawing of one of its listed answers.
    std::ifstream in(std::string(VEXLON_PROBLEM_SOURCES) + "/butane-isomers.vxp", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<authoring::SourceError> errors;
    const authoring::ProblemSource source = authoring::ParseProblemSource(s.str(), errors);

    app::TGrAMolForm form(QString::fromStdString(folder.path().string()));
    form.resize(1000, 700);
    form.show();
    // If the task cannot be opened, the benchmark ends with an error before any timing.
    if (!form.OpenTask(QString::fromStdString((folder / "butane-isomers.str").string()))) {
        state.SkipWithError("the problem did not open");
        return;
    }
    // A foreseen wrong answer keeps the problem going step after step.
    authoring::PlaceDrawing(form.GraMolGrid1()->Model(), source.answer("cyclobutane")->drawing);
    for (auto _ : state) {
        form.Analyze();
        QImage painted = form.frmErrors()->grab().toImage();
        benchmark::DoNotOptimize(painted.constBits());
    }
    // The wrong count is read once, after all iterations.
    state.counters["wrong"] = form.Adapter().WrongCount();
}
BENCHMARK(BM_AnalyzeStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication is constructed, so the benchmark runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
