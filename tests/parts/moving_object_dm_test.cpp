/*
 * Tests TMovingObjectDM, a store of placeable drawing parts. It holds a table of eight built-in
 * ring templates and a table of user parts kept in fragments.xml in the given directory. Built-in
 * rows are checked against grid::RingTemplate and a stored byte layout, and SIXDBL is pasted into
 * a GridModel to check its bonds. User parts are stored, saved, reopened and replaced, and a
 * damaged file is moved aside under a fresh numbered name. Write faults set through
 * storage::SetWriteFaults show that a failed save keeps the old file and the pending changes.
 */
#include "parts/moving_object_dm.h"

#include "grid/grid_model.h"
#include "storage/safe_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace vexlon;
using grid::TGramolMovingObject;
using parts::TMovingObjectDM;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file with exactly these bytes.
void spill(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Compares each line coordinate and colour, the symbol position, the kind, and the cell's symbol,
// colour and mark.
bool sameItem(const TGramolMovingObject& a, const TGramolMovingObject& b) {
    return a.hasline == b.hasline && a.line_x1 == b.line_x1 && a.line_y1 == b.line_y1 && a.line_x2 == b.line_x2 &&
           a.line_y2 == b.line_y2 && a.line_color == b.line_color && a.sym_x == b.sym_x && a.sym_y == b.sym_y &&
           a.kind == b.kind && a.cell.Symbol == b.cell.Symbol && a.cell.Color == b.cell.Color &&
           a.cell.Marked == b.cell.Marked;
}

// A methanol piece: C-O with a double line to a second O, colours of its own.
grid::MovingList sample() {
    // Two symbol cells and one line of kind 2 between them, so the reload order can be checked.
    grid::MovingList list;
    list.push_back(TGramolMovingObject::Symbol(3, 5, grid::TGridCell{'C', grid::clGreen, false}));
    list.push_back(TGramolMovingObject::Symbol(5, 5, grid::TGridCell{'O', 0x0000FF, false}));
    list.push_back(TGramolMovingObject::Line(3, 5, 5, 5, grid::clGreen, 2));
    return list;
}

} // namespace

TEST(PartsDatabase, BuiltInPartsAreTheEightRingTemplatesLaidOutAsStored) {
    // Built-in parts need no file, so no Open is called.
    TMovingObjectDM dm(std::filesystem::temp_directory_path());
    // STARTX, STARTY and OBJCOUNT for each name, as stored.
    const std::map<std::string, std::tuple<int, int, int>> expected = {
        {"THREE", {62, 17, 6}}, {"FOUR", {57, 11, 8}},   {"FIVE", {13, 4, 10}},  {"FIVEDBL", {20, 4, 10}},
        {"SIX", {9, 2, 12}},    {"SIXDBL", {9, 5, 12}}, {"SEVEN", {57, 2, 14}}, {"EIGHT", {66, 2, 16}}};
    const auto& table = dm.cdsMovingObjects();
    ASSERT_EQ(table.RecordCount(), 8u);
    for (size_t row = 0; row < table.RecordCount(); ++row) {
        const std::string name = table.Text(row, "OBJNAME");
        ASSERT_TRUE(expected.count(name)) << name;
        const auto [col, line, count] = expected.at(name);
        EXPECT_EQ(table.Int(row, "STARTX"), col) << name;
        EXPECT_EQ(table.Int(row, "STARTY"), line) << name;
        EXPECT_EQ(table.Int(row, "OBJCOUNT"), count) << name;
        EXPECT_EQ(table.Text(row, "DESCR"), "") << name;
        // Each built-in part must match its ring template item for item, in the same order.
        const auto part = dm.LoadPart(name);
        const auto ring = grid::RingTemplate(name);
        ASSERT_TRUE(part && ring) << name;
        ASSERT_EQ(part->items.size(), ring->items.size()) << name;
        for (size_t i = 0; i < ring->items.size(); ++i) EXPECT_TRUE(sameItem(part->items[i], ring->items[i])) << name;
        for (const auto& item : part->items) {
            // Line items keep symbol position 7,7, line colour 0x008000 and the symbol ~. Symbol
            // items keep a black line at all-zero coordinates and a cell of colour 0x008000.
            if (item.hasline) {
                EXPECT_EQ(item.sym_x, 7);
                EXPECT_EQ(item.sym_y, 7);
                EXPECT_EQ(item.line_color, grid::TColor(0x008000));
                EXPECT_EQ(item.cell.Symbol, '~');
            } else {
                EXPECT_EQ(item.line_color, grid::clBlack);
                EXPECT_EQ(item.line_x1 | item.line_y1 | item.line_x2 | item.line_y2, 0);
                EXPECT_EQ(item.cell.Color, grid::TColor(0x008000));
            }
        }
    }
    // The first stored item of THREE, byte for byte: the component stream,
    // the kind, the cell record.
    const std::string blob = table.Text(0, "OBJECT");
    const std::string first = std::string("TPF0\x13TGramolMovingObject\x00", 25) +
                              std::string("\x07line_x1\x02\x00\x07line_y1\x02\x00\x07line_x2\x02\x00\x07line_y2\x02\x00", 40) +
                              std::string("\x0aline_color\x07\x07" "clBlack\x07hasline\x08", 29) +
                              std::string("\x05sym_x\x02\x3e\x05sym_y\x02\x11\x00\x00", 18) + std::string("\x01", 1) +
                              std::string("~\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00", 12);
    // Row 0 must be THREE for the byte check below to be about its first item.
    ASSERT_EQ(table.Text(0, "OBJNAME"), "THREE");
    EXPECT_EQ(blob.substr(0, first.size()), first);
}

TEST(PartsDatabase, SixDblPlacedAtACellGivesABenzeneRingWithAlternatingDoubleBonds) {
    TMovingObjectDM dm(std::filesystem::temp_directory_path());
    const auto part = dm.LoadPart("SIXDBL");
    ASSERT_TRUE(part);
    grid::GridModel model;
    // InsertTemplate readies the part for placing, and PasteAt then drops it with its anchor at
    // 30, 20, where ~ appears.
    model.InsertTemplate(part->items, part->anchor);
    EXPECT_EQ(model.Mode(), grid::gmTemplateReady);
    model.PasteAt(30, 20);
    EXPECT_EQ(model.GetSymbol(30, 20), '~');
    std::map<std::pair<int, int>, int> doubles;
    int lines = 0;
    for (const auto& line : model.Lines()) {
        ++lines;
        if (line->Kind != 2) continue;
        // Both ends of each double line are counted per cell.
        ++doubles[{line->X1, line->Y1}];
        ++doubles[{line->X2, line->Y2}];
    }
    EXPECT_EQ(lines, 6);
    // Three double bonds, every atom on exactly one of them.
    EXPECT_EQ(doubles.size(), 6u);
    for (const auto& [cell, n] : doubles) EXPECT_EQ(n, 1) << cell.first << "," << cell.second;
}

TEST(PartsDatabase, StoredPartsComeBackFromFragmentsXml) {
    test::TempDir dir;
    {
        // Scoped so that this dm is gone before the file is read and reopened.
        TMovingObjectDM dm(dir.path());
        EXPECT_EQ(dm.Open(), "");
        EXPECT_EQ(dm.cdsUserObjects().RecordCount(), 0u); // no file: an empty table
        // The last two arguments become the anchor: 5, 3 is read back as row 5, col 3.
        dm.StorePart("ACID", "", sample(), 5, 3);
        // Row 0 is ACID, the only row so far.
        dm.SetDescription(0, "carboxyl");
        dm.StorePart("SIX", "", sample(), 1, 2);
        EXPECT_TRUE(dm.Changed());
        // Save writes fragments.xml and clears Changed.
        dm.Save();
        EXPECT_FALSE(dm.Changed());
    }
    const std::string packet = slurp(dir / "fragments.xml");
    EXPECT_NE(packet.find("<FIELD attrname=\"OBJECT\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"), std::string::npos);
    // STARTY is written before STARTX in the packet.
    EXPECT_LT(packet.find("\"STARTY\""), packet.find("\"STARTX\""));

    TMovingObjectDM dm(dir.path());
    EXPECT_EQ(dm.Open(), "");
    const auto acid = dm.LoadPart("ACID");
    ASSERT_TRUE(acid);
    EXPECT_EQ(acid->anchor.col, 3);
    EXPECT_EQ(acid->anchor.row, 5);
    // Each item read goes to the head of the list.
    const grid::MovingList stored = sample();
    ASSERT_EQ(acid->items.size(), stored.size());
    // Worked order: C, O and the line are stored, and they read back as the line, O, C.
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_TRUE(sameItem(acid->items[i], stored[stored.size() - 1 - i]));
    EXPECT_EQ(dm.FindDescription("ACID"), "carboxyl");
    // A built-in part has an empty description, while an unknown name has none at all.
    EXPECT_EQ(dm.FindDescription("FIVE"), "");
    EXPECT_FALSE(dm.FindDescription("NONE"));
    EXPECT_FALSE(dm.LoadPart("NONE"));

    // The user's "SIX" hides the built-in one; the list shows both.
    EXPECT_EQ(dm.LoadPart("SIX")->items.size(), 3u);
    int sixes = 0;
    for (const auto& p : dm.List())
        if (p.name == "SIX") {
            ++sixes;
            // List shows the built-in SIX with its 12 items beside the user's SIX with 3.
            EXPECT_EQ(p.items, p.builtin ? 12 : 3);
        }
    EXPECT_EQ(sixes, 2);

    // Storing again under a name replaces that part.
    dm.StorePart("ACID", "carboxyl", grid::MovingList(stored.begin(), stored.begin() + 1), 0, 0);
    // The replacement keeps the count at two, ACID and SIX.
    EXPECT_EQ(dm.cdsUserObjects().RecordCount(), 2u);
    EXPECT_EQ(dm.LoadPart("ACID")->items.size(), 1u);
    // FindUser gives the row of the user part, which DeleteUserPart takes.
    dm.DeleteUserPart(size_t(dm.FindUser("ACID")));
    EXPECT_FALSE(dm.LoadPart("ACID"));
}

TEST(PartsDatabase, ADamagedFileIsKeptAsideNeverOverwritten) {
    // A valid packet, made in its own directory, from which the damaged variants are cut.
    const std::string good = [] {
        test::TempDir d;
        TMovingObjectDM dm(d.path());
        dm.StorePart("ACID", "", sample(), 5, 3);
        dm.Save();
        return slurp(d / "fragments.xml");
    }();
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        // Changes the first occurrence in a copy, since s is taken by value.
        return s.replace(s.find(from), from.size(), to);
    };
    const std::string damaged[] = {
        "not a packet at all",
        good.substr(0, good.size() / 2),                 // cut short
        replace(good, "OBJNAME=\"ACID\" ", ""),          // a part without a name
        replace(good, "OBJECT=\"", "OBJECT=\"*&^"),      // a blob that is not base64
    };
    for (const std::string& bytes : damaged) {
        test::TempDir dir;
        // An older damaged file already holds the first name, so the new one must get -2 and the
        // old one stays as it was.
        spill(dir / "fragments.damaged.xml", "an earlier one");
        spill(dir / "fragments.xml", bytes);
        TMovingObjectDM dm(dir.path());
        const std::string message = dm.Open();
        EXPECT_NE(message.find("fragments.damaged-2.xml"), std::string::npos) << message;
        // After the move the user table is empty and fragments.xml is gone.
        EXPECT_EQ(dm.cdsUserObjects().RecordCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(dir / "fragments.xml"));
        EXPECT_EQ(slurp(dir / "fragments.damaged-2.xml"), bytes);
        EXPECT_EQ(slurp(dir / "fragments.damaged.xml"), "an earlier one");
        // A new table starts in its place.
        dm.StorePart("NEW", "", sample(), 0, 0);
        // SaveChanges gives an empty string on success, and the new file reopens without a
        // message.
        EXPECT_EQ(dm.SaveChanges(), "");
        TMovingObjectDM again(dir.path());
        EXPECT_EQ(again.Open(), "");
        EXPECT_TRUE(again.LoadPart("NEW"));
    }

    // Opened only to read, a damaged file stays where it is and is not replaced.
    test::TempDir dir;
    spill(dir / "fragments.xml", "damaged");
    TMovingObjectDM dm(dir.path());
    // Open(false) opens for reading only. Its message still mentions the damage, but the file is
    // neither moved nor replaced by a later SaveChanges.
    EXPECT_NE(dm.Open(false).find("damaged"), std::string::npos);
    dm.StorePart("NEW", "", sample(), 0, 0);
    EXPECT_NE(dm.SaveChanges(), "");
    EXPECT_EQ(slurp(dir / "fragments.xml"), "damaged");
}

TEST(PartsDatabase, AFailedSaveLeavesTheOldFileWholeAndTheChangesPending) {
    test::TempDir dir;
    TMovingObjectDM dm(dir.path());
    dm.StorePart("ACID", "", sample(), 5, 3);
    dm.Save();
    const std::string before = slurp(dir / "fragments.xml");
    // BASE is a pending change that the failing saves must keep.
    dm.StorePart("BASE", "", sample(), 1, 1);
    for (bool failRename : {false, true}) {
        storage::WriteFaults faults;
        // The first round fails the write and the second fails the rename.
        faults.failWrite = failRename ? 0 : 1;
        faults.failRename = failRename;
        storage::SetWriteFaults(&faults);
        const std::string error = dm.SaveChanges();
        // Faults are cleared at once, before later saves run or the local faults object goes away.
        storage::SetWriteFaults(nullptr);
        EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
        EXPECT_TRUE(dm.Changed());
        EXPECT_EQ(slurp(dir / "fragments.xml"), before);
        // Only fragments.xml remains, so neither failure leaves a temporary file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
    }
    // With the faults gone, the pending BASE saves and can be loaded again.
    EXPECT_EQ(dm.SaveChanges(), "");
    TMovingObjectDM again(dir.path());
    again.Open();
    EXPECT_TRUE(again.LoadPart("BASE"));
}
