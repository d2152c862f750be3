#pragma once
// Undo for the two editors of an edited problem. Each keeps the content it
// saw last; whenever the content differs after an edit, the change goes on
// the editor's QUndoStack as one step (a run of typed characters as one).
// The stack's clean state is the content as loaded or saved: undoing back
// to it clears the editor's "modified" state.
#include "text/text_model.h"

#include <QObject>
#include <QUndoStack>

#include <cstdint>
#include <vector>

namespace vexlon::grid {
class TGramolGrid;
}
namespace vexlon::text {
class TNewEditor;
}

namespace vexlon::app {

class TGridUndo : public QObject {
    Q_OBJECT
public:
    explicit TGridUndo(grid::TGramolGrid* grid, QObject* parent = nullptr);
    QUndoStack* Stack() { return &stack_; }
    // Steps are recorded only while a problem is edited.
    bool Active = false;
    // Compares the grid with what it held last and records the difference.
    void Sync();
    // Sync once the current event has been handled.
    void SyncLater();
    // Forgets every step: the grid's content is the new starting point.
    void Reset();
    // The content now is the saved one.
    void SetSaved();
    // The grid's content without the copy marks of its cells.
    static std::vector<uint8_t> Content(const grid::TGramolGrid& grid);
    void Apply(const std::vector<uint8_t>& content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    grid::TGramolGrid* grid_;
    QUndoStack stack_;
    std::vector<uint8_t> last_;
    bool applying_ = false;
    bool pending_ = false;
};

class TTextUndo : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        text::TextItems items;
        int mark = 0;
        size_t cursor = 0;
    };
    explicit TTextUndo(text::TNewEditor* editor, QObject* parent = nullptr);
    QUndoStack* Stack() { return &stack_; }
    void Sync();
    void Reset();
    void SetSaved();
    void Apply(const Snapshot& snapshot);

private:
    Snapshot current() const;
    text::TNewEditor* editor_;
    QUndoStack stack_;
    Snapshot last_;
    bool applying_ = false;
};

} // namespace vexlon::app
