#pragma once
// Saving drawings and texts into a task file.
#include "spectra/spectrum.h"
#include "storage/picture.h"
#include "storage/engine_state.h"
#include "storage/task_enlarge.h"
#include "storage/text_record.h"

#include <filesystem>
#include <string>

namespace vexlon::authoring {

using storage::EngineState;
using storage::TextLines;


// Every save reads the whole task file, refuses one that fails the checks
// (DamagedFileError), changes it in memory and replaces the file in one piece
// (EngineIoError with the reason when that fails); the old file then stays
// exactly as it was.

// Saves a drawing into section S under `name`: the dialog graph for "+++",
// a structure with its key when the graph has a Structure vertex of that
// name, else a picture. Enlarges the file once when the first attempt fails.
bool SaveObject(EngineState& state, const std::filesystem::path& task, const std::string& name,
                const storage::Picture& picture);

// Saves lines (window code page) as a text of section T; enlarges the file
// once when they do not fit. False when the name is invalid, a line holds a
// zero byte (the end of a text) or the text still does not fit.
bool SaveText(EngineState& state, const std::filesystem::path& task, const std::string& name, const TextLines& lines);

// Saves the points of an IR or UV spectrum as a point record of section S;
// enlarges the file once when it does not fit. False when the name is
// invalid, the points cannot be a point record or they still do not fit.
bool SavePointSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                       const spectra::Spectrum& spectrum);

// Saves a film record (the marker byte 0 and its pause and key bytes) into
// section T; enlarges the file once when it does not fit. False when the
// name is invalid, the record does not start with the marker or it still
// does not fit.
bool SaveFilm(EngineState& state, const std::filesystem::path& task, const std::string& name,
              const std::vector<uint8_t>& record);

// Saves the words of a melody (tempo word first, no end word) as a melody
// record of section S; enlarges the file once when it does not fit.
bool SaveMelody(EngineState& state, const std::filesystem::path& task, const std::string& name,
                const std::vector<int16_t>& words);

} // namespace vexlon::authoring
