#pragma once
// The one record that all engine modules share: file slots, section bases,
// lookup tables, the message channels. The program makes one; tests make
// as many as they like.
#include "storage/block_file.h"
#include "storage/engine_views.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexlon::storage {

// Where status messages go: the main window's status bar and error log,
// the command-line tool's output, a test's record. Texts arrive in the
// window code page (CP1251).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showStatus(const std::string& text, int colour, bool newGroup, int kind) = 0;
    virtual void showStatusAt(const std::string& text, int x, int y) = 0;
};

// A sink that keeps what it is given; for tools and tests.
class RecordingSink : public MessageSink {
public:
    struct Message {
        std::string text; // CP1251
        int x = -1, y = -1;
        bool newGroup = false;
        int kind = 0;
    };
    std::vector<Message> messages;
    void showStatus(const std::string& text, int, bool newGroup, int kind) override {
        messages.push_back({text, -1, -1, newGroup, kind});
    }
    void showStatusAt(const std::string& text, int x, int y) override {
        messages.push_back({text, x, y, false, 0});
    }
    bool contains(const std::string& cp1251) const {
        for (const auto& m : messages)
            if (m.text == cp1251) return true;
        return false;
    }
};

// The engine's text window of 13 lines of 80 characters; kept but never shown
// by the windowed program.
class ConsoleLines {
public:
    static constexpr int kLines = 13;
    static constexpr int kWidth = 80;
    void write(const std::string& cp866);
    void writeLine(const std::string& cp866);
    const std::array<std::string, kLines>& lines() const { return lines_; }
    int currentLine() const { return current_; }
    // Everything written since the last clear, lines joined by '\n' (CP866).
    std::string text() const;
    void clear();

private:
    void newLine();
    std::array<std::string, kLines> lines_{};
    int current_ = 0;
};

struct TableEntry {
    std::array<char, 4> word{' ', ' ', ' ', ' '};
    int16_t value = 0;
    bool operator<(const TableEntry& o) const;
    bool operator==(const TableEntry& o) const { return word == o.word && value == o.value; }
};
using LookupTable = std::array<TableEntry, 128>;

class EngineState {
public:
    // `home` is the folder where the engine finds "SYSTEM.BIB", "RABOTA.BIB"
    // and keeps its working files.
    explicit EngineState(std::filesystem::path home, MessageSink* sink = nullptr);

    std::filesystem::path home;
    MessageSink* sink = nullptr;

    int16_t EngineMode = 0;       // 1 run for the student, 2 saving an object
    bool WindowedOutput = false;
    bool MessagesOn = true;

    BlockFile TaskMain, TaskTexts, TaskData, TaskBytes;
    BlockFile LibObjects, LibTexts, LibMusic, WorkLib;
    BlockFile AnswerFile;

    bool LibraryOpen = false;
    bool WorkLibOpen = false;
    int16_t LibObjectBase = 0, LibTextBase = 0, LibThirdBase = 0, WorkLibBase = 0;
    int16_t TaskSBase = 0, TaskTBase = 0;

    std::string TaskDir, TaskName, TaskExt, TaskPath;

    LookupTable ValencyTable{}; // "$VA"
    LookupTable RingTable{};    // "$RE"
    LookupTable ValueTable{};   // "$OP"

    // Background colour index of the last picture read (end entry).
    int16_t BackgroundColor = 0;

    ConsoleLines console;
    int MessageCounter = 0;

    // The windows as the structure operations reach them; none by default,
    // so marks, flashes and traces are simply dropped.
    EngineDisplay* Display = nullptr; // current pane: marks on symbols and cells
    EngineGrid* AnswerGrid = nullptr; // the answer grid: flashing offending atoms
    TraceLog* Tracer = nullptr;       // "GraMol.log" of the task adapter

    // Status messages: `text` is CP866 and is converted for the window.
    void ShowStatus(const std::string& text, int colour, bool newGroup, int kind);
    void ShowStatusAt(const std::string& text, int x, int y);
    void ConsoleWrite(const std::string& text) { console.write(text); }
    void ConsoleWriteLine(const std::string& text) { console.writeLine(text); }

    std::filesystem::path homeFile(const std::string& name) const;

    // --- Problem runner and authoring ---
    // The system library to open instead of the home folder's "SYSTEM.BIB".
    std::filesystem::path SystemLibraryPath;
    // Melodies are played only while the sound switch is on.
    bool SoundOn = true;
    // Information boxes of the engine (window code page); none shows nothing.
    std::function<void(const std::string&)> InformUser;
};

} // namespace vexlon::storage
