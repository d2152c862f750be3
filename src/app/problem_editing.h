#pragma once
// The main window's editing mode: a problem opened for editing (or made new
// from the template) shows its objects in the object list; structures, the
// dialog graph and masks load into the structure editor, texts into the text
// editor, and Save writes them back into the task file or the add-in file.
#include "app/addin.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QTabWidget;
class QTreeWidgetItem;
class QUndoGroup;

namespace vexlon::storage {
class EngineState;
}
namespace vexlon::grid {
class TGramolGrid;
class TfrmTools;
struct TaskObjectHooks;
}

namespace vexlon::app {

class TErrorLogList;
class TGridUndo;
class TObjList;
class TTextEditorPage;
class TTextUndo;

// Messages of the editing commands.
inline constexpr const char* kMsgLooseChanges =
    "You have modified an object. Do you wish to loose your changes and switch to another one?";
inline constexpr const char* kMsgLooseChangesClose =
    "You have modified an object. Do you wish to loose your changes and close the problem?";
inline constexpr const char* kMsgMaskNeedsStructure =
    "In order to create a mask you have to select structure with which this mask will be shown.";
inline constexpr const char* kMsgMaskExists = "Mask for this structure already exists.";
inline constexpr const char* kMsgDragMaskOnly = "You can only drag mask onto structure.";
inline constexpr const char* kMsgGraphNotRemovable =
    "The dialog graph \"+++\" cannot be removed: the problem cannot run without it. Draw it anew and save it instead.";
inline constexpr const char* kMsgSelectToRemove = "Select the object you wish to remove.";
inline constexpr const char* kMsgNoGraph = "This problem has no dialog graph \"+++\" yet.";

class TProblemEditing : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* window = nullptr;
        grid::TGramolGrid* grid = nullptr;
        grid::TfrmTools* tools = nullptr;
        QTabWidget* pages = nullptr;
        QWidget* pageStrEditor = nullptr;
        TTextEditorPage* textPage = nullptr;
        TObjList* objList = nullptr;
        TErrorLogList* errorLog = nullptr;
        QWidget* logPanel = nullptr;
        storage::EngineState* state = nullptr;
        grid::TaskObjectHooks* taskObjects = nullptr;
        QList<QAction*> saveActions;
    };
    TProblemEditing(const Controls& controls, QObject* parent = nullptr);
    ~TProblemEditing() override;

    bool Editing() const { return editing_; }
    QString TaskFileName() const { return task_; }
    TAddinAccessor& Addins() { return addins_; }
    QTreeWidgetItem* StructureNode() const { return structureNode_; }
    QTreeWidgetItem* TextNode() const { return textNode_; }
    TGridUndo& GridUndo() { return *gridUndo_; }
    TTextUndo& TextUndo() { return *textUndo_; }
    QUndoGroup* UndoGroup() const { return undoGroup_; }
    // "&Edit": Undo and Redo of the editor on the page shown.
    QMenu* EditMenu() const { return editMenu_; }

    // The window's part of beginning: closing what is open, the mode switch
    // and the caption; false when it did not begin.
    std::function<bool(const QString& fileName)> BeginEditing;
    // Asks for the name of a new object (blanks allowed; dropped later).
    std::function<std::optional<QString>()> AskObjectName;
    // Plays a film of the edited problem into the conditions pane; unset
    // while the program has no film player.
    std::function<void(const QString& task, const QString& film)> PlayFilm;
    // Shows a line in the status bar.
    std::function<void(const QString&)> ShowStatus;

    // ---- Commands ----
    // "&New...": the save dialog, the template, then editing.
    void NewCommand();
    bool NewProblem(const QString& fileName);
    // "Open for Editing...": the open dialog, then editing.
    void OpenForEditingCommand();
    // Begin editing(name), after the window has closed what was open.
    void Begin(const QString& fileName);
    // Close of an edited problem: writes the add-in file.
    void Close();
    // False when the author keeps a modified object instead of closing.
    bool MayClose();
    // Whether either editor holds changes not saved.
    bool HasUnsavedChanges() const;

    void Save();
    void LoadGraphDialog();
    void NewStructure();
    void NewText();
    void NewStructureMask();
    void Remove();
    void DropNode(QTreeWidgetItem* source, QTreeWidgetItem* target);
    // Loads the object of a child node into its editor.
    void LoadNode(QTreeWidgetItem* item);
    // A film of the list: played where a player exists, otherwise the
    // status bar says that films cannot be shown yet.
    void PreviewFilm(const QString& name);
    // The grid's double click on a data vertex of the dialog graph.
    void ShowObject(bool text, const QString& name);

    // The window's page changed: the list shows that page's object, Save
    // and the undo stack follow.
    void PageChanged();
    void UpdateSave();

private:
    // The file dialog of New ("New Problem") or Open for Editing.
    std::optional<QString> chooseProblem(bool create);
    bool confirmSwitch(QTreeWidgetItem* from, QTreeWidgetItem* to);
    // The object of a structure or mask node into the grid, not modified.
    void loadDrawing(QTreeWidgetItem* item);
    bool createObject(bool text, const QString& typed, bool quiet = false);
    bool saveEmptyDrawing(const std::string& name, bool quiet);
    void rebuildList();
    bool objectExists(bool text, const QString& name) const;
    void forgetNode(QTreeWidgetItem* item);
    void showError(const QString& text);
    void inform(const QString& text);
    bool ask(const QString& text);
    void status(const QString& text);
    bool onStructurePage() const;
    bool onTextPage() const;
    void resetUndo();
    void clearEditors();
    TStructureMaskBlock* maskOf(const QString& name) const;
    std::filesystem::path taskPath() const;

    Controls c_;
    bool editing_ = false;
    QString task_;
    TAddinAccessor addins_;
    QTreeWidgetItem* structureNode_ = nullptr;
    QTreeWidgetItem* textNode_ = nullptr;
    TGridUndo* gridUndo_ = nullptr;
    TTextUndo* textUndo_ = nullptr;
    QUndoGroup* undoGroup_ = nullptr;
    QMenu* editMenu_ = nullptr;
};

} // namespace vexlon::app
