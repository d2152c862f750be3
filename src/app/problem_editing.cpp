/*
 * Ties the object list, the structure grid, the text editor and two undo stacks to one open task
 * file. Begin records the absolute task path, reads the add-in masks and fills the list. Selecting
 * a node first asks confirmSwitch; LoadNode then loads the node's object and remembers the node in
 * structureNode_ or textNode_. Save, Remove and the new-object commands act on those nodes and on
 * the page shown. editing_ gates most commands, PageChanged keeps the list selection, the active
 * undo stack and the save actions in line with the page, and Close writes the masks back and
 * clears everything.
 */
#include "app/problem_editing.h"

#include "app/editing_undo.h"
#include "app/obj_list.h"
#include "app/text_editor_page.h"
#include "app/window_views.h"
#include "authoring/object_remove.h"
#include "authoring/object_save.h"
#include "grid/widgets/atom_placing.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/id_enter_dialog.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/tools_frame.h"
#include "storage/codepage.h"
#include "storage/component_stream.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "text/widgets/new_editor.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QUndoGroup>

namespace vexlon::app {

namespace {

// Every name taken from the tree or typed by the author passes through Utf8ToCp1251 before it is
// compared with, or stored in, the task file or a mask's OwnedBy, so both sides of a comparison
// are in the same form.
std::string windowName(const QString& name) { return storage::Utf8ToCp1251(name.toStdString()); }

// The caller owns the returned dialog. Open mode accepts only an existing file; save mode accepts
// any name and appends .str when no suffix is typed.
QFileDialog* problemDialog(QWidget* parent, QFileDialog::AcceptMode mode, const char* name) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setNameFilter(QStringLiteral("Vexlon problem (*.str)"));
    d->setDefaultSuffix(QStringLiteral("str"));
    return d;
}

} // namespace

TProblemEditing::TProblemEditing(const Controls& controls, QObject* parent) : QObject(parent), c_(controls) {
    // Both undo helpers are parented to this object. The group makes the Undo and Redo actions
    // follow whichever stack is active, with the grid's stack active first.
    gridUndo_ = new TGridUndo(c_.grid, this);
    textUndo_ = new TTextUndo(c_.textPage->Editor(), this);
    undoGroup_ = new QUndoGroup(this);
    undoGroup_->addStack(gridUndo_->Stack());
    undoGroup_->addStack(textUndo_->Stack());
    undoGroup_->setActiveStack(gridUndo_->Stack());

    editMenu_ = new QMenu(QStringLiteral("&Edit"), c_.window);
    editMenu_->setObjectName(QStringLiteral("EditMenu"));
    QAction* undo = undoGroup_->createUndoAction(editMenu_, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("miUndo"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction* redo = undoGroup_->createRedoAction(editMenu_, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("miRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    editMenu_->addAction(undo);
    editMenu_->addAction(redo);
    // The keys work while the menu bar is closed.
    c_.window->addAction(undo);
    c_.window->addAction(redo);

    TObjList* list = c_.objList;
    list->SetGramolGrid(c_.grid);
    // confirmSwitch can veto a selection change before the list loads anything.
    list->OnChanging = [this](QTreeWidgetItem* from, QTreeWidgetItem* to) { return confirmSwitch(from, to); };
    connect(list, &TObjList::NodeActivated, this, &TProblemEditing::LoadNode);
    connect(list, &TObjList::EditorWanted, this, [this] {
        // Focus is handed over only when the page shown has a loaded object.
        if (onTextPage() && textNode_) c_.textPage->Editor()->setFocus();
        else if (onStructurePage() && structureNode_) c_.grid->setFocus();
    });
    connect(list, &TObjList::NewStructureRequested, this, &TProblemEditing::NewStructure);
    connect(list, &TObjList::NewTextRequested, this, &TProblemEditing::NewText);
    connect(list, &TObjList::NewMaskRequested, this, &TProblemEditing::NewStructureMask);
    connect(list, &TObjList::RemoveRequested, this, &TProblemEditing::Remove);
    connect(list, &TObjList::NodeDropped, this, &TProblemEditing::DropNode);

    // The save actions track the modified state of either editor.
    connect(c_.grid, &grid::TGramolGrid::ModifiedChange, this, [this](bool) { UpdateSave(); });
    connect(c_.textPage->Editor(), &text::TNewEditor::OnModifiedChange, this, &TProblemEditing::UpdateSave);
    connect(c_.textPage, &TTextEditorPage::MarkEdited, textUndo_, &TTextUndo::Sync);
    // A name clicked in the grid is shown through SelectNode, so unsaved changes are confirmed as
    // for any other selection.
    c_.grid->OnShowStr = [this](grid::TGramolGrid*, const QString& name) { ShowObject(false, name); };
    c_.grid->OnShowTxt = [this](grid::TGramolGrid*, const QString& name) { ShowObject(true, name); };
    // By default, new names come from the ID dialog. NewStructure and NewText do nothing when this
    // hook is unset.
    AskObjectName = [this] { return grid::Tfrm_IDEnter::Ask(c_.window, false); };
    // editing_ is still false here, so every save action starts disabled.
    UpdateSave();
}

TProblemEditing::~TProblemEditing() = default;

// Empty while no problem is open; Begin stores an absolute path.
std::filesystem::path TProblemEditing::taskPath() const { return std::filesystem::path(task_.toStdString()); }

void TProblemEditing::showError(const QString& text) { gui::ShowMessage(c_.window, text, gui::MessageKind::Error); }
void TProblemEditing::inform(const QString& text) { gui::ShowMessage(c_.window, text, gui::MessageKind::Information); }
bool TProblemEditing::ask(const QString& text) { return gui::AskYesNo(c_.window, text); }
void TProblemEditing::status(const QString& text) {
    if (ShowStatus) ShowStatus(text);
}

bool TProblemEditing::onStructurePage() const { return c_.pages->currentWidget() == c_.pageStrEditor; }
bool TProblemEditing::onTextPage() const { return c_.pages->currentWidget() == c_.textPage; }

// ---- Beginning and ending ----

void TProblemEditing::NewCommand() {
    c_.grid->SetUseMask(false);
    // Nothing happens when the dialog is cancelled.
    if (const std::optional<QString> name = chooseProblem(true)) NewProblem(*name);
}

std::optional<QString> TProblemEditing::chooseProblem(bool create) {
    QFileDialog* dialog = problemDialog(c_.window, create ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen,
                                        create ? "SaveDialog1" : "OpenForEditingDialog");
    dialog->setWindowTitle(create ? QStringLiteral("New Problem") : QStringLiteral("Open for Editing"));
    dialog->setDirectory(QDir::currentPath());
    std::optional<QString> name;
    // A cancelled dialog, or one that returns no file, yields no name.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) name = dialog->selectedFiles().first();
    delete dialog;
    return name;
}

bool TProblemEditing::NewProblem(const QString& fileName) {
    c_.grid->SetUseMask(false);
    // The problem open now is closed first: it may be the one replaced.
    if (BeginEditing && editing_ && !MayClose()) return false;
    try {
        // An exception from writing the file is reported, and the problem open now stays as it
        // was.
        storage::NewTaskFile(fileName.toStdString());
    } catch (const std::exception& e) {
        showError(QStringLiteral("The new problem could not be written: ") + QString::fromStdString(e.what()));
        return false;
    }
    // A new problem starts without masks.
    std::error_code ec;
    // Removal errors, including a missing file, are ignored through ec.
    std::filesystem::remove(AddinFileName(fileName.toStdString()), ec);
    // The result is BeginEditing's answer when that hook is set, otherwise true after Begin.
    return BeginEditing ? BeginEditing(fileName) : (Begin(fileName), true);
}

void TProblemEditing::OpenForEditingCommand() {
    c_.grid->SetUseMask(false);
    const std::optional<QString> name = chooseProblem(false);
    if (!name) return;
    // BeginEditing, when set, takes over opening the problem; otherwise Begin opens it directly.
    if (BeginEditing) BeginEditing(*name);
    else Begin(*name);
}

void TProblemEditing::Begin(const QString& fileName) {
    // Stored as an absolute path, so a later change of the current directory does not change which
    // file is meant.
    task_ = QFileInfo(fileName).absoluteFilePath();
    editing_ = true;
    c_.grid->SetUseArrows(true);
    c_.grid->SetUseMask(false);
    c_.errorLog->clear();
    c_.logPanel->setVisible(false);
    // clearEditors nulls structureNode_ and textNode_, so rebuildList below has no node to
    // reselect.
    clearEditors();
    addins_.Clear();
    const std::filesystem::path addin = AddinFileName(taskPath());
    std::error_code ec;
    // A missing add-in file means no masks. A file that fails to load is only reported in the
    // status bar, and editing goes on with what was read.
    if (std::filesystem::exists(addin, ec) && !addins_.Load(addin))
        status(QStringLiteral("Some masks of this problem could not be read from ") +
               QDir::toNativeSeparators(QString::fromStdString(addin.string())));
    rebuildList();
    c_.objList->RootNode(TObjList::kStructures)->setExpanded(true);
    c_.objList->RootNode(TObjList::kTexts)->setExpanded(true);
    c_.objList->RootNode(TObjList::kMasks)->setExpanded(true);
    status(QStringLiteral("Click an object in the list to edit it; Graph shows the dialog graph."));
    if (c_.taskObjects) {
        // Other code can ask through taskObjects whether an object exists and create one; creation
        // from there is quiet.
        c_.taskObjects->exists = [this](bool text, const QString& id) { return objectExists(text, id); };
        c_.taskObjects->create = [this](bool text, const QString& id) { createObject(text, id, true); };
    }
    gridUndo_->Active = true;
    // Reset after the list is built and both editors are empty, so nothing from before opening can
    // be undone.
    resetUndo();
    UpdateSave();
}

bool TProblemEditing::HasUnsavedChanges() const {
    if (!editing_) return false;
    // Unlike UpdateSave, this counts both editors, whatever page is shown.
    return (structureNode_ && c_.grid->Model().Modified()) || (textNode_ && c_.textPage->Editor()->Modified());
}

bool TProblemEditing::MayClose() {
    if (!HasUnsavedChanges()) return true;
    // Declining the question keeps the problem open.
    return ask(QString::fromLatin1(kMsgLooseChangesClose));
}

void TProblemEditing::Close() {
    if (!editing_) return;
    const std::filesystem::path addin = AddinFileName(taskPath());
    // The masks are written on every close, changed or not; a failure is reported, but closing
    // continues.
    if (!addins_.Save(addin))
        showError(QStringLiteral("The masks could not be written to ") +
                  QDir::toNativeSeparators(QString::fromStdString(addin.string())));
    editing_ = false;
    gridUndo_->Active = false;
    clearEditors();
    c_.objList->ClearNodes();
    addins_.Clear();
    c_.grid->viewport()->update();
    // The callbacks set in Begin are dropped with the rest of taskObjects.
    if (c_.taskObjects) *c_.taskObjects = {};
    task_.clear();
    resetUndo();
    UpdateSave();
}

void TProblemEditing::clearEditors() {
    c_.grid->SetIsGraph(false);
    c_.tools->SetNodeTypesVisible(false);
    c_.grid->Clear();
    c_.grid->Model().SetModified(false);
    c_.grid->viewport()->update();
    text::TNewEditor* editor = c_.textPage->Editor();
    editor->Clear();
    editor->SetMark(0);
    editor->SetModified(false);
    c_.textPage->Refresh();
    // Callers rely on both nodes being null afterwards, so no later save or reload targets a stale
    // node.
    structureNode_ = textNode_ = nullptr;
}

void TProblemEditing::resetUndo() {
    gridUndo_->Reset();
    textUndo_->Reset();
}

// ---- Loading ----

bool TProblemEditing::confirmSwitch(QTreeWidgetItem*, QTreeWidgetItem*) {
    // Only the editor on the current page is checked: with an edited text but the structure page
    // shown, the switch goes ahead without a question.
    const bool text = onTextPage() && textNode_ && c_.textPage->Editor()->Modified();
    const bool drawing = onStructurePage() && structureNode_ && c_.grid->Model().Modified();
    if (!text && !drawing) return true;
    // Declining returns false, which keeps the old selection and the edits.
    if (!ask(QString::fromLatin1(kMsgLooseChanges))) return false;
    // The changes are given up: the editor shows the object as saved again.
    try {
        // Reloading the saved object discards the edits together with its undo history.
        if (text) {
            c_.textPage->Editor()->LoadTextByName(taskPath(), windowName(textNode_->text(0)));
            c_.textPage->Refresh();
            textUndo_->Reset();
        } else {
            loadDrawing(structureNode_);
            gridUndo_->Reset();
        }
    } catch (const std::exception&) {
        // What cannot be read again is shown as the next load leaves it.
    }
    UpdateSave();
    return true;
}

void TProblemEditing::loadDrawing(QTreeWidgetItem* item) {
    const QString name = item->text(0);
    // A mask node loads the bytes of the mask owned by the same name; a mask with no bytes yet, or
    // no mask at all, shows an empty grid.
    if (TObjList::RootOf(item) == TObjList::kMasks) {
        if (TStructureMaskBlock* mask = maskOf(name); mask && !mask->Mask.empty()) {
            storage::ByteReader reader(mask->Mask);
            c_.grid->Model().LoadFromStream(reader);
        } else {
            c_.grid->Clear();
        }
    } else {
        const std::string stored = windowName(name);
        const storage::ObjectLocation where = storage::FindObject(taskPath(), stored);
        // Only a display structure or picture can be drawn; any other kind under that name throws,
        // and LoadNode reports it.
        if (where.kind != storage::kDisplayStructure && where.kind != storage::kDisplayPicture)
            throw std::runtime_error("There is no drawing " + stored + " in the task file.");
        c_.grid->Model().LoadAnswerFile(taskPath(), where.firstBlock);
    }
    // Whatever was just loaded counts as unmodified.
    c_.grid->Model().SetModified(false);
    c_.grid->viewport()->update();
}

void TProblemEditing::LoadNode(QTreeWidgetItem* item) {
    if (!editing_ || !item) return;
    const int root = TObjList::RootOf(item);
    const QString name = item->text(0);
    const std::string stored = windowName(name);
    bool isText = root == TObjList::kTexts;
    try {
        switch (root) {
        case TObjList::kStructures: {
            // The dialog graph is the structure named +++; it puts the grid into graph mode and
            // shows the node-type tools.
            const bool graph = name == QStringLiteral("+++");
            c_.grid->SetIsGraph(graph);
            c_.tools->SetNodeTypesVisible(graph);
            // Cleared before loading, so a load that throws leaves no node pointing at a
            // half-loaded grid; set only after success.
            structureNode_ = nullptr;
            loadDrawing(item);
            structureNode_ = item;
            c_.pages->setCurrentWidget(c_.pageStrEditor);
            break;
        }
        case TObjList::kTexts: {
            // As with structures, the node is set only after the text has loaded.
            textNode_ = nullptr;
            if (!c_.textPage->Editor()->LoadTextByName(taskPath(), stored))
                throw std::runtime_error("There is no text " + stored + " in the task file.");
            c_.textPage->Refresh();
            textNode_ = item;
            c_.pages->setCurrentWidget(c_.textPage);
            break;
        }
        // Films are not loaded into an editor, and the loaded nodes stay as they were.
        case TObjList::kAnimations:
            c_.grid->SetIsGraph(false);
            PreviewFilm(name);
            break;
        case TObjList::kMasks: {
            c_.grid->SetIsGraph(false);
            c_.tools->SetNodeTypesVisible(false);
            // Set before loading; the handler below clears it again if loading fails.
            structureNode_ = item;
            c_.pages->setCurrentWidget(c_.pageStrEditor);
            loadDrawing(item);
            break;
        }
        // A root node loads nothing and skips the undo reset and page sync below.
        default: return;
        }
    } catch (const std::exception& e) {
        // isText picks the editor to empty, so a failed film preview clears the grid as well.
        if (isText) {
            c_.textPage->Editor()->Clear();
            c_.textPage->Editor()->SetModified(false);
            c_.textPage->Refresh();
            textNode_ = nullptr;
        } else {
            c_.grid->Clear();
            c_.grid->Model().SetModified(false);
            c_.grid->viewport()->update();
            structureNode_ = nullptr;
        }
        // The node is marked not editable, and the reason goes to the status bar.
        c_.objList->SetImage(item, TObjList::kImageNotEditable);
        status(QStringLiteral("%1 could not be loaded: %2").arg(name, QString::fromStdString(e.what())));
    }
    // Only the undo stack of the editor just loaded is reset.
    if (isText) textUndo_->Reset();
    else gridUndo_->Reset();
    c_.objList->LastDblClicked = item;
    // Brings the list selection, the active undo stack and the save actions in line with the page
    // just switched to.
    PageChanged();
}

void TProblemEditing::PreviewFilm(const QString& name) {
    // The PlayFilm hook, when set, plays the film; otherwise only a status message appears.
    if (PlayFilm) {
        PlayFilm(task_, name);
        return;
    }
    status(QStringLiteral("Film %1: films cannot be played in this version yet.").arg(name));
}

void TProblemEditing::ShowObject(bool text, const QString& name) {
    if (!editing_) return;
    QTreeWidgetItem* item = c_.objList->FindChild(text ? TObjList::kTexts : TObjList::kStructures, name);
    // A name with no node in the list only produces a status message.
    if (!item) {
        status(QStringLiteral("%1 %2 is not in the task file yet.").arg(text ? "Text" : "Structure", name));
        return;
    }
    c_.objList->SelectNode(item);
}

void TProblemEditing::LoadGraphDialog() {
    if (!editing_) return;
    QTreeWidgetItem* graph = c_.objList->GraphNode();
    // The structure page is shown even when there is no graph.
    c_.pages->setCurrentWidget(c_.pageStrEditor);
    if (!graph) {
        inform(QString::fromLatin1(kMsgNoGraph));
        return;
    }
    c_.objList->SelectNode(graph);
}

void TProblemEditing::PageChanged() {
    QTreeWidgetItem* node = onTextPage() ? textNode_ : onStructurePage() ? structureNode_ : nullptr;
    if (editing_ && node) {
        // Blocks the tree's signals, so moving the highlight to the loaded node neither asks
        // confirmSwitch nor loads the node again.
        QSignalBlocker block(c_.objList->trObjList());
        c_.objList->trObjList()->setCurrentItem(node);
    }
    // Any page other than the text page uses the grid's stack.
    undoGroup_->setActiveStack(onTextPage() ? textUndo_->Stack() : gridUndo_->Stack());
    UpdateSave();
}

void TProblemEditing::UpdateSave() {
    // Save is enabled only for the editor on the current page, and only when that editor has a
    // loaded node and unsaved edits.
    const bool on = editing_ && ((onStructurePage() && structureNode_ && c_.grid->Model().Modified()) ||
                                 (onTextPage() && textNode_ && c_.textPage->Editor()->Modified()));
    for (QAction* a : c_.saveActions) a->setEnabled(on);
}

// ---- Saving ----

TStructureMaskBlock* TProblemEditing::maskOf(const QString& name) const {
    const std::string owner = windowName(name);
    // A linear search: blocks of other types fail the dynamic_cast and are skipped, and the first
    // mask with a matching owner wins.
    for (size_t i = 0; i < addins_.Count(); ++i)
        if (auto* mask = dynamic_cast<TStructureMaskBlock*>(addins_.Get(i)); mask && mask->OwnedBy == owner) return mask;
    return nullptr;
}

void TProblemEditing::Save() {
    if (!editing_) return;
    c_.errorLog->clear();
    c_.logPanel->setVisible(false);
    try {
        // The case is chosen by the current page and the root of its loaded node: a structure goes
        // to the task file, a mask to the add-in file, and a text to the task file.
        if (onStructurePage() && structureNode_ && TObjList::RootOf(structureNode_) == TObjList::kStructures) {
            const QString name = structureNode_->text(0);
            // Pending grid edits are synced into the undo stack before the picture is built and
            // the save point is set.
            gridUndo_->Sync();
            const storage::Picture picture = c_.grid->Model().BuildPicture(false, false);
            if (authoring::SaveObject(*c_.state, taskPath(), windowName(name), picture)) {
                c_.grid->Model().SetModified(false);
                gridUndo_->SetSaved();
            } else {
                showError(QStringLiteral("%1 was not saved: the structure fails its checks or the task file has no room "
                                         "for it. The status bar and the error log say more.")
                              .arg(name));
            }
        } else if (onStructurePage() && structureNode_ && TObjList::RootOf(structureNode_) == TObjList::kMasks) {
            const QString name = structureNode_->text(0);
            TStructureMaskBlock* mask = maskOf(name);
            // A mask with no block yet gets one, owned by the structure's name.
            if (!mask) {
                auto block = std::make_unique<TStructureMaskBlock>();
                block->OwnedBy = windowName(name);
                mask = block.get();
                addins_.Add(std::move(block));
            }
            gridUndo_->Sync();
            mask->Mask.clear();
            c_.grid->Model().SaveToStream(mask->Mask);
            const std::filesystem::path addin = AddinFileName(taskPath());
            // The whole add-in file is rewritten, holding every mask and not just this one.
            if (!addins_.Save(addin))
                showError(QStringLiteral("The masks could not be written to ") +
                          QDir::toNativeSeparators(QString::fromStdString(addin.string())));
            c_.grid->Model().SetModified(false);
            gridUndo_->SetSaved();
        } else if (onTextPage() && textNode_) {
            const QString name = textNode_->text(0);
            c_.textPage->ApplyMark();
            textUndo_->Sync();
            if (c_.textPage->Editor()->SaveText(*c_.state, taskPath(), windowName(name))) {
                textUndo_->SetSaved();
            } else {
                showError(QStringLiteral("Text %1 was not saved: it does not fit into the task file.").arg(name));
            }
        }
    } catch (const std::exception& e) {
        // An exception from any of the three cases ends in this one message.
        showError(QStringLiteral("The object was not saved: ") + QString::fromStdString(e.what()));
    }
    UpdateSave();
}

// ---- New objects ----

bool TProblemEditing::objectExists(bool text, const QString& name) const {
    try {
        // Text names are looked up in section T and structure names in section S; a file that
        // cannot be read counts as having no such object.
        return storage::HasName(taskPath(), text ? storage::Section::T : storage::Section::S, windowName(name));
    } catch (const std::exception&) {
        return false;
    }
}

void TProblemEditing::rebuildList() {
    // The nodes are made anew: the objects in the editors are found again by name.
    auto where = [](QTreeWidgetItem* item) { return std::make_pair(TObjList::RootOf(item), item ? item->text(0) : QString()); };
    const auto structure = where(structureNode_), text = where(textNode_);
    try {
        // A failing rebuild is reported, and the nodes are still looked up in whatever the list
        // now holds.
        c_.objList->Rebuild(taskPath(), addins_);
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
    }
    auto find = [this](const std::pair<int, QString>& at) {
        return at.first < 0 ? nullptr : c_.objList->FindChild(TObjList::Root(at.first), at.second);
    };
    // Example: a loaded structure abc under Structures is remembered as (0, abc) and found again
    // with FindChild(kStructures, abc); if it is gone, the pointer becomes null.
    structureNode_ = find(structure);
    textNode_ = find(text);
    // PageChanged puts the selection back on the node found for the current page.
    PageChanged();
}

bool TProblemEditing::saveEmptyDrawing(const std::string& name, bool quiet) {
    // Placed in the graph being drawn: that the saved graph does not name it
    // yet goes without saying.
    auto inform = c_.state->InformUser;
    // quiet silences InformUser for this one save.
    if (quiet) c_.state->InformUser = nullptr;
    struct Restore {
        storage::EngineState* state;
        std::function<void(const std::string&)> inform;
        // Restored on every exit, including when SaveObject throws.
        ~Restore() { state->InformUser = inform; }
    } restore{c_.state, inform};
    // An empty Picture makes the new structure exist with no content.
    return authoring::SaveObject(*c_.state, taskPath(), name, storage::Picture{});
}

bool TProblemEditing::createObject(bool text, const QString& typed, bool quiet) {
    // Leading and trailing blanks are dropped; an empty name is refused without a message.
    const QString name = typed.trimmed();
    if (name.isEmpty()) return false;
    const std::string stored = windowName(name);
    // RecordNameProblem returns a non-empty reason for a name the task file cannot hold.
    if (const std::string problem = storage::RecordNameProblem(stored); !problem.empty()) {
        showError(QStringLiteral("\"%1\" cannot name an object: %2").arg(name, QString::fromStdString(problem)));
        return false;
    }
    // Checked only in the section for the kind being made, so a text and a structure may share a
    // name.
    if (objectExists(text, name)) {
        showError(QStringLiteral("%1 %2 already exists. Please try again.").arg(text ? "Text" : "Structure", name));
        return false;
    }
    bool saved = false;
    try {
        // A new text is saved with empty content, and a new structure with an empty drawing.
        saved = text ? authoring::SaveText(*c_.state, taskPath(), stored, {})
                     : saveEmptyDrawing(stored, quiet);
    } catch (const std::exception& e) {
        showError(QStringLiteral("%1 was not made: %2").arg(name, QString::fromStdString(e.what())));
        return false;
    }
    if (!saved) {
        showError(QStringLiteral("%1 was not made: the task file has no room for it.").arg(name));
        return false;
    }
    // The list is rebuilt from the file so the new node appears in its place; its root is then
    // opened and the node scrolled into view, but not selected.
    rebuildList();
    if (QTreeWidgetItem* item = c_.objList->FindChild(text ? TObjList::kTexts : TObjList::kStructures, name)) {
        item->parent()->setExpanded(true);
        c_.objList->trObjList()->scrollToItem(item);
    }
    return true;
}

void TProblemEditing::NewStructure() {
    // Without an AskObjectName hook there is no way to get a name, so nothing is made.
    if (!editing_ || !AskObjectName) return;
    if (const std::optional<QString> name = AskObjectName()) createObject(false, *name);
}

void TProblemEditing::NewText() {
    if (!editing_ || !AskObjectName) return;
    if (const std::optional<QString> name = AskObjectName()) createObject(true, *name);
}

void TProblemEditing::NewStructureMask() {
    if (!editing_) return;
    QTreeWidgetItem* selected = c_.objList->trObjList()->currentItem();
    // This also catches no selection and root nodes, since RootOf gives -1 for them.
    if (TObjList::RootOf(selected) != TObjList::kStructures) {
        inform(QString::fromLatin1(kMsgMaskNeedsStructure));
        return;
    }
    const QString name = selected->text(0);
    // A structure has at most one mask.
    if (maskOf(name)) {
        showError(QString::fromLatin1(kMsgMaskExists));
        return;
    }
    auto block = std::make_unique<TStructureMaskBlock>();
    block->OwnedBy = windowName(name);
    // The empty block lives only in memory until a mask save or Close writes the add-in file.
    addins_.Add(std::move(block));
    // The node is added directly, without rebuilding the list.
    c_.objList->AddChild(TObjList::kMasks, name, TObjList::kImageMask);
    c_.objList->RootNode(TObjList::kMasks)->setExpanded(true);
}

// ---- Removing ----

void TProblemEditing::forgetNode(QTreeWidgetItem* item) {
    // Whichever editor shows the node is emptied and its undo history dropped, so nothing refers
    // to the node once it is deleted.
    if (item == structureNode_) {
        structureNode_ = nullptr;
        c_.grid->SetIsGraph(false);
        c_.tools->SetNodeTypesVisible(false);
        c_.grid->Clear();
        c_.grid->Model().SetModified(false);
        c_.grid->viewport()->update();
        gridUndo_->Reset();
    }
    if (item == textNode_) {
        textNode_ = nullptr;
        c_.textPage->Editor()->Clear();
        c_.textPage->Editor()->SetModified(false);
        c_.textPage->Refresh();
        textUndo_->Reset();
    }
    // Otherwise LastDblClicked would point at a deleted item.
    if (item == c_.objList->LastDblClicked) c_.objList->LastDblClicked = nullptr;
}

void TProblemEditing::Remove() {
    if (!editing_) return;
    QTreeWidgetItem* item = c_.objList->trObjList()->currentItem();
    const int root = TObjList::RootOf(item);
    // No selection, or a root node, is refused.
    if (root < 0) {
        inform(QString::fromLatin1(kMsgSelectToRemove));
        return;
    }
    const QString name = item->text(0);
    if (root == TObjList::kMasks) {
        if (!ask(QStringLiteral("Do you wish to remove the mask of structure %1?").arg(name))) return;
        // Only the in-memory add-in list changes here; the file is written on the next mask save
        // or on Close.
        if (TStructureMaskBlock* mask = maskOf(name)) addins_.Remove(mask);
        forgetNode(item);
        // The grid showed the mask, or is cleared as the mask goes.
        c_.grid->Clear();
        c_.grid->viewport()->update();
        // forgetNode ran first, so no pointer to the item outlives its deletion.
        c_.objList->RemoveNode(item);
        UpdateSave();
        return;
    }
    // The dialog graph +++ can never be removed.
    if (root == TObjList::kStructures && name == QStringLiteral("+++")) {
        inform(QString::fromLatin1(kMsgGraphNotRemovable));
        return;
    }
    const char* kind = root == TObjList::kStructures ? "structure" : root == TObjList::kTexts ? "text" : "film";
    if (!ask(QStringLiteral("Do you wish to remove the %1 %2 from the problem? The dialog graph may still refer to it.")
                 .arg(QString::fromLatin1(kind), name)))
        return;
    bool removed = false;
    try {
        removed = authoring::RemoveObject(taskPath(),
                                          root == TObjList::kStructures ? authoring::RecordSection::S
                                                                        : authoring::RecordSection::T,
                                          windowName(name));
    } catch (const std::exception& e) {
        showError(QStringLiteral("%1 was not removed: %2").arg(name, QString::fromStdString(e.what())));
        return;
    }
    // RemoveObject returns false when the section holds no record of that name.
    if (!removed) {
        showError(QStringLiteral("%1 was not removed: the task file does not hold it.").arg(name));
        return;
    }
    // The tree and the editors change only after the file has lost the object.
    forgetNode(item);
    c_.objList->RemoveNode(item);
    status(QStringLiteral("%1 removed.").arg(name));
    UpdateSave();
}

// ---- Dragging a mask onto a structure ----

void TProblemEditing::DropNode(QTreeWidgetItem* source, QTreeWidgetItem* target) {
    // A drop with no source, or onto the node itself, does nothing.
    if (!editing_ || !source || source == target) return;
    // Only a mask dropped onto a structure is accepted; any other pair is refused with a message.
    if (TObjList::RootOf(source) != TObjList::kMasks || TObjList::RootOf(target) != TObjList::kStructures) {
        showError(QString::fromLatin1(kMsgDragMaskOnly));
        return;
    }
    const QString structure = target->text(0), mask = source->text(0);
    if (!ask(QStringLiteral("You are going to generate and save structure %1 from mask %2. Do you wish to continue?")
                 .arg(structure, mask)))
        return;
    // Mask use is on only while the picture is built and saved; every path out switches it off
    // again.
    c_.grid->SetUseMask(true);
    bool saved = false;
    try {
        const storage::Picture picture = c_.grid->Model().BuildPicture(false, false);
        saved = authoring::SaveObject(*c_.state, taskPath(), windowName(structure), picture);
    } catch (const std::exception& e) {
        c_.grid->SetUseMask(false);
        showError(QStringLiteral("%1 was not saved: %2").arg(structure, QString::fromStdString(e.what())));
        return;
    }
    c_.grid->SetUseMask(false);
    // A false result from SaveObject is reported as in Save.
    if (!saved)
        showError(QStringLiteral("%1 was not saved: the structure fails its checks or the task file has no room for it.")
                      .arg(structure));
}

} // namespace vexlon::app
