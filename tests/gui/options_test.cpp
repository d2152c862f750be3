// The options and look dialogs, their settings, the text look they give the
// editors and the panes' places in the main window, on the offscreen
// platform with the settings in a temporary folder.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "app/pane_placement.h"
#include "grid/widgets/gramol_grid.h"
#include "options/options_form.h"
#include "options/options_look.h"
#include "options/text_options.h"
#include "results/dm_results.h"
#include "text/widgets/conditions_frame.h"
#include "text/widgets/new_editor.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vexlon;
using options::TfrmOptions;
using options::TfrmOptionsLook;
using options::TPanePosition;
using test::MessageRecorder;

namespace {

// A music output that records what it is told.
class FakeMusic : public options::TMusicPorts {
public:
    // Keeps the names exactly as given; the dialog builds its port list from them, after its own
    // "No music" entry.
    explicit FakeMusic(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> PortNames() const override { return names_; }
    void SetPort(int port) override { port_ = port; }
    void SetInstrument(int program) override { instrument_ = program; }
    int CurrentPort() const override { return port_; }
    int CurrentInstrument() const override { return instrument_; }

private:
    std::vector<std::string> names_;
    // -2 is neither -1, the port the dialog gives for "No music", nor any index, so reading -1 or
    // an index proves the dialog called SetPort.
    int port_ = -2;
    int instrument_ = -2;
};

// Collects every item text in list order; an empty box gives an empty list.
QStringList items(const QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i) all << box->itemText(i);
    return all;
}

// Sizes are set in pixels, not points, so they compare directly with the pixelSize() the dialog
// and editors report, whatever the screen's resolution.
QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Rows (first, last) with dark ink between two columns.
std::pair<int, int> inkRows(const QImage& image, int x1, int x2) {
    // Both stay -1 when no pixel between the columns is darker than gray 128, so an empty strip
    // gives (-1, -1).
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, x1); x <= std::min(x2, image.width() - 1); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                // The first dark row found while scanning down is the top of the ink.
                if (first < 0) first = y;
                // The break below ends the scan of this row at its first dark pixel, so each row
                // is tested once and the last one seen is the bottom.
                last = y;
                break;
            }
    // For example, a glyph inked from row 20 to row 35 in the strip gives (20, 35).
    return {first, last};
}

// Paints the widget's current look into an image of its own size, so the ink rows of a line of
// text can be measured.
QImage render(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    w.render(&image);
    return image;
}

} // namespace

// Every slot starts from empty settings kept in a temporary folder, so what one test stores with
// OK never becomes another test's start.
class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    // Points the settings at the temporary folder once, before any slot; QVERIFY stops the run if
    // the folder could not be made.
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        test::KeepSettingsIn(settingsDir_.path());
    }
    // Runs before each slot, clearing what an earlier slot's OK wrote.
    void init() { QSettings().clear(); }

    // A dialog made without a music output offers only "No music" and reports -1 as its port.
    void optionsStartWithTheirDefaults() {
        TfrmOptions d;
        QCOMPARE(d.windowTitle(), QString("Vexlon Options"));
        QCOMPARE(items(d.cmbMidiPort()), QStringList{"No music"});
        QCOMPARE(d.MidiPort(), -1);
        // The 128 General MIDI programs, each text led by its own number, so an item's index is
        // its program number (40 is Violin).
        QCOMPARE(d.cmbInstrument()->count(), 128);
        QCOMPARE(d.cmbInstrument()->currentText(), QString("0=Acoustic Grand Piano"));
        QCOMPARE(d.cmbInstrument()->itemText(40), QString("40=Violin"));
        QCOMPARE(d.cmbInstrument()->itemText(127), QString("127=Gunshot"));
        QCOMPARE(d.EditorFont().family(), QString("Courier New"));
        QCOMPARE(d.EditorFont().pixelSize(), 15);
        QVERIFY(d.EditorFont().bold());
        QCOMPARE(d.IndexFont().pixelSize(), 11);
        QVERIFY(!d.IndexFont().bold());
        // The read-only edit box shows FontText of the editor font; the font is changed only
        // through its button.
        QCOMPARE(d.edtEditorFont()->text(), TfrmOptions::FontText(d.EditorFont()));
        QVERIFY(d.edtEditorFont()->text().startsWith("Courier New:"));
        QVERIFY(d.edtEditorFont()->isReadOnly());
        // Pixels to middle starts at 5 and may go from -25 up to 25.
        QCOMPARE(d.spinPixels()->value(), 5);
        QCOMPARE(d.spinPixels()->minimum(), -25);
        QCOMPARE(d.spinPixels()->maximum(), 25);
        QVERIFY(d.dirResultsForTeacher()->text().isEmpty());
        // Nothing is written until OK.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    // Options accepted with OK are written to the settings and read back by the next dialog, which
    // also tells the music output its stored port and instrument.
    void okKeepsTheOptionsForTheNextDialog() {
        QTemporaryDir results;
        // With two outputs the port list has three items: "No music", then these two, so an item's
        // index is the output's index plus one.
        FakeMusic music({"Midi Through Port-0", "Built-in synthesizer"});
        {
            TfrmOptions d(&music);
            d.dirResultsForTeacher()->setText(results.path());
            // Item 2 is the second output, the built-in synthesizer, which is output index 1.
            d.cmbMidiPort()->setCurrentIndex(2);
            d.cmbInstrument()->setCurrentIndex(40);
            d.spinPixels()->setValue(-3);
            // Replacing ChooseFont keeps a real font dialog from opening; the title tells which
            // button asked, giving a bold 20-pixel font for the editor and a 9-pixel one for the
            // index.
            d.ChooseFont = [](const QFont&, const QString& title) -> std::optional<QFont> {
                return title == "Editor Font" ? pixelFont("DejaVu Sans", 20, true) : pixelFont("DejaVu Serif", 9);
            };
            d.btnEditorFont()->click();
            d.btnIndexFont()->click();
            // The edit box already shows the new editor font before OK is pressed.
            QCOMPARE(d.edtEditorFont()->text(), TfrmOptions::FontText(pixelFont("DejaVu Sans", 20)));
            d.btnOK()->click();
            // OK with an existing results folder accepts the dialog.
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // Written to the INI file under the program's names.
        QSettings settings;
        // The file exists only after OK and lies in the test's folder, which shows the settings
        // were kept away from the user's own.
        QVERIFY(QFileInfo(settings.fileName()).isFile());
        QVERIFY(settings.fileName().startsWith(settingsDir_.path()));
        QCOMPARE(settings.value("TfrmOptions/cmbInstrument.ItemIndex").toInt(), 40);
        QCOMPARE(settings.value("Results/ResultsDirectory").toString(), results.path());

        // A fresh output, so what it reports below can only come from the second dialog.
        FakeMusic again({"Midi Through Port-0", "Built-in synthesizer"});
        TfrmOptions d(&again);
        QCOMPARE(d.ResultsDirectory(), results.path());
        // The stored port comes back as item 2 when the same list is offered.
        QCOMPARE(d.cmbMidiPort()->currentIndex(), 2);
        QCOMPARE(d.cmbInstrument()->currentIndex(), 40);
        QCOMPARE(d.spinPixels()->value(), -3);
        QCOMPARE(d.EditorFont().family(), QString("DejaVu Sans"));
        QCOMPARE(d.EditorFont().pixelSize(), 20);
        QVERIFY(d.EditorFont().bold());
        QCOMPARE(d.IndexFont().family(), QString("DejaVu Serif"));
        // The music output is told the stored choice at once.
        QCOMPARE(again.CurrentPort(), 1);
        // The output gets port 1 (item 2 minus one) and instrument 40 while the dialog is being
        // built, before it is shown.
        QCOMPARE(again.CurrentInstrument(), 40);
    }

    // The stored port is looked up again by its name, the built-in synthesizer, so it is found at
    // its new place when the list changes, and no music is chosen when the name is gone.
    void portIsFoundByNameWhenTheListChanges() {
        {
            FakeMusic music({"USB Keyboard", "Built-in synthesizer"});
            TfrmOptions d(&music);
            d.cmbMidiPort()->setCurrentIndex(2);
            d.btnOK()->click();
        }
        // shown is the item expected to be chosen; the output must be told shown - 1, so 0 means
        // "No music" and -1.
        const struct {
            std::vector<std::string> ports;
            int shown;
        } cases[] = {
            {{"Built-in synthesizer"}, 1},                       // the keyboard was unplugged
            {{"USB Keyboard", "Other", "Built-in synthesizer"}, 3}, // a device came in between
            {{"USB Keyboard"}, 0},                               // the synthesizer is gone: no music
            {{}, 0},
        };
        // Each case builds a new output and a new dialog from the same stored choice.
        for (const auto& c : cases) {
            FakeMusic music(c.ports);
            TfrmOptions d(&music);
            // One item more than the outputs, for "No music"; an empty list leaves only that item.
            QCOMPARE(d.cmbMidiPort()->count(), int(c.ports.size()) + 1);
            QCOMPARE(d.cmbMidiPort()->currentIndex(), c.shown);
            // For example, with three outputs the synthesizer is third, item 3, and the output is
            // told port 2.
            QCOMPARE(music.CurrentPort(), c.shown - 1);
        }
    }

    // Cancel puts back what was last accepted: the lists, the values, and the port and instrument
    // already sent to the output.
    void cancelGivesTheMusicBackItsStoredPortAndInstrument() {
        FakeMusic music({"Port A", "Port B"});
        TfrmOptions d(&music);
        // Item 1 is "Port A", output index 0.
        d.cmbMidiPort()->setCurrentIndex(1);
        d.cmbInstrument()->setCurrentIndex(5);
        // The dialog stays alive after OK and is used again below, so this OK sets the values that
        // Cancel returns to.
        d.btnOK()->click();

        // A choice plays at once, before OK.
        d.cmbMidiPort()->setCurrentIndex(2);
        // Choosing item 2 sends port 1 to the output at once, while the dialog is still open.
        QCOMPARE(music.CurrentPort(), 1);
        d.cmbInstrument()->setCurrentIndex(73);
        QCOMPARE(music.CurrentInstrument(), 73);
        d.spinPixels()->setValue(12);
        d.dirResultsForTeacher()->setText("/somewhere/else");
        d.ChooseFont = [](const QFont&, const QString&) { return std::optional<QFont>(pixelFont("DejaVu Sans", 30)); };
        d.btnEditorFont()->click();
        // None of these changes were accepted, so each goes back to what was stored: port item 1,
        // instrument 5, pixels 5, no results folder, the 15-pixel default font.
        d.btnCancel()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.cmbMidiPort()->currentIndex(), 1);
        QCOMPARE(d.cmbInstrument()->currentIndex(), 5);
        // The output is told the stored port again, 0, and not just left at 1.
        QCOMPARE(music.CurrentPort(), 0);
        QCOMPARE(music.CurrentInstrument(), 5);
        QCOMPARE(d.spinPixels()->value(), 5);
        QVERIFY(d.ResultsDirectory().isEmpty());
        QCOMPARE(d.EditorFont().pixelSize(), 15);
        QCOMPARE(d.edtEditorFont()->text(), TfrmOptions::FontText(options::DefaultEditorFont()));
    }

    // A results folder that does not exist is named in one message, the dialog stays open and
    // nothing about results is written.
    void aMissingResultsDirectoryIsRefused() {
        MessageRecorder messages;
        TfrmOptions d;
        // Shown, so that staying visible after OK can be checked.
        d.show();
        d.dirResultsForTeacher()->setText("/no/such/folder/for/results");
        d.btnOK()->click();
        QCOMPARE(messages.messages.size(), size_t(1));
        QVERIFY(messages.texts().first().contains("/no/such/folder/for/results"));
        QVERIFY(d.isVisible());
        QVERIFY(!QSettings().contains("Results/ResultsDirectory"));
    }

    // Two panes may not share the Up, Down or Right side; a click that would make them share is
    // undone with a message, while both may be Separate.
    void lookStartsRightAndDownAndRefusesASharedSide() {
        MessageRecorder messages;
        TfrmOptionsLook d;
        QCOMPARE(d.windowTitle(), QString("Customize Look"));
        QCOMPARE(d.ProblemPosition(), TPanePosition::Right);
        QCOMPARE(d.ErrorsPosition(), TPanePosition::Down);

        // Up for the errors is allowed, since the problem is on the right.
        d.frmErrorsPos()->rbUp()->click();
        QCOMPARE(d.ErrorsPosition(), TPanePosition::Up);
        QVERIFY(messages.messages.empty());
        // Up for both: the click is undone, the other column stays.
        d.frmProblemPos()->rbUp()->click();
        QCOMPARE(messages.messages.size(), size_t(1));
        // The message names the side in quotes.
        QVERIFY(messages.texts().first().contains("\"Up\""));
        QCOMPARE(d.ProblemPosition(), TPanePosition::Right);
        QVERIFY(d.frmProblemPos()->rbRight()->isChecked());
        QVERIFY(!d.frmProblemPos()->rbUp()->isChecked());
        QCOMPARE(d.ErrorsPosition(), TPanePosition::Up);
        // Pages of their own may be shared.
        d.frmProblemPos()->rbSeparate()->click();
        d.frmErrorsPos()->rbSeparate()->click();
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(d.ProblemPosition(), TPanePosition::Separate);
        QCOMPARE(d.ErrorsPosition(), TPanePosition::Separate);
        d.btnOK()->click();
        // The keys are the dialog's name followed by the position frame's name, one Checked value
        // for each radio button.
        QVERIFY(QSettings().value("TfrmOptionsLookfrmProblemPos/rbSeparate.Checked").toBool());
        QVERIFY(!QSettings().value("TfrmOptionsLookfrmErrorsPos/rbDown.Checked").toBool());

        // A new dialog reads the positions stored by OK.
        TfrmOptionsLook again;
        QCOMPARE(again.ProblemPosition(), TPanePosition::Separate);
        QCOMPARE(again.ErrorsPosition(), TPanePosition::Separate);
        again.frmErrorsPos()->rbDown()->click();
        again.btnCancel()->click();
        // Cancel undoes the Down clicked after opening, leaving the stored Separate.
        QCOMPARE(again.ErrorsPosition(), TPanePosition::Separate);
    }

    // Positions stored on one shared side are not used; the dialog falls back to Right for the
    // problem and Down for the errors.
    void aStoredClashGivesTheDefaults() {
        QSettings settings;
        options::WritePosition(settings, options::kProblemFrame, TPanePosition::Down);
        options::WritePosition(settings, options::kErrorsFrame, TPanePosition::Down);
        TfrmOptionsLook d;
        QCOMPARE(d.ProblemPosition(), TPanePosition::Right);
        QCOMPARE(d.ErrorsPosition(), TPanePosition::Down);
    }

    // The editor takes the fonts and the pixels to middle from a text look.
    void theTextLookReachesTheEditor() {
        text::TNewEditor e;
        e.resize(300, 80);
        // A line of x's with the bytes 24 and 25 in it; the cell width is taken before any look so
        // the larger font can be checked against it.
        e.LoadLines({std::string{'x', 24, 'x', 'x', 25, 'x'}});
        const int narrowCell = e.CellWidth();
        // The editor font, the index font and a pixels-to-middle of 0.
        options::TTextLook look{pixelFont("DejaVu Sans Mono", 24, true), pixelFont("DejaVu Sans Mono", 12), 0};
        options::ApplyTextLook(e, look);
        QCOMPARE(e.font().pixelSize(), 24);
        QVERIFY(e.font().bold());
        QCOMPARE(e.IndexFont().pixelSize(), 12);
        // A bold 24-pixel font makes wider cells than the editor's starting font.
        QVERIFY(e.CellWidth() > narrowCell);
        // The raised and lowered characters move apart as the pixels to
        // middle grow.
        const int w = e.CellWidth();
        // Applies the look with the given pixels, renders the editor and measures the ink of the
        // second and the fourth cell, after a left offset of 3 pixels, each strip one pixel inside
        // its cell so a neighbour's ink is not counted.
        auto rows = [&](int pixels) {
            look.pixelsToMiddle = pixels;
            options::ApplyTextLook(e, look);
            const QImage image = render(e);
            return std::pair{inkRows(image, 3 + w + 1, 3 + 2 * w - 1), inkRows(image, 3 + 3 * w + 1, 3 + 4 * w - 1)};
        };
        const auto [raisedAt0, loweredAt0] = rows(0);
        const auto [raisedAt8, loweredAt8] = rows(8);
        // With 8 pixels the raised character's top moves up by exactly 8 rows; for example, from
        // row 20 to row 12.
        QCOMPARE(raisedAt8.first, raisedAt0.first - 8);
        QCOMPARE(loweredAt8.first, loweredAt0.first + 8);
    }

    void okInTheWindowRestylesThePanesAndSetsTheResultsDirectory() {
        test::RuntimeCopy runtime;
        QTemporaryDir outgoing;
        // The callback given returns true for any string.
        results::TDMResults results(runtime.path(), results::ResultsSettings{}, [](const std::string&) { return true; });
        results.OpenDatabase();
        app::TGrAMolForm form(runtime.folder());
        // The window gets a pointer to the results object and is handed nullptr again at the end.
        form.SetResults(&results);
        text::TNewEditor* paneText = form.frmCondit()->GridAndTextObject1()->Editor();
        // At start: the stored (here the default) editor font.
        QCOMPARE(paneText->font().pixelSize(), 15);
        QCOMPARE(paneText->PixelsToMiddle(), 5);
        // The action must exist, or trigger below would dereference null.
        QVERIFY(form.Action("miOptionsGeneral"));
        form.frmOptions()->ChooseFont = [](const QFont&, const QString&) {
            return std::optional<QFont>(pixelFont("DejaVu Sans", 19));
        };
        // Queued before the trigger, the call runs from the event loop of the modal dialog the
        // action opens; the dialog as context object drops the call if the dialog is gone.
        QTimer::singleShot(0, form.frmOptions(), [&] {
            form.frmOptions()->btnEditorFont()->click();
            form.frmOptions()->spinPixels()->setValue(7);
            form.frmOptions()->dirResultsForTeacher()->setText(outgoing.path());
            form.frmOptions()->btnOK()->click();
        });
        form.Action("miOptionsGeneral")->trigger();
        // OK restyles the panes at once, the errors pane as well as the problem pane.
        QCOMPARE(paneText->font().pixelSize(), 19);
        QCOMPARE(paneText->PixelsToMiddle(), 7);
        QCOMPARE(form.frmErrors()->GridAndTextObject1()->Editor()->font().pixelSize(), 19);
        // The outgoing results file goes to the new directory.
        QCOMPARE(QString::fromStdString(results.Settings().resultsDirectory), outgoing.path());
        form.SetResults(nullptr);
    }

    // Each look choice moves the problem and errors panes into the window's right, up or down
    // container, or onto pages of their own whose tabs show only then.
    void panesGoWhereTheLookSays() {
        test::RuntimeCopy runtime;
        app::TGrAMolForm form(runtime.folder());
        form.resize(1000, 700);
        form.show();
        // Waiting until the window is on screen lets the containers get their real sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.OpenTask(runtime.file("butane-isomers.str")));
        app::TPanePlacement* placement = form.PanePlacement();
        app::TPageControl* pages = form.pgctMain();
        // The tab index is found from the page widget's object name.
        auto tabShown = [&](const char* page) {
            return pages->isTabVisible(pages->indexOf(form.findChild<QWidget*>(page)));
        };
        auto containerOf = [](QWidget* pane) { return pane->parentWidget()->objectName(); };
        // Defaults: the problem to the right, the errors below.
        QCOMPARE(containerOf(form.frmCondit()), QString("pnlRight"));
        QCOMPARE(containerOf(form.frmErrors()), QString("pnlDown"));
        QVERIFY(!tabShown("pageProblem"));
        QVERIFY(!tabShown("pageErrors"));
        QVERIFY(placement->Container(TPanePosition::Right)->isVisible());
        QVERIFY(!placement->Container(TPanePosition::Up)->isVisible());
        // A right container opened for the first time is wide enough for a
        // line of the problem's text, or two thirds of the width.
        QTRY_VERIFY(placement->Container(TPanePosition::Right)->width() > app::TPanePlacement::kDefaultSize);
        QVERIFY(placement->Container(TPanePosition::Right)->width() <= app::TPanePlacement::kDefaultRightSize);
        // Analyze from another page shows the answer page, where the reply is.
        pages->setCurrentWidget(form.pageConstants());
        form.Analyze();
        // Page 0 is the answer page.
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(form.frmErrors()->isVisible());

        const struct {
            TPanePosition problem, errors;
        } cases[] = {
            {TPanePosition::Up, TPanePosition::Separate},
            {TPanePosition::Separate, TPanePosition::Right},
            {TPanePosition::Down, TPanePosition::Up},
            {TPanePosition::Separate, TPanePosition::Separate},
        };
        // Each case opens the look dialog again, sets both positions in it and accepts.
        for (const auto& c : cases) {
            QTimer::singleShot(0, form.frmOptionsLook(), [&] {
                form.frmOptionsLook()->frmProblemPos()->SetPosition(c.problem);
                form.frmOptionsLook()->frmErrorsPos()->SetPosition(c.errors);
                form.frmOptionsLook()->btnOK()->click();
            });
            form.Action("miOptionsLook")->trigger();
            for (const auto& [pane, position, page] : {std::tuple{form.frmCondit(), c.problem, "pageProblem"},
                                                        std::tuple{form.frmErrors(), c.errors, "pageErrors"}}) {
                // Where Container gives no widget, as the cases expect for Separate, the pane must
                // be on its own page with the page's tab shown.
                QWidget* container = placement->Container(position);
                QCOMPARE(pane->parentWidget(), container ? container : form.findChild<QWidget*>(page));
                QCOMPARE(tabShown(page), container == nullptr);
                if (container) QVERIFY(container->isVisible());
            }
        }
        // Closing the problem puts both panes back on their hidden pages.
        form.CloseProblem();
        QVERIFY(!tabShown("pageProblem"));
        QVERIFY(!tabShown("pageErrors"));
        for (auto p : {TPanePosition::Up, TPanePosition::Down, TPanePosition::Right})
            QVERIFY(!placement->Container(p)->isVisible());
    }

    void splittersLeaveTheAnswerGrid100Pixels() {
        QSettings settings;
        options::WriteLook(settings, {TPanePosition::Up, TPanePosition::Right});
        // The sizes kept from the last run: up, down, right.
        settings.setValue("MainWindow/PaneSizes", "120,300,350");
        // Written out to the file before the window reads its settings.
        settings.sync();
        test::RuntimeCopy runtime;
        app::TGrAMolForm form(runtime.folder());
        form.resize(900, 650);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.OpenTask(runtime.file("butane-isomers.str")));
        app::TPanePlacement* placement = form.PanePlacement();
        QWidget* grid = form.GraMolGrid1();
        // The stored right size, 350, is used once the layout settles.
        QTRY_COMPARE(placement->Container(TPanePosition::Right)->width(), 350);
        QCOMPARE(placement->Container(TPanePosition::Up)->height(), 120);
        // Pulled as far as they go, the splitters stop at 100 pixels of grid.
        placement->Splitter(TPanePosition::Right)->setSizes({0, 5000});
        placement->Splitter(TPanePosition::Up)->setSizes({5000, 0, 0});
        // Lets the splitter sizes reach the widgets before they are measured.
        QCoreApplication::processEvents();
        // On failure the message gives the grid's actual width.
        QVERIFY2(grid->width() >= 100, qPrintable(QString::number(grid->width())));
        QVERIFY2(grid->height() >= 100, qPrintable(QString::number(grid->height())));
        // A smaller window takes from the panes, not below the grid's 100.
        form.resize(form.minimumSize());
        QCoreApplication::processEvents();
        QVERIFY(grid->width() >= 100);
        QVERIFY(grid->height() >= 100);
    }

private:
    // Lives as long as the test object, so the settings folder stays for every slot.
    QTemporaryDir settingsDir_;
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
