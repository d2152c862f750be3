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
#include "structure/recognition.h"
#include "structure/stored_structure.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vexlon;
using namespace vexlon::structure;
namespace mol = vexlon::test::molecules;
using test::Molecule;

namespace {

struct Case {
    const char* name;
    Molecule molecule;
};

// The steroid skeleton with a pentyl chain on carbon `at` (0-based), all
// hydrogens drawn: positional isomers of sixty atoms each.
Molecule pentylSteroidAt(int at) {
    Molecule m = mol::Steroid();
    int prev = at;
    for (int i = 0; i < 5; ++i) {
        int c = m.atom("~");
        m.bond(prev, c);
        prev = c;
    }
    return mol::WithExplicitHydrogens(m);
}

Molecule tenBenzenes() {
    Molecule m;
    for (int r = 0; r < 10; ++r) {
        int first = static_cast<int>(m.atoms.size());
        for (int i = 0; i < 6; ++i) m.atom("~");
        for (int i = 0; i < 6; ++i) m.bond(first + i, first + (i + 1) % 6, i % 2 ? 1 : 2);
    }
    return m;
}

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

std::vector<PictureEntry> drawn(const Molecule& m, uint32_t seed) {
    test::DrawOptions o;
    o.seed = seed;
    return EntriesOf(test::Draw(test::Relayout(test::Renumber(m, seed), seed + 100), o));
}

void ReadAnswerWithKey(benchmark::State& st) {
    const Case& c = cases()[st.range(0)];
    test::RecordingEngine e;
    auto entries = drawn(c.molecule, 1);
    for (auto _ : st) {
        AnswerReading a = ReadAnswerEntries(e.state, entries, true, true);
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
    AnswerReading answer = ReadAnswerEntries(e.state, drawn(c.molecule, 1), true, true);
    auto candidate = drawn(c.molecule, 2);
    bool equal = false;
    for (auto _ : st) {
        equal = SameStructure(e.state, answer.graph, StoredGraphOfEntries(e.state, candidate, answer.key.Aromatic()));
        benchmark::DoNotOptimize(equal);
    }
    if (!equal) st.SkipWithError("not equal");
    st.SetLabel(c.name);
}
BENCHMARK(CompareEqual)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// Pairs with equal keys that are different molecules: the full comparison
// has to say no.
void CompareTwins(benchmark::State& st) {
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

// A task file with twenty stored structures of sixty atoms: nineteen
// positional isomers and, last, the answer's molecule drawn otherwise.
struct TwentyCandidates {
    test::TempDir dir;
    test::RecordingEngine engine;
    std::vector<long> firstBlocks;
    storage::BlockFile task;
    std::vector<PictureEntry> answer;

    explicit TwentyCandidates(bool allSame) {
        std::filesystem::path path = dir / "T.str";
        test::MakeTaskFile(path, 600);
        Molecule right = mol::PentylSteroidExplicit();
        const int isomers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2};
        for (int i = 0; i < 20; ++i) {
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
        return authoring::ParseArt(rows, 2, {}, 2, errors);
    }

    FirstYearCandidates() {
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
        authoring::PlaceDrawing(model, art({"CH3-COO-CH2-CH3"}));
        answer = EntriesOf(model.BuildPicture(true, true));
    }
};

void JudgeFirstYearByIdentity(benchmark::State& st) {
    FirstYearCandidates t;
    int tried = 0;
    for (auto _ : st) {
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
