/*
 * Undo for the structure grid and the text editor, built on one pattern. Each class keeps the last
 * content it saw, and Sync pushes a step holding the old and new content when they differ. A
 * step's first redo, made by QUndoStack::push, does nothing because the edit is already shown.
 * Later undo and redo calls go through Apply, which sets applying_ so the change notifications it
 * causes record nothing, and which resets the baseline. The text editor syncs on its change
 * signal. The grid syncs after input events, its modified change and popup menu actions, deferred
 * to the next event-loop turn.
 */
#include "app/editing_undo.h"

#include "grid/widgets/gramol_grid.h"
#include "storage/component_stream.h"
#include "text/widgets/new_editor.h"

#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QUndoCommand>

namespace vexlon::app {

namespace {

// Grid stream layout: three 32-bit words, then per cell its column, its row
// and a 12-byte record whose ninth byte is the copy mark.
constexpr size_t kStreamHeader = 12;
// One cell entry is 4 bytes of column, 4 of row and the 12-byte record: 4 + 4 + 12 = 20. The mark
// sits 8 bytes into the record, so its offset is 4 + 4 + 8 = 16.
constexpr size_t kCellEntry = 20;
constexpr size_t kMarkOffset = 16;

class GridStep : public QUndoCommand {
public:
    GridStep(TGridUndo& owner, std::vector<uint8_t> before, std::vector<uint8_t> after)
        : owner_(owner), before_(std::move(before)), after_(std::move(after)) {
        setText(QStringLiteral("drawing"));
    }
    void undo() override { owner_.Apply(before_); }
    // The done_ flag makes the push-time redo a no-op. Every later redo restores the after
    // content.
    void redo() override {
        // The first redo is the edit itself, already on the grid.
        if (done_) owner_.Apply(after_);
        done_ = true;
    }

private:
    TGridUndo& owner_;
    std::vector<uint8_t> before_, after_;
    bool done_ = false;
};

constexpr int kTypingId = 1;

class TextStep : public QUndoCommand {
public:
    TextStep(TTextUndo& owner, TTextUndo::Snapshot before, TTextUndo::Snapshot after)
        : owner_(owner), before_(std::move(before)), after_(std::move(after)) {
        setText(QStringLiteral("typing"));
        // One character typed after the cursor, not a blank or a line end:
        // such steps join into one.
        const auto& a = after_.items;
        // Example: before "ab" with the cursor at 2, after "abc" with the cursor at 3. The new
        // character a[2] is 'c', and the mark is unchanged, so the step is a typing step. Typing a
        // blank or a line end, or replacing a selection, gives id -1, and such a step never
        // merges.
        typing_ = a.size() == before_.items.size() + 1 && after_.cursor == before_.cursor + 1 &&
                  before_.cursor < a.size() && a[before_.cursor].Char != ' ' && !a[before_.cursor].IsReturn() &&
                  before_.mark == after_.mark;
    }
    int id() const override { return typing_ ? kTypingId : -1; }
    // QUndoStack only offers merges between commands with the same id other than -1, so both
    // commands are typing steps. The run must also be contiguous: the new step's before has to
    // equal this step's after. The top command takes over the new after, so one undo removes the
    // whole run.
    bool mergeWith(const QUndoCommand* other) override {
        auto* next = static_cast<const TextStep*>(other);
        if (next->before_.items != after_.items) return false;
        after_ = next->after_;
        return true;
    }
    void undo() override { owner_.Apply(before_); }
    void redo() override {
        if (done_) owner_.Apply(after_);
        done_ = true;
    }

private:
    TTextUndo& owner_;
    TTextUndo::Snapshot before_, after_;
    bool typing_ = false;
    bool done_ = false;
};

} // namespace

// ---- Structure editor ----

TGridUndo::TGridUndo(grid::TGramolGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {
    // Both the grid and its viewport are watched, so input sent to either leads to a sync.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &grid::TGramolGrid::ModifiedChange, this, [this](bool) { SyncLater(); });
    if (QMenu* popup = grid_->PopupMenu()) connect(popup, &QMenu::triggered, this, [this] { SyncLater(); });
    // The editor's modified flag follows the stack: undoing back to the clean index clears it.
    connect(&stack_, &QUndoStack::indexChanged, this, [this] { grid_->Model().SetModified(!stack_.isClean()); });
    // The first baseline is the grid as it stands at construction.
    last_ = Content(*grid_);
}

std::vector<uint8_t> TGridUndo::Content(const grid::TGramolGrid& grid) {
    std::vector<uint8_t> out;
    grid.Model().SaveToStream(out);
    if (out.size() < kStreamHeader) return out;
    // The cell count is the third header word, read little-endian from bytes 8 to 11. Example:
    // cell 2's mark is at 12 + 2 x 20 + 16 = 68. Positions beyond the stream are skipped.
    const uint32_t cells = uint32_t(out[8]) | uint32_t(out[9]) << 8 | uint32_t(out[10]) << 16 | uint32_t(out[11]) << 24;
    for (size_t i = 0; i < cells; ++i) {
        const size_t at = kStreamHeader + i * kCellEntry + kMarkOffset;
        if (at < out.size()) out[at] = 0;
    }
    return out;
}

void TGridUndo::Sync() {
    // pending_ is cleared first, so a deferred sync that is still queued does nothing once this
    // one has run.
    pending_ = false;
    if (applying_) return;
    std::vector<uint8_t> now = Content(*grid_);
    if (now == last_) return;
    // While a problem is solved the engine writes on the grid too (masks):
    // only the author's edits are steps.
    if (!Active) {
        last_ = std::move(now);
        return;
    }
    // The old baseline becomes the step's before, and a copy of the new content becomes the
    // baseline. push then calls the step's first redo.
    std::vector<uint8_t> before = std::move(last_);
    last_ = now;
    stack_.push(new GridStep(*this, std::move(before), std::move(now)));
}

void TGridUndo::SyncLater() {
    if (pending_) return;
    pending_ = true;
    // Many events in one turn give a single sync. The timer belongs to this object, so it is
    // dropped if the object is deleted.
    QTimer::singleShot(0, this, [this] {
        if (pending_) Sync();
    });
}

void TGridUndo::Reset() {
    pending_ = false;
    last_ = Content(*grid_);
    // Clearing the stack can change its index and so reach the indexChanged connection. The
    // modified flag read before the clear is set again afterwards.
    const bool modified = grid_->Model().Modified();
    stack_.clear();
    grid_->Model().SetModified(modified);
}

void TGridUndo::SetSaved() {
    // Edits not yet recorded are synced first, so the clean index is set after them.
    Sync();
    stack_.setClean();
}

void TGridUndo::Apply(const std::vector<uint8_t>& content) {
    applying_ = true;
    storage::ByteReader reader(content.data(), content.size());
    grid_->Model().LoadFromStream(reader);
    grid_->viewport()->update();
    // The baseline is taken from the grid, not from content, so it has the same form as Content's
    // output with marks cleared.
    last_ = Content(*grid_);
    applying_ = false;
}

bool TGridUndo::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::FocusOut:
        SyncLater();
        break;
    default: break;
    }
    // Events are only watched. The base result is returned, so none is consumed.
    return QObject::eventFilter(watched, event);
}

// ---- Text editor ----

TTextUndo::TTextUndo(text::TNewEditor* editor, QObject* parent) : QObject(parent), editor_(editor) {
    connect(editor_, &text::TNewEditor::OnTextChange, this, &TTextUndo::Sync);
    connect(&stack_, &QUndoStack::indexChanged, this, [this] { editor_->SetModified(!stack_.isClean()); });
    last_ = current();
}

TTextUndo::Snapshot TTextUndo::current() const {
    const text::TextModel& m = editor_->Model();
    return {m.Items(), m.Mark(), m.CursorIndex()};
}

void TTextUndo::Sync() {
    if (applying_) return;
    Snapshot now = current();
    // A change of the cursor alone makes no step. It only moves the baseline's cursor, so the next
    // step's before holds where the cursor then stood.
    if (now.items == last_.items && now.mark == last_.mark) {
        last_.cursor = now.cursor;
        return;
    }
    Snapshot before = std::move(last_);
    last_ = now;
    stack_.push(new TextStep(*this, std::move(before), std::move(now)));
}

void TTextUndo::Reset() {
    last_ = current();
    const bool modified = editor_->Modified();
    stack_.clear();
    editor_->SetModified(modified);
}

void TTextUndo::SetSaved() {
    Sync();
    stack_.setClean();
}

void TTextUndo::Apply(const Snapshot& snapshot) {
    applying_ = true;
    // Items, mark and cursor are restored together. UpdateExtent is then called for the restored
    // items.
    editor_->Model().Restore(snapshot.items, snapshot.mark, snapshot.cursor);
    editor_->UpdateExtent();
    last_ = current();
    applying_ = false;
}

} // namespace vexlon::app
