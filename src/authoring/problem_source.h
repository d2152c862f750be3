#pragma once
// The readable source of a problem or of the system library (see
// data/README.md): blocks headed by "[kind NAME]" holding character art or
// text.
#include "authoring/char_art.h"
#include "authoring/film_source.h"
#include "authoring/melody_source.h"
#include "authoring/spectrum_source.h"

#include <optional>
#include <string>
#include <vector>

namespace vexlon::authoring {

struct SourceError {
    int line = 0; // 1-based line of the source file
    std::string message;
};

struct SourceDrawing {
    std::string name;
    int line = 0;                   // line of the block header
    std::vector<std::string> art;   // the block's lines as written
    std::vector<std::string> colors;
    ArtDrawing drawing;
};

struct SourceText {
    std::string name;
    int line = 0;
    std::vector<std::string> lines; // UTF-8 with ^x and _x
};

struct SourceArrow {
    std::string from, to;
    bool directed = true; // false: a plain attachment bond
    int line = 0;
};

struct SourceMask {
    std::string owner; // the structure the mask belongs to
    int line = 0;
    std::vector<std::string> art; // "." marks an editable cell left empty
    std::vector<std::string> colors;
};

// A step of a check: draw an answer, ask for a hint, or type signs into
// the cells of a mask.
struct CheckStep {
    enum class Kind { Answer, Hint, Type } kind = Kind::Answer;
    std::string name;                 // the [answer] or the mask's owner
    std::vector<std::string> symbols; // typed into the mask's cells, in order
    int line = 0;
    // Texts the step must show ("shows NAME" lines after it), with their lines.
    std::vector<std::pair<std::string, int>> shows;
};

// A solving path that the problem's tests walk, with the result expected.
struct SourceCheck {
    std::string name;
    int line = 0;
    std::vector<CheckStep> steps;
    bool expectFinished = true;
    int expectMark = 0, expectCorrect = 0, expectWrong = 0;
    bool hasExpectation = false;
};

struct ProblemSource {
    std::optional<SourceText> authors;
    std::optional<SourceDrawing> graph;
    std::vector<SourceArrow> arrows;
    std::vector<SourceDrawing> structures;
    std::vector<SourceDrawing> pictures;
    std::vector<SourceDrawing> fragments; // system library only
    std::vector<SourceText> texts;
    std::vector<SourceMask> masks;
    std::vector<SourceFilm> films;
    std::vector<SourceMelody> melodies;
    std::vector<SourceSpectrum> spectra;
    // Not stored: drawings as a student makes them, and solving paths.
    std::vector<SourceDrawing> answers;
    std::vector<SourceCheck> checks;
    const SourceDrawing* answer(const std::string& name) const;
    const SourceMask* mask(const std::string& owner) const;
};

// Reads a source; every problem found goes to `errors` (the result is then
// incomplete).
ProblemSource ParseProblemSource(const std::string& utf8, std::vector<SourceError>& errors);

// Places the arrows and attachments of the graph as lines between the cells
// of the vertex tokens they name ("?1", "П", "Т12", "П#2" for the second "П").
void PlaceArrows(ProblemSource& source, std::vector<SourceError>& errors);

// Palette indexes the sources use.
constexpr int16_t kAnswerColor = 2;
constexpr int16_t kDialogColor = 4;
// Art is placed one cell in from the grid's edge: a picture item in row or
// column 0 would not be told as a picture.
constexpr int kArtOrigin = 1;

} // namespace vexlon::authoring
