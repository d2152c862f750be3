#pragma once
// Films in problem sources: "[film NAME]" holds one step a line, its pause
// (0 to 255) and its key by name ("2 F2", "0 Left x5", "0 \"CH3\"").
#include "media/film_keys.h"
#include "storage/block_file.h"
#include "storage/engine_state.h"

#include <string>
#include <vector>

namespace vexlon::authoring {

struct SourceError;

struct SourceFilm {
    std::string name;
    int line = 0;
    std::vector<media::FilmPair> pairs;
};

// Reads the body of a film block; problems go to `errors`.
SourceFilm ParseFilmBlock(const std::string& name, int headerLine, const std::vector<std::string>& body,
                          std::vector<SourceError>& errors);

// Writes a film record (the marker and the pairs) as record `code` of the
// section at `base` of an open file; false when it does not fit.
bool WriteFilmRecord(storage::EngineState& state, storage::BlockFile& file, int16_t base, int16_t code,
                     const std::vector<uint8_t>& record);
// Blocks a film record takes.
int16_t FilmRecordBlocks(size_t bytes);

} // namespace vexlon::authoring
