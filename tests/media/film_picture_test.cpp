#include "engine_fixture.h"
#include "film_fixture.h"
#include "picture_builder.h"
#include "media/film_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vexlon;
using storage::Picture;
using storage::PictureItem;
using test::Named;

namespace {

using test::Item;
constexpr auto item = [](int code, int x, int y) { return Item(code, x, y); };

// C-C=O on row 20 from column 50 (short bonds), with a long bond from the
// first C down to an N on row 23, and a lone Cl far away.
Picture chain() {
    return {item('C', 50, 20), item(256, 51, 20), item('C', 52, 20), item(257, 53, 20), item('O', 54, 20),
            item(501, 50, 20), item(501, 50, 23), item('N', 50, 23), item('C', 10, 5), item('l', 11, 5)};
}

bool has(const Picture& p, int code, int x, int y) {
    return std::any_of(p.begin(), p.end(), [&](const PictureItem& i) { return i.Code == code && i.X == x && i.Y == y; });
}

struct PictureFixture : ::testing::Test {
    test::RecordingEngine engine;
    media::FilmEditor editor{engine.state};
    void SetUp() override { editor.settings.cursors[0] = {50, 20}; }
    void keys(std::initializer_list<const char*> names) {
        media::KeyReader reader = test::KeysFrom(Named(names));
        media::FilmEditor::End end;
        while (auto k = reader())
            if (!editor.Dispatch(*k, reader, end)) break;
    }
};

} // namespace

TEST_F(PictureFixture, AnchorAtThePivotAndIntoTheField) {
    Picture p{item('C', 5, 9), item('O', 3, 8), item('N', 3, 7)};
    editor.Anchor(p);
    EXPECT_TRUE(has(p, 'N', 50, 20));
    EXPECT_TRUE(has(p, 'O', 50, 21));
    EXPECT_TRUE(has(p, 'C', 52, 22));
    // Ten columns wide at column 115: moved left until it ends in 120.
    editor.settings.cursors[0] = {115, 20};
    Picture wide{item('C', 1, 1), item('C', 10, 1)};
    editor.Anchor(wide);
    EXPECT_TRUE(has(wide, 'C', 111, 20));
    EXPECT_TRUE(has(wide, 'C', 120, 20));
    EXPECT_EQ(editor.Working(), (media::EditorCursor{111, 20}));
}

TEST_F(PictureFixture, F4RightPicksTheChainWithWhatIsBondedToIt) {
    editor.Field = chain();
    // Pick, move two steps of 2 to the right, accept with Enter.
    keys({"F4", "Right", "2", "Right", "Right", "Enter"});
    EXPECT_TRUE(has(editor.Field, 'C', 54, 20));
    EXPECT_TRUE(has(editor.Field, 'O', 58, 20));
    EXPECT_TRUE(has(editor.Field, 'N', 54, 23));
    EXPECT_TRUE(has(editor.Field, 501, 54, 23));
    EXPECT_TRUE(has(editor.Field, 'C', 10, 5)); // not bonded: stays
    EXPECT_FALSE(has(editor.Field, 'C', 50, 20));
    EXPECT_EQ(editor.Field.size(), chain().size());
    EXPECT_EQ(editor.Working(), (media::EditorCursor{54, 20}));
    EXPECT_TRUE(engine.said("Смена шага") == false); // the step was set before any move
}

TEST_F(PictureFixture, NothingAtThePivotAndTwoTabsDelete) {
    editor.Field = chain();
    editor.settings.cursors[0] = {60, 60};
    keys({"F2", "P"});
    EXPECT_TRUE(engine.said("Пустой подграф. Нечего сдвигать !"));
    EXPECT_EQ(editor.Field, chain());
    // The Cl: picked at its C (neighbours on a row join) and dropped.
    editor.settings.cursors[0] = {10, 5};
    keys({"F2", "P", "Tab", "Tab"});
    EXPECT_EQ(editor.Field.size(), chain().size() - 2);
    EXPECT_FALSE(has(editor.Field, 'l', 11, 5));
    EXPECT_FALSE(editor.PlacementOpen);
}

TEST_F(PictureFixture, TurnStampRecolourAndAcceptOnTop) {
    editor.Field = {item('C', 50, 20), item(256, 51, 20), item('O', 52, 20)};
    // Take it all, turn it about the pivot, stamp a copy, move the original
    // up one and recolour it, then accept.
    keys({"F2", "G", "V", "D", "Up", "C", "Right", "Right", "Enter", "Enter"});
    // The stamp, a quarter turn counter-clockwise with its bond now
    // vertical, keeps only its C: the moved copy covers its other cells.
    EXPECT_TRUE(has(editor.Field, 'C', 50, 20));
    EXPECT_TRUE(has(editor.Field, 'C', 50, 19));
    EXPECT_TRUE(has(editor.Field, 262, 50, 18));
    EXPECT_TRUE(has(editor.Field, 'O', 50, 17));
    EXPECT_FALSE(has(editor.Field, 262, 50, 19));
    EXPECT_FALSE(has(editor.Field, 'O', 50, 18));
    EXPECT_EQ(editor.Field.size(), 4u);
    // Recoloured: two steps right from the first recolour colour (index 2).
    for (const auto& i : editor.Field) {
        if (i.Y <= 19) {
            EXPECT_EQ(i.ColorIndex, 4);
        }
    }
    EXPECT_EQ(editor.Working(), (media::EditorCursor{50, 19}));
}

TEST_F(PictureFixture, StampOfNothingAndATurnOffTheField) {
    keys({"F2", "G", "D", "Enter"});
    EXPECT_TRUE(engine.said("Пустой фрагмент  !!!"));
    editor.Field = {item('C', 50, 20), item('O', 118, 20)};
    keys({"F2", "G", "V", "Enter"});
    EXPECT_TRUE(engine.said("Вращаем. граф выходит за гран. поля"));
    EXPECT_TRUE(has(editor.Field, 'O', 118, 20));
}
