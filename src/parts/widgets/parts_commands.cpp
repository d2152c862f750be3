/*
 * Runs the structure editor's two commands on the parts database. AddToDatabase copies the piece
 * under the grid's cursor, asks for a name, stores it as a user part and saves it, then opens the
 * parts window on that part. PlaceChosenPart opens the same window for a choice and hands the
 * chosen part to the tool palette to place.
 */
#include "parts/widgets/parts_commands.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/id_enter_dialog.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/tools_frame.h"
#include "parts/moving_object_dm.h"
#include "parts/widgets/fragments_gui.h"

#include <QLineEdit>

namespace vexlon::parts {

bool AddToDatabase(QWidget* parent, grid::TGramolGrid& grid, TMovingObjectDM& dm, TFragmentsGUI& window) {
    grid::GridModel& model = grid.Model();
    // Copy does nothing on a read-only or masked grid; the old clipboard
    // would be stored instead.
    if (model.Readonly() || model.UseMask || !model.CommandCell()) return false;
    // The copied items are read back from the clipboard list. An empty list means there was no
    // structure at the cursor and no selected block.
    model.CommandCopy();
    if (model.ClipboardList().empty()) {
        gui::ShowMessage(parent, QString::fromLatin1(kMsgNothingToAdd), gui::MessageKind::Information);
        return false;
    }

    // A part's name is not a record name: any text up to the column's width.
    grid::Tfrm_IDEnter dialog(parent, false);
    dialog.edtID()->setMaxLength(kNameWidth);
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::string name = dialog.edtID()->text().trimmed().toStdString();
    if (name.empty()) return false;

    // FindDescription searches the user table and then the built-in one, so a built-in name also
    // asks before storing. Since StorePart only replaces a user part, a built-in name gets a new
    // user part, which LoadPart then finds first.
    const std::optional<std::string> description = dm.FindDescription(name);
    if (description && !gui::AskYesNo(parent, QString::fromLatin1(kMsgPartExists))) return false;
    // An existing part keeps its description when it is overwritten. The anchor cell is stored
    // with the items.
    dm.StorePart(name, description.value_or(std::string()), model.ClipboardList(), model.Anchor().row,
                 model.Anchor().col);
    // A failed save is shown, but the part stays in the table and the window still opens.
    if (const std::string error = dm.SaveChanges(); !error.empty())
        gui::ShowMessage(parent, QString::fromStdString(error), gui::MessageKind::Error);
    // Reloads before Locate, so the new or replaced part is in the list's row order.
    window.Reload();
    window.Locate(QString::fromStdString(name));
    window.Browse();
    return true;
}

void PlaceChosenPart(TFragmentsGUI& window, const TMovingObjectDM& dm, grid::TfrmTools& tools) {
    const std::optional<QString> name = window.Choose();
    // Without a choice, the palette goes back to its "ToolsSelectObject" button.
    if (name) tools.InsertPart(dm.LoadPart(name->toStdString()));
    else tools.Press(QStringLiteral("ToolsSelectObject"));
}

} // namespace vexlon::parts
