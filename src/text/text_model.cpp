/*
 * Converts text between stored lines and a flat vector of items, and edits that vector. Decoding
 * folds each raise or lower byte into the index of the following character and appends a
 * carriage-return item per line. StoredLines reverses this and splits over-long lines. TextModel
 * keeps the items plus two indices into them, cursor_ and anchor_. Rows and columns are recomputed
 * from the return items on each query. Edits go through DeleteSelection, insertItems and
 * collapseAt, then edited(), which sets Modified, resets the desired column and notifies the
 * listener.
 */
#include "text/text_model.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace vexlon::text {

// Accepts "@", spaces, an optional sign, then one or more digits and nothing else: "@ -12" gives
// -12; "@", "@ -" and "@12x" give nothing.
std::optional<int> ParseMarkLine(const std::string& line) {
    if (line.empty() || line[0] != '@') return std::nullopt;
    size_t i = 1;
    while (i < line.size() && line[i] == ' ') ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    if (i >= line.size()) return std::nullopt;
    long long value = 0;
    for (; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::isdigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound INT_MAX + 1 lets "-2147483648" through and stops a long run of digits from
        // overflowing long long; the positive value INT_MAX + 1 is refused at the range check
        // after the sign.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

TextItems DecodeLine(const std::string& line) {
    TextItems items;
    items.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The byte after a marker is taken whatever it is, even another marker: bytes 24 then '2'
        // give one item {'2', eiUp}.
        if ((c == storage::kRaiseMarker || c == storage::kLowerMarker) && i + 1 < line.size()) {
            items.push_back({line[++i], c == storage::kRaiseMarker ? eiUp : eiDown});
        } else if (c != storage::kRaiseMarker && c != storage::kLowerMarker) {
            items.push_back({c, eiNormal});
        }
        // A marker that ends the line raises nothing.
    }
    return items;
}

std::string EncodeLine(const TextItem* first, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (first[i].Index == eiUp) out += storage::kRaiseMarker;
        else if (first[i].Index == eiDown) out += storage::kLowerMarker;
        out += first[i].Char;
    }
    return out;
}

namespace {

// A text record breaks lines after 77 bytes; a break between a marker and
// its character would lose the index, so such a line is cut one byte early.
void appendStoredLine(storage::TextLines& out, const std::string& line) {
    // With width W, when the byte at W-1 is a marker preceded by a non-marker, the run is 1 (odd),
    // so the cut moves to W-1 and the marker opens the next piece with its character. Two markers
    // there form a whole pair (run 2), so the cut stays.
    size_t from = 0;
    // A line of width or fewer bytes, including an empty one, gives a single piece, so blank lines
    // survive.
    while (line.size() - from > static_cast<size_t>(storage::kTextLineWidth)) {
        size_t cut = storage::kTextLineWidth;
        const char last = line[from + cut - 1];
        if (last == storage::kRaiseMarker || last == storage::kLowerMarker) {
            // Only a marker that starts a pair counts: count the run of markers.
            size_t run = 0;
            while (run < cut && (line[from + cut - 1 - run] == storage::kRaiseMarker ||
                                 line[from + cut - 1 - run] == storage::kLowerMarker))
                ++run;
            if (run % 2 == 1) --cut;
        }
        out.push_back(line.substr(from, cut));
        from += cut;
    }
    out.push_back(line.substr(from));
}

} // namespace

// Mark 0 writes no "@" line, which LoadLines reads back as mark 0. Items "ab⏎c" give "ab","c", and
// "ab⏎" gives only "ab"; LoadLines then appends a return to each line, so either text reloads
// ending in a return.
storage::TextLines StoredLines(const TextItems& items, int mark) {
    storage::TextLines out;
    if (mark != 0) out.push_back("@" + std::to_string(mark));
    size_t start = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].IsReturn()) continue;
        appendStoredLine(out, EncodeLine(items.data() + start, i - start));
        start = i + 1;
    }
    if (start < items.size()) appendStoredLine(out, EncodeLine(items.data() + start, items.size() - start));
    return out;
}

// ---- TextModel ----

void TextModel::changed() {
    if (listener_) listener_->TextChanged();
}

void TextModel::edited() {
    SetModified(true);
    desiredCol_ = Cursor().Col;
    changed();
}

// The mark and the copy list are kept.
void TextModel::Clear() {
    items_.clear();
    cursor_ = anchor_ = 0;
    desiredCol_ = 0;
    lineCount_ = longestLine_ = 0;
    changed();
    SetModified(true);
}

void TextModel::LoadLines(const storage::TextLines& lines) {
    mark_ = 0;
    size_t first = 0;
    if (!lines.empty()) {
        if (auto mark = ParseMarkLine(lines[0])) {
            mark_ = *mark;
            first = 1;
        }
    }
    // The mark line is not counted; empty input gives 0 lines.
    lineCount_ = static_cast<int>(lines.size() - first);
    longestLine_ = 0;
    if (listener_) listener_->MarkChange();
    items_.clear();
    for (size_t i = first; i < lines.size(); ++i) {
        const TextItems line = DecodeLine(lines[i]);
        items_.insert(items_.end(), line.begin(), line.end());
        items_.push_back({kReturnChar, eiNormal});
        // Measured in stored bytes, so raise and lower markers count.
        longestLine_ = std::max(longestLine_, static_cast<int>(lines[i].size()));
    }
    cursor_ = anchor_ = 0;
    desiredCol_ = 0;
    changed();
}

int TextModel::RowCount() const {
    // One more row than there are returns, so an empty text has one row.
    int rows = 1;
    for (const TextItem& it : items_)
        if (it.IsReturn()) ++rows;
    return rows;
}

int TextModel::ShownRowCount() const {
    const int rows = RowCount();
    // An empty text gives 0 shown rows.
    return RowLength(rows - 1) == 0 ? rows - 1 : rows;
}

size_t TextModel::RowStart(int row) const {
    // A row past the last gives items_.size().
    if (row <= 0) return 0;
    int r = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].IsReturn() && ++r == row) return i + 1;
    return items_.size();
}

int TextModel::RowLength(int row) const {
    const size_t start = RowStart(row);
    size_t end = start;
    while (end < items_.size() && !items_[end].IsReturn()) ++end;
    return static_cast<int>(end - start);
}

TextPos TextModel::Clamp(TextPos pos) const {
    // The row is clamped first, because the column limit is that row's length.
    pos.Row = std::clamp(pos.Row, 0, RowCount() - 1);
    pos.Col = std::clamp(pos.Col, 0, RowLength(pos.Row));
    return pos;
}

size_t TextModel::IndexOf(TextPos pos) const {
    pos = Clamp(pos);
    return RowStart(pos.Row) + static_cast<size_t>(pos.Col);
}

TextPos TextModel::PosOf(size_t index) const {
    index = std::min(index, items_.size());
    TextPos pos;
    size_t start = 0;
    // A return item ends its row: an index pointing at it is that row's last column, equal to the
    // row length.
    for (size_t i = 0; i < index; ++i)
        if (items_[i].IsReturn()) {
            ++pos.Row;
            start = i + 1;
        }
    pos.Col = static_cast<int>(index - start);
    return pos;
}

void TextModel::Restore(const TextItems& items, int mark, size_t cursor) {
    items_ = items;
    const bool markChanged = mark != mark_;
    mark_ = mark;
    // Clamps the cursor to the restored items, which may be shorter.
    collapseAt(cursor);
    desiredCol_ = Cursor().Col;
    changed();
    // MarkChange comes after TextChanged and only when the mark really differs.
    if (markChanged && listener_) listener_->MarkChange();
}

// Unlike SetModified, this tells the listener nothing.
void TextModel::SetMark(int mark) {
    mark_ = mark;
    modified_ = true;
}

void TextModel::SetModified(bool modified) {
    modified_ = modified;
    if (listener_) listener_->ModifiedChange(modified);
}

void TextModel::SetDefaultIndexType(TEditorIndex level) {
    defaultIndex_ = level;
    bool any = false;
    // With no selection nothing is recoloured, yet the view is still told to repaint; Modified is
    // set only when an item's level actually changed.
    for (size_t i = SelectionBegin(); i < SelectionEnd(); ++i)
        if (!items_[i].IsReturn() && items_[i].Index != level) {
            items_[i].Index = level;
            any = true;
        }
    if (any) SetModified(true);
    changed();
}

void TextModel::landed() {
    // Taken from the item after the cursor; at a line end or the text end the level stays as it
    // was and no CursorChange is sent.
    if (cursor_ >= items_.size() || items_[cursor_].IsReturn()) return;
    defaultIndex_ = items_[cursor_].Index;
    if (listener_) listener_->CursorChange(defaultIndex_);
}

void TextModel::collapseAt(size_t index) {
    cursor_ = anchor_ = std::min(index, items_.size());
}

void TextModel::SetCursor(TextPos pos, bool extend) {
    // IndexOf clamps, so an out-of-range position lands on the nearest valid one.
    cursor_ = IndexOf(pos);
    if (!extend) anchor_ = cursor_;
    desiredCol_ = Cursor().Col;
    landed();
    changed();
}

void TextModel::SelectRange(size_t from, size_t to) {
    // Does not call landed, so the default level is unchanged.
    anchor_ = std::min(from, items_.size());
    cursor_ = std::min(to, items_.size());
    desiredCol_ = Cursor().Col;
    changed();
}

void TextModel::MoveCursor(Move move, bool extend) {
    TextPos pos = Cursor();
    const int rows = RowCount();
    bool keepDesired = false;
    switch (move) {
    case Move::Left:
        // At column 0 Left goes to the end of the row above, and Right at a row's end goes to the
        // start of the next row.
        if (pos.Col > 0) --pos.Col;
        else if (pos.Row > 0) pos = {RowLength(pos.Row - 1), pos.Row - 1};
        break;
    case Move::Right:
        if (pos.Col < RowLength(pos.Row)) ++pos.Col;
        else if (pos.Row + 1 < rows) pos = {0, pos.Row + 1};
        break;
    case Move::Home: pos.Col = 0; break;
    case Move::End: pos.Col = RowLength(pos.Row); break;
    case Move::Up:
        keepDesired = true;
        // Up on the first row goes to column 0; Down on the last row goes to its end.
        if (pos.Row == 0) pos.Col = 0;
        else pos = {std::min(desiredCol_, RowLength(pos.Row - 1)), pos.Row - 1};
        break;
    case Move::Down:
        keepDesired = true;
        if (pos.Row + 1 >= rows) pos.Col = RowLength(pos.Row);
        else pos = {std::min(desiredCol_, RowLength(pos.Row + 1)), pos.Row + 1};
        break;
    }
    // SetCursor overwrites desiredCol_, and vertical moves put it back: with desired column 10, Up
    // onto a row of length 4 gives column 4, and a further Up onto a row of length 12 gives column
    // 10.
    const int desired = desiredCol_;
    SetCursor(pos, extend);
    if (keepDesired) desiredCol_ = desired;
}

void TextModel::MouseDown(TextPos pos, bool extend) {
    mouseDown_ = true;
    SetCursor(pos, extend);
}

void TextModel::MouseMove(TextPos pos) {
    if (!mouseDown_) return;
    SetCursor(pos, true);
}

void TextModel::SelectWord() {
    auto stops = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The range '+' to '/' covers '+', ',', '-', '.' and '/'.
        return c == ' ' || c == 0 || c == '=' || c == '\\' || (u >= '+' && u <= '/') || c == kReturnChar;
    };
    size_t from = cursor_, to = cursor_;
    while (from > 0 && !stops(items_[from - 1].Char)) --from;
    while (to < items_.size() && !stops(items_[to].Char)) ++to;
    // A cursor between two stops gives an empty range, which collapses the selection.
    SelectRange(from, to);
}

// Leaves Modified and the listener alone; callers follow it with edited().
bool TextModel::DeleteSelection() {
    if (!HasSelection()) return false;
    const size_t from = SelectionBegin();
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from),
                 items_.begin() + static_cast<std::ptrdiff_t>(SelectionEnd()));
    collapseAt(from);
    return true;
}

void TextModel::insertItems(const TextItems& items) {
    // Inserts at the cursor; callers delete the selection first so anchor_ does not point into the
    // old text.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(cursor_), items.begin(), items.end());
    collapseAt(cursor_ + items.size());
}

void TextModel::InsertChar(char ch) {
    DeleteSelection();
    insertItems({{ch, defaultIndex_}});
    edited();
}

void TextModel::Enter() {
    DeleteSelection();
    insertItems({{kReturnChar, eiNormal}});
    edited();
}

void TextModel::Backspace() {
    if (!DeleteSelection()) {
        // At the start with nothing selected nothing happens, and Modified is not set.
        if (cursor_ == 0) return;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(cursor_ - 1));
        collapseAt(cursor_ - 1);
    }
    edited();
}

void TextModel::Delete() {
    if (!DeleteSelection()) {
        if (cursor_ >= items_.size()) return;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        collapseAt(cursor_);
    }
    edited();
}

void TextModel::Copy() {
    // An empty selection empties the copy list.
    copyList_.assign(items_.begin() + static_cast<std::ptrdiff_t>(SelectionBegin()),
                     items_.begin() + static_cast<std::ptrdiff_t>(SelectionEnd()));
}

void TextModel::Cut() {
    if (!HasSelection()) return;
    Copy();
    DeleteSelection();
    edited();
}

void TextModel::Paste() {
    // An empty copy list leaves the selection in place.
    if (copyList_.empty()) return;
    DeleteSelection();
    insertItems(copyList_);
    edited();
}

} // namespace vexlon::text
