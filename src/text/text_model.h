#pragma once
// The text of an editor or pane: characters (window code page) each with an
// index level, every line ended by a carriage return item. Converts to and
// from the stored line form, in which the byte 24 raises and 25 lowers the
// next character and a first line "@N" holds the text's mark. Holds the
// cursor, the selection and the editor's own copy list and performs every
// editing operation; the editor widget only paints it and routes input.
#include "storage/text_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexlon::text {

enum TEditorIndex : uint8_t { eiNormal = 0, eiUp = 1, eiDown = 2 };

enum TVexlonEditorState : uint8_t { esEdit = 0, esReadOnly = 1, esRdCompressed = 2 };

constexpr char kReturnChar = 13;

struct TextItem {
    char Char = 0;                  // window code page (CP1251)
    TEditorIndex Index = eiNormal;
    bool IsReturn() const { return Char == kReturnChar; }
    bool operator==(const TextItem&) const = default;
};

using TextItems = std::vector<TextItem>;

// A cursor or selection position: column within a row, row.
struct TextPos {
    int Col = 0;
    int Row = 0;
    bool operator==(const TextPos&) const = default;
};

// The mark of a first line "@N", when the line is one.
std::optional<int> ParseMarkLine(const std::string& line);
// One stored line decoded into items (no carriage return appended).
TextItems DecodeLine(const std::string& line);
// Items of one line (no carriage returns) in the stored form.
std::string EncodeLine(const TextItem* first, size_t count);
// The stored line form of a text: an "@" line first when the mark is not 0,
// a line per carriage return, a last line when the text does not end with
// one. A line longer than a text record takes is cut before, never inside,
// a raise or lower pair.
storage::TextLines StoredLines(const TextItems& items, int mark);

// What the model tells its view. Every call has a do-nothing default.
class TextListener {
public:
    virtual ~TextListener() = default;
    // The text, the cursor or the selection changed: repaint.
    virtual void TextChanged() {}
    // The cursor landed on a character of this level.
    virtual void CursorChange(TEditorIndex level) {}
    virtual void MarkChange() {}
    virtual void ModifiedChange(bool modified) {}
};

class TextModel {
public:
    enum class Move { Left, Right, Up, Down, Home, End };

    void SetListener(TextListener* listener) { listener_ = listener; }

    // ---- Content ----
    const TextItems& Items() const { return items_; }
    // Empties the text and the selection, cursor at (0, 0), Modified set.
    void Clear();
    // Loads the stored line form (see ParseMarkLine); Modified is left as it is.
    void LoadLines(const storage::TextLines& lines);
    storage::TextLines StoredLines() const { return text::StoredLines(items_, mark_); }
    // Puts back a text held earlier (undo): its items, its mark and the
    // cursor (no selection). Modified is left as it is.
    void Restore(const TextItems& items, int mark, size_t cursor);
    // Lines and longest line (bytes) of the last loaded text.
    int LineCount() const { return lineCount_; }
    int LongestLine() const { return longestLine_; }

    // ---- Rows (lines as the cursor sees them) ----
    // Rows separated by carriage returns; the part after the last one is a
    // row too (empty when the text ends with a return).
    int RowCount() const;
    // Rows that hold something to show: the trailing empty row not counted.
    int ShownRowCount() const;
    int RowLength(int row) const;
    // Index of the row's first item.
    size_t RowStart(int row) const;
    size_t IndexOf(TextPos pos) const;
    TextPos PosOf(size_t index) const;
    // The position clamped into the text (a column beyond a row's end: its end).
    TextPos Clamp(TextPos pos) const;

    // ---- Properties ----
    int Mark() const { return mark_; }
    // Stores the mark and sets Modified without a notice.
    void SetMark(int mark);
    bool Modified() const { return modified_; }
    // Stores and notifies.
    void SetModified(bool modified);
    TEditorIndex DefaultIndexType() const { return defaultIndex_; }
    // Stores the level and gives it to every selected item but carriage returns.
    void SetDefaultIndexType(TEditorIndex level);

    // ---- Cursor and selection ----
    TextPos Cursor() const { return PosOf(cursor_); }
    size_t CursorIndex() const { return cursor_; }
    int DesiredColumn() const { return desiredCol_; }
    bool HasSelection() const { return anchor_ != cursor_; }
    // Selected items: [SelectionBegin, SelectionEnd).
    size_t SelectionBegin() const { return std::min(anchor_, cursor_); }
    size_t SelectionEnd() const { return std::max(anchor_, cursor_); }
    TextPos SelectionStart() const { return PosOf(SelectionBegin()); }
    TextPos SelectionFinish() const { return PosOf(SelectionEnd()); }
    bool IsSelected(size_t index) const { return index >= SelectionBegin() && index < SelectionEnd(); }
    // Moves the cursor; with extend the selection grows from its anchor,
    // else it collapses at the cursor. Sets the desired column.
    void SetCursor(TextPos pos, bool extend = false);
    void SelectRange(size_t from, size_t to);
    void MoveCursor(Move move, bool extend = false);

    // ---- Mouse ----
    // The left button: the cursor to the cell; with extend the selection
    // grows from its anchor instead of starting there.
    void MouseDown(TextPos pos, bool extend = false);
    void MouseMove(TextPos pos);
    void MouseUp() { mouseDown_ = false; }
    bool MouseIsDown() const { return mouseDown_; }
    // Selects the word around the cursor (up to blanks, NUL, "=", "\" and
    // "+" to "/", not including them).
    void SelectWord();

    // ---- Editing ----
    // A printable character (CP1251) at DefaultIndexType, replacing the selection.
    void InsertChar(char ch);
    // A carriage return at eiNormal, replacing the selection.
    void Enter();
    void Backspace();
    void Delete();
    // Deletes the selection; false when nothing was selected.
    bool DeleteSelection();

    // ---- Copy list ----
    const TextItems& CopyList() const { return copyList_; }
    void Copy();
    void Cut();
    void Paste();

private:
    void changed();
    void edited();
    void collapseAt(size_t index);
    void landed();
    void insertItems(const TextItems& items);

    TextListener* listener_ = nullptr;
    TextItems items_;
    TextItems copyList_;
    int mark_ = 0;
    bool modified_ = false;
    TEditorIndex defaultIndex_ = eiNormal;
    int lineCount_ = 0;
    int longestLine_ = 0;
    size_t cursor_ = 0;
    size_t anchor_ = 0;
    int desiredCol_ = 0;
    bool mouseDown_ = false;
};

} // namespace vexlon::text
