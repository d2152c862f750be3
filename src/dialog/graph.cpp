/*
 * Sorts dialog vertex kinds into letter sets and keeps the dialog graph. Vertices are owned by a
 * vector of unique pointers in list order. Each bond is a pair of arcs, one in each endpoint's
 * list, linked through partner pointers. Resolve walks the data vertices and replaces each name
 * code with the block position of its record. It looks in the task file or the system library
 * according to the vertex's source flag.
 */
#include "dialog/graph.h"

#include "storage/errors.h"
#include "storage/task_file.h"

#include <algorithm>
#include <cstring>

namespace vexlon::dialog {

// У ? П О Д Н И Т К С М Л Ф Г З in CP866.
const char kDialogLetters[] = "\x93?\x8F\x8E\x84\x8D\x88\x92\x8A\x91\x8C\x8B\x94\x83\x87";

namespace {
bool letterIn(int16_t kind, const char* letters) {
    // A kind counts only when its high byte is 8 and its low byte is 128 or more, e.g. kind 2189
    // gives 8 and 141. Lower codes are rejected before strchr, which would otherwise also match
    // the string's terminating zero.
    if (kind / 256 != 8) return false;
    auto c = static_cast<char>(kind % 256);
    if (static_cast<unsigned char>(c) < 128) return false;
    return std::strchr(letters, c) != nullptr;
}
} // namespace

bool InSet(int16_t kind, LetterSet set) {
    switch (set) {
    case LetterSet::NegativeAnswers: return letterIn(kind, "\x8D\x8E");                     // Н О
    case LetterSet::AnswerCandidates: return letterIn(kind, "\x84\x8E\x8F");                // Д О П
    case LetterSet::DataVertices: return letterIn(kind, "\x83\x8A\x8B\x8C\x91\x92\x94");    // Г К Л М С Т Ф
    case LetterSet::SSection: return letterIn(kind, "\x8A\x8B\x8C\x91");                    // К Л М С
    case LetterSet::TSection: return letterIn(kind, "\x83\x92\x94");                        // Г Т Ф
    }
    return false;
}

bool IsTextLike(int16_t kind) { return kind == kText || kind == kSpectrumIrUv || kind == kMusic; }
bool IsPictureLike(int16_t kind) { return kind == kPicture || kind == kSpectrumNmr || kind == kZe || kind == kFilm; }
bool IsQuestionLike(int16_t kind) { return kind == kQuestion || kind == kStartingQuestion; }

DialogVertex& DialogGraph::Add(int16_t kind, int16_t number, int16_t reference) {
    auto v = std::make_unique<DialogVertex>();
    v->kind = kind;
    v->number = number;
    v->reference = reference;
    v->nameCode = reference;
    vertices_.push_back(std::move(v));
    return *vertices_.back();
}

void DialogGraph::Bond(DialogVertex& a, DialogVertex& b, int16_t typeAtA, int16_t typeAtB) {
    // push_front inserts at the head, so each vertex's newest bond comes first. std::list keeps
    // element addresses stable, so the partner pointers stay valid as more arcs are added.
    a.arcs.push_front(DialogArc{typeAtA, 0, &b, nullptr});
    b.arcs.push_front(DialogArc{typeAtB, 0, &a, nullptr});
    a.arcs.front().partner = &b.arcs.front();
    b.arcs.front().partner = &a.arcs.front();
}

void DialogGraph::Remove(DialogVertex* v) {
    // Arcs in other vertices that point at v are dropped first; the vector erase then destroys v
    // together with its own arcs.
    for (auto& other : vertices_) {
        if (other.get() == v) continue;
        other->arcs.remove_if([&](const DialogArc& a) { return a.target == v; });
    }
    vertices_.erase(std::remove_if(vertices_.begin(), vertices_.end(), [&](const auto& p) { return p.get() == v; }),
                    vertices_.end());
}

DialogVertex* DialogGraph::First(int16_t kind) const {
    for (const auto& v : vertices_)
        if (v->kind == kind) return v.get();
    return nullptr;
}

ResolveResult Resolve(storage::EngineState& state, DialogGraph& graph) {
    ResolveResult result;
    // Counters are reset for every vertex before any lookup, so they are set even when resolution
    // stops at a missing name.
    for (const auto& v : graph.vertices()) v->counter = v->kind == kErrorAnswer ? 1 : 0;
    for (const auto& v : graph.vertices()) {
        if (!InSet(v->kind, LetterSet::DataVertices)) continue;
        result.hadDataVertices = true;
        const bool library = v->source == -1;
        const bool sSection = InSet(v->kind, LetterSet::SSection);
        int16_t base;
        storage::BlockFile* slot;
        if (library) {
            // SSection kinds use the S base and the other data kinds the T base. Library records
            // are searched in LibObjects with the library bases, task records in TaskMain with the
            // task bases.
            base = sSection ? state.LibObjectBase : state.LibTextBase;
            slot = &state.LibObjects;
        } else {
            base = sSection ? state.TaskSBase : state.TaskTBase;
            slot = &state.TaskMain;
        }
        // Without an open system library its records cannot be found; a
        // vertex without a name would otherwise "find" the catalog's end.
        storage::CatalogHit hit;
        if ((!library || state.LibraryOpen) && v->reference != storage::kEndCode)
            hit = storage::FindRecord(*slot, base, v->reference);
        // A vertex still holding kEndCode, or a library vertex while no library is open, leaves
        // the hit unfound and stops resolution here.
        if (!hit.found) {
            result.ok = false;
            return result;
        }
        // The stored reference becomes base plus hit position, e.g. base 100 and position 7 give
        // 107. inLibrary records which file that block belongs to.
        v->reference = storage::add16(base, hit.position);
        v->inLibrary = library;
    }
    return result;
}

} // namespace vexlon::dialog
