#pragma once
// "[spectrum NAME KIND]" blocks of a problem source (see data/README.md):
// proton, carbon and mass spectra as their lines, IR and UV spectra as
// points in the chemist's units.
#include "spectra/spectrum.h"
#include "storage/engine_state.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexlon::authoring {

struct SourceError;

struct SourceSpectrum {
    std::string name;
    int line = 0; // line of the block header
    int kind = spectra::kNotSpectrum;
    // Line spectra: the lines and the optional range line.
    std::vector<spectra::SpectrumLine> lines;
    std::optional<spectra::ScaleRange> range;
    // Point spectra: the points as the record holds them (screen
    // coordinates of the spectrum window), each with its source line.
    spectra::Spectrum points;
    std::vector<int> pointLines;
    bool linesRecord() const { return kind == spectra::kPmr || kind == spectra::kC13 || kind == spectra::kMass; }
};

// "pmr", "c13", "mass", "ir", "uv" and back; -1 for another word.
int SpectrumKindFromWord(const std::string& word);
const char* SpectrumKindWord(int kind);

// Reads the body of a spectrum block; `headerLine` is the block's first line,
// body line k lies on headerLine + 1 + k.
SourceSpectrum ParseSpectrumBlock(const std::string& name, const std::string& kindWord, int headerLine,
                                  const std::vector<std::string>& body, std::vector<SourceError>& errors);

// Saves a spectrum into a task file through the program's writers (a text
// for line spectra, a point record of the objects for IR and UV) and reads
// it back with the engine's reader; what fails is an error on the block's line.
void SaveSourceSpectrum(storage::EngineState& state, const std::filesystem::path& task, const SourceSpectrum& spectrum,
                        std::vector<SourceError>& errors);

} // namespace vexlon::authoring
