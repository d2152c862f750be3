#pragma once
// What a click on the grid does in placing mode: the palette's current atom
// or node letter goes to the cursor cell; picture, structure and text nodes
// first ask for the ID of their object.
#include <QString>

#include <functional>

class QWidget;

namespace vexlon::grid {

class TGramolGrid;
class TfrmTools;

// The task objects behind picture, structure and text nodes; unset while no
// problem is open for editing (the letters are then placed without asking).
struct TaskObjectHooks {
    std::function<bool(bool text, const QString& id)> exists;
    std::function<void(bool text, const QString& id)> create;
};

extern const char* const kMsgInsertExistingObject;
extern const char* const kMsgInsertExistingText;

void PlaceCurrentAtom(QWidget* parent, TGramolGrid& grid, TfrmTools& tools, const TaskObjectHooks& hooks = {});

} // namespace vexlon::grid
