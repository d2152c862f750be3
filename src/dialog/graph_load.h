#pragma once
// Loading the dialog graph record "+++": the picture is read into symbols
// and bonds, then the names and numbers written right of the vertex letters
// are read and their characters dropped.
#include "dialog/graph.h"
#include "storage/block_file.h"
#include "storage/engine_state.h"

namespace vexlon::dialog {

// Reads the record at the slot's position into `graph` (emptied first). False
// when the drawing breaks the conventions; the vertices read stay. In object
// save mode (EngineMode 2) every lone or leading symbol must be a dialog letter.
bool LoadDialogGraph(storage::EngineState& state, storage::BlockFile& slot, DialogGraph& graph);

} // namespace vexlon::dialog
