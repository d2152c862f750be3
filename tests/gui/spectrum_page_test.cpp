// The Spectrum page: a problem run to its spectrum vertices shows them there,
// drawn from the recorded pictures of the spectrum views.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "authoring/builder.h"
#include "authoring/problem_source.h"
#include "spectra/picture_surface.h"
#include "spectra/widgets/spectrum_page.h"
#include "window_fixture.h"

#include <QtTest>

#include <fstream>
#include <sstream>

using namespace vexlon;

namespace {

// Columns and rows holding anything but white.
QRect inkBox(const QImage& image) {
    // Joins a 1×1 rect for each non-white pixel, so the box bounds all ink. The mask drops the
    // alpha byte. An all-white image gives an empty QRect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
}

// The ethyl acetate problem built into the runtime copy.
void buildProblem(const test::RuntimeCopy& runtime) {
    // Parses the spectra problem and builds it as ester.str in the runtime copy, using the copy's
    // SYSTEM.BIB. A failing QVERIFY returns from this helper only; the test is already marked
    // failed.
    std::ifstream in(VEXLON_SPECTRA_PROBLEM, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<authoring::SourceError> errors;
    authoring::ProblemSource source = authoring::ParseProblemSource(text.str(), errors);
    QVERIFY(errors.empty());
    storage::EngineState state(runtime.path());
    state.SystemLibraryPath = runtime.path() / "SYSTEM.BIB";
    QVERIFY(authoring::BuildProblem(state, source, runtime.path() / "ester.str", errors));
}

} // namespace

class SpectrumPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theSurfaceRecordsAndRefreshesOncePaused() {
        // The surface records lines into a picture and calls onRefresh later, once recording
        // pauses. The callback clears the changed flag so the test can see that it ran.
        spectra::PictureSurface surface;
        int refreshes = 0;
        surface.onRefresh = [&] {
            ++refreshes;
            surface.clearChanged();
        };
        surface.ColouredLine(17, 10, 10, 110, 10); // an unknown colour number draws green
        surface.ColouredLine(15, 10, 20, 110, 60);
        // The device box is 1.5 times the logical points: x from 10 to 110 becomes 15 to 165, and
        // y from 10 to 60 becomes 15 to 90.
        QCOMPARE(surface.deviceBox(), QRect(QPoint(15, 15), QPoint(165, 90)));
        // No refresh happens during recording. QTRY_COMPARE spins the event loop until exactly one
        // arrives.
        QCOMPARE(refreshes, 0);
        QTRY_COMPARE(refreshes, 1);
        QVERIFY(!surface.changed());
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.drawPicture(0, 0, surface.picture());
        }
        // The first line, logical y 10, lies at device y 15 and is drawn green.
        QCOMPARE(image.pixelColor(90, 15), QColor(0, 128, 0));
        // Recording goes on on top of what was recorded.
        surface.ColouredLine(1, 10, 70, 110, 70);
        {
            QPainter p(&image);
            p.drawPicture(0, 0, surface.picture());
        }
        QCOMPARE(image.pixelColor(90, 15), QColor(0, 128, 0));
        QCOMPARE(image.pixelColor(90, 105), QColor(0, 0, 128));
    }

    // Two runs: answering yes to both "Show Spectr?" boxes gives 5 views, answering no gives 3.
    void aRunShowsItsSpectraOnTheSpectrumPage() {
        test::RuntimeCopy runtime;
        buildProblem(runtime);
        for (bool showCurves : {true, false}) {
            app::TGrAMolForm form(runtime.folder());
            form.resize(1000, 700);
            form.show();
            auto* page = form.findChild<spectra::TSpectrumPage*>(QStringLiteral("pageSpectrum"));
            QVERIFY(page);
            app::TPageControl* pages = form.pgctMain();
            const int index = pages->indexOf(page);
            // The tab is hidden until a problem with spectra opens.
            QVERIFY(!pages->isTabVisible(index));
            {
                test::MessageRecorder boxes(showCurves); // "Show Spectr?" before IR and UV
                QVERIFY(form.OpenTask(runtime.file("ester.str")));
                QCOMPARE(boxes.texts().count(QStringLiteral("Show Spectr?")), 2);
            }
            QVERIFY(pages->isTabVisible(index));
            QCOMPARE(pages->tabText(index), QStringLiteral("Spectrum"));
            QCOMPARE(page->Count(), showCurves ? 5 : 3);
            // The page calls for attention while another one is looked at.
            QVERIFY(pages->currentWidget() != page);
            // A tag above zero marks the tab for attention while another page is current. Each
            // Tick flips Blink, and the page's highlight follows it.
            QVERIFY(pages->Tabs()->Tag(index) > 0);
            pages->Tabs()->Tick();
            QCOMPARE(page->Highlighted(), pages->Tabs()->Blink());

            pages->setCurrentWidget(page);
            // Showing the page clears its tag.
            QCOMPARE(pages->Tabs()->Tag(index), 0);
            page->Tabs()->setCurrentIndex(0);
            QCOMPARE(page->CurrentCaption(), QString::fromUtf8("¹H NMR spectrum H"));
            // Drawn to fit the page at any size, its proportions kept.
            QRect sizes[2];
            // The window goes from 800×600 to 1400×1000. The ink box must grow by more than a
            // quarter in width, and its width-to-height ratio must change by less than 0.05.
            for (int k = 0; k < 2; ++k) {
                form.resize(k == 0 ? 800 : 1400, k == 0 ? 600 : 1000);
                QApplication::processEvents();
                const QImage shot = page->Canvas()->grab().toImage();
                sizes[k] = inkBox(shot);
                QVERIFY(!sizes[k].isEmpty());
            }
            QVERIFY(sizes[1].width() > sizes[0].width() * 5 / 4);
            const double ratio0 = double(sizes[0].width()) / sizes[0].height();
            const double ratio1 = double(sizes[1].width()) / sizes[1].height();
            QVERIFY(std::abs(ratio0 - ratio1) < 0.05);

            const QString png = runtime.file("spectrum.png");
            QVERIFY(page->SavePng(png));
            QImage saved(png);
            // The PNG is twice the current view's box size.
            QCOMPARE(saved.size(), (QSizeF(page->Current()->box.size()) * 2).toSize());

            // Closing the problem hides the tab and empties the page.
            form.CloseProblem();
            QVERIFY(!pages->isTabVisible(index));
            QCOMPARE(page->Count(), 0);
        }
    }
};

QTEST_MAIN(SpectrumPageTest)
#include "spectrum_page_test.moc"
