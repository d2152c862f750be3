// The window's music interface: it starts on the built-in synthesizer, and
// its waits keep handling the window's events.
#include "app/main_window.h"
#include "music/window_music.h"
#include "options/options_form.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vexlon;

namespace {

struct Outputs : music::MidiOutputs {
    QStringList log;
    std::vector<std::string> Names() override { return {"synth"}; }
    int BuiltIn() override { return 0; }
    bool Open(int) override { return true; }
    void Send(uint8_t s, uint8_t d1, uint8_t) override { log << QString("%1 %2").arg(s).arg(d1); }
    void Close() override {}
};

} // namespace

class MusicWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        test::KeepSettingsIn(settingsDir_.path());
    }
    void init() { QSettings().clear(); }

    // Until the user chooses, the built-in synthesizer plays; the options
    // dialog lists the outputs after "No music" and chooses among them.
    void theOptionsChooseAmongTheOutputsBuiltInFirst() {
        test::RuntimeCopy runtime;
        app::TGrAMolForm window(runtime.folder());
        music::TGramolMusicIntf& music = window.Music();
        const std::vector<std::string> names = music.OutputNames();
        QVERIFY(!names.empty());
        QCOMPARE(QString::fromStdString(names.back()), QString("Built-in synthesizer"));
        QCOMPARE(music.BuiltInPort(), int(names.size()) - 1);
        QCOMPARE(music.Port(), music.BuiltInPort());
        QCOMPARE(music.Instrument(), 0);
        QComboBox* ports = window.frmOptions()->cmbMidiPort();
        QCOMPARE(ports->count(), int(names.size()) + 1);
        QCOMPARE(ports->itemText(0), QString("No music"));
        QCOMPARE(ports->currentText(), QString("Built-in synthesizer"));
        ports->setCurrentIndex(0);
        QCOMPARE(music.Port(), -1);
        window.frmOptions()->cmbInstrument()->setCurrentIndex(73);
        QCOMPARE(music.Instrument(), 73);
    }

    // A stored choice of "No music" stays no music at the next start.
    void aStoredChoiceWins() {
        QSettings().setValue("TfrmOptions/cmbMidiPort.ItemIndex", 0);
        QSettings().setValue("TfrmOptions/cmbMidiPort.Text", "No music");
        test::RuntimeCopy runtime;
        app::TGrAMolForm window(runtime.folder());
        QCOMPARE(window.Music().Port(), -1);
    }

    void aNoteWaitsWhileEventsAreHandled() {
        Outputs outputs;
        music::QtMusicTimer timer;
        music::TGramolMusicIntf music(outputs, timer);
        music.SetPort(0);
        // An event that arrives during the note is handled before it ends.
        QTimer::singleShot(0, [&] { outputs.log << "event"; });
        music.PlayNote(12, 50, 20);
        QCOMPARE(outputs.log, QStringList({"192 0", "144 60", "event", "128 60"}));
    }

private:
    QTemporaryDir settingsDir_;
};

QTEST_MAIN(MusicWindowTest)
#include "music_window_test.moc"
