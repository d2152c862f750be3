// Smaller operations: deleting vertices, label counts, the splitting table,
// turning pictures, removing items, colours and the engine's display.
#include "engine_fixture.h"
#include "picture_builder.h"

#include "storage/symbol_codes.h"
#include "storage/errors.h"
#include "structure/display.h"
#include "structure/graph.h"
#include "structure/graph_operations.h"
#include "structure/picture_operations.h"
#include "structure/recognition.h"

#include <gtest/gtest.h>

#include <deque>

using namespace vexlon;
using namespace vexlon::structure;
using test::Item;
using Event = storage::RecordingDisplay::Event;

namespace {

// Deleting the only vertex returns kNone as the new cursor, and this is the one case checked here
// that writes a trace line, compared word for word.
TEST(DeleteVertex, LastVertexLeavesEmptyListAndOneTrace) {
    storage::RecordingTrace trace;
    Graph g;
    int v = g.AddVertexAtHead(67, 1, 1);
    EXPECT_EQ(DeleteVertex(g, v, &trace), kNone);
    EXPECT_TRUE(g.Empty());
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Unit: u6 Procedure: udalenie Data: na"});
}

TEST(DeleteVertex, NeighboursLoseTheirArcsBack) {
    storage::RecordingTrace trace;
    Graph g;
    int c = g.AddVertexAtHead(67, 1, 1), o = g.AddVertexAtHead(79, 3, 1), n = g.AddVertexAtHead(78, 5, 1);
    g.AddBond(c, o, 1, 1);
    g.AddBond(o, n, 2, 2);
    g.AddBond(o, o, 1, 1); // a loop stays with the vertex
    // List: n, o, c. Deleting o gives c as the cursor.
    EXPECT_EQ(DeleteVertex(g, o, &trace), c);
    EXPECT_EQ(g.Order(), (std::vector<int>{n, c}));
    // Degree 0 at both ends shows that the arcs pointing back at o were removed, not just o's own
    // arcs.
    EXPECT_EQ(g.Degree(c), 0);
    EXPECT_EQ(g.Degree(n), 0);
    // After the unlink, c's Prev must point past the deleted vertex to n.
    EXPECT_EQ(g.vertices[c].Prev, n);
    EXPECT_TRUE(trace.lines.empty());
}

struct Labelled {
    Graph graph;
    LabelList labels;
};

// Recognition and graph building must both succeed; the graph and label list are then moved out of
// the reading so that CountLabelProtons can work on them.
Labelled labelled(test::RecordingEngine& e, const storage::Picture& p) {
    StructureReading r = RecogniseEntries(e.state, EntriesOf(p));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(BuildGraph(e.state, r.graph, r.segments));
    return {std::move(r.graph), std::move(r.labels)};
}

TEST(LabelProtons, TwoMethylsWithOneLabel) {
    test::RecordingEngine e;
    // "~-~" is two super points joined by one bond. The labels at (9,9) and (13,11) touch the
    // cells (10,10) and (12,10) diagonally, and both carry 'a' in the default colour 15.
    storage::Picture p = test::PictureFromArt({"~-~"});
    p.push_back(test::Label('a', 9, 9));
    p.push_back(test::Label('a', 13, 11));
    Labelled l = labelled(e, p);
    LabelProtons r = CountLabelProtons(e.state, l.labels, l.graph, true);
    EXPECT_TRUE(r.labelsOk);
    // Both methyls carry the same letter, so they merge into one entry with 3 + 3 = 6 protons; the
    // slot after the last used code holds 255.
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.codes[0], 'a');
    EXPECT_EQ(r.codes[1], 255);
    EXPECT_EQ(r.protons[0], 6);
    // With the last argument true the label list is emptied; the next test passes false and the
    // list keeps all three labels.
    EXPECT_TRUE(l.labels.empty());
}

TEST(LabelProtons, CodesSortedAndHydroxylCounted) {
    test::RecordingEngine e;
    // Ethanol: "c" on the OH oxygen, "b" on CH2 in colour 14, "a" on CH3 in 13.
    storage::Picture p = test::PictureFromArt({"~-~-OH"});
    // The art spans x 10..15, with carbons at 10 and 12 and O at 14. So 'c' sits above O, 'b'
    // below the second carbon, and 'a' diagonally below-left of the first.
    p.push_back(test::Label('c', 14, 9));
    p.push_back(test::Label('b', 12, 11, 14));
    p.push_back(test::Label('a', 9, 11, 13));
    Labelled l = labelled(e, p);
    LabelProtons r = CountLabelProtons(e.state, l.labels, l.graph, false);
    EXPECT_EQ(r.count, 3);
    // The codes come out sorted a, b, c although the picture adds them c, b, a, and the protons
    // follow: CH3 3, CH2 2, OH 1.
    EXPECT_EQ((std::vector<int>{r.codes[0], r.codes[1], r.codes[2]}), (std::vector<int>{'a', 'b', 'c'}));
    EXPECT_EQ((std::vector<int>{r.protons[0], r.protons[1], r.protons[2]}), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(l.labels.size(), 3u);
}

// ~-~-O-H with labels a, b, c in colour 15 on C1, C2 and O.
storage::Picture labelledEthanol() {
    // Here C1 is at (10,10), C2 at (12,10), O at (14,10) and H at (16,10), so the labels sit by
    // C1, above C2 and below O.
    storage::Picture p = test::PictureFromArt({"~-~-O-H"});
    p.push_back(test::Label('a', 9, 9));
    p.push_back(test::Label('b', 12, 9));
    p.push_back(test::Label('c', 14, 11));
    return p;
}

TEST(SplittingTable, ChosenLettersAndTheirNeighbours) {
    std::array<int16_t, 10> base;
    // Every entry starts at 7, so any entry still 7 afterwards was left untouched.
    base.fill(7);
    struct Case {
        const char* name;
        std::vector<int> chosen;
        std::array<int16_t, 4> abc; // entries 1..3
    } cases[] = {
        {"a chosen", {1}, {0, 0, 2, 7}},
        {"a and c chosen", {1, 3}, {0, 0, 1, 0}},
        {"b chosen: the neighbours' hydrogens count", {2}, {0, 1, 0, 1}},
        {"a letter with no vertex ends the table", {4, 1}, {0, 0, 2, 7}},
    };
    for (const auto& c : cases) {
        test::RecordingEngine e;
        std::array<bool, 10> chosen{};
        // Index k stands for the k-th letter (1 is 'a'), the same index the table uses.
        for (int k : c.chosen) chosen[k] = true;
        SplittingResult r = SplittingTableOfEntries(e.state, EntriesOf(labelledEthanol()), chosen, base);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.table[1], c.abc[1]) << c.name;
        EXPECT_EQ(r.table[2], c.abc[2]) << c.name;
        EXPECT_EQ(r.table[3], c.abc[3]) << c.name;
        // No label in the picture uses letter 4: its entry is 0 when chosen and otherwise keeps
        // the base value.
        EXPECT_EQ(r.table[4], chosen[4] ? 0 : 7) << c.name;
        // Entry 9 is never chosen and keeps the base value in every case.
        EXPECT_EQ(r.table[9], 7) << c.name;
    }
}

// The same engine is used for both calls. The first call, on a picture with no label, fails
// without a message. The second, with a label at (30,30) far from the art, fails and shows the
// message.
TEST(SplittingTable, NeedsGoodLabels) {
    std::array<int16_t, 10> base{};
    std::array<bool, 10> chosen{};
    chosen[1] = true;
    test::RecordingEngine e;
    EXPECT_FALSE(SplittingTableOfEntries(e.state, EntriesOf(test::PictureFromArt({"~-~"})), chosen, base).ok);
    EXPECT_FALSE(e.said("Плохие метки для DNMR"));
    storage::Picture p = test::PictureFromArt({"~-~"});
    p.push_back(test::Label('a', 30, 30));
    EXPECT_FALSE(SplittingTableOfEntries(e.state, EntriesOf(p), chosen, base).ok);
    EXPECT_TRUE(e.said("Плохие метки для DNMR"));
}

TEST(TurnPicture, ShortBondsTurnWithThePicture) {
    struct Case {
        int code, turned;
    } cases[] = {{256, 262}, {262, 256}, {257, 263}, {259, 265}, {265, 259}, {261, 267}, {267, 261}};
    for (const auto& c : cases) {
        test::RecordingEngine e;
        storage::Picture p = {Item(c.code, 10, 10)};
        ASSERT_TRUE(TurnPicture(e.state, p, 'T', 10, 10));
        EXPECT_EQ(p[0].Code, c.turned) << c.code;
        // Every turned item ends up in colour 2.
        EXPECT_EQ(p[0].ColorIndex, 2);
    }
}

TEST(TurnPicture, QuarterTurnsAboutThePivot) {
    test::RecordingEngine e;
    storage::Picture p = {Item('C', 14, 10), Item(501, 10, 13)};
    // Offsets turn as (dx,dy) → (dy,-dx): (14,10) is offset (4,0) and becomes (0,-4), which is
    // (10,6); (10,13) is offset (0,3) and becomes (3,0), which is (13,10).
    ASSERT_TRUE(TurnPicture(e.state, p, 'R', 10, 10)); // counter-clockwise
    EXPECT_EQ(std::make_pair(p[0].X, p[0].Y), std::make_pair(int16_t(10), int16_t(6)));
    EXPECT_EQ(std::make_pair(p[1].X, p[1].Y), std::make_pair(int16_t(13), int16_t(10)));
    ASSERT_TRUE(TurnPicture(e.state, p, '\\', 10, 10)); // and back
    EXPECT_EQ(std::make_pair(p[0].X, p[0].Y), std::make_pair(int16_t(14), int16_t(10)));
    EXPECT_EQ(std::make_pair(p[1].X, p[1].Y), std::make_pair(int16_t(10), int16_t(13)));
}

TEST(TurnPicture, RefusesToLeaveTheField) {
    test::RecordingEngine e;
    storage::Picture p = {Item('C', 60, 70), Item('O', 60, 0)};
    storage::Picture before = p;
    // The refusal is all or nothing: the picture equals the copy taken before, so no item moves,
    // not even one that would stay in the field.
    EXPECT_FALSE(TurnPicture(e.state, p, 'R', 60, 60));
    EXPECT_TRUE(e.said("Вращаем. граф выходит за гран. поля"));
    EXPECT_EQ(p, before);
}

TEST(FindAndRemove, LongBondsSymbolsAndShortBonds) {
    test::RecordingEngine e;
    // The long bond's first end and the 'C' share cell (10,10), and three items share cell
    // (15,15), so each case tests which item a search picks.
    storage::Picture base = {Item(501, 10, 10), Item(501, 20, 10), Item('C', 10, 10), Item(256, 15, 15),
                          Item(262, 15, 15), Item('O', 15, 15)};
    struct Case {
        const char* name;
        char kind;
        int16_t cell1, cell2, code;
        std::vector<size_t> left; // indexes of base that remain
    } cases[] = {
        {"long bond", 'D', PackCell(10, 10), PackCell(20, 10), 0, {2, 3, 4, 5}},
        {"long bond named end first", 'D', PackCell(20, 10), PackCell(10, 10), 0, {2, 3, 4, 5}},
        {"symbol under a long bond end", 'S', PackCell(10, 10), 0, 0, {0, 1, 3, 4, 5}},
        {"first item of a cell", 'S', PackCell(15, 15), 0, 0, {0, 1, 2, 4, 5}},
        {"short bond of the given direction", 'T', PackCell(15, 15), 0, 262, {0, 1, 2, 3, 5}},
        {"nothing there", 'S', PackCell(30, 30), 0, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        storage::Picture p = base;
        bool found = FindAndRemovePictureItem(e.state, p, c.kind, c.cell1, c.cell2, c.code, false);
        // The call reports true exactly when the case removes an item.
        EXPECT_EQ(found, c.left.size() < base.size()) << c.name;
        storage::Picture expected;
        for (size_t i : c.left) expected.push_back(base[i]);
        EXPECT_EQ(p, expected) << c.name;
    }
}

// With the last argument true each removal is drawn away first: the long bond as one Erase event
// from x 10 to 20, and the symbol as one Cell event.
TEST(FindAndRemove, EraseFirstOnTheDisplay) {
    test::RecordingEngine e;
    storage::Picture p = {Item(501, 10, 10), Item(501, 20, 10), Item('C', 5, 5)};
    ASSERT_TRUE(FindAndRemovePictureItem(e.state, p, 'D', PackCell(10, 10), PackCell(20, 10), 0, true));
    ASSERT_TRUE(FindAndRemovePictureItem(e.state, p, 'S', PackCell(5, 5), 0, 0, true));
    ASSERT_EQ(e.display.events.size(), 2u);
    EXPECT_EQ(e.display.events[0].kind, Event::Erase);
    EXPECT_EQ(std::make_tuple(e.display.events[0].x1, e.display.events[0].x2), std::make_tuple(10, 20));
    EXPECT_EQ(e.display.events[1].kind, Event::Cell);
    EXPECT_EQ(std::make_tuple(e.display.events[1].x1, e.display.events[1].y1, e.display.events[1].code),
              std::make_tuple(5, 5, 0)); // a blank in colour 0 empties the cell
    EXPECT_TRUE(p.empty());
}

// The deque is held through a shared_ptr, so every copy of the returned reader pops from one
// queue; once it is empty the reader returns nullopt, which ends the choice.
KeyReader keysOf(std::vector<EngineKey> keys) {
    auto queue = std::make_shared<std::deque<EngineKey>>(keys.begin(), keys.end());
    return [queue]() -> std::optional<EngineKey> {
        if (queue->empty()) return std::nullopt;
        EngineKey k = queue->front();
        queue->pop_front();
        return k;
    };
}

TEST(ChooseColours, ArrowsAndEnter) {
    // Arrow keys carry true in their second member, enter carries false.
    const EngineKey left{75, true}, right{77, true}, up{72, true}, enter{13, false};
    ColourPair c = ChooseColours(keysOf({right, right, up, left, enter, right}));
    EXPECT_EQ(c.first, 512 * 3);   // index 2
    EXPECT_EQ(c.second, 512 * 15); // wrapped from 0 to 14
    // Starting from {1024, 2048}, one step right moves the first colour by 512 and leaves the
    // second alone.
    ColourPair from = ChooseColours(keysOf({right, enter}), ColourPair{1024, 2048});
    EXPECT_EQ(from.first, 1536);
    EXPECT_EQ(from.second, 2048);
    // Keys that run out end the choice too.
    EXPECT_EQ(ChooseColours(keysOf({left})).first, 512 * 15);
}

TEST(RecolourPicture, FirstColourForAtomsAndPlainBonds) {
    storage::Picture p = {Item('C', 1, 1), Item('7', 2, 1), Item(278, 3, 1), Item(259, 4, 1), Item(502, 5, 1),
                       Item(499, 6, 1), Item('+', 7, 1), Item(300, 8, 1)};
    // The first five items (letter, digit, super point, short bond, long bond) take the first
    // colour and the rest take the second; the checked indexes are 2 and 4 for colours 1024 and
    // 2048.
    RecolourPicture(p, {1024, 2048});
    std::vector<int> colours;
    for (const auto& it : p) colours.push_back(it.ColorIndex);
    EXPECT_EQ(colours, (std::vector<int>{2, 2, 2, 2, 2, 4, 4, 4}));
}

TEST(Display, DrawingItems) {
    test::RecordingEngine e;
    // Items left of originX 2 are not drawn at all, so the item at x 1 adds no event.
    e.display.originX = 2;
    e.state.BackgroundColor = 3;
    DrawItem(e.state, Item('C', 1, 5, 2));    // left of the origin: not drawn
    DrawItem(e.state, Item(0x80, 5, 5, 3));   // "А" in the background colour
    DrawItem(e.state, Item('C', 6, 5, 16));   // colour 16: empty cell
    DrawItem(e.state, Item(259, 8, 8, 4));    // rising single short bond
    DrawItem(e.state, Item(278, 9, 9, 4));    // super point: only erased
    const auto& ev = e.display.events;
    // Two Cell events for the symbols, then four Erase events and a Line for the short bond, then
    // four Erase events for the super point.
    ASSERT_EQ(ev.size(), 2u + 5u + 4u);
    EXPECT_EQ(std::make_tuple(ev[0].kind, ev[0].x1, ev[0].code, ev[0].color),
              std::make_tuple(Event::Cell, 5, storage::EngineCodeToGrid(0x80), 0));
    EXPECT_EQ(std::make_tuple(ev[1].kind, ev[1].code, ev[1].color), std::make_tuple(Event::Cell, 0, 16));
    for (int i = 2; i < 6; ++i) EXPECT_EQ(ev[i].kind, Event::Erase);
    // The rising bond in cell (8,8) becomes a line from (7,9) to (9,7), code 1 for a single bond,
    // in the item's colour 4.
    EXPECT_EQ(std::make_tuple(ev[6].kind, ev[6].x1, ev[6].y1, ev[6].x2, ev[6].y2, ev[6].code, ev[6].color),
              std::make_tuple(Event::Line, 7, 9, 9, 7, 1, 4));
    for (int i = 7; i < 11; ++i) EXPECT_EQ(ev[i].kind, Event::Erase);
}

TEST(Display, ShowingPictures) {
    test::RecordingEngine e;
    storage::Picture p = {Item('C', 1, 1, 2)};
    // With true the display is cleared before the picture is shown, giving two events.
    ShowPictureOnDisplay(e.state, p, true);
    ShowPictureInColor(e.state, p, 5);
    ShowPictureInColor(e.state, p, 16);
    const auto& ev = e.display.events;
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, Event::Cleared);
    EXPECT_EQ(ev[1].kind, Event::Picture);
    // ShowPictureInColor sends a copy of the picture recoloured to 5; with colour 16 it only
    // clears.
    EXPECT_EQ(ev[2].picture[0].ColorIndex, 5);
    EXPECT_EQ(ev[3].kind, Event::Cleared);
    // No display: nothing to draw on, nothing happens.
    e.state.Display = nullptr;
    DrawItem(e.state, Item('C', 1, 1));
    ShowPictureOnDisplay(e.state, p, true);
}

} // namespace
