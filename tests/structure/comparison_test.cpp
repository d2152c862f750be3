// Structure keys, ring perception and the full comparison, on real molecules
// drawn in several ways.
#include "engine_fixture.h"
#include "molecules.h"
#include "picture_builder.h"
#include "test_util.h"

#include "storage/errors.h"
#include "storage/names.h"
#include "structure/canonical_form.h"
#include "structure/comparison.h"
#include "structure/recognition.h"
#include "structure/ring_perception.h"
#include "structure/stored_structure.h"
#include "structure/structure_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace vexlon;
using namespace vexlon::structure;
using test::Molecule;
namespace mol = vexlon::test::molecules;

namespace {

// Reads a picture the way an answer is read. checkValences false lets through pictures that would
// fail the valence check, such as lone symbols or bare art.
AnswerReading read(test::RecordingEngine& e, const storage::Picture& p, bool checkValences = true) {
    return test::ReadPictureAsAnswer(e.state, p, checkValences);
}

// Judges `answer` against `reference` as judging does: the reference is
// read and keyed as a saved structure, the answer as an answer; keys, then
// the stored picture read again and compared.
bool judge(test::RecordingEngine& e, const storage::Picture& answer, const storage::Picture& reference,
           bool checkValences = true) {
    // Both pictures go through the same answer reading, and a failed reading is reported with the
    // engine's messages.
    AnswerReading a = read(e, answer, checkValences);
    AnswerReading r = read(e, reference, checkValences);
    EXPECT_TRUE(a.ok && r.ok) << ::testing::PrintToString(e.messagesUtf8());
    // Unequal keys decide "different" with no structure comparison.
    if (!(a.key == r.key)) return false;
    // The reference graph is rebuilt from its entries using the answer key's aromatic flag, so
    // both graphs get the same ring perception.
    Graph stored = StoredGraphOfEntries(e.state, EntriesOf(reference), a.key.Aromatic());
    return SameStructure(e.state, a.graph, std::move(stored));
}

// The same molecule with other atom numbers, another layout and a small shift. For example, seed 7
// gives layout seed 50, dx 2 and dy 1.
storage::Picture variant(const Molecule& m, uint32_t seed) {
    Molecule placed = test::Relayout(test::Renumber(m, seed), seed * 7 + 1);
    test::DrawOptions o;
    o.seed = seed;
    o.dx = static_cast<int>(seed % 5);
    o.dy = static_cast<int>(seed % 3);
    return test::Draw(placed, o);
}

TEST(Key, MethaneValues) {
    test::RecordingEngine e;
    AnswerReading a = read(e, test::PictureFromArt({"~"}));
    ASSERT_TRUE(a.ok);
    // H x4 (1096 - 84), C x1 (1091 - 84), -1, then two passes of classes of
    // sizes 4 and 1.
    std::array<int16_t, 32> expected{};
    // 2212 = 4 * 300 + 1012 for hydrogen and 1307 = 1 * 300 + 1007 for carbon. After the -1, each
    // pass adds 304 for one class of size 4 and 301 for one class of size 1.
    std::array<int16_t, 9> head = {-32002, -32002, 2212, 1307, -1, 304, 301, 304, 301};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(a.key.words, expected);
    EXPECT_FALSE(a.key.Aromatic());
    // The codes come back as they were read.
    for (int v : a.graph.Order()) EXPECT_EQ(a.graph.vertices[v].Code, a.graph.vertices[v].SavedCode);
}

TEST(Key, BlockRoundTrip) {
    test::RecordingEngine e;
    AnswerReading a = read(e, test::Draw(test::Relayout(mol::Benzene(0), 3)));
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.key.Aromatic());
    // The block puts the gap code first and a zero at word 2. FromBlock must rebuild the same key
    // from it.
    storage::Block b = a.key.ToBlock();
    EXPECT_EQ(b.word(0), storage::kGapCode);
    EXPECT_EQ(b.word(2), 0);
    EXPECT_EQ(StructureKey::FromBlock(b), a.key);
}

TEST(Key, KeepsThirtySlots) {
    test::RecordingEngine e;
    // Forty different lone symbols: forty histogram values do not fit.
    storage::Picture p;
    // Letters repeat after 26 items; the last argument, 3 instead of 2, keeps the repeats
    // distinct, giving 40 distinct symbols.
    for (int i = 0; i < 40; ++i) p.push_back(test::Item('A' + i % 26, 4 * i, 10, i < 26 ? 2 : 3));
    AnswerReading a = read(e, p, false);
    ASSERT_TRUE(a.ok);
    // Words 2 to 31 are the 30 slots after the two header words. All are taken by symbol values
    // over 300, so the -1 and the class values are dropped.
    for (int i = 2; i < 32; ++i) EXPECT_GT(a.key.words[i], 300) << i; // all symbol values, no -1
}

TEST(Key, TooManyAtomsOfOneElementAreRefused) {
    // 120 lone symbols of one kind, and C54H110 with its 110 hydrogens: a
    // count of 110 or more does not fit the key's count * 300 + value.
    storage::Picture lone;
    // 120 items in two rows of 60, at spacing 2.
    for (int i = 0; i < 120; ++i) lone.push_back(test::Item('Z', 2 * (i % 60), 2 * (i / 60), 12));
    const std::pair<const char*, storage::Picture> cases[] = {
        {"120 Z", lone},
        {"C54H110", test::Draw(test::Relayout(mol::Alkane(54), 3))},
    };
    for (const auto& [name, picture] : cases) {
        test::RecordingEngine e;
        AnswerReading a = read(e, picture, false);
        EXPECT_FALSE(a.ok) << name;
        // A refused reading still keeps its graph and marks itself keyless, which is how the CLI
        // can compare such answers without keys.
        EXPECT_TRUE(a.keyless) << name;
        EXPECT_FALSE(a.graph.Empty()) << name;
        EXPECT_EQ(e.messagesUtf8(), std::vector<std::string>{"too many atoms of one element for a stored structure"})
            << name;
    }
    // C51H104 still has a key: 104 green hydrogens fit (1096 - 84 per code).
    test::RecordingEngine e;
    AnswerReading a = read(e, test::Draw(test::Relayout(mol::Alkane(51), 3)));
    EXPECT_TRUE(a.ok);
    // 104 * 300 + 1012 = 32212, which is still below the int16 limit of 32767.
    EXPECT_EQ(a.key.words[2], 104 * 300 + 1012);
}

// The key as whole refinement passes give it, to check the incremental
// refinement against.
StructureKey keyOfWholePasses(Graph g, const storage::LookupTable& ringTable) {
    StructureKey key;
    key.words[0] = storage::kGapCode;
    key.words[1] = RingPerception(g, ringTable) ? int16_t{0} : storage::kGapCode;
    for (int v : g.Order()) g.vertices[v].State = 0;
    SortVertices(g);
    int at = 2;
    auto append = [&](int value) {
        if (at < 32) key.words[at++] = static_cast<int16_t>(value);
    };
    std::map<int16_t, int> counts;
    for (int v : g.Order()) ++counts[g.vertices[v].Code];
    for (int v : g.Order()) {
        int16_t c = g.vertices[v].Code;
        // Zeroing the count after its first use makes each code appear only once, where it first
        // occurs in the sorted order.
        if (counts[c] == 0) continue;
        append(counts[c] * 300 + (c < 128 ? c - 20 : c > 128 && c < 256 ? c - 52 : c > 256 ? c - 84 : c));
        counts[c] = 0;
    }
    append(-1);
    int passes = 0, previous = 0;
    ClassList classes;
    for (;;) {
        RefinementPass(g, g, passes, classes);
        std::map<int, int, std::greater<int>> bySize;
        for (int c = 1; c <= classes.count; ++c) ++bySize[classes.sizes[c]];
        for (const auto& [size, number] : bySize) append(number * 300 + size);
        // The pass that does not add classes is still appended before the loop stops, which is why
        // methane shows its class values twice.
        if (classes.count <= previous) break;
        previous = classes.count;
        // Each whole pass starts again from the saved codes with cleared state, unlike the
        // incremental ComputeKey.
        for (int v : g.Order()) g.vertices[v].Code = g.vertices[v].SavedCode, g.vertices[v].State = 0;
    }
    return key;
}

TEST(Key, IncrementalRefinementGivesTheKeyOfWholePasses) {
    std::vector<Molecule> molecules = mol::FirstYear();
    for (Molecule m : {mol::Steroid(), mol::Cubane(), mol::WagnerOctane(), mol::Adamantane(), mol::Dodecahedrane(),
                       mol::PentylSteroidExplicit(), mol::Alkane(40), mol::Acene(3), mol::Oligophenylene(3),
                       mol::CyclohexaneAndCyclopropanes(3), mol::Fullerene()})
        molecules.push_back(m);
    // Each molecule gets its own seed, so different drawings are covered.
    for (size_t i = 0; i < molecules.size(); ++i) {
        test::RecordingEngine e;
        StructureReading r = RecogniseEntries(e.state, EntriesOf(variant(molecules[i], static_cast<uint32_t>(i + 1))));
        ASSERT_TRUE(r.ok && BuildGraph(e.state, r.graph, r.segments)) << i;
        StructureKey expected = keyOfWholePasses(r.graph, e.state.RingTable);
        Graph g = r.graph;
        EXPECT_EQ(ComputeKey(g, e.state.RingTable), expected) << "molecule " << i;
        // ComputeKey must give the same key and also leave the graph's codes as it found them.
        for (int v : g.Order()) EXPECT_EQ(g.vertices[v].Code, g.vertices[v].SavedCode);
    }
}

TEST(Key, SymbolCountsTellMoleculesApartBeforeAnyComparison) {
    test::RecordingEngine e;
    // Both molecules have four carbons, so only their other symbol counts can make the keys
    // differ, and judging them would end at the key check.
    AnswerReading a = read(e, test::Draw(test::Relayout(mol::Butane(), 1)));
    AnswerReading b = read(e, test::Draw(test::Relayout(mol::But1ene(), 1)));
    EXPECT_NE(a.key, b.key);
}

TEST(RingPerception, KekuleBondsBecomeAromatic) {
    test::RecordingEngine e;
    AnswerReading a = read(e, test::Draw(test::Relayout(mol::Benzene(1), 5)));
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.key.Aromatic());
    std::map<int16_t, int> kinds;
    for (int v : a.graph.Order()) a.graph.ForEachArc(v, [&](int x) { ++kinds[a.graph.arcs[x].Kind]; });
    // After perception the six ring bonds are kind 15 in both arcs, 12 arcs in all; the 12 arcs of
    // kind 1 are the six bonds to hydrogen.
    EXPECT_EQ(kinds, (std::map<int16_t, int>{{1, 12}, {15, 12}}));
}

TEST(RingPerception, OnlyWhereTheRingTableListsTheAtoms) {
    struct Case {
        const char* name;
        Molecule m;
        bool aromatic;
    } cases[] = {
        {"benzene", mol::Benzene(0), true},
        {"pyridine", mol::Pyridine(1), true},
        {"naphthalene with the double bond on the fusion", mol::Naphthalene(2), true},
        {"cyclohexane", mol::Cyclohexane(), false},
        {"hexatriene", test::molecules::Chain({2, 1, 2, 1, 2}), false},
        {"cyclohexadiene", test::molecules::Ring(6, {2, 1, 2, 1, 1, 1}), false},
    };
    for (auto& c : cases) {
        test::RecordingEngine e;
        AnswerReading a = read(e, test::Draw(test::Relayout(c.m, 9)));
        ASSERT_TRUE(a.ok) << c.name;
        EXPECT_EQ(a.key.Aromatic(), c.aromatic) << c.name;
    }
    test::RecordingEngine e;
    // With an empty ring table nothing is aromatic, even benzene.
    e.state.RingTable = {};
    EXPECT_FALSE(read(e, test::Draw(test::Relayout(mol::Benzene(0), 9))).key.Aromatic());
}

TEST(RingPerception, SecondPerceptionChangesNothing) {
    test::RecordingEngine e;
    AnswerReading a = read(e, test::Draw(test::Relayout(mol::Naphthalene(0), 2)));
    Graph again = a.graph;
    // Running perception again on an already perceived graph must change no arc kind.
    RingPerception(again, e.state.RingTable);
    for (size_t i = 0; i < again.arcs.size(); ++i) EXPECT_EQ(again.arcs[i].Kind, a.graph.arcs[i].Kind);
}

TEST(RingPerception, ArrowsKeepTheirKinds) {
    test::RecordingEngine e;
    storage::Picture p = test::PictureFromArt({"N", "", "", "", "O"});
    // The long bond from N to O is given kind -1; after reading, its two arcs carry -301 and 301.
    test::AddLongBond(p, 10, 10, 10, 14, -1);
    AnswerReading a = read(e, p, false);
    std::multiset<int16_t> kinds;
    for (int v : a.graph.Order()) a.graph.ForEachArc(v, [&](int x) { kinds.insert(a.graph.arcs[x].Kind); });
    EXPECT_EQ(kinds, (std::multiset<int16_t>{-301, 301}));
}

TEST(Compare, SameMoleculeDrawnDifferently) {
    struct Case {
        const char* name;
        Molecule m;
    } cases[] = {
        {"ethanol", mol::Ethanol()},
        {"ethanol of groups", mol::EthanolOfGroups()},
        {"benzene", mol::Benzene(0)},
        {"o-xylene", mol::OrthoXylene(1)},
        {"pyridine", mol::Pyridine(0)},
        {"naphthalene", mol::Naphthalene(2)},
        {"isobutane", mol::Isobutane()},
        {"2-butene", mol::But2ene()},
        {"cyclohexane", mol::Cyclohexane()},
        {"steroid skeleton", mol::Steroid()},
        {"cubane", mol::Cubane()},
        {"adamantane", mol::Adamantane()},
        {"sixty atoms with explicit hydrogens", mol::PentylSteroidExplicit()},
    };
    for (auto& c : cases) {
        // Each of the five variants is judged against one fixed reference drawn with layout seed
        // 1000.
        storage::Picture reference = test::Draw(test::Relayout(c.m, 1000));
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            test::RecordingEngine e;
            EXPECT_TRUE(judge(e, variant(c.m, seed), reference)) << c.name << " seed " << seed;
        }
    }
}

TEST(Compare, KekuleFormsAreOneMolecule) {
    struct Case {
        const char* name;
        Molecule a, b;
    } cases[] = {
        {"benzene", mol::Benzene(0), mol::Benzene(1)},
        {"o-xylene", mol::OrthoXylene(0), mol::OrthoXylene(1)},
        {"pyridine", mol::Pyridine(0), mol::Pyridine(1)},
        {"2-picoline", mol::Picoline(0), mol::Picoline(1)},
        {"naphthalene forms 0 and 2", mol::Naphthalene(0), mol::Naphthalene(2)},
        {"naphthalene forms 1 and 2", mol::Naphthalene(1), mol::Naphthalene(2)},
    };
    for (auto& c : cases) {
        test::RecordingEngine e;
        // Two Kekulé forms, each read through ring perception, must give the same key and the same
        // graph.
        EXPECT_TRUE(judge(e, variant(c.a, 11), variant(c.b, 12))) << c.name;
    }
}

TEST(Compare, KekuleFormsNeedTheRingTable) {
    // Without ring atoms listed, the forms of o-xylene are two graphs.
    test::RecordingEngine e;
    e.state.RingTable = {};
    // Without ring perception, alternating single and double bonds stay as they were drawn, so the
    // forms differ.
    EXPECT_FALSE(judge(e, variant(mol::OrthoXylene(0), 11), variant(mol::OrthoXylene(1), 12)));
    EXPECT_FALSE(judge(e, variant(mol::Naphthalene(0), 11), variant(mol::Naphthalene(2), 12)));
}

TEST(Compare, DifferentMolecules) {
    struct Case {
        const char* name;
        Molecule a, b;
    } cases[] = {
        {"butane and isobutane", mol::Butane(), mol::Isobutane()},
        {"1-butene and 2-butene", mol::But1ene(), mol::But2ene()},
        {"2-butene and isobutene", mol::But2ene(), mol::Isobutene()},
        {"1-butene and isobutene", mol::But1ene(), mol::Isobutene()},
        {"cyclohexane and 1-hexene", mol::Cyclohexane(), mol::Hex1ene()},
        {"cyclohexane and two cyclopropanes", mol::Cyclohexane(), mol::TwoCyclopropanes()},
        {"cubane and its cubic twin", mol::Cubane(), mol::WagnerOctane()},
        {"pyridine and 2-picoline", mol::Pyridine(0), mol::Picoline(0)},
    };
    for (auto& c : cases) {
        test::RecordingEngine e;
        // Each pair is judged both ways with fresh seeds, so the answer and reference roles cannot
        // hide a difference.
        EXPECT_FALSE(judge(e, variant(c.a, 21), variant(c.b, 22))) << c.name;
        EXPECT_FALSE(judge(e, variant(c.b, 23), variant(c.a, 24))) << c.name;
    }
}

TEST(Compare, TwinsWithEqualKeysGoToTheFullComparison) {
    // Regular graphs: the keys cannot tell them apart.
    test::RecordingEngine e;
    // Cubane and its twin have 8 vertices each with three ring neighbours. Cyclohexane and two
    // cyclopropanes have 6 ring vertices each with two. So refinement never splits the classes,
    // and judge must rely on SameStructure.
    EXPECT_EQ(read(e, variant(mol::Cubane(), 1)).key, read(e, variant(mol::WagnerOctane(), 2)).key);
    EXPECT_EQ(read(e, variant(mol::Cyclohexane(), 1)).key, read(e, variant(mol::TwoCyclopropanes(), 2)).key);
}

TEST(Compare, ColourAndBondOrderCount) {
    test::RecordingEngine e;
    // A green "C" and a red "C".
    EXPECT_FALSE(judge(e, test::PictureFromArt({"C-O"}, 1), test::PictureFromArt({"C-O"}, 4), false));
    // The same skeleton with another bond order.
    EXPECT_FALSE(judge(e, test::PictureFromArt({"C-C-O"}), test::PictureFromArt({"C=C-O"}), false));
    EXPECT_FALSE(judge(e, test::PictureFromArt({"N≡C-O"}), test::PictureFromArt({"N=C-O"}), false));
    // The reversed text, drawn with other arguments, is still the same molecule.
    EXPECT_TRUE(judge(e, test::PictureFromArt({"C-C-O"}), test::PictureFromArt({"O-C-C"}, 2, 40, 7), false));
}

TEST(Compare, EthanolDrawnBothWays) {
    test::RecordingEngine e;
    // C-C-O left to right, against O-C-C drawn right to left.
    Molecule ltr;
    int c1 = ltr.atom("~", 10, 10), c2 = ltr.atom("~", 14, 10), o = ltr.atom("O", 18, 10), h = ltr.atom("H", 22, 10);
    ltr.chain({c1, c2, o, h});
    Molecule rtl;
    int h2 = rtl.atom("H", 2, 20), o2 = rtl.atom("O", 6, 20), c3 = rtl.atom("~", 10, 20), c4 = rtl.atom("~", 14, 20);
    rtl.chain({c4, c3, o2, h2});
    EXPECT_TRUE(judge(e, test::Draw(ltr), test::Draw(rtl)));
    // Written as groups the bonds hang on the first letter: "OH" and "HO"
    // are told apart.
    EXPECT_FALSE(judge(e, test::PictureFromArt({"~-~-OH"}), test::PictureFromArt({"HO-~-~"})));
    // The vertical bond from the upper carbon to the first letter of "~-OH" gives the same bonds
    // as the straight chain.
    EXPECT_TRUE(judge(e, test::PictureFromArt({"~-~-OH"}), test::PictureFromArt({"~", "|", "~-OH"})));
}

TEST(Compare, AcyclicStructuresAreStrippedAway) {
    test::RecordingEngine e;
    AnswerReading a = read(e, variant(mol::Isobutane(), 3));
    AnswerReading b = read(e, variant(mol::Isobutane(), 4));
    Graph p = a.graph, q = b.graph;
    // Isobutane has no ring, so removing acyclic parts empties both graphs, and they are equal
    // with the graphs changed. The trace gets one identical line for each graph.
    CompareResult r = CompareStructures(p, q, &e.trace);
    EXPECT_TRUE(r.equal);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(p.Empty());
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(e.trace.lines, (std::vector<std::string>(2, "Unit: u6 Procedure: udalenie Data: na")));
}

// Random small graphs against an exhaustive isomorphism test.
bool bruteIsomorphic(const Molecule& a, const Molecule& b) {
    if (a.atoms.size() != b.atoms.size()) return false;
    auto bondsOf = [](const Molecule& m, const std::vector<int>& map) {
        std::multiset<std::tuple<int, int, int>> out;
        for (const auto& x : m.bonds) {
            int u = map[x.a], v = map[x.b];
            out.insert({std::min(u, v), std::max(u, v), x.kind});
        }
        return out;
    };
    std::vector<int> id(a.atoms.size());
    std::iota(id.begin(), id.end(), 0);
    // The permutation starts sorted, from the identity, so next_permutation visits every order
    // exactly once.
    auto target = bondsOf(b, id);
    std::vector<int> perm = id;
    do {
        bool ok = true;
        for (size_t i = 0; i < perm.size() && ok; ++i) ok = a.atoms[i].text == b.atoms[perm[i]].text;
        if (ok && bondsOf(a, perm) == target) return true;
    } while (std::next_permutation(perm.begin(), perm.end()));
    return false;
}

Molecule randomMolecule(std::mt19937& rng, int n) {
    static const char* letters[] = {"C", "N", "O"};
    Molecule m;
    // About half the atoms are "C"; the rest are drawn evenly from C, N and O.
    for (int i = 0; i < n; ++i) m.atom(letters[rng() % 2 == 0 ? 0 : rng() % 3]);
    // There are n - 1 to n + 2 tries; self pairs are skipped. The graph can be disconnected or
    // have the same pair bonded twice, which the multiset compare accounts for.
    int bonds = n - 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < bonds; ++k) {
        int x = static_cast<int>(rng() % n), y = static_cast<int>(rng() % n);
        if (x != y) m.bond(x, y, 1 + static_cast<int>(rng() % 2));
    }
    return m;
}

TEST(Compare, AgreesWithExhaustiveSearchOnRandomGraphs) {
    std::mt19937 rng(12345);
    int equalSeen = 0, differentSeen = 0;
    for (int trial = 0; trial < 400; ++trial) {
        int n = 3 + static_cast<int>(rng() % 5);
        Molecule a = randomMolecule(rng, n);
        // Half the time a relabelled copy with one bond changed at most.
        Molecule b = test::Renumber(a, static_cast<uint32_t>(trial + 1));
        // The new kind may equal the old one, so b can still be isomorphic to a.
        if (rng() % 2 && !b.bonds.empty()) b.bonds[rng() % b.bonds.size()].kind = 1 + static_cast<int>(rng() % 2);
        if (rng() % 4 == 0) b = randomMolecule(rng, n);
        test::RecordingEngine e;
        // No ring table, so every bond is compared exactly as drawn, as bruteIsomorphic does.
        e.state.RingTable = {};
        bool expected = bruteIsomorphic(a, b);
        bool got = judge(e, test::Draw(test::Relayout(a, trial)), test::Draw(test::Relayout(b, trial + 500)), false);
        EXPECT_EQ(got, expected) << "trial " << trial;
        (expected ? equalSeen : differentSeen)++;
    }
    // Both outcomes must occur often enough for the agreement to mean something.
    EXPECT_GT(equalSeen, 50);
    EXPECT_GT(differentSeen, 50);
}

// A random cubic graph on n vertices (n even), or a ring when the random
// pairing keeps making loops.
std::vector<std::tuple<int, int, int16_t>> randomCubic(std::mt19937& rng, int n) {
    std::vector<std::tuple<int, int, int16_t>> bonds;
    for (int attempt = 0; attempt < 50 && bonds.empty(); ++attempt) {
        std::vector<int> stubs;
        for (int i = 0; i < 3 * n; ++i) stubs.push_back(i / 3);
        std::shuffle(stubs.begin(), stubs.end(), rng);
        std::set<std::pair<int, int>> seen;
        for (size_t i = 0; i < stubs.size(); i += 2) {
            int x = std::min(stubs[i], stubs[i + 1]), y = std::max(stubs[i], stubs[i + 1]);
            if (x == y || !seen.insert({x, y}).second) break;
            bonds.push_back({x, y, int16_t{1}});
        }
        if (bonds.size() * 2 != stubs.size()) bonds.clear();
    }
    if (bonds.empty())
        for (int i = 0; i < n; ++i) bonds.push_back({i, (i + 1) % n, int16_t{1}});
    return bonds;
}

// Random structures of a few components: chains, rings and small cages of
// a few codes and kinds, some components repeated.
Graph randomStructure(std::mt19937& rng) {
    Graph g;
    const int16_t codes[] = {1091, 1102, 1103};
    const int16_t kinds[] = {1, 1, 1, 2, 3};
    int components = 1 + static_cast<int>(rng() % 4);
    std::vector<std::pair<std::vector<int16_t>, std::vector<std::tuple<int, int, int16_t>>>> made;
    for (int c = 0; c < components; ++c) {
        if (!made.empty() && rng() % 3 == 0) {
            made.push_back(made[rng() % made.size()]);
            continue;
        }
        if (rng() % 4 == 0) { // all alike: a random cubic graph, or a ring
            int n = 4 + 2 * static_cast<int>(rng() % 4);
            made.push_back({std::vector<int16_t>(n, codes[0]), randomCubic(rng, n)});
            continue;
        }
        int n = 1 + static_cast<int>(rng() % 6);
        std::vector<int16_t> vc;
        for (int i = 0; i < n; ++i) vc.push_back(rng() % 3 ? codes[0] : codes[rng() % 3]);
        std::vector<std::tuple<int, int, int16_t>> bonds;
        // Vertex i hangs on a random earlier vertex, which makes every such component a tree
        // before the extra bonds.
        for (int i = 1; i < n; ++i) bonds.push_back({static_cast<int>(rng() % i), i, kinds[rng() % 5]});
        int extra = static_cast<int>(rng() % 3);
        for (int k = 0; k < extra && n > 2; ++k) {
            int x = static_cast<int>(rng() % n), y = static_cast<int>(rng() % n);
            if (x != y) bonds.push_back({x, y, kinds[rng() % 5]});
        }
        made.push_back({vc, bonds});
    }
    for (const auto& [vc, bonds] : made) {
        std::vector<int> ids;
        for (int16_t code : vc) ids.push_back(g.AddVertexAtHead(code, 0, 0));
        // Both arcs of a bond get the same kind.
        for (auto [x, y, k] : bonds) g.AddBond(ids[x], ids[y], k, k);
    }
    return g;
}

// The same graph with its vertices and arcs in another order.
Graph shuffled(const Graph& g, std::mt19937& rng) {
    std::vector<int> order = g.Order();
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<int> id(g.vertices.size());
    Graph out;
    for (int v : order) id[v] = out.AddVertexAtHead(g.vertices[v].Code, 0, 0);
    std::vector<std::pair<int, int>> bonds;
    for (int v : order)
        g.ForEachArc(v, [&](int a) {
            // Taking only the arc with the lower index keeps each bond once.
            if (a < g.arcs[a].Partner) bonds.push_back({a, g.arcs[a].Partner});
        });
    std::shuffle(bonds.begin(), bonds.end(), rng);
    for (auto [a, b] : bonds)
        out.AddBond(id[g.arcs[b].Target], id[g.arcs[a].Target], g.arcs[a].Kind, g.arcs[b].Kind);
    return out;
}

TEST(Key, IncrementalRefinementOnRandomStructures) {
    std::mt19937 rng(99);
    test::RecordingEngine e;
    for (int trial = 0; trial < 1000; ++trial) {
        Graph g = randomStructure(rng);
        StructureKey expected = keyOfWholePasses(g, e.state.RingTable);
        // ComputeKey must match the whole-pass reference on 1000 random structures, including
        // repeated components and cubic graphs.
        EXPECT_EQ(ComputeKey(g, e.state.RingTable), expected) << "trial " << trial;
    }
}

TEST(CanonicalForm, SmallestRingsAndComponents) {
    // Bicyclo[4.1.0]heptane (atoms 0..6, the three-ring 0-1-6), cubane apart,
    // and a chain of two.
    Graph g;
    std::vector<int> v;
    for (int i = 0; i < 17; ++i) v.push_back(g.AddVertexAtHead(1091, 0, 0));
    for (int i = 0; i < 6; ++i) g.AddBond(v[i], v[(i + 1) % 6], 1, 1);
    g.AddBond(v[0], v[6], 1, 1);
    g.AddBond(v[1], v[6], 1, 1);
    // Cube corners are numbered 0 to 7 by three bits; each corner bonds to the corner that differs
    // in one bit it lacks, giving 12 bonds.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if ((i & bit) == 0) g.AddBond(v[7 + i], v[7 + (i | bit)], 1, 1);
    g.AddBond(v[15], v[16], 1, 1);
    auto components = ConnectedComponents(g);
    ASSERT_EQ(components.size(), 3u);
    std::map<int, int> ringOf;
    for (const auto& c : components) {
        std::vector<int> rings = SmallestRings(g, c);
        for (size_t i = 0; i < c.size(); ++i) ringOf[c[i]] = rings[i];
    }
    // Atoms 0, 1 and 6 lie on the three-ring and the rest of the bicycle on the six-ring. All cube
    // atoms give 4, and the chain's two atoms give 0.
    std::vector<int> expected = {3, 3, 6, 6, 6, 6, 3, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(ringOf[v[i]], expected[i]) << i;
}

// The graph a canonical form describes.
Graph graphOfForm(const std::vector<int32_t>& form) {
    Graph g;
    int n = form[0];
    std::vector<int> id(n);
    // Vertices are added from last to first, so id[i] holds the vertex for form index i.
    for (int i = n - 1; i >= 0; --i) id[i] = g.AddVertexAtHead(static_cast<int16_t>(form[1 + i]), 0, 0);
    size_t at = 1 + n;
    for (int i = 0; i < n; ++i) {
        int degree = form[at++];
        for (int k = 0; k < degree; ++k, at += 2) {
            // Arcs are pushed one by one and linked only to their source, with kNone for the
            // partner, so both directions come from the form itself.
            g.arcs.push_back(Arc{static_cast<int16_t>(form[at + 1]), 0, id[form[at]], kNone, kNone});
            g.LinkArc(id[i], static_cast<int>(g.arcs.size()) - 1);
        }
    }
    return g;
}

TEST(CanonicalForm, SameInAnyOrderAndTrueToTheGraph) {
    std::mt19937 rng(4711);
    for (int trial = 0; trial < 1100; ++trial) {
        Graph a = randomStructure(rng);
        // The last 100 trials use cubic graphs of 20 to 40 vertices, where refinement leaves large
        // cells of alike vertices.
        if (trial >= 1000) { // large cubic graphs: cells of many like vertices
            a = Graph();
            int n = 20 + 2 * (trial % 11);
            std::vector<int> id;
            for (int i = 0; i < n; ++i) id.push_back(a.AddVertexAtHead(1091, 0, 0));
            for (auto [x, y, k] : randomCubic(rng, n)) a.AddBond(id[x], id[y], k, k);
        }
        Graph b = shuffled(a, rng);
        std::vector<std::vector<int32_t>> formsA, formsB;
        for (const auto& c : ConnectedComponents(a)) formsA.push_back(CanonicalForm(a, c));
        for (const auto& c : ConnectedComponents(b)) formsB.push_back(CanonicalForm(b, c));
        std::sort(formsA.begin(), formsA.end());
        std::sort(formsB.begin(), formsB.end());
        // Sorted per-component forms of a graph and its shuffle must be equal, independent of
        // component order.
        ASSERT_EQ(formsA, formsB) << "trial " << trial;
        for (const auto& form : formsA) {
            Graph described = graphOfForm(form);
            // Rebuilding a graph from a form and taking its form again must give the same form.
            ASSERT_EQ(CanonicalForm(described, described.Order()), form) << "trial " << trial;
            int arcs = 0;
            for (int v : a.Order()) arcs += a.Degree(v);
            EXPECT_LE(described.arcs.size(), static_cast<size_t>(arcs));
        }
    }
}

TEST(Compare, ComponentWiseAgreesWithTheWholeGraphSearch) {
    std::mt19937 rng(20261215);
    int equalSeen = 0, differentSeen = 0, disconnected = 0, ringsLeft = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Graph a = randomStructure(rng);
        Graph b = shuffled(a, rng);
        // One time in four one bond changes kind on both arcs, which may leave it unchanged; one
        // time in four b is a new random structure; otherwise b is only a shuffled copy.
        switch (rng() % 4) {
        case 0: // another kind on one bond
            if (!b.arcs.empty()) {
                int x = static_cast<int>(rng() % b.arcs.size());
                int16_t k = static_cast<int16_t>(1 + rng() % 3);
                b.arcs[x].Kind = b.arcs[b.arcs[x].Partner].Kind = k;
            }
            break;
        case 1: b = randomStructure(rng); break;
        default: break;
        }
        Graph p1 = a, q1 = b, p2 = a, q2 = b;
        storage::RecordingTrace t1, t2;
        // Each call gets its own copies and trace, because comparison changes the graphs.
        CompareResult fast = CompareStructures(p1, q1, &t1);
        CompareResult reference = CompareStructuresWholeGraph(p2, q2, &t2);
        ASSERT_EQ(fast.equal, reference.equal) << "trial " << trial;
        EXPECT_EQ(fast.changed, reference.changed) << "trial " << trial;
        // The component-wise search must leave the same trace lines as the whole-graph search, not
        // just give the same result.
        EXPECT_EQ(t1.lines, t2.lines) << "trial " << trial;
        (reference.equal ? equalSeen : differentSeen)++;
        disconnected += ConnectedComponents(a).size() > 1;
        // p1 is what comparison left, so more than one component means several rings reached the
        // search.
        ringsLeft += ConnectedComponents(p1).size() > 1; // several rings went to the search
    }
    EXPECT_GT(equalSeen, 1000);
    EXPECT_GT(differentSeen, 500);
    EXPECT_GT(disconnected, 1000);
    EXPECT_GT(ringsLeft, 500);
}

TEST(Compare, SeparateRingsAndRingFamilies) {
    struct Case {
        const char* name;
        Molecule a, b;
        bool equal;
    } cases[] = {
        {"cyclohexane + 2 cyclopropanes / 4 cyclopropanes", mol::CyclohexaneAndCyclopropanes(2), mol::Cyclopropanes(4), false},
        {"cyclohexane + 3 cyclopropanes / 5 cyclopropanes", mol::CyclohexaneAndCyclopropanes(3), mol::Cyclopropanes(5), false},
        {"cyclohexane + 3 cyclopropanes, drawn twice", mol::CyclohexaneAndCyclopropanes(3), mol::CyclohexaneAndCyclopropanes(3), true},
        {"5 cyclopropanes, drawn twice", mol::Cyclopropanes(5), mol::Cyclopropanes(5), true},
        {"cyclooctane + cyclobutane / 2 cyclohexanes", mol::SeparateRings({8, 4}), mol::SeparateRings({6, 6}), false},
        {"anthracene, two forms", mol::Acene(3), mol::Acene(3), true},
        {"anthracene / phenanthrene-like", mol::Acene(3), mol::Oligophenylene(2), false},
        {"terphenyl, drawn twice", mol::Oligophenylene(3), mol::Oligophenylene(3), true},
        {"tetracene / terphenyl", mol::Acene(4), mol::Oligophenylene(3), false},
        {"decane, drawn twice", mol::Alkane(10), mol::Alkane(10), true},
    };
    for (auto& c : cases) {
        test::RecordingEngine e;
        // Each case is judged both ways with distinct seeds.
        EXPECT_EQ(judge(e, variant(c.a, 41), variant(c.b, 42)), c.equal) << c.name;
        EXPECT_EQ(judge(e, variant(c.b, 43), variant(c.a, 44)), c.equal) << c.name;
    }
}

TEST(Compare, FullereneInAnyAtomOrder) {
    test::RecordingEngine e;
    Molecule c60 = mol::Fullerene();
    ASSERT_EQ(c60.atoms.size(), 60u);
    ASSERT_EQ(c60.bonds.size(), 90u);
    storage::Picture reference = variant(c60, 51);
    EXPECT_TRUE(read(e, reference).key.Aromatic());
    // Two further atom orders must match the same reference.
    for (uint32_t seed : {52u, 53u}) EXPECT_TRUE(judge(e, variant(c60, seed), reference)) << seed;
    // One five-ring bond made double at both ends' expense is another molecule.
    Molecule other = c60;
    // Every one of the 90 bonds becomes kind 1.
    for (auto& b : other.bonds) b.kind = 1;
    EXPECT_FALSE(judge(e, variant(other, 54), reference));
}

TEST(Stored, MatchesStoredReadsKeyThenStructure) {
    test::TempDir dir;
    test::RecordingEngine e;
    storage::BlockFile f;
    // The file is created empty and laid out by hand: a key block, then the picture blocks of its
    // structure, for each structure in turn.
    f.open(dir / "t.stu", storage::BlockFile::Mode::Create);
    // Two stored structures: o-xylene in one Kekulé form, then butane.
    storage::Picture xylene = variant(mol::OrthoXylene(0), 31);
    storage::Picture butane = variant(mol::Butane(), 32);
    AnswerReading kx = read(e, xylene), kb = read(e, butane);
    f.writeBlockAt(0, kx.key.ToBlock());
    int16_t record = 1;
    // WritePicture advances record past the blocks it writes, so second is the first free block
    // after the xylene picture.
    storage::WritePicture(xylene, f, record);
    int16_t second = record;
    f.writeBlockAt(second, kb.key.ToBlock());
    ++record;
    storage::WritePicture(butane, f, record);

    AnswerReading answer = read(e, variant(mol::OrthoXylene(1), 33));
    // The Kekulé form that differs from the stored xylene still matches it, through the key at
    // block 0 and then the stored picture.
    EXPECT_TRUE(MatchesStored(e.state, answer, f, 0));
    // At block second the stored butane has a different key.
    EXPECT_FALSE(MatchesStored(e.state, answer, f, second));
    // The answer serves again unchanged.
    EXPECT_TRUE(MatchesStored(e.state, answer, f, 0));
}

} // namespace
