#pragma once
// "[melody NAME]" blocks of a problem source: a tempo, a key signature and
// notes written by name and length, turned into the words of a melody
// record (see data/README.md).
#include <cstdint>
#include <string>
#include <vector>

namespace vexlon::authoring {

struct SourceError;

struct SourceMelody {
    std::string name;
    int line = 0;                // line of the block header
    std::vector<int16_t> words;  // the tempo word first, no end word
};

// Reads the body of a [melody] block; problems go to `errors` with their
// source lines.
SourceMelody ParseMelodyBlock(const std::string& name, int line, const std::vector<std::string>& body,
                              std::vector<SourceError>& errors);

} // namespace vexlon::authoring
