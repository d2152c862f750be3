// VeXlon: the window program.
//   vexlon [FILE.str] [--no-splash]
#include "app/about_form.h"
#include "app/main_window.h"
#include "app/program_fonts.h"
#include "app/responsive_wait.h"
#include "grid/widgets/message_box.h"
#include "parts/moving_object_dm.h"
#include "results/dm_results.h"
#include "results/results_settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace vexlon;

namespace {

struct Options {
    QString taskFile;
    bool splash = true;
    bool quitWhenShown = false; // start-up measurements
};

// args[0], the program, is skipped. An unknown option, or a second file name, gives no options at
// all. Example: "vexlon a.str b.str" makes main print the usage and return 2.
std::optional<Options> parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--no-splash")) o.splash = false;
        else if (a == QLatin1String("--quit-when-shown")) o.quitWhenShown = true;
        else if (a.startsWith(QLatin1Char('-')) || !o.taskFile.isEmpty()) return std::nullopt;
        // Named from where the program was started, before it moves to its folder.
        else o.taskFile = QFileInfo(a).absoluteFilePath();
    }
    return o;
}

void showSplash() {
    app::TfrmAbout splash;
    splash.MakeSplash();
    splash.show();
    // 26 waits of 100 ms keep the splash up for about 2.6 s, with events handled between the
    // waits.
    for (int i = 0; i < 26; ++i) app::WaitResponsive(100);
    splash.close();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VeXlon"));
    QApplication::setOrganizationName(QStringLiteral("VeXlon"));
    const std::optional<Options> options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: vexlon [FILE.str] [--no-splash]\n");
        return 2;
    }

    // The program works in its own folder: task files, the system library,
    // fonts, help and databases sit beside it.
    const QString folder = QCoreApplication::applicationDirPath();
    // parse has already made the task file absolute, so changing the folder here leaves that name
    // valid.
    QDir::setCurrent(folder);
    // A non-empty result lists missing fonts. The program then shows an error and ends with 1.
    const QString missing = app::AddProgramFonts(folder);
    if (!missing.isEmpty()) {
        gui::ShowMessage(nullptr, QStringLiteral("Required font not found:") + missing, gui::MessageKind::Error);
        return 1;
    }
    QFont font(QString::fromLatin1(app::kTextFontFamily));
    // Only the family changes. The default point size is kept.
    font.setPointSize(QApplication::font().pointSize());
    QApplication::setFont(font);

    int code = 0;
    {
        // The inner braces end the lives of window, results and parts before RemoveProgramFonts
        // runs.
        app::TGrAMolForm window(folder);
        if (options->splash) showSplash();

        // The results get the program folder, the stored settings, a yes/no question asked over
        // the window, and the user's writable data folder.
        results::TDMResults results(
            folder.toStdString(), results::ReadResultsSettings(QSettings()),
            [&window](const std::string& text) {
                return gui::AskYesNo(&window, QString::fromStdString(text));
            },
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
        try {
            if (!results.OpenDatabase()) return 1;
        } catch (const std::exception& e) {
            gui::ShowMessage(&window, QStringLiteral("The results database cannot be opened: ") +
                                          QString::fromStdString(e.what()),
                             gui::MessageKind::Error);
            return 1;
        }
        window.SetResults(&results);
        // The user's parts, from fragments.xml beside the program.
        parts::TMovingObjectDM parts(folder.toStdString());
        // A failed parts load gives a message instead of ending the program. The message is shown
        // as a warning once the window is up.
        const std::string partsMessage = parts.Open();
        window.SetParts(&parts);

        window.show();
        if (!partsMessage.empty())
            gui::ShowMessage(&window, QString::fromStdString(partsMessage), gui::MessageKind::Warning);
        if (!options->taskFile.isEmpty()) window.OpenTask(options->taskFile);
        // With --quit-when-shown the program exits on the first turn of the event loop, after the
        // window has been shown.
        if (options->quitWhenShown) QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
        code = QApplication::exec();
        // The window is detached from the parts and the results before they are saved and closed,
        // while both still exist.
        window.SetParts(nullptr);
        if (const std::string error = parts.SaveChanges(); !error.empty())
            gui::ShowMessage(nullptr, QString::fromStdString(error), gui::MessageKind::Error);
        window.SetResults(nullptr);
        try {
            // An error on closing is reported but leaves the exit code from exec unchanged.
            results.Close();
        } catch (const std::exception& e) {
            gui::ShowMessage(nullptr, QStringLiteral("The outgoing results file could not be written: ") +
                                          QString::fromStdString(e.what()),
                             gui::MessageKind::Error);
        }
    }
    app::RemoveProgramFonts();
    return code;
}
