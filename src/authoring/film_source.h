#pragma once
// Films in problem sources: "[film NAME]" holds one step a line, its pause
// (0 to 255) and its key by name ("2 F2", "0 Left x5", "0 \"CH3\"").
#include "media/film_keys.h"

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

} // namespace vexlon::authoring
