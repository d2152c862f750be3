/*
 * Handles a click in placing mode. Letters that are not an ID-carrying node go straight to the
 * model. Picture, structure and text nodes first ask for an ID, check that there is room for it
 * and consult the task hooks. A successful placement switches the palette to its select tool.
 */
#include "grid/widgets/atom_placing.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/id_enter_dialog.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/tools_frame.h"
#include "storage/codepage.h"

namespace vexlon::grid {

const char* const kMsgInsertExistingObject = "Do you wish to insert already existing object?";
const char* const kMsgInsertExistingText = "Do you wish to insert already existing text?";

namespace {
constexpr int kNodePicture = 1;   // К
constexpr int kNodeText = 3;      // Т
constexpr int kNodeStructure = 4; // С
} // namespace

void PlaceCurrentAtom(QWidget* parent, TGramolGrid& grid, TfrmTools& tools, const TaskObjectHooks& hooks) {
    GridModel& model = grid.Model();
    const QString atom = tools.CurrentAtom();
    if (model.Mode() != gmPlacingAtom || atom.isEmpty() || model.Readonly()) return;
    const std::string letters = storage::Utf8ToCp1251(atom.left(2).toStdString());
    // Outside graph mode no letter counts as a node, so the letters are placed as they are.
    const int node = model.IsGraph ? NodeLetterIndex(static_cast<uint8_t>(letters[0])) : -1;
    if (node != kNodePicture && node != kNodeStructure && node != kNodeText) {
        model.PlaceLetters(letters, "");
        return;
    }
    const std::optional<QString> id = Tfrm_IDEnter::Ask(parent, true);
    if (!id || id->isEmpty()) return;
    // Stops here when the cells needed for the letters and the ID are not free.
    if (!model.CellsFreeForId(letters.size(), static_cast<size_t>(id->size()))) return;
    const bool text = node == kNodeText;
    // Without an exists hook the ID is placed with no lookup; a missing object is created first,
    // and an existing one needs the user's yes.
    if (hooks.exists) {
        if (!hooks.exists(text, *id)) {
            if (hooks.create) hooks.create(text, *id);
        } else if (!gui::AskYesNo(parent, QString::fromLatin1(text ? kMsgInsertExistingText : kMsgInsertExistingObject))) {
            return;
        }
    }
    model.PlaceLetters(letters, id->toStdString());
    tools.Press(QStringLiteral("ToolsSelectObject"));
}

} // namespace vexlon::grid
