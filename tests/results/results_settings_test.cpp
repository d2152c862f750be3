/*
 * Checks settings stored in an INI file. An empty file must give the default pass phrase and an
 * empty results folder, and WriteResultsSettings must leave the default phrase unwritten. A
 * Cyrillic phrase and an emptied folder must survive reopening the file.
 */
#include "results/results_settings.h"
#include "test_util.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace vexlon::results;

TEST(ResultsSettings, DefaultsAndRoundTrip) {
    vexlon::test::TempDir dir;
    QString file = QString::fromStdString((dir / "settings.ini").string());
    {
        QSettings empty(file, QSettings::IniFormat);
        ResultsSettings s = ReadResultsSettings(empty);
        EXPECT_EQ(s.passPhrase, kDefaultPassPhrase);
        EXPECT_EQ(s.resultsDirectory, "");
        s.resultsDirectory = "/srv/results";
        WriteResultsSettings(empty, s);
        EXPECT_FALSE(empty.contains(kPassPhraseKey)); // the default is not copied out
    }
    {
        QSettings stored(file, QSettings::IniFormat);
        EXPECT_EQ(ReadResultsSettings(stored).resultsDirectory, "/srv/results");
        ResultsSettings s;
        s.passPhrase = "Школа 5";
        // Each QSettings lives in its own block, so its changes reach the file when it is
        // destroyed, before the next one opens the file. This s has an empty folder, which
        // overwrites the stored one.
        WriteResultsSettings(stored, s);
    }
    QSettings again(file, QSettings::IniFormat);
    EXPECT_EQ(ReadResultsSettings(again).passPhrase, "Школа 5");
    EXPECT_EQ(ReadResultsSettings(again).resultsDirectory, "");
}
