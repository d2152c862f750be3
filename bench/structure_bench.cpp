// Speed of reading answers with their keys, of comparing structures, and of
// judging one answer against twenty stored candidates.
#include "engine_fixture.h"
#include "molecules.h"
#include "picture_builder.h"
#include "test_util.h"

#include "authoring/builder.h"
#include "authoring/char_art.h"
#include "grid/grid_model.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "structure/comparison.h"
#include "structure/recognition.h"
#include "structure/stored_structure.h"
#include "structure/structure_key.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vexlon;
using namespace vexlon::structure;
namespace mol = vexlon::test::molecules;
using test::Molecule;

namespace {

// One benchmark input; the benchmarks' range argument indexes cases() to pick it, and the name
// becomes the run's label.
struct Case {
    const char* name;
    Molecule molecule;
};

// The steroid skeleton with a pentyl chain on carbon `at` (0-based), all
// hydrogens drawn: positional isomers of sixty atoms each.
Molecule pentylSteroidAt(int at) {
    Molecule m = mol::Steroid();
    // The chain grows from atom `at`: each new atom bonds to the one added before it, so the five
    // new atoms form an unbranched line that hangs from `at`.
    int prev = at;
    for (int i = 0; i < 5; ++i) {
        int c = m.atom("~");
        m.bond(prev, c);
        prev = c;
    }
    // Hydrogens are added only after the chain exists, so the chain carbons get theirs too.
    return mol::WithExplicitHydrogens(m);
}

// Ten six-atom rings with no bonds between them, so the molecule has ten separate components.
Molecule tenBenzenes() {
    Molecule m;
    for (int r = 0; r < 10; ++r) {
        // Atoms are only ever appended, so the current size is this ring's first index; for
        // example, ring r = 3 starts at atom 18.
        int first = static_cast<int>(m.atoms.size());
        for (int i = 0; i < 6; ++i) m.atom("~");
        // The `% 6` closes each ring: for i = 5 it bonds atom first + 5 back to first + 0. The
        // orders alternate, double for even i and single for odd i.
        for (int i = 0; i < 6; ++i) m.bond(first + i, first + (i + 1) % 6, i % 2 ? 1 : 2);
    }
    return m;
}

// The static vector is built once, on first use, and shared by every benchmark that indexes it.
// Its eleven entries must stay in step with the DenseRange(0, 10) registrations below.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"ethanol", mol::Ethanol()},
        {"benzene", mol::Benzene(0)},
        {"naphthalene", mol::Naphthalene(2)},
        {"o-xylene", mol::OrthoXylene(0)},
        {"steroid skeleton", mol::Steroid()},
        {"cubane", mol::Cubane()},
        {"adamantane", mol::Adamantane()},
        {"dodecahedrane", mol::Dodecahedrane()},
        {"cyclotriacontane C30H60", mol::Cycloalkane(30)},
        {"60 atoms, explicit H", mol::PentylSteroidExplicit()},
        {"ten benzene rings apart", tenBenzenes()},
    };
    return all;
}

// The seed drives the renumbering, the relayout (seed + 100) and the drawing. Seeds 1 and 2
// therefore give two different drawings of one molecule, which is how answers and candidates are
// told apart below.
std::vector<PictureEntry> drawn(const Molecule& m, uint32_t seed) {
    test::DrawOptions o;
    o.seed = seed;
    return EntriesOf(test::Draw(test::Relayout(test::Renumber(m, seed), seed + 100), o));
}

void ReadAnswerWithKey(benchmark::State& st) {
    // The drawing is made before the loop, so only ReadAnswerEntries is timed.
    const Case& c = cases()[st.range(0)];
    test::RecordingEngine e;
    auto entries = drawn(c.molecule, 1);
    for (auto _ : st) {
        AnswerReading a = ReadAnswerEntries(e.state, entries, true, true);
        // The key is marked as used so the read that produces it is kept.
        benchmark::DoNotOptimize(a.key);
    }
    st.SetLabel(c.name);
}
BENCHMARK(ReadAnswerWithKey)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// Candidate read and built, ring perception when aromatic, full comparison
// with a copy of the answer (keys equal).
void CompareEqual(benchmark::State& st) {
    const Case& c = cases()[st.range(0)];
    test::RecordingEngine e;
    // The answer is read once, outside the timed loop. Its graph is reused by every iteration and
    // is only read, never changed, by SameStructure.
    AnswerReading answer = ReadAnswerEntries(e.state, drawn(c.molecule, 1), true, true);
    auto candidate = drawn(c.molecule, 2);
    bool equal = false;
    for (auto _ : st) {
        // The candidate graph is rebuilt from its entries on every iteration, so building it is
        // part of the time. Aromaticity follows the answer's key.
        equal = SameStructure(e.state, answer.graph, StoredGraphOfEntries(e.state, candidate, answer.key.Aromatic()));
        benchmark::DoNotOptimize(equal);
    }
    // Only the last iteration's verdict is checked, after timing. A false verdict turns the run
    // into an error rather than a timing.
    if (!equal) st.SkipWithError("not equal");
    st.SetLabel(c.name);
}
BENCHMARK(CompareEqual)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// Pairs with equal keys that are different molecules: the full comparison
// has to say no.
void CompareTwins(benchmark::State& st) {
    // The twin table is static. Its two entries match DenseRange(0, 1), and each index picks one
    // answer/candidate pair.
    static const std::pair<const char*, std::pair<Molecule, Molecule>> twins[] = {
        {"cubane / cubic twin", {mol::Cubane(), mol::WagnerOctane()}},
        {"cyclohexane / two cyclopropanes", {mol::Cyclohexane(), mol::TwoCyclopropanes()}},
    };
    const auto& t = twins[st.range(0)];
    test::RecordingEngine e;
    AnswerReading answer = ReadAnswerEntries(e.state, drawn(t.second.first, 1), true, true);
    auto candidate = drawn(t.second.second, 2);
    for (auto _ : st) {
        bool equal = SameStructure(e.state, answer.graph, StoredGraphOfEntries(e.state, candidate, false));
        benchmark::DoNotOptimize(equal);
    }
    st.SetLabel(t.first);
}
BENCHMARK(CompareTwins)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The pair of a separate-rings comparison: cyclohexane and k cyclopropanes
// against k + 2 cyclopropanes (range 1 = 1 the other way round), or, for
// k = 0, cyclododecane and four cyclohexanes against six cyclohexanes.
std::pair<Molecule, Molecule> separateRings(int k, bool reversed) {
    // Both sides always have the same number of ring atoms. For k = 3: 6 + 3·3 = 15 against 5·3 =
    // 15. For k = 0: 12 + 4·6 = 36 against 6·6 = 36.
    std::pair<Molecule, Molecule> pair = k == 0 ? std::pair{mol::SeparateRings({12, 6, 6, 6, 6}), mol::SeparateRings(std::vector<int>(6, 6))}
                                                : std::pair{mol::CyclohexaneAndCyclopropanes(k), mol::Cyclopropanes(k + 2)};
    // Reversing only swaps which side becomes the answer.
    if (reversed) std::swap(pair.first, pair.second);
    return pair;
}

// One comparison as judging makes it once the keys agree: the candidate is
// read and compared with a copy of the answer.
template <typename Compare>
void comparePair(benchmark::State& st, const Molecule& answerMolecule, const Molecule& candidateMolecule,
                 bool expected, Compare compare, const std::string& label) {
    test::RecordingEngine e;
    AnswerReading answer = ReadAnswerEntries(e.state, drawn(answerMolecule, 1), true, true);
    // The candidate is also read as an answer, only to get its key. If the keys differ, judging
    // would reject the pair before any full comparison, so timing the comparison would measure a
    // path that never runs.
    AnswerReading reference = ReadAnswerEntries(e.state, drawn(candidateMolecule, 2), true, true);
    if (!(answer.key == reference.key)) {
        st.SkipWithError("keys differ: the comparison would not be reached");
        return;
    }
    // Drawn with the same seed as the reference, so it is the same drawing whose key was just
    // checked.
    auto candidate = drawn(candidateMolecule, 2);
    // Starting from the opposite of the expected verdict means that a verdict never computed
    // counts as wrong.
    bool equal = !expected;
    for (auto _ : st) {
        // compare takes its graphs by non-const reference. Each iteration therefore works on a
        // fresh copy, and answer.graph stays as it was read.
        Graph p = answer.graph;
        Graph q = StoredGraphOfEntries(e.state, candidate, answer.key.Aromatic());
        equal = compare(p, q).equal;
        benchmark::DoNotOptimize(equal);
    }
    if (equal != expected) st.SkipWithError("wrong verdict");
    // For example: "cyclohexane + 3 cyclopropanes vs 5 cyclopropanes (different), " followed by
    // the answer graph's vertex count.
    st.SetLabel(label + (expected ? " (equal)" : " (different)") + ", " + std::to_string(answer.graph.Count()) +
                " vertices");
}

// These two wrappers give both comparison algorithms one signature, so comparePair can take either
// as its Compare argument.
CompareResult componentWise(Graph& p, Graph& q) { return CompareStructures(p, q); }
CompareResult wholeGraph(Graph& p, Graph& q) { return CompareStructuresWholeGraph(p, q); }

// Example: k = 2 with reversed set gives "4 cyclopropanes vs cyclohexane + 2 cyclopropanes".
std::string ringsLabel(int k, bool reversed) {
    std::string a = k == 0 ? "cyclododecane + 4 cyclohexanes" : "cyclohexane + " + std::to_string(k) + " cyclopropanes";
    std::string b = k == 0 ? "6 cyclohexanes" : std::to_string(k + 2) + " cyclopropanes";
    return reversed ? b + " vs " + a : a + " vs " + b;
}

void CompareSeparateRings(benchmark::State& st) {
    int k = static_cast<int>(st.range(0));
    bool reversed = st.range(1) != 0;
    auto [a, b] = separateRings(k, reversed);
    // Every pair in this family is two different molecules, so the expected verdict is false.
    comparePair(st, a, b, false, componentWise, ringsLabel(k, reversed));
}
BENCHMARK(CompareSeparateRings)
    ->ArgsProduct({{0, 2, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The search over whole graphs on the small members of the family, for
// comparison (it grows about thirtyfold with every ring).
void CompareSeparateRingsWholeGraph(benchmark::State& st) {
    int k = static_cast<int>(st.range(0));
    // Only the forward direction is run here.
    auto [a, b] = separateRings(k, false);
    comparePair(st, a, b, false, wholeGraph, ringsLabel(k, false));
}
// Only k = 2 to 4; the whole-graph search grows too fast to time larger members.
BENCHMARK(CompareSeparateRingsWholeGraph)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);

// C60 drawn with its atoms in several orders: reading with ring perception
// and key, then a comparison with another drawing.
void ReadFullerene(benchmark::State& st) {
    test::RecordingEngine e;
    // The range is the drawing seed, so each run reads the same C60 with a different atom order
    // and layout.
    auto entries = drawn(mol::Fullerene(), static_cast<uint32_t>(st.range(0)));
    for (auto _ : st) {
        AnswerReading a = ReadAnswerEntries(e.state, entries, true, true);
        benchmark::DoNotOptimize(a.key);
    }
    st.SetLabel("C60, atom order " + std::to_string(st.range(0)));
}
BENCHMARK(ReadFullerene)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

void CompareFullerene(benchmark::State& st) {
    // The answer gets an extra renumbering by the range before drawing (seed 1). The candidate is
    // plain C60 drawn with seed 2, so the expected verdict is equal.
    Molecule c60 = test::Renumber(mol::Fullerene(), static_cast<uint32_t>(st.range(0)));
    comparePair(st, c60, mol::Fullerene(), true, componentWise, "C60, atom order " + std::to_string(st.range(0)));
}
BENCHMARK(CompareFullerene)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// The key alone (ring perception, histograms, refinement) of n-alkanes.
void KeyOfAlkane(benchmark::State& st) {
    test::RecordingEngine e;
    int n = static_cast<int>(st.range(0));
    // Reading happens once, outside the loop. Only ComputeKey is timed, each time on a copy of the
    // read graph, using the engine's ring table.
    AnswerReading a = ReadAnswerEntries(e.state, drawn(mol::Alkane(n), 1), true, true);
    for (auto _ : st) {
        Graph g = a.graph;
        StructureKey key = ComputeKey(g, e.state.RingTable);
        benchmark::DoNotOptimize(key);
    }
    // For example, n = 20 gives "C20H42".
    st.SetLabel("C" + std::to_string(n) + "H" + std::to_string(2 * n + 2));
}
BENCHMARK(KeyOfAlkane)->DenseRange(10, 40, 10)->Unit(benchmark::kMicrosecond);

void CompareAlkane(benchmark::State& st) {
    int n = static_cast<int>(st.range(0));
    // Both sides are the same alkane; they differ only in drawing seed (1 and 2).
    comparePair(st, mol::Alkane(n), mol::Alkane(n), true, componentWise, "C" + std::to_string(n));
}
BENCHMARK(CompareAlkane)->DenseRange(10, 40, 10)->Unit(benchmark::kMicrosecond);

// Acenes (range 1 = 0) and oligophenylenes (1) of n rings, equal.
void CompareAromatics(benchmark::State& st) {
    int n = static_cast<int>(st.range(0));
    bool phenylenes = st.range(1) != 0;
    // The candidate is the same molecule renumbered with seed 9, so the pair is equal but drawn in
    // a different order. Ten runs: n from 2 to 6, for each family.
    Molecule m = phenylenes ? mol::Oligophenylene(n) : mol::Acene(n);
    comparePair(st, m, test::Renumber(m, 9), true, componentWise,
                std::to_string(n) + (phenylenes ? " rings, para-linked" : " rings, linearly fused"));
}
BENCHMARK(CompareAromatics)->ArgsProduct({{2, 3, 4, 5, 6}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A task file with twenty stored first-year molecules; the answer, drawn
// otherwise, matches the last. Time per pair is the time over 20.
void JudgeFirstYearAgainstTwenty(benchmark::State& st) {
    test::TempDir dir;
    test::RecordingEngine engine;
    std::filesystem::path path = dir / "Y.str";
    test::MakeTaskFile(path, 200);
    std::vector<Molecule> molecules = mol::FirstYear();
    // Each stored drawing uses index-based seeds (50 + i, 70 + i), so none is drawn like the
    // answer, which uses seed 3.
    for (size_t i = 0; i < molecules.size(); ++i)
        test::StoreStructure(engine.state, path, "Y" + std::to_string(i),
                             test::Draw(test::Relayout(test::Renumber(molecules[i], 50 + i), 70 + i)));
    storage::BlockFile task;
    task.open(path, storage::BlockFile::Mode::ReadOnly);
    // Block 0 holds the section bases. A record's first block is its catalog position plus the
    // structure section base bases.s.
    storage::TaskBases bases = storage::SectionBases(task.readBlockAt(0));
    std::vector<long> firstBlocks;
    for (size_t i = 0; i < molecules.size(); ++i)
        firstBlocks.push_back(bases.s + storage::FindRecord(task, bases.s, storage::NameFromString("Y" + std::to_string(i)).code).position);
    auto answer = drawn(molecules.back(), 3);
    size_t tried = 0;
    // Each iteration times reading the answer plus the walk over the candidates, as one judging
    // would.
    for (auto _ : st) {
        AnswerReading a = ReadAnswerEntries(engine.state, answer, true, true);
        tried = 0;
        for (long first : firstBlocks) {
            ++tried;
            // The walk stops at the first match. `tried` equals the number of molecules only if
            // the match is the last candidate and no earlier one matched.
            if (MatchesStored(engine.state, a, task, first)) break;
        }
    }
    if (tried != molecules.size()) st.SkipWithError("the answer did not match the last candidate");
    // An iteration-invariant rate multiplies the value by the iteration count and divides by time,
    // giving pairs per second. kInvert turns this into seconds per pair.
    st.counters["per_pair"] = benchmark::Counter(static_cast<double>(molecules.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.SetLabel(std::to_string(molecules.size()) + " first-year molecules, match last");
}
BENCHMARK(JudgeFirstYearAgainstTwenty)->Unit(benchmark::kMicrosecond);

// Every first-year molecule compared in full with another drawing of it
// (keys equal): the bound when no key tells candidates apart.
void CompareFirstYearInFull(benchmark::State& st) {
    test::RecordingEngine e;
    std::vector<Molecule> molecules = mol::FirstYear();
    std::vector<AnswerReading> answers;
    std::vector<std::vector<PictureEntry>> candidates;
    for (size_t i = 0; i < molecules.size(); ++i) {
        // Answers and candidate drawings are prepared before timing. Only building each candidate
        // graph and comparing it is timed.
        answers.push_back(ReadAnswerEntries(e.state, drawn(molecules[i], 1), true, true));
        candidates.push_back(drawn(molecules[i], 2));
    }
    int equal = 0;
    for (auto _ : st) {
        equal = 0;
        for (size_t i = 0; i < molecules.size(); ++i)
            equal += SameStructure(e.state, answers[i].graph,
                                   StoredGraphOfEntries(e.state, candidates[i], answers[i].key.Aromatic()));
    }
    if (equal != static_cast<int>(molecules.size())) st.SkipWithError("a molecule did not match itself");
    st.counters["per_pair"] = benchmark::Counter(static_cast<double>(molecules.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.SetLabel("20 first-year molecules, each against itself drawn otherwise");
}
BENCHMARK(CompareFirstYearInFull)->Unit(benchmark::kMicrosecond);

// A task file with twenty stored structures of sixty atoms: nineteen
// positional isomers and, last, the answer's molecule drawn otherwise.
struct TwentyCandidates {
    test::TempDir dir;
    test::RecordingEngine engine;
    std::vector<long> firstBlocks;
    storage::BlockFile task;
    std::vector<PictureEntry> answer;

    // With allSame set, all twenty stored structures are the right molecule, so every key agrees
    // with the answer's.
    explicit TwentyCandidates(bool allSame) {
        std::filesystem::path path = dir / "T.str";
        test::MakeTaskFile(path, 600);
        Molecule right = mol::PentylSteroidExplicit();
        // Nineteen isomer positions. Entries 16 to 18 reuse positions 0 to 2 but are stored with
        // different drawing seeds.
        const int isomers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2};
        for (int i = 0; i < 20; ++i) {
            // Parsed as (allSame || i == 19) ? right : isomer, so index 19 is always the right
            // molecule.
            Molecule m = allSame || i == 19 ? right : pentylSteroidAt(isomers[i]);
            test::StoreStructure(engine.state, path, "S" + std::to_string(i),
                                 test::Draw(test::Relayout(test::Renumber(m, 50 + i), 70 + i)));
        }
        task.open(path, storage::BlockFile::Mode::ReadOnly);
        storage::TaskBases bases = storage::SectionBases(task.readBlockAt(0));
        for (int i = 0; i < 20; ++i) {
            storage::CatalogHit hit =
                storage::FindRecord(task, bases.s, storage::NameFromString("S" + std::to_string(i)).code);
            firstBlocks.push_back(bases.s + hit.position);
        }
        // Seed 3 differs from every stored seed (50 + i, 70 + i).
        answer = drawn(right, 3);
    }
};

// As Analyze: read the answer, then walk the candidates until one matches.
void JudgeTwentyCandidates(benchmark::State& st) {
    TwentyCandidates t(false);
    int tried = 0;
    for (auto _ : st) {
        AnswerReading a = ReadAnswerEntries(t.engine.state, t.answer, true, true);
        tried = 0;
        for (long first : t.firstBlocks) {
            ++tried;
            if (MatchesStored(t.engine.state, a, t.task, first)) break;
        }
    }
    // Twenty tries means only the last candidate matched.
    if (tried != 20) st.SkipWithError("the answer did not match the last candidate");
    st.SetLabel("20 x 60 atoms from a task file, match last");
}
BENCHMARK(JudgeTwentyCandidates)->Unit(benchmark::kMicrosecond);

// The bound: twenty candidates whose keys all agree, each compared in full.
void JudgeTwentyFullComparisons(benchmark::State& st) {
    TwentyCandidates t(true);
    for (auto _ : st) {
        AnswerReading a = ReadAnswerEntries(t.engine.state, t.answer, true, true);
        int equal = 0;
        // There is no break, so all twenty candidates are compared in full on every iteration.
        for (long first : t.firstBlocks) equal += MatchesStored(t.engine.state, a, t.task, first);
        if (equal != 20) st.SkipWithError("a candidate did not match");
    }
    st.SetLabel("20 x 60 atoms, all keys equal, no early stop");
}
BENCHMARK(JudgeTwentyFullComparisons)->Unit(benchmark::kMicrosecond);


// A first-year answer written as a condensed formula, as Analyze writes the
// grid, judged by chemical identity against twenty stored first-year
// structures drawn with super points; the right one is the last.
struct FirstYearCandidates {
    test::TempDir dir;
    test::RecordingEngine engine;
    std::vector<long> firstBlocks;
    storage::BlockFile task;
    std::vector<PictureEntry> answer;

    static authoring::ArtDrawing art(const std::vector<std::string>& rows) {
        std::vector<authoring::ArtError> errors;
        // Parse errors are collected and then discarded.
        return authoring::ParseArt(rows, 2, {}, 2, errors);
    }

    FirstYearCandidates() {
        // Twenty stored drawings in character art. The answer must match only the last one, index
        // 19.
        const std::vector<std::vector<std::string>> stored = {
            {"~-~-OH"},
            {"~-~-~-OH"},
            {"~-~-~", "  |", "  OH"},
            {"~-~-~-~-OH"},
            {"~-O-~"},
            {"~-~-O-~-~"},
            {"  O", "  ‖", "~-~-OH"},
            {"    O", "    ‖", "~-~-~-OH"},
            {"      O", "      ‖", "~-~-~-~-OH"},
            {"    O", "    ‖", "~-~-~-O-~"},
            {"  O", "  ‖", "~-~-O-~"},
            {"      O", "      ‖", "~-~-O-~"},
            {"        O", "        ‖", "~-~-~-O-~"},
            {"  O", "  ‖", "~-~-~"},
            {"  O", "  ‖", "~-~-~-~"},
            {"~-~-~", "  |", "  Br"},
            {"~-~-~-Br"},
            {"   ~", "  / ⑊", " ~   ~", " ‖   |", " ~   ~-NO2", "  \\ ⫽", "   ~"},
            {"    O", "    ‖", "~-~-~-O-~-~"},
            {"  O", "  ‖", "~-~-O-~-~"},
        };
        std::filesystem::path path = dir / "T.str";
        test::MakeTaskFile(path, 200);
        std::vector<std::string> messages;
        // Each drawing is stored as "S0" to "S19". The messages from DrawingPicture are gathered
        // but not checked.
        for (size_t i = 0; i < stored.size(); ++i)
            test::StoreStructure(engine.state, path, "S" + std::to_string(i),
                                 authoring::DrawingPicture(art(stored[i]), false, messages));
        task.open(path, storage::BlockFile::Mode::ReadOnly);
        storage::TaskBases bases = storage::SectionBases(task.readBlockAt(0));
        for (size_t i = 0; i < stored.size(); ++i) {
            storage::CatalogHit hit =
                storage::FindRecord(task, bases.s, storage::NameFromString("S" + std::to_string(i)).code);
            firstBlocks.push_back(bases.s + hit.position);
        }
        grid::GridModel model;
        // The answer goes through the grid model and its BuildPicture, as an answer typed on the
        // grid would.
        authoring::PlaceDrawing(model, art({"CH3-COO-CH2-CH3"}));
        answer = EntriesOf(model.BuildPicture(true, true));
    }
};

void JudgeFirstYearByIdentity(benchmark::State& st) {
    FirstYearCandidates t;
    int tried = 0;
    for (auto _ : st) {
        // Reading uses chemical identity, and matching each stored candidate uses the same mode.
        JudgedAnswer a = ReadJudgedAnswer(t.engine.state, t.answer, Identity::Chemical);
        tried = 0;
        for (long first : t.firstBlocks) {
            ++tried;
            if (MatchesStoredJudged(t.engine.state, a, t.task, first, Identity::Chemical)) break;
        }
    }
    if (tried != 20) st.SkipWithError("the answer did not match the last candidate");
    // Seconds of CPU per answer-candidate pair.
    st.counters["per_pair"] =
        benchmark::Counter(20.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.SetLabel("CH3-COO-CH2-CH3 against 20 first-year structures, match last");
}
BENCHMARK(JudgeFirstYearByIdentity)->Unit(benchmark::kMicrosecond);

} // namespace
