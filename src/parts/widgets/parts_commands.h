#pragma once
// The structure editor's commands on the parts database.
class QWidget;

namespace vexlon::grid {
class TGramolGrid;
class TfrmTools;
}

namespace vexlon::parts {

class TMovingObjectDM;
class TFragmentsGUI;

inline constexpr const char* kMsgPartExists =
    "Part with the same name already exists. Do you wish to overwrite it?";
inline constexpr const char* kMsgNothingToAdd =
    "There is nothing to add: put the cursor on a structure or select a block first.";

// "Add To Database": copies the piece at the cursor as "&Copy" does, asks for
// its name and stores it with the grid's anchor cell, then shows the parts
// window. False when nothing was stored.
bool AddToDatabase(QWidget* parent, grid::TGramolGrid& grid, TMovingObjectDM& dm, TFragmentsGUI& window);

// "Parts": the part chosen in the parts window becomes ready to place on the
// palette's grid, as a ring template does; without a choice "Select Bond".
void PlaceChosenPart(TFragmentsGUI& window, const TMovingObjectDM& dm, grid::TfrmTools& tools);

} // namespace vexlon::parts
