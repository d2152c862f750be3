// Reading pictures into structure graphs: symbols, bonds, bend points,
// adjacency, super points, regrouping, labels and the valence checks.
#include "engine_fixture.h"
#include "picture_builder.h"
#include "test_util.h"

#include "storage/picture.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "fuzz_entry.h"
#include "structure/recognition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace vexlon;
using namespace vexlon::structure;
using vexlon::test::AddLongBond;
using vexlon::test::Item;
using vexlon::test::PictureFromArt;

namespace {

// Vertex codes add this colour offset to the character, so C is 'C' + 1024.
constexpr int kAnswer = 1024; // colour 2
constexpr int16_t C = 67 + kAnswer, H = 72 + kAnswer, O = 79 + kAnswer;

// BuildGraph runs only when recognition succeeded, and ok reports both steps. The graph is
// returned even on failure so tests can check that it is empty.
Graph built(storage::EngineState& state, const storage::Picture& picture, bool* ok = nullptr) {
    StructureReading r = RecogniseEntries(state, EntriesOf(picture));
    bool built = r.ok && BuildGraph(state, r.graph, r.segments);
    if (ok) *ok = built;
    return std::move(r.graph);
}

// Degrees are summed over all vertices, so a bond stored as an arc in each direction counts twice:
// methane's 4 bonds give 8.
int arcCount(const Graph& g) {
    int n = 0;
    for (int v : g.Order()) n += g.Degree(v);
    return n;
}

std::multiset<int16_t> codes(const Graph& g) {
    std::multiset<int16_t> out;
    for (int v : g.Order()) out.insert(g.vertices[v].Code);
    return out;
}

// Returns the nth (0-based) vertex in list order with that code; nth counts down only on matching
// codes, and kNone comes back when there are fewer matches.
int find(const Graph& g, int16_t code, int nth = 0) {
    for (int v : g.Order())
        if (g.vertices[v].Code == code && nth-- == 0) return v;
    return kNone;
}

// (target code, kind) of every arc of v.
std::multiset<std::pair<int16_t, int16_t>> arcsOf(const Graph& g, int v) {
    std::multiset<std::pair<int16_t, int16_t>> out;
    g.ForEachArc(v, [&](int a) { out.insert({g.vertices[g.arcs[a].Target].Code, g.arcs[a].Kind}); });
    return out;
}

TEST(SuperPoints, LoneSuperPointIsMethane) {
    test::RecordingEngine e;
    bool ok = false;
    Graph g = built(e.state, PictureFromArt({"~"}), &ok);
    ASSERT_TRUE(ok);
    // The lone super point becomes a carbon with four hydrogens.
    EXPECT_EQ(g.Count(), 5);
    EXPECT_EQ(arcCount(g), 8);
    EXPECT_EQ(codes(g), (std::multiset<int16_t>{C, H, H, H, H}));
    int c = find(g, C);
    EXPECT_EQ(g.vertices[c].SavedCode, C);
    for (int v : g.Order())
        if (v != c) {
            // Hydrogens added for super points are not drawn, so they get position (-1,-1).
            EXPECT_EQ(std::make_pair(g.vertices[v].X, g.vertices[v].Y), std::make_pair(int16_t(-1), int16_t(-1)));
        }
    // Hydrogens go to the head of the list.
    EXPECT_EQ(g.vertices[g.Head].Code, H);
}

TEST(SuperPoints, HydrogensFillWhatBondsAndSignsLeave) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        int hydrogens;
    } cases[] = {
        {"double bond to O", {"~=O"}, 2},
        {"triple bond to N", {"~≡N"}, 1},
        {"sign right of it", {"~+"}, 3},
        {"two signs around it", {".~+"}, 2},
        {"ring of six", {"  ~-~", " /   \\", "~     ~", " \\   /", "  ~-~"}, 12},
    };
    for (const auto& c : cases) {
        test::RecordingEngine e;
        bool ok = false;
        Graph g = built(e.state, PictureFromArt(c.art), &ok);
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(static_cast<int>(codes(g).count(H)), c.hydrogens) << c.name;
    }
}

TEST(SuperPoints, SignStaysAdjacentAndGetsNoHydrogen) {
    test::RecordingEngine e;
    Graph g = built(e.state, PictureFromArt({"~+"}));
    int c = find(g, C), plus = find(g, '+' + kAnswer);
    ASSERT_NE(plus, kNone);
    // The sign's only arc goes to the carbon with kind 10, and the carbon's arc back has kind -10;
    // the sign gets no hydrogen.
    EXPECT_EQ(arcsOf(g, plus), (std::multiset<std::pair<int16_t, int16_t>>{{C, 10}}));
    auto ca = arcsOf(g, c);
    EXPECT_EQ(ca.count({int16_t('+' + kAnswer), int16_t(-10)}), 1u);
    EXPECT_EQ(ca.count({H, int16_t(1)}), 3u);
}

TEST(Bonds, ShortBondsAreBondsOnly) {
    test::RecordingEngine e;
    // Short bond cells make no vertex, so only the three atoms remain, and the '=' gives O one arc
    // of kind 2.
    Graph g = built(e.state, PictureFromArt({"C-C=O"}));
    // No vertex for the bond cells, so the atoms do not form one row.
    EXPECT_EQ(codes(g), (std::multiset<int16_t>{C, C, O}));
    int o = find(g, O);
    EXPECT_EQ(arcsOf(g, o), (std::multiset<std::pair<int16_t, int16_t>>{{C, 2}}));
}

TEST(Bonds, ShortBondDirections) {
    // Each short bond code joins its two end cells.
    struct Case {
        std::vector<std::string> art;
    } cases[] = {{{"C-O"}}, {{"  O", " / ", "C  "}}, {{"C", "|", "O"}}, {{"C  ", " \\ ", "  O"}}};
    for (const auto& c : cases) {
        test::RecordingEngine e;
        bool ok = false;
        Graph g = built(e.state, PictureFromArt(c.art), &ok);
        ASSERT_TRUE(ok) << c.art[0];
        EXPECT_EQ(arcsOf(g, find(g, O)), (std::multiset<std::pair<int16_t, int16_t>>{{C, 1}})) << c.art[0];
    }
}

TEST(Bonds, DirectedLongBondKinds) {
    test::RecordingEngine e;
    storage::Picture p = {Item('C', 10, 10), Item('O', 20, 10)};
    AddLongBond(p, 10, 10, 20, 10, -1);
    Graph g = built(e.state, p);
    // A directed bond gives opposite kinds at its two ends: -301 on the C end where the bond
    // starts, 301 on the O end.
    EXPECT_EQ(arcsOf(g, find(g, C)), (std::multiset<std::pair<int16_t, int16_t>>{{O, -301}}));
    EXPECT_EQ(arcsOf(g, find(g, O)), (std::multiset<std::pair<int16_t, int16_t>>{{C, 301}}));
}

TEST(Bonds, MissingEndGivesMessageMarkAndNoGraph) {
    test::RecordingEngine e;
    storage::Picture p = {Item('C', 10, 10)};
    AddLongBond(p, 10, 10, 20, 12);
    bool ok = true;
    Graph g = built(e.state, p, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(g.Empty());
    EXPECT_TRUE(e.said("На конце связи нет символа !"));
    auto cells = e.display.cells();
    ASSERT_EQ(cells.size(), 1u);
    // The missing end (20,12) is marked with code 32, a space, in colour 15.
    EXPECT_EQ(std::make_tuple(cells[0].x1, cells[0].y1, cells[0].code, cells[0].color), std::make_tuple(20, 12, 32, 15));
}

TEST(BendPoints, JoinTwoLongBonds) {
    test::RecordingEngine e;
    storage::Picture p = {Item('C', 10, 10), Item('&', 20, 4), Item('O', 30, 10)};
    AddLongBond(p, 10, 10, 20, 4);
    AddLongBond(p, 20, 4, 30, 10);
    bool ok = false;
    Graph g = built(e.state, p, &ok);
    ASSERT_TRUE(ok);
    // The bend point makes no vertex of its own; the two long bonds become one C–O bond of kind 1.
    EXPECT_EQ(codes(g), (std::multiset<int16_t>{C, O}));
    EXPECT_EQ(arcsOf(g, find(g, C)), (std::multiset<std::pair<int16_t, int16_t>>{{O, 1}}));
}

// Undirected bonds of one kind may meet at the bend point in any orientation; arrows pass only
// when one arrives and the next leaves. Mixed kinds are refused.
TEST(BendPoints, ContinuationRules) {
    // Bond 1 from (10,10) to the bend point or back, bond 2 likewise.
    struct Case {
        const char* name;
        bool firstTowardsBend, secondFromBend;
        int kind1, kind2;
        bool ok;
    } cases[] = {
        {"end to start", true, true, 1, 1, true},
        {"end to end", true, false, 2, 2, true},
        {"start to start", false, true, 1, 1, true},
        {"start to end", false, false, 1, 1, true},
        {"kinds differ", true, true, 1, 2, false},
        {"arrow continued", true, true, -1, -1, true},
        {"arrows head to head", true, false, -1, -1, false},
        {"arrows tail to tail", false, true, -1, -1, false},
    };
    for (const auto& c : cases) {
        test::RecordingEngine e;
        storage::Picture p = {Item('C', 10, 10), Item('&', 20, 4), Item('O', 30, 10)};
        if (c.firstTowardsBend) AddLongBond(p, 10, 10, 20, 4, c.kind1);
        else AddLongBond(p, 20, 4, 10, 10, c.kind1);
        if (c.secondFromBend) AddLongBond(p, 20, 4, 30, 10, c.kind2);
        else AddLongBond(p, 30, 10, 20, 4, c.kind2);
        bool ok = false;
        Graph g = built(e.state, p, &ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(e.said("НЕПРАВИЛЬНОЕ ПРОДОЛЖ. ДЛИН. СВЯЗИ"), !c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(g.Count(), 2) << c.name;
            EXPECT_EQ(arcCount(g), 2) << c.name;
        } else {
            EXPECT_TRUE(g.Empty()) << c.name;
            auto cells = e.display.cells();
            ASSERT_EQ(cells.size(), 1u) << c.name;
            // A refusal marks the bend point (20,4) with one cell in colour 1.
            EXPECT_EQ(std::make_tuple(cells[0].x1, cells[0].y1, cells[0].color), std::make_tuple(20, 4, 1)) << c.name;
        }
    }
}

TEST(BendPoints, MalformedOnesAreRefused) {
    struct Case {
        const char* name;
        storage::Picture picture;
    };
    std::vector<Case> cases;
    {
        // A fourth symbol at (20,20) adds a third long bond ending on the bend point.
        storage::Picture p = {Item('C', 10, 10), Item('&', 20, 4), Item('O', 30, 10), Item('N', 20, 20)};
        AddLongBond(p, 10, 10, 20, 4);
        AddLongBond(p, 20, 4, 30, 10);
        AddLongBond(p, 20, 4, 20, 20);
        cases.push_back({"three bonds on one bend point", p});
    }
    cases.push_back({"bend point with no bond", {Item('C', 10, 10), Item('&', 20, 4)}});
    // A single long bond item has no partner, which is refused with the same message.
    cases.push_back({"long bond without its second item", {Item('C', 10, 10), Item(501, 10, 10)}});
    for (const auto& c : cases) {
        test::RecordingEngine e;
        bool ok = true;
        Graph g = built(e.state, c.picture, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(g.Empty()) << c.name;
        EXPECT_TRUE(e.said("НЕПРАВИЛЬНОЕ ПРОДОЛЖ. ДЛИН. СВЯЗИ")) << c.name;
    }
}

TEST(Regrouping, BondsMoveToTheLeftmostSymbol) {
    test::RecordingEngine e;
    // "CH3" with the bond drawn to the "3".
    storage::Picture p = {Item('C', 10, 10), Item('H', 11, 10), Item('3', 12, 10), Item('O', 12, 20)};
    AddLongBond(p, 12, 10, 12, 20);
    Graph g = built(e.state, p);
    int c = find(g, C), three = find(g, '3' + kAnswer), o = find(g, O);
    EXPECT_EQ(arcsOf(g, o), (std::multiset<std::pair<int16_t, int16_t>>{{C, 1}}));
    // C keeps the row link to H as kind -10 alongside its bond to O; the '3' keeps only its row
    // link, kind 10, to H.
    EXPECT_EQ(arcsOf(g, c), (std::multiset<std::pair<int16_t, int16_t>>{{H, -10}, {O, 1}}));
    EXPECT_EQ(arcsOf(g, three), (std::multiset<std::pair<int16_t, int16_t>>{{H, 10}}));
    GroupPositions(g);
    EXPECT_EQ(g.vertices[c].State, 1);
    EXPECT_EQ(g.vertices[find(g, H)].State, 3);
    EXPECT_EQ(g.vertices[three].State, 2);
    // O belongs to no row of symbols and keeps State 0.
    EXPECT_EQ(g.vertices[o].State, 0);
    Group grp = GroupOf(g, c);
    // The group's characters end in a space, and bondSum counts the single bond to O.
    EXPECT_EQ(std::string(grp.chars.begin(), grp.chars.end()), "CH3 ");
    EXPECT_EQ(grp.bondSum, 1);
}

TEST(Labels, LabelMarksItsOneNeighbour) {
    test::RecordingEngine e;
    // The label in colour 14 at (11,11) touches O at (10,10) diagonally and no other symbol.
    storage::Picture p = {Item('O', 10, 10), test::Label('a', 11, 11, 14)};
    StructureReading r = RecogniseEntries(e.state, EntriesOf(p));
    ASSERT_EQ(r.labels.size(), 1u);
    ASSERT_TRUE(CheckLabels(e.state, r.labels, r.graph, true));
    EXPECT_TRUE(r.labels.empty());
    // The label goes into the O vertex's State as 'a' + 7168, and with true the label list is
    // emptied.
    EXPECT_EQ(r.graph.vertices[r.graph.Head].State, 'a' + 7168);
}

TEST(Labels, BadLabelsAreRefused) {
    struct Case {
        const char* name;
        storage::Picture picture;
        const char* message;
        int markX, markY; // the symbol drawn in colour 4
    } cases[] = {
        {"two labels on one symbol", {Item('O', 10, 10), test::Label('a', 9, 9), test::Label('b', 11, 11)},
         "Несколько меток на вершине !", 10, 10},
        {"label alone", {Item('O', 10, 10), test::Label('a', 20, 20)}, "У метки нет ни одного соседа", 20, 20},
        {"label between two symbols", {Item('O', 10, 10), Item('N', 12, 10), test::Label('a', 11, 10)},
         "У метки больше одного соседа", 11, 10},
    };
    for (const auto& c : cases) {
        test::RecordingEngine e;
        StructureReading r = RecogniseEntries(e.state, EntriesOf(c.picture));
        EXPECT_FALSE(CheckLabels(e.state, r.labels, r.graph, true)) << c.name;
        EXPECT_TRUE(e.said(c.message)) << c.name;
        auto cells = e.display.cells();
        ASSERT_FALSE(cells.empty()) << c.name;
        EXPECT_EQ(std::make_tuple(cells[0].x1, cells[0].y1, cells[0].color), std::make_tuple(c.markX, c.markY, 4))
            << c.name;
        // Each refusal ends by waiting for an acknowledgement.
        EXPECT_EQ(e.display.events.back().kind, storage::RecordingDisplay::Event::Acknowledge) << c.name;
        // Through the answer reading the refusal leaves no graph.
        test::RecordingEngine again;
        AnswerReading a = ReadAnswerEntries(again.state, EntriesOf(c.picture), true, true);
        EXPECT_FALSE(a.ok) << c.name;
        EXPECT_TRUE(a.graph.Empty()) << c.name;
    }
}

TEST(Labels, PictureOfLabelsOnlyHasNoVertices) {
    test::RecordingEngine e;
    // Items in colours 13 to 15 count as labels, so the 'C' in colour 15 is one too and the graph
    // has no vertex.
    storage::Picture p = {test::Label('a', 10, 10, 13), test::Label('b', 12, 10, 14), Item('C', 14, 10, 15)};
    StructureReading r = RecogniseEntries(e.state, EntriesOf(p));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.graph.Empty());
    EXPECT_EQ(r.labels.size(), 3u);
    // Head of the list first: the last item read.
    EXPECT_EQ(r.labels.front().Code, 'C');
}

TEST(Valences, TablesDecideAndFlashOffenders) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        const char* message; // nullptr: accepted
        std::vector<std::pair<int, int>> flashed;
    } cases[] = {
        {"ethanol of groups", {"CH3-CH2-OH"}, nullptr, {}},
        {"ethanol of super points", {"~-~-OH"}, nullptr, {}},
        {"bare carbon letter", {"C-C"}, "Incorrect valency", {{5, 5}, {6, 5}}},
        {"oxygen with three bonds", {"CH3-O-CH3", "    |    ", "    CH3  "}, "Incorrect valency", {{7, 5}}},
        {"bond to a plus sign", {"~-+"}, "Incorrect value", {{6, 5}}},
        {"carbocation", {"~+"}, nullptr, {}},
        {"unknown group passes", {"Xy-~"}, nullptr, {}},
    };
    for (const auto& c : cases) {
        test::RecordingEngine e;
        AnswerReading a = test::ReadPictureAsAnswer(e.state, PictureFromArt(c.art));
        EXPECT_EQ(a.ok, c.message == nullptr) << c.name;
        if (c.message) {
            EXPECT_TRUE(e.said(c.message)) << c.name;
            EXPECT_TRUE(a.graph.Empty()) << c.name;
            std::vector<std::pair<int, int>> flashed;
            for (const auto& f : e.grid.flashes) {
                EXPECT_EQ(f.color, 4) << c.name;
                flashed.push_back({f.col, f.row});
            }
            std::sort(flashed.begin(), flashed.end());
            EXPECT_EQ(flashed, c.flashed) << c.name;
        } else {
            EXPECT_TRUE(e.sink.messages.empty()) << c.name;
            // In an accepted reading every vertex's State is back to 0.
            for (int v : a.graph.Order()) EXPECT_EQ(a.graph.vertices[v].State, 0) << c.name;
        }
    }
}

TEST(Valences, ValueTableIsCheckedBeforeValencyTable) {
    test::RecordingEngine e;
    // Both a bad valency (C with one bond) and a bad value (bond to "+").
    AnswerReading a = test::ReadPictureAsAnswer(e.state, PictureFromArt({"C-+"}));
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(e.said("Incorrect value"));
    EXPECT_FALSE(e.said("Incorrect valency"));
}

TEST(Valences, EmptyTablesLetEverythingPass) {
    test::RecordingEngine e;
    // Clearing both tables accepts even a bond to '+' and bare carbon letters.
    e.state.ValencyTable = {};
    e.state.ValueTable = {};
    EXPECT_TRUE(test::ReadPictureAsAnswer(e.state, PictureFromArt({"C-C-+"})).ok);
}

TEST(AnswerFile, ReadFromRecordZeroAsWritten) {
    test::TempDir dir;
    test::RecordingEngine e;
    storage::Picture p = PictureFromArt({"~-~-OH"});
    storage::BlockFile f;
    f.open(dir / "atom.stu", storage::BlockFile::Mode::Create);
    int16_t record = 0;
    storage::WritePicture(p, f, record);
    AnswerReading fromFile = ReadAnswer(e.state, f, 0, true, true);
    AnswerReading fromMemory = test::ReadPictureAsAnswer(e.state, p);
    ASSERT_TRUE(fromFile.ok);
    // Reading the file written at record 0 must give the same key and vertex codes as reading the
    // picture in memory.
    EXPECT_EQ(fromFile.key, fromMemory.key);
    EXPECT_EQ(codes(fromFile.graph), codes(fromMemory.graph));
    EXPECT_EQ(fromFile.graph.Count(), 9); // 2 C, 5 H, O, H of OH
}

TEST(AnswerFile, KeyBlockInFrontIsSkipped) {
    test::TempDir dir;
    test::RecordingEngine e;
    storage::BlockFile f;
    f.open(dir / "s.stu", storage::BlockFile::Mode::Create);
    storage::Block key;
    // Block 0 holds a key block starting with kGapCode, and the picture follows from record 1.
    key.setWord(0, storage::kGapCode);
    f.writeBlockAt(0, key);
    int16_t record = 1;
    storage::WritePicture(PictureFromArt({"~"}), f, record);
    f.seek(0);
    StructureReading r = ReadStructure(e.state, f);
    // ReadStructure skips the key block and only recognises the picture, so the super point stays
    // one vertex with no hydrogens.
    EXPECT_EQ(r.graph.Count(), 1);
}

TEST(Malformed, OddEntriesNeverCrash) {
    // Codes and coordinates that no drawing makes: nothing may crash; the
    // reading either refuses with a message or builds something.
    std::vector<std::vector<PictureEntry>> pictures = {
        {{500, 1290}, {500, 1300}},                 // long bond of kind 0 between empty cells
        {{511, 1290}, {511, 1290}},                 // kind 11 bond from a cell to itself
        {{67 + 1024, 1290}, {481, 1290}, {0, 1290}}, // glyph code read as a long bond onto C
        {{-5, -129}, {-300, 32767}, {32767, -1}},   // negative words
        {{278, -129}, {278, -128}},                 // super points at negative cells
        {{1062, 0}},                                // lone bend point
        {{503, 0}},                                 // long bond without partner
    };
    for (const auto& entries : pictures) {
        test::RecordingEngine e;
        // An EngineRangeError is allowed; any other refusal must come with a message.
        try {
            AnswerReading a = ReadAnswerEntries(e.state, entries, true, true);
            if (!a.ok) {
                EXPECT_FALSE(e.sink.messages.empty());
            }
        } catch (const storage::EngineRangeError&) {
        }
    }
}

TEST(Malformed, RandomBytesThroughTheFuzzEntry) {
    // The fixed seed makes all 300 inputs, each up to 399 bytes long, repeat exactly from run to
    // run.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes(rng() % 400);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        // Mostly drawable codes and cells, so that graphs get built.
        for (size_t k = 1; k + 3 < bytes.size(); k += 4) {
            // In each group of four bytes from index 1, two bytes are narrowed with probability
            // 2/3: one to 0..7 and one to 0..15.
            if (rng() % 3) bytes[k + 1] = static_cast<uint8_t>(rng() % 8);
            if (rng() % 3) bytes[k + 3] = static_cast<uint8_t>(rng() % 16);
        }
        FuzzStructureReader(bytes.data(), bytes.size());
    }
}

TEST(Malformed, ThousandLabels) {
    test::RecordingEngine e;
    storage::Picture p = {Item('O', 50, 15)};
    // The labels fill a 100 × 10 block of cells from (10,10), so the ones around O at (50,15)
    // crowd onto it and most others touch nothing; both messages are expected.
    for (int i = 0; i < 1000; ++i) p.push_back(test::Label('a', 10 + i % 100, 10 + i / 100));
    AnswerReading a = test::ReadPictureAsAnswer(e.state, p);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.graph.Empty());
    EXPECT_TRUE(e.said("Несколько меток на вершине !"));
    EXPECT_TRUE(e.said("У метки нет ни одного соседа"));
}

TEST(Stages, DialogStyleReadingKeepsEverySymbol) {
    // Letters with names beside them, joined by an arrow: the dialog loader
    // takes the symbols, the arcs and the adjacency links.
    test::RecordingEngine e;
    storage::Picture p = {Item(0x92, 10, 10, 4), Item('1', 11, 10, 4), Item('2', 12, 10, 4), Item('?', 10, 20, 4)};
    AddLongBond(p, 10, 20, 10, 10, -1, 4);
    StructureReading r = RecogniseEntries(e.state, EntriesOf(p));
    ASSERT_TRUE(r.ok);
    // Segments are connected and adjacency is linked without BuildGraph, so the letters become
    // vertices of their own.
    ASSERT_TRUE(ConnectSegments(e.state, r.graph, r.segments));
    LinkAdjacent(r.graph);
    Graph& g = r.graph;
    EXPECT_EQ(g.Count(), 4);
    // Items in colour 4 give vertex codes offset by 2048.
    int letter = find(g, 0x92 + 2048), question = find(g, '?' + 2048);
    int one = g.FirstTarget(letter, kAdjacentRight);
    ASSERT_NE(one, kNone);
    EXPECT_EQ(g.vertices[one].Code, '1' + 2048);
    EXPECT_EQ(g.vertices[g.FirstTarget(one, kAdjacentRight)].Code, '2' + 2048);
    // The arrow drawn from '?' to the letter gives '?' an arc of kind -301 to it.
    EXPECT_EQ(g.FirstTarget(question, -301), letter);
    std::vector<int16_t> pos = GroupPositionsOf(g);
    EXPECT_EQ(pos[letter], 1);
    EXPECT_EQ(pos[one], 3);
    // The letter starts its row at position 1, the '1' after it gets 3, and '?' stands alone with
    // 0.
    EXPECT_EQ(pos[question], 0);
}

} // namespace
