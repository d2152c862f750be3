#include "results/results_settings.h"

#include <QSettings>

namespace vexlon::results {

ResultsSettings ReadResultsSettings(const QSettings& settings) {
    ResultsSettings values;
    values.passPhrase = settings.value(kPassPhraseKey, QString::fromUtf8(kDefaultPassPhrase)).toString().toStdString();
    values.resultsDirectory = settings.value(kResultsDirectoryKey, QString()).toString().toStdString();
    return values;
}

void WriteResultsSettings(QSettings& settings, const ResultsSettings& values) {
    // The default pass phrase is not copied into the settings file; only a
    // phrase the installation chose is kept there.
    if (values.passPhrase == kDefaultPassPhrase)
        settings.remove(kPassPhraseKey);
    else
        settings.setValue(kPassPhraseKey, QString::fromStdString(values.passPhrase));
    settings.setValue(kResultsDirectoryKey, QString::fromStdString(values.resultsDirectory));
}

} // namespace vexlon::results
