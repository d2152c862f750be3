#pragma once
// The settings of the results data: the pass phrase of the packet cipher and
// the folder that receives the outgoing packet file.
#include <string>

class QSettings;

namespace vexlon::results {

// Installations that exchange packet files must use the same pass phrase.
inline constexpr const char* kDefaultPassPhrase =
    "VEXLON Scramble keyphrase. Это просто строка для шифра базы ок.";

struct ResultsSettings {
    std::string passPhrase = kDefaultPassPhrase; // UTF-8
    std::string resultsDirectory;                // empty: no outgoing packet file
};

// Keys under which QSettings keeps them.
inline constexpr const char* kPassPhraseKey = "Results/PassPhrase";
inline constexpr const char* kResultsDirectoryKey = "Results/ResultsDirectory";

// Missing keys give the defaults above.
ResultsSettings ReadResultsSettings(const QSettings& settings);
void WriteResultsSettings(QSettings& settings, const ResultsSettings& values);

} // namespace vexlon::results
