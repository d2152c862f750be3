#pragma once
// A spectrum of a task file by its name, as the command line and the views
// ask for it: a point spectrum (IR, UV) among the objects, else a line
// spectrum (PMR, C13, mass) among the texts.
#include "spectra/spectrum.h"

#include <filesystem>
#include <string>

namespace vexlon::spectra {

// Reads and checks the spectrum NAME; a line spectrum gets its range. False
// when there is none ("No such Spectrum in the Task File") or it is bad (the
// reader's message, then "Bad Spectrum Data"), the messages on the engine's
// message line. An EngineIoError when the file cannot be read.
bool ReadTaskSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                      Spectrum& spectrum);

// The same for the record behind a dialog vertex: `block` is its first block
// in the task file, `pointRecord` says which reader.
bool ReadSpectrumAt(EngineState& state, BlockFile& file, int16_t block, bool pointRecord, Spectrum& spectrum);

} // namespace vexlon::spectra
