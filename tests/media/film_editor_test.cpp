#include "engine_fixture.h"
#include "film_fixture.h"
#include "picture_builder.h"
#include "media/film_editor.h"

#include <gtest/gtest.h>

using namespace vexlon;
using storage::PictureItem;
using test::Named;

namespace {

PictureItem item(int code, int colour, int x, int y) { return test::Item(code, x, y, colour); }

struct EditorFixture : ::testing::Test {
    test::RecordingEngine engine;
    media::FilmEditor editor{engine.state};
    media::FilmEditor::End run(std::initializer_list<const char*> keys) {
        return editor.Run(test::KeysFrom(Named(keys)));
    }
};

} // namespace

TEST_F(EditorFixture, StartsAtTheScreenCursorsAndTypesSymbolsInTheirColours) {
    // Cursor 1 at (640 / 24, 480 / 16); letters and digits in the first
    // colour, other signs in the second; "~" is a super point.
    EXPECT_EQ(run({"C", "l", "+", "~", "F8"}), media::FilmEditor::End::F8);
    EXPECT_EQ(editor.Field, (storage::Picture{item('C', 2, 26, 30), item('l', 2, 27, 30), item('+', 4, 28, 30),
                                              item(278, 2, 29, 30)}));
    EXPECT_EQ(editor.Working(), (media::EditorCursor{30, 30}));
    EXPECT_EQ(editor.settings.cursors[1], (media::EditorCursor{53, 30}));
    // Each symbol reached the pane at once.
    EXPECT_EQ(engine.display.cells().size(), 4u);
}

TEST_F(EditorFixture, CursorKeysStayOnTheFieldAndEnterStartsTheNextLine) {
    std::vector<media::EngineKey> keys(40, *media::KeyFromName("Up"));
    keys.push_back(*media::KeyFromName("Enter"));
    keys.push_back(*media::KeyFromName("O"));
    keys.push_back(*media::KeyFromName("F3"));
    keys.push_back(*media::KeyFromName("Left"));
    keys.push_back(*media::KeyFromName("F8"));
    editor.Run(test::KeysFrom(keys));
    EXPECT_EQ(editor.Field, (storage::Picture{item('O', 2, 1, 2)}));
    EXPECT_EQ(editor.settings.cursors[0], (media::EditorCursor{2, 2}));
    EXPECT_EQ(editor.settings.cursors[1], (media::EditorCursor{52, 30}));
    EXPECT_TRUE(engine.said("Смена рабочего курсора"));
}

TEST_F(EditorFixture, AutomaticMoveAndSwappedCursors) {
    // F2 Down: every symbol moves the cursor down; F2 I swaps the cursors.
    run({"F2", "Down", "C", "C", "Space", "F2", "Down", "N", "F2", "I", "F8"});
    EXPECT_EQ(editor.Field, (storage::Picture{item('C', 2, 26, 30), item('C', 2, 26, 31), item('N', 2, 26, 33)}));
    EXPECT_EQ(editor.settings.cursors[0], (media::EditorCursor{53, 30}));
    EXPECT_EQ(editor.settings.cursors[1], (media::EditorCursor{27, 33}));
    EXPECT_TRUE(engine.said("Перестановка курсоров местами"));
}

TEST_F(EditorFixture, DigitModes) {
    // K: a short bond at the cursor; 1: digits are symbols; D: a long bond
    // between the cursors, drawn at once; N: a directed one replaces it;
    // the same digit again at once takes it away.
    run({"C", "2", "C", "F2", "1", "3", "F2", "D", "2", "F2", "N", "1", "F8"});
    storage::Picture expected{item('C', 2, 26, 30), item(257, 2, 27, 30), item('C', 2, 28, 30), item('3', 2, 29, 30),
                              item(499, 4, 30, 30), item(499, 4, 53, 30)};
    EXPECT_EQ(editor.Field, expected);
    EXPECT_TRUE(engine.said("Установ. 1 2 3 на символы"));
    EXPECT_TRUE(engine.said("Установ. 1 2 3 на длинные связи"));
    EXPECT_TRUE(engine.said("Установ. 1 2 3 на направл. связи"));
    int lines = 0, erased = 0;
    for (const auto& e : engine.display.events) {
        if (e.kind == storage::RecordingDisplay::Event::Line && e.x2 == 53) ++lines;
        if (e.kind == storage::RecordingDisplay::Event::Erase && e.x2 == 53) ++erased;
    }
    EXPECT_EQ(lines, 2);  // the long bond, then the arrow
    EXPECT_EQ(erased, 1); // the long bond it replaced

    editor.Field.clear();
    run({"F2", "D", "2", "2", "F8"});
    EXPECT_TRUE(editor.Field.empty());
}

TEST_F(EditorFixture, AlphabetsSoundAndTheBackgroundMode) {
    engine.state.SoundOn = true;
    // Pseudo-alphabet: codes from 128 on move onto the special symbols.
    run({"Alt+Z", "#200", "A", "Alt+Z", "Alt+S", "F8"});
    EXPECT_EQ(editor.Field, (storage::Picture{item(328, 4, 26, 30), item('A', 2, 27, 30)}));
    EXPECT_FALSE(engine.state.SoundOn);
    EXPECT_TRUE(engine.said("Установили псевдоалфавит"));
    EXPECT_TRUE(engine.said("Установили нормальный алфавит"));
    EXPECT_TRUE(engine.said("Отключили звук"));
    // Background only in window 2; two Tabs clear the structure.
    run({"Tab", "+", "Enter", "F2", "PgUp", "Tab", "+", "+", "-", "Tab", "F8"});
    EXPECT_TRUE(engine.said("Фон задается в окне 2"));
    EXPECT_EQ(editor.settings.background, 1);
    EXPECT_EQ(editor.settings.window, 2);
    EXPECT_TRUE(editor.Field.empty());
}

TEST_F(EditorFixture, AuthoringKeysOnlyAnswer) {
    run({"C", "F2", "S", "Y", "F6", "F9", "Home", "Alt+D", "N", "F8"});
    EXPECT_EQ(editor.Field, (storage::Picture{item('C', 2, 26, 30)}));
    EXPECT_TRUE(engine.said("Вызов редактора ИК- или УФ- спектров"));
    EXPECT_TRUE(engine.said("Работайте с программой MUSIC"));
    EXPECT_TRUE(engine.said("Конец создания \"фильма\" - F8"));
    // The Y and N went to the questions, not onto the field.
    EXPECT_EQ(editor.Working(), (media::EditorCursor{27, 30}));
}

TEST_F(EditorFixture, ColoursChosenFromTheKeys) {
    // F2 C: right twice for the first colour (index 3), down, right once (index 2).
    run({"F2", "C", "Right", "Right", "Down", "Right", "Enter", "C", "+", "F8"});
    EXPECT_EQ(editor.Field, (storage::Picture{item('C', 3, 26, 30), item('+', 2, 27, 30)}));
}
