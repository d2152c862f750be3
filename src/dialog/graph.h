#pragma once
// The dialog graph as the run sees it: vertices are letters drawn in the
// dialog colour, arcs are plain bonds (attachments) and arrows (transitions).
#include "storage/engine_state.h"
#include "storage/names.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace vexlon::dialog {

// Vertex kinds: 2048 + the CP866 code of the letter (colour index 4).
enum VertexKind : int16_t {
    kStartingQuestion = 2195,   // У
    kQuestion = 2111,           // ?
    kAdditionalQuestion = 2180, // Д
    kCorrectAnswer = 2191,      // П
    kKnownBadAnswer = 2190,     // О
    kErrorAnswer = 2189,        // Н
    kFinal = 2184,              // И
    kText = 2194,               // Т
    kPicture = 2186,            // К
    kStructure = 2193,          // С
    kMusic = 2188,              // М
    kFilm = 2196,               // Ф
    kSpectrumIrUv = 2187,       // Л
    kSpectrumNmr = 2179,        // Г
    kZe = 2183,                 // З: a picture-like attachment that is never resolved
};

// Arc types.
constexpr int16_t kAttachment = 1;
constexpr int16_t kTransition = -301;    // the arrow's tail: followed by the run
constexpr int16_t kTransitionHead = 301; // the arrow's head: never followed

// The valid dialog letters in CP866, in the order the graph check names them.
extern const char kDialogLetters[];

// Sets of letters; a kind belongs to one when it is a letter below 256 in
// colour index 4 (kind div 256 = 8) and its code is in the set.
enum class LetterSet { NegativeAnswers, AnswerCandidates, DataVertices, SSection, TSection };
bool InSet(int16_t kind, LetterSet set);
bool IsTextLike(int16_t kind);    // Т, Л, М: first channel of a screen
bool IsPictureLike(int16_t kind); // К, Г, З, Ф: second channel
bool IsQuestionLike(int16_t kind); // ?, У: their screens go to the conditions pane

struct DialogVertex;

struct DialogArc {
    int16_t type = 0;        // Kind
    int16_t accumulator = 0; // Mark
    DialogVertex* target = nullptr;
    DialogArc* partner = nullptr; // the same bond in the target's list
};

struct DialogVertex {
    int16_t kind = 0;      // Code
    int16_t reference = 0; // SavedCode: a name code, after resolution a block
    int16_t counter = 0;   // X
    int16_t number = 0;    // Y
    int16_t source = 0;    // State: -1 = system library, or a structure given
    // The name code as loaded, kept after resolution for displays.
    int16_t nameCode = storage::kEndCode;
    // Position in the drawing, for messages.
    int16_t x = 0, y = 0;
    // The record was found in the system library when the graph was resolved
    // (the source flag of a Structure vertex is reused once it is given).
    bool inLibrary = false;
    // A Structure vertex whose answer was given: kept apart from the source
    // flag, which also marks the structures of the system library.
    bool given = false;
    // Arcs in list order: the newest bond first.
    std::list<DialogArc> arcs;
};

class DialogGraph {
public:
    DialogGraph() = default;
    DialogGraph(const DialogGraph&) = delete;
    DialogGraph& operator=(const DialogGraph&) = delete;

    // Appends a vertex at the end of the list order.
    DialogVertex& Add(int16_t kind, int16_t number = 1, int16_t reference = storage::kEndCode);
    // A bond: an arc of type `typeAtA` at the head of a's list and one of
    // `typeAtB` at the head of b's.
    void Bond(DialogVertex& a, DialogVertex& b, int16_t typeAtA, int16_t typeAtB);
    void Arrow(DialogVertex& from, DialogVertex& to) { Bond(from, to, kTransition, kTransitionHead); }
    void Attach(DialogVertex& owner, DialogVertex& data) { Bond(owner, data, kAttachment, kAttachment); }

    // Removes a vertex and the arcs that lead to it.
    void Remove(DialogVertex* v);
    void Clear() { vertices_.clear(); }

    const std::vector<std::unique_ptr<DialogVertex>>& vertices() const { return vertices_; }
    bool empty() const { return vertices_.empty(); }
    // The first vertex of a kind in list order, or none.
    DialogVertex* First(int16_t kind) const;

private:
    std::vector<std::unique_ptr<DialogVertex>> vertices_;
};

// Replaces the name code of every data vertex by the first block of its
// record (task file or system library), and sets the counters: 1 for Error
// Answer vertices, 0 for the rest. False at the first name not found.
struct ResolveResult {
    bool ok = true;
    bool hadDataVertices = false;
};
ResolveResult Resolve(storage::EngineState& state, DialogGraph& graph);

} // namespace vexlon::dialog
