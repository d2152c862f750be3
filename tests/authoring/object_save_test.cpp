/*
 * Tests how SaveObject writes a drawing into a task file's S section. The graph +++ is stored as a
 * plain picture without checks. Any other name is looked up in the saved graph. A name given by a
 * С vertex is valence-checked and stored as a key block plus a picture. A name the graph does not
 * give as a task structure is stored as a picture after an information box. The fixture records
 * InformUser calls and sink messages. The task file, answer file and library are closed again even
 * when a check refuses the drawing.
 */
#include "authoring/object_save.h"

#include "dialog/graph_drawing.h"
#include "storage/catalog_listing.h"
#include "storage/codepage.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "storage/save_fixtures.h"
#include "structure/library_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::storage;
using vexlon::authoring::SaveObject;
using test::GraphDrawing;
using test::TempDir;

namespace {

using test::Methanol;
using test::Row;

// A carbon with five bonds: refused by the valence check.
storage::Picture overloadedCarbon() {
    // Row gives one item, the carbon. Each pass adds a hydrogen and two 501 items placed at the
    // carbon and at that hydrogen, 16 items in all.
    storage::Picture p = Row("C", 10, 10);
    const int ends[5][2] = {{10, 6}, {10, 14}, {6, 10}, {14, 10}, {14, 14}};
    for (auto e : ends) {
        p.push_back({'H', 2, static_cast<int16_t>(e[0]), static_cast<int16_t>(e[1])});
        p.push_back({501, 2, 10, 10});
        p.push_back({501, 2, static_cast<int16_t>(e[0]), static_cast<int16_t>(e[1])});
    }
    return p;
}

struct Saving {
    TempDir dir;
    RecordingSink sink;
    EngineState state{dir.path(), &sink};
    std::vector<std::string> informed;
    std::filesystem::path task = dir / "T.str";

    // InformUser is captured so that tests can see which information boxes appeared.
    Saving() {
        test::WriteSystemLibrary(dir.path());
        state.InformUser = [this](const std::string& t) { informed.push_back(t); };
        NewTaskFile(task);
    }
    CatalogListing section(bool text) {
        BlockFile f;
        f.open(task, BlockFile::Mode::ReadOnly);
        // Block 0 holds the bases of the S and T sections.
        TaskBases b = SectionBases(f.readBlockAt(0));
        return ReadCatalog(f, text ? b.t : b.s, text);
    }
    const CatalogEntry* record(const std::string& name) {
        // The listing is static so the returned pointer outlives the call. The next call
        // overwrites it, so each pointer is good only until then.
        static CatalogListing s;
        s = section(false);
        for (const auto& e : s.entries)
            if (!e.gap && e.name == name) return &e;
        return nullptr;
    }
    Block firstBlock(const std::string& name) {
        BlockFile f;
        f.open(task, BlockFile::Mode::ReadOnly);
        // The name must be in the S section, since record() returns null otherwise.
        return f.readBlockAt(record(name)->firstBlock);
    }
    // A graph naming S1 as a structure, P1 as a picture and LIB as a
    // structure of the system library.
    void graph() {
        GraphDrawing g;
        auto u = g.vertex("У");
        auto q = g.vertex("?");
        auto p = g.vertex("П");
        auto s = g.vertex("С", "S1");
        auto k = g.vertex("К", "P1");
        auto l = g.vertex("С", "@LIB");
        g.arrow(u, q);
        g.attach(q, k);
        g.arrow(q, p);
        g.attach(p, s);
        g.attach(p, l);
        ASSERT_TRUE(SaveObject(state, task, "+++", g.items));
    }
};

} // namespace

TEST(SaveObject, TheGraphIsSavedAsAPlainPictureWithoutChecksReusingItsBlock) {
    Saving s;
    auto before = std::filesystem::file_size(s.task);
    storage::Picture drawing = overloadedCarbon(); // 16 items would need two blocks; take 15
    drawing.resize(15);
    ASSERT_TRUE(SaveObject(s.state, s.task, "+++", drawing));
    // Rewriting +++ in the block it already holds leaves the file size unchanged.
    EXPECT_EQ(std::filesystem::file_size(s.task), before);
    EXPECT_EQ(s.record("+++")->position, 1);
    EXPECT_EQ(s.record("+++")->kind, kLetterPicture);
    EXPECT_TRUE(s.informed.empty());
    EXPECT_TRUE(s.sink.contains("Object written succesfully"));
    BlockFile f;
    f.open(s.task, BlockFile::Mode::ReadOnly);
    f.seek(2);
    auto back = storage::ReadPicture(f);
    // A plain picture has no key block in front of it.
    EXPECT_FALSE(back.hadKeyBlock);
    EXPECT_EQ(back.items.size(), 15u);
}

TEST(SaveObject, AFullTemplateGrowsOnceAndTheSecondAttemptSucceeds) {
    Saving s;
    ASSERT_TRUE(SaveObject(s.state, s.task, "X1", Methanol()));
    // After the first save into a new task, both sections report size 42, and both X1 and the
    // graph +++ are listed.
    EXPECT_EQ(s.section(false).size, 42);
    EXPECT_EQ(s.section(true).size, 42);
    EXPECT_NE(s.record("X1"), nullptr);
    EXPECT_NE(s.record("+++"), nullptr);
}

TEST(SaveObject, TheGraphDecidesBetweenStructureAndPicture) {
    Saving s;
    s.graph();
    s.informed.clear();
    // S1 hangs from П through a С vertex, and P1 from the question through a К vertex, so they are
    // stored with different kinds.
    ASSERT_TRUE(SaveObject(s.state, s.task, "S1", Methanol()));
    ASSERT_TRUE(SaveObject(s.state, s.task, "P1", Methanol()));
    EXPECT_TRUE(s.informed.empty());
    // A structure: its key block and then the picture.
    EXPECT_EQ(s.record("S1")->kind, kLetterStructure);
    // Two blocks: the key block and one picture block.
    EXPECT_EQ(s.record("S1")->length, 2);
    Block key = s.firstBlock("S1");
    EXPECT_EQ(key.word(0), kGapCode);
    EXPECT_EQ(key.word(2), kGapCode); // not aromatic
    // A picture only.
    EXPECT_EQ(s.record("P1")->kind, kLetterPicture);
    EXPECT_EQ(s.record("P1")->length, 1);
}

TEST(SaveObject, NamesTheGraphDoesNotUseAreSavedAsPicturesAfterTheInformationBox) {
    Saving s;
    s.graph();
    s.informed.clear();
    // A structure vertex with the system-library mark does not count.
    for (const char* name : {"ZZ", "LIB"}) {
        // ZZ is nowhere in the graph, and LIB appears only with the @ mark. Each falls back to a
        // picture and raises the box once, two boxes in all.
        ASSERT_TRUE(SaveObject(s.state, s.task, name, Methanol()));
        EXPECT_EQ(s.record(name)->kind, kLetterPicture) << name;
    }
    const std::string box =
        "This object doesn't exist in graph dialog. You graph is either not saved or does not contain this object yet.";
    EXPECT_EQ(s.informed, (std::vector<std::string>{box, box}));
}

TEST(SaveObject, AStructureThatFailsItsChecksIsNotWrittenButTheFileHasGrown) {
    Saving s;
    s.graph();
    ASSERT_TRUE(SaveObject(s.state, s.task, "S1", Methanol()));
    auto before = s.section(false);
    // The refused save still leaves the section 40 larger, while S1 keeps its earlier two-block
    // structure record.
    EXPECT_FALSE(SaveObject(s.state, s.task, "S1", overloadedCarbon()));
    EXPECT_TRUE(s.sink.contains("Incorrect valency"));
    auto after = s.section(false);
    EXPECT_EQ(after.size, before.size + 40);
    EXPECT_EQ(s.record("S1")->length, 2);
    EXPECT_EQ(s.record("S1")->kind, kLetterStructure);
    // Everything is closed again.
    EXPECT_FALSE(s.state.TaskMain.isOpen());
    EXPECT_FALSE(s.state.AnswerFile.isOpen());
    EXPECT_FALSE(s.state.LibraryOpen);
}

TEST(SaveObject, AnInvalidNameTouchesNothing) {
    Saving s;
    auto before = std::filesystem::file_size(s.task);
    // A lower-case name and an empty one are refused before anything is written or created.
    EXPECT_FALSE(SaveObject(s.state, s.task, "s1", Methanol()));
    EXPECT_FALSE(SaveObject(s.state, s.task, "", Methanol()));
    EXPECT_EQ(std::filesystem::file_size(s.task), before);
    EXPECT_FALSE(std::filesystem::exists(s.dir / "atom.stu"));
}
