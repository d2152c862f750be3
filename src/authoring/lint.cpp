/*
 * Runs the author's checks over a built task file and returns them as findings. LintReadability
 * goes first, and further checks stop if the file is too damaged to read. The dialog graph is then
 * loaded with engine messages captured in a recording sink, and the vertices are walked in passes.
 * The first pass resolves data vertices to their first blocks in the task file or system library.
 * Those block maps feed the music, text, structure-key and duplicate-molecule passes. Later passes
 * check question reachability, answer attachments and final-remark numbering, with LintSpectra and
 * LintFilms adding their own findings along the way.
 */
#include "authoring/lint.h"
#include "authoring/lint_films.h"

#include "authoring/lint_open.h"
#include "authoring/lint_spectra.h"
#include "dialog/graph.h"
#include "dialog/graph_load.h"
#include "music/melody.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "structure/normaliser.h"
#include "structure/recognition.h"
#include "structure/stored_structure.h"

#include <algorithm>
#include <map>
#include <set>

namespace vexlon::authoring {

using dialog::DialogGraph;
using dialog::DialogVertex;
namespace {

// The vertex kind minus 2048 is taken as one CP866 byte and converted to UTF-8 to give the
// vertex's letter.
std::string letterOf(int16_t kind) {
    return storage::Cp866ToUtf8(std::string(1, static_cast<char>(kind - 2048)));
}

// The label is the letter, then "@" for a library vertex, then the trimmed name, then the number
// unless it is 1. Data vertices put "/" before the number, so a data vertex named N with number 3
// reads as its letter followed by "N/3".
std::string label(const DialogVertex& v) {
    std::string s = letterOf(v.kind);
    if (v.source == -1) s += "@";
    if (v.nameCode != storage::kEndCode) s += storage::TrimmedName(v.nameCode);
    bool data = dialog::InSet(v.kind, dialog::LetterSet::DataVertices);
    if (v.number != 1) s += (data ? "/" : "") + std::to_string(v.number);
    return s;
}

bool isKind(const DialogVertex* v, int16_t kind) { return v && v->kind == kind; }

std::vector<DialogVertex*> targets(const DialogVertex& v, int16_t arcType) {
    std::vector<DialogVertex*> out;
    for (const auto& a : v.arcs)
        if (a.type == arcType) out.push_back(a.target);
    return out;
}

// The error weights a question's negative answers can add, and whether any
// of them grows the weight at all.
std::set<int> reachableWeights(const DialogGraph& graph, int limit) {
    std::set<int> steps;
    for (const auto& v : graph.vertices()) {
        if (v->kind == dialog::kKnownBadAnswer || v->kind == dialog::kErrorAnswer) steps.insert(v->number);
    }
    // An answer that matches nothing at a question without an Error Answer adds 1.
    steps.insert(1);
    std::set<int> reach = {0};
    for (bool grew = true; grew;) {
        grew = false;
        // Iterates over a copy because the loop body inserts into reach.
        for (int w : std::vector<int>(reach.begin(), reach.end()))
            for (int s : steps)
                if (s > 0 && w + s <= limit && reach.insert(w + s).second) grew = true;
    }
    return reach;
}

} // namespace

std::vector<LintFinding> LintTask(storage::EngineState& state, const std::filesystem::path& task) {
    std::vector<LintFinding> findings;
    // The drawing coordinates are filled in only when a vertex is given; otherwise they stay -1.
    auto add = [&](const std::string& what, const DialogVertex* v = nullptr) {
        LintFinding f{what};
        if (v) f.x = v->x, f.y = v->y;
        findings.push_back(f);
    };

    // When LintReadability returns false, only its findings are returned.
    if (!LintReadability(state, task, findings)) return findings;
    storage::BlockFile file;
    file.open(task, storage::BlockFile::Mode::ReadOnly);
    storage::TaskBases bases = storage::SectionBases(file.readBlockAt(0));
    storage::CatalogHit graphHit = storage::FindRecord(file, bases.s, storage::kGraphCode);
    if (!graphHit.found) {
        add("the task file has no dialog graph (+++)");
        return findings;
    }
    DialogGraph graph;
    storage::RecordingSink sink;
    // The caller's sink is restored after the answerability pass; EngineMode is restored right
    // after the load.
    storage::MessageSink* oldSink = state.sink;
    state.sink = &sink;
    int16_t oldMode = state.EngineMode;
    state.EngineMode = 2; // the author's checks of the drawing
    file.seek(storage::add16(bases.s, graphHit.position));
    bool loaded = dialog::LoadDialogGraph(state, file, graph);
    state.EngineMode = oldMode;
    for (const auto& m : sink.messages) {
        LintFinding f{"dialog graph: " + storage::Cp1251ToUtf8(m.text)};
        f.x = m.x, f.y = m.y;
        // Every captured message except "Bad Graph" becomes a finding at the message's position.
        if (m.text != "Bad Graph") findings.push_back(f);
    }
    // This is reported only when the load failed and nothing more specific has been reported.
    if (!loaded && findings.empty()) add("the dialog graph does not load");

    // Data vertices and their records.
    std::map<const DialogVertex*, int16_t> firstBlocks, libraryBlocks;
    for (const auto& vp : graph.vertices()) {
        const DialogVertex& v = *vp;
        if (!dialog::InSet(v.kind, dialog::LetterSet::DataVertices)) continue;
        // Source -1 marks a library record, the same case that label() marks with "@".
        bool library = v.source == -1;
        bool sSection = dialog::InSet(v.kind, dialog::LetterSet::SSection);
        if (v.nameCode == storage::kEndCode) {
            add("data vertex " + label(v) + " has no name", &v);
            continue;
        }
        storage::BlockFile& slot = library ? state.LibObjects : file;
        if (library && !state.LibraryOpen) {
            add("data vertex " + label(v) + " needs the system library, which is not open", &v);
            continue;
        }
        // Picks one of four sections: K or E in the system library, S or T in the task file. The
        // SSection letter set decides between the first and second of each pair.
        int16_t base = library ? (sSection ? state.LibObjectBase : state.LibTextBase) : (sSection ? bases.s : bases.t);
        storage::CatalogHit hit = storage::FindRecord(slot, base, v.nameCode);
        if (!hit.found) {
            add("data vertex " + label(v) + ": no record " + storage::TrimmedName(v.nameCode) + " in " +
                    (library ? "the system library" : "the task file") + " (section " +
                    (library ? (sSection ? "K" : "E") : (sSection ? "S" : "T")) + ")",
                &v);
            continue;
        }
        // The record's first block is the section base plus the catalog position. Task and library
        // blocks are kept apart because they index different files.
        if (!library) firstBlocks[&v] = storage::add16(base, hit.position);
        else libraryBlocks[&v] = storage::add16(base, hit.position);
    }

    // A music vertex plays nothing unless its record is a whole melody.
    for (const auto& [v, block] : firstBlocks) {
        if (v->kind != dialog::kMusic) continue;
        const std::string record = "music vertex " + label(*v) + ": record " + storage::TrimmedName(v->nameCode);
        // The record kind is checked first, so melody words are only read from a record that is a
        // melody.
        if (storage::RecordKind(file.readBlockAt(block)) != storage::kLetterMelody) {
            add(record + " is not a melody", v);
        } else if (std::string problem = music::ReadMelodyWords(file, block).problem; !problem.empty()) {
            add(record + " plays nothing: " + problem, v);
        }
    }
    LintSpectra(state, task, graph, findings);

    // A source line that starts with "#" inside a text is text, not a comment:
    // the student would read it.
    std::set<int16_t> read;
    for (const auto& vp : graph.vertices()) {
        const DialogVertex* v = vp.get();
        auto block = firstBlocks.find(v);
        // The read set makes each text record be scanned once, however many text vertices name it.
        if (v->kind != dialog::kText || block == firstBlocks.end() || !read.insert(block->second).second) continue;
        storage::TextLines lines = storage::ReadTextLines(file, block->second);
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] == '#')
                add("text " + storage::TrimmedName(v->nameCode) + ", line " + std::to_string(i + 1) +
                        " starts with \"#\": a comment left in the text?",
                    v);
    }

    // Structures: the answer checks, and the stored key against a fresh one.
    std::set<int16_t> checked;
    for (const auto& vp : graph.vertices()) {
        const DialogVertex& v = *vp;
        if (v.kind != dialog::kStructure || !firstBlocks.count(&v)) continue;
        int16_t first = firstBlocks[&v];
        if (!checked.insert(first).second) continue;
        storage::Block keyBlock = file.readBlockAt(first);
        // A keyed structure record starts with kGapCode; any other first word means it holds only
        // a picture.
        if (keyBlock.word(0) != storage::kGapCode) {
            add("structure " + storage::TrimmedName(v.nameCode) + " is stored as a picture, without a key", &v);
            continue;
        }
        // The sink is cleared so that a failure's reasons come from this structure alone.
        sink.messages.clear();
        file.seek(first);
        std::vector<structure::PictureEntry> entries = structure::ReadPictureEntries(file);
        structure::AnswerReading now = structure::ReadAnswerEntries(state, entries, true, true);
        if (!now.ok) {
            std::string why;
            for (const auto& m : sink.messages) why += (why.empty() ? "" : "; ") + storage::Cp1251ToUtf8(m.text);
            add("structure " + storage::TrimmedName(v.nameCode) + " fails the answer checks" + (why.empty() ? "" : ": " + why), &v);
        } else if (!(now.key == structure::StructureKey::FromBlock(keyBlock))) {
            add("structure " + storage::TrimmedName(v.nameCode) + ": the stored key differs from the key computed now", &v);
        }
    }

    // Answerable: each question's candidates as judging tries them (by block,
    // each record once), read as molecules. A correct structure that an
    // earlier candidate of another answer already matches can never be given.
    for (const auto& wp : graph.vertices()) {
        const DialogVertex& w = *wp;
        struct Candidate {
            const DialogVertex* answer;
            const DialogVertex* structure;
            int16_t block;
            bool library;
            structure::MolecularGraph molecule;
        };
        std::vector<Candidate> candidates;
        for (const DialogVertex* a : targets(w, dialog::kTransition)) {
            if (!dialog::InSet(a->kind, dialog::LetterSet::AnswerCandidates)) continue;
            for (const DialogVertex* sv : targets(*a, dialog::kAttachment)) {
                if (!isKind(sv, dialog::kStructure)) continue;
                bool library = libraryBlocks.count(sv) > 0;
                if (!library && !firstBlocks.count(sv)) continue;
                candidates.push_back({a, sv, library ? libraryBlocks[sv] : firstBlocks[sv], library, {}});
            }
        }
        // Candidates are sorted by block; stable_sort keeps graph order among candidates that
        // share a block.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.block < y.block; });
        std::vector<Candidate> tried;
        for (auto& c : candidates) {
            // Only the first candidate for each block and file is kept, and only kept candidates
            // have their molecule read.
            bool seen = std::any_of(tried.begin(), tried.end(),
                                    [&](const Candidate& t) { return t.block == c.block && t.library == c.library; });
            if (seen) continue;
            storage::BlockFile& slot = c.library ? state.LibObjects : file;
            slot.seek(c.block);
            c.molecule = structure::NormaliseEntries(state, structure::ReadPictureEntries(slot));
            tried.push_back(std::move(c));
        }
        auto name = [](const Candidate& c) {
            return label(*c.answer) + " (structure " + storage::TrimmedName(c.structure->nameCode) + ")";
        };
        std::set<const DialogVertex*> blocked;
        // For each candidate only the first earlier match is considered, because of the break. A
        // correct and known-bad pair is an error. Two different answers give a warning and block
        // the later structure. Two structures of the same answer give nothing.
        for (size_t j = 0; j < tried.size(); ++j) {
            for (size_t i = 0; i < j; ++i) {
                if (!structure::SameMolecule(tried[i].molecule, tried[j].molecule)) continue;
                const bool correctAndBad =
                    (tried[i].answer->kind == dialog::kCorrectAnswer && tried[j].answer->kind == dialog::kKnownBadAnswer) ||
                    (tried[j].answer->kind == dialog::kCorrectAnswer && tried[i].answer->kind == dialog::kKnownBadAnswer);
                if (correctAndBad) {
                    add("question " + label(w) + ": " + name(tried[i]) + " and " + name(tried[j]) +
                            " are the same molecule, a foreseen wrong answer and a correct one",
                        tried[j].structure);
                } else if (tried[i].answer != tried[j].answer) {
                    LintFinding f{"question " + label(w) + ": " + name(tried[i]) + " and " + name(tried[j]) +
                                  " are the same molecule: only the first is ever matched"};
                    f.x = tried[j].structure->x, f.y = tried[j].structure->y;
                    f.warning = true;
                    findings.push_back(f);
                }
                if (tried[i].answer != tried[j].answer && !correctAndBad) blocked.insert(tried[j].structure);
                break;
            }
        }
        // A correct answer none of whose structures reaches it.
        for (const DialogVertex* a : targets(w, dialog::kTransition)) {
            if (a->kind != dialog::kCorrectAnswer) continue;
            bool any = false, reachable = false;
            for (const auto& c : tried) {
                if (c.answer != a) continue;
                any = true;
                reachable = reachable || !blocked.count(c.structure);
            }
            if (any && !reachable)
                add("question " + label(w) + ": correct answer " + label(*a) +
                        " can never be given: an earlier candidate of another answer is the same molecule",
                    a);
        }
    }
    state.sink = oldSink;

    // Questions reachable from the starting question over arrows.
    DialogVertex* start = graph.First(dialog::kStartingQuestion);
    if (!start) add("the graph has no starting question");
    std::set<const DialogVertex*> reached;
    std::vector<DialogVertex*> todo;
    if (start) todo.push_back(start);
    while (!todo.empty()) {
        DialogVertex* v = todo.back();
        todo.pop_back();
        if (!reached.insert(v).second) continue;
        for (DialogVertex* t : targets(*v, dialog::kTransition)) todo.push_back(t);
    }
    for (const auto& vp : graph.vertices()) {
        const DialogVertex& v = *vp;
        // Any starting question other than the one the walk began from must also be reached.
        bool question = v.kind == dialog::kQuestion || v.kind == dialog::kAdditionalQuestion ||
                        (v.kind == dialog::kStartingQuestion && &v != start);
        if (question && !reached.count(&v)) add("question " + label(v) + " cannot be reached from the starting question", &v);
    }

    for (const auto& vp : graph.vertices()) {
        const DialogVertex& v = *vp;
        auto attached = targets(v, dialog::kAttachment);
        auto has = [&](int16_t kind) {
            return std::any_of(attached.begin(), attached.end(), [&](const DialogVertex* t) { return isKind(t, kind); });
        };
        bool answer = v.kind == dialog::kCorrectAnswer || v.kind == dialog::kKnownBadAnswer ||
                      v.kind == dialog::kErrorAnswer || v.kind == dialog::kAdditionalQuestion;
        if (answer && !has(dialog::kText)) add("answer " + label(v) + " has no text", &v);
        if (v.kind == dialog::kCorrectAnswer && !has(dialog::kStructure))
            add("correct answer " + label(v) + " has no structure", &v);
        // A kTransitionHead arc on the vertex is what counts as an incoming arrow.
        if ((v.kind == dialog::kCorrectAnswer || v.kind == dialog::kKnownBadAnswer) && has(dialog::kStructure) &&
            !std::any_of(v.arcs.begin(), v.arcs.end(), [](const dialog::DialogArc& a) { return a.type == dialog::kTransitionHead; }))
            add("answer " + label(v) + " is reached by no arrow", &v);
        if (v.kind != dialog::kFinal) continue;
        // Texts by number: the smallest number at or above the weight wins,
        // and among equal numbers only one.
        std::vector<const DialogVertex*> texts;
        for (const DialogVertex* t : attached)
            if (isKind(t, dialog::kText)) texts.push_back(t);
        if (texts.empty()) {
            add("final " + label(v) + " has no text", &v);
            continue;
        }
        int maxNumber = 0;
        for (const DialogVertex* t : texts) maxNumber = std::max<int>(maxNumber, t->number);
        // The limit is one above the largest number, so weights just past it still appear in the
        // set.
        std::set<int> weights = reachableWeights(graph, maxNumber + 1);
        std::map<int, int> byNumber;
        for (const DialogVertex* t : texts) ++byNumber[t->number];
        // Each number takes the weights above the previous number and up to itself. With texts 2
        // and 5, text 2 takes weights 0 to 2 and text 5 takes 3 to 5. Because reach always holds
        // 0, the largest number is never reported.
        int previous = INT32_MIN;
        for (const auto& [number, count] : byNumber) {
            bool reachable = false;
            for (int w : weights)
                if (w > previous && w <= number) reachable = true;
            // Above every number the largest is shown.
            if (number == byNumber.rbegin()->first) reachable = reachable || !weights.empty();
            for (const DialogVertex* t : texts) {
                if (t->number != number) continue;
                if (!reachable) add("final remark " + label(*t) + " of " + label(v) + " is chosen by no error weight", t);
                else if (count > 1) add("final remarks of " + label(v) + " share the number " + std::to_string(number) + ": only one of them is ever shown", t);
                // One finding per shared number is enough, so the loop stops after the first text
                // with that number.
                if (count > 1) break;
            }
            previous = number;
        }
    }
    // The films are checked last, after the caller's sink has been restored.
    LintFilms(state, task, findings);
    return findings;
}

} // namespace vexlon::authoring
