/*
 * Implements the engine's scrolling 13-by-80 text console, the byte-wise order of lookup-table
 * entries, and status messages forwarded to the shared record's optional sink.
 */
#include "storage/engine_state.h"

#include "storage/symbol_codes.h"

#include <algorithm>
#include <cstring>

namespace vexlon::storage {

// Moves down until the last line is current; after that it scrolls, rotating the oldest line to
// the end and emptying it.
void ConsoleLines::newLine() {
    if (current_ + 1 < kLines) {
        ++current_;
        return;
    }
    std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
    lines_.back().clear();
}

void ConsoleLines::write(const std::string& cp866) {
    for (char c : cp866) {
        // Wraps before the 81st character; '\n' bytes get no special handling.
        if (static_cast<int>(lines_[current_].size()) >= kWidth) newLine();
        lines_[current_].push_back(c);
    }
}

void ConsoleLines::writeLine(const std::string& cp866) {
    write(cp866);
    newLine();
}

std::string ConsoleLines::text() const {
    std::string out;
    for (int i = 0; i <= current_; ++i) {
        // An empty current line is left out, so writeLine("AB") reads back as "AB" without a
        // trailing newline.
        if (i == current_ && lines_[i].empty()) break;
        if (!out.empty()) out.push_back('\n');
        out += lines_[i];
    }
    return out;
}

void ConsoleLines::clear() {
    for (auto& l : lines_) l.clear();
    current_ = 0;
}

bool TableEntry::operator<(const TableEntry& o) const {
    int c = std::memcmp(word.data(), o.word.data(), 4); // memcmp compares unsigned bytes
    if (c != 0) return c < 0;
    return value < o.value;
}

EngineState::EngineState(std::filesystem::path homeFolder, MessageSink* messageSink)
    : home(std::move(homeFolder)), sink(messageSink) {}

void EngineState::ShowStatus(const std::string& text, int colour, bool newGroup, int kind) {
    // With messages off nothing is counted or sent; a new group restarts the count at 1.
    if (!MessagesOn) return;
    if (newGroup) MessageCounter = 0;
    ++MessageCounter;
    if (sink) sink->showStatus(storage::EngineTextToWindow(text), colour, newGroup, kind);
}

void EngineState::ShowStatusAt(const std::string& text, int x, int y) {
    if (sink) sink->showStatusAt(storage::EngineTextToWindow(text), x, y);
}

std::filesystem::path EngineState::homeFile(const std::string& name) const {
    return FindFileNoCase(home, name);
}

} // namespace vexlon::storage
