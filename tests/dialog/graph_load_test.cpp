/*
 * Checks LoadDialogGraph, which turns a drawn picture of letters, names, numbers, arrows and bonds
 * into DialogGraph vertices and arcs. Each test draws with GraphDrawing, writes the picture into a
 * fresh block file and loads it with a chosen engine mode. The tests then compare vertex fields,
 * arc types and partners, and, for bad drawings, the messages and the marked cells the loader
 * leaves.
 */
#include "dialog/graph_load.h"

#include "dialog/graph_drawing.h"
#include "storage/codepage.h"
#include "storage/engine_views.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::dialog;
using test::GraphDrawing;
using test::TempDir;

namespace {

// Loads one drawn picture as a graph. The picture goes to block 3 of a new file, the file is
// positioned there, and LoadDialogGraph fills graph, with ok keeping its result. Messages land in
// sink and the cells the loader draws land in display.
struct Loaded {
    TempDir dir;
    storage::RecordingSink sink;
    storage::RecordingDisplay display;
    storage::EngineState state{dir.path(), &sink};
    DialogGraph graph;
    bool ok = false;

    // mode becomes state.EngineMode; the tests pass 1 for a run and 2 for a save.
    Loaded(const storage::Picture& picture, int mode = 1) {
        state.Display = &display;
        state.EngineMode = static_cast<int16_t>(mode);
        state.WindowedOutput = true;
        storage::BlockFile f;
        f.open(dir / "g.bib", storage::BlockFile::Mode::Create);
        int16_t record = 3;
        storage::WritePicture(picture, f, record);
        f.seek(3);
        ok = LoadDialogGraph(state, f, graph);
    }
    // Converts each message from code page 1251 to UTF-8. When the message has a cell (x not
    // negative), its position is appended as " @x,y".
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : sink.messages)
            out.push_back(storage::Cp1251ToUtf8(m.text) + (m.x >= 0 ? " @" + std::to_string(m.x) + "," + std::to_string(m.y) : ""));
        return out;
    }
    // Gives the first vertex. at(0) throws on an empty graph, so callers check the size first.
    const DialogVertex& only() const { return *graph.vertices().at(0); }
};

// Builds a picture of a single vertex: the letter at cell (2,1), the first free row, with the
// suffix characters in the cells to its right.
storage::Picture one(const std::string& letter, const std::string& suffix) {
    GraphDrawing g;
    g.vertex(letter, suffix);
    return g.items;
}

int16_t code(const std::string& name) { return storage::NameFromString(name).code; }

} // namespace

TEST(DialogGraphLoad, NamesAndNumbersRightOfTheLetters) {
    struct Case {
        const char* letter;
        const char* suffix;
        int16_t kind;
        int16_t reference;
        int16_t number;
        int16_t source;
    };
    // Each row gives the letter, what follows it, then the expected kind, reference, number and
    // source. As the rows show, a slash splits a name from a number, and a leading @ sets source
    // to -1. A vertex with nothing after its letter gets source 0 and number 1, and "12345" gives
    // the reference of "123" with number 1.
    const Case cases[] = {
        {"Т", "12345", kText, code("123"), 1, 1},
        {"С", "7/15", kStructure, code("7"), 15, 1},
        {"К", "P1", kPicture, code("P1"), 1, 1},
        {"Т", "@12", kText, code("12"), 1, -1},
        {"Т", "@E/3", kText, code("E"), 3, -1},
        {"?", "15", kQuestion, storage::kEndCode, 15, 1},
        {"?", "", kQuestion, storage::kEndCode, 1, 0},
        {"О", "2", kKnownBadAnswer, storage::kEndCode, 2, 1},
        {"Н", "", kErrorAnswer, storage::kEndCode, 1, 0},
        {"У", "3", kStartingQuestion, storage::kEndCode, 3, 1},
        {"Т", "A/", kText, code("A"), 1, 1},
    };
    for (const auto& c : cases) {
        Loaded l(one(c.letter, c.suffix));
        SCOPED_TRACE(std::string(c.letter) + c.suffix);
        EXPECT_TRUE(l.ok);
        ASSERT_EQ(l.graph.vertices().size(), 1u);
        EXPECT_EQ(l.only().kind, c.kind);
        EXPECT_EQ(l.only().reference, c.reference);
        EXPECT_EQ(l.only().number, c.number);
        EXPECT_EQ(l.only().source, c.source);
        EXPECT_EQ(l.only().counter, 2 * 128 + 1);
        EXPECT_TRUE(l.messages().empty());
    }
}

TEST(DialogGraphLoad, ATextWithoutANameFails) {
    Loaded l(one("Т", ""));
    EXPECT_FALSE(l.ok);
    // The letter sits at (2,1), so the missing name is reported at that cell, followed by the
    // general failure message.
    EXPECT_EQ(l.messages(), (std::vector<std::string>{"No Name found @2,1", "Bad Graph"}));
    // The letter was marked and drawn again.
    auto cells = l.display.cells();
    ASSERT_EQ(cells.size(), 2u);
    // Colour 13 marks the faulty letter; the second draw puts it back in colour 4, the dialog
    // colour GraphDrawing uses for letters.
    EXPECT_EQ(cells[0].color, 13);
    EXPECT_EQ(cells[1].color, 4);
}

TEST(DialogGraphLoad, TheLibraryMarkWithNothingAfterItHasNoName) {
    Loaded l(one("Т", "@"));
    EXPECT_FALSE(l.ok);
    // The @ is written at (3,1), right of the letter, and the report points there rather than at
    // the letter.
    EXPECT_EQ(l.messages(), (std::vector<std::string>{"No Name found @3,1", "Bad Graph"}));
}

TEST(DialogGraphLoad, ANameWithALowerCaseLetterFails) {
    Loaded l(one("Т", "ab"));
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.messages(), (std::vector<std::string>{"Bad Graph"}));
    // Both name cells were marked.
    EXPECT_EQ(l.display.cells().size(), 4u);
}

TEST(DialogGraphLoad, LettersOutsideTheDialogColourPassOnlyWhenRunning) {
    GraphDrawing g;
    g.vertex("У");
    g.put("К", 2, 9, 2); // a picture letter in the answer colour, alone
    g.put("X", 2, 11, 4);
    Loaded run(g.items, 1);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.messages().empty());
    Loaded save(g.items, 2);
    EXPECT_FALSE(save.ok);
    // In mode 1 both stray letters are passed over. In mode 2 both are reported, the one at (2,11)
    // first, although it was drawn after the one at (2,9).
    EXPECT_EQ(save.messages(), (std::vector<std::string>{"Bad Graph Node @2,11", "Bad Graph Node @2,9", "Bad Graph"}));
}

TEST(DialogGraphLoad, ArrowsAndBondsBecomeTransitionsAndAttachments) {
    GraphDrawing g;
    // The three vertices take rows 1, 3 and 5. attach draws a bond of kind 1 and arrow one of kind
    // -1, each as two items at the cells of its ends.
    auto u = g.vertex("У");
    auto t = g.vertex("Т", "A1");
    auto q = g.vertex("?", "2");
    g.attach(u, t);
    g.arrow(u, q);
    Loaded l(g.items);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.graph.vertices().size(), 3u); // the name and number characters are gone
    const DialogVertex* start = l.graph.First(kStartingQuestion);
    const DialogVertex* text = l.graph.First(kText);
    const DialogVertex* question = l.graph.First(kQuestion);
    ASSERT_TRUE(start && text && question);
    EXPECT_EQ(text->reference, code("A1"));
    EXPECT_EQ(question->number, 2);
    std::vector<std::pair<int16_t, const DialogVertex*>> arcs;
    // Each arc on the start vertex has a partner arc on the other vertex pointing back, so every
    // bond or arrow yields two linked arcs.
    for (const auto& a : start->arcs) {
        arcs.emplace_back(a.type, a.target);
        ASSERT_NE(a.partner, nullptr);
        EXPECT_EQ(a.partner->target, start);
    }
    EXPECT_EQ(arcs.size(), 2u);
    EXPECT_NE(std::find(arcs.begin(), arcs.end(), std::pair<int16_t, const DialogVertex*>{kTransition, question}), arcs.end());
    EXPECT_NE(std::find(arcs.begin(), arcs.end(), std::pair<int16_t, const DialogVertex*>{kAttachment, text}), arcs.end());
    ASSERT_EQ(question->arcs.size(), 1u);
    // The far end of an arrow gets a head arc, while a bond gives kAttachment on both of its ends.
    EXPECT_EQ(question->arcs.front().type, kTransitionHead);
    ASSERT_EQ(text->arcs.size(), 1u);
    EXPECT_EQ(text->arcs.front().type, kAttachment);
}

TEST(DialogGraphLoad, TheTemplateGraphHasFourVerticesAndThreeTransitions) {
    TempDir dir;
    storage::RecordingSink sink;
    storage::EngineState state(dir.path(), &sink);
    state.EngineMode = 2;
    storage::NewTaskFile(dir / "t.str");
    storage::BlockFile f;
    f.open(dir / "t.str");
    // A new task file already holds a graph record in section 1; the load starts at block 1 +
    // hit.position.
    storage::CatalogHit hit = storage::FindRecord(f, 1, storage::kGraphCode);
    ASSERT_TRUE(hit.found);
    f.seek(1 + hit.position);
    DialogGraph graph;
    EXPECT_TRUE(LoadDialogGraph(state, f, graph));
    std::vector<int16_t> kinds;
    for (const auto& v : graph.vertices()) kinds.push_back(v->kind);
    std::sort(kinds.begin(), kinds.end());
    // Sorting keeps the check independent of the order in which the loader lists vertices.
    EXPECT_EQ(kinds, (std::vector<int16_t>{kFinal, kErrorAnswer, kCorrectAnswer, kStartingQuestion}));
    const DialogVertex* start = graph.First(kStartingQuestion);
    int transitions = 0;
    // Only the starting question's own kTransition arcs are counted, not the head arcs at their
    // other ends.
    for (const auto& a : start->arcs) transitions += a.type == kTransition;
    EXPECT_EQ(transitions, 3);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(DialogGraphLoad, ABondEndingOnNothingFailsTheLoad) {
    GraphDrawing g;
    auto u = g.vertex("У");
    // The second end of the bond, at (30,30), has no letter under it.
    g.bond(u, {30, 30}, 1);
    Loaded l(g.items);
    EXPECT_FALSE(l.ok);
    // A failed load leaves no partial graph behind.
    EXPECT_TRUE(l.graph.empty());
    EXPECT_EQ(l.messages().back(), "Bad Graph");
}
