/*
 * Shows the objects of the problem being edited as a tree under four fixed roots: Structures,
 * Texts, Animations and Masks. Rebuild fills it from the task file's S and T name sections and
 * from the add-in mask blocks, greying the objects that cannot be edited. TObjTree records whether
 * the last selection came from the mouse or the keyboard, and passes drops inside the tree to the
 * list, which re-emits them as NodeDropped without moving anything. A change of selection first
 * goes through the OnChanging veto, then emits NodeActivated, and also EditorWanted when the mouse
 * made it. treeLock_ mutes these reactions while the list changes the tree itself.
 */
#include "app/obj_list.h"

#include "app/addin.h"
#include "storage/codepage.h"
#include "storage/task_file.h"

#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace vexlon::app {

namespace {

// Each node's image number is stored under this role, and ImageOf reads it back.
constexpr int kImageRole = Qt::UserRole + 1;

// Small pictures of the node kinds: a letter on a coloured tile.
QIcon nodeIcon(int image) {
    struct Look {
        const char* letter;
        QColor fill;
    };
    static const Look looks[] = {
        {"M", QColor(0xF0, 0xB0, 0x30)}, // mask, selected
        {"S", QColor(0x2E, 0x7D, 0x32)}, // structures
        {"T", QColor(0x15, 0x65, 0xC0)}, // texts
        {"M", QColor(0xC0, 0x80, 0x20)}, // mask
        {"+", QColor(0xC6, 0x28, 0x28)}, // the dialog graph
        {"x", QColor(0x9E, 0x9E, 0x9E)}, // cannot be edited
        {"F", QColor(0x6A, 0x1B, 0x9A)}, // films
        {"M", QColor(0x8D, 0x6E, 0x63)}, // masks
        {"", QColor(0xE0, 0xE0, 0xE0)},  // any other object
    };
    // Image numbers outside the table are clamped to its ends. For example, -3 gives the first
    // tile and 20 gives index 8, the blank grey tile.
    const Look& look = looks[std::clamp(image, 0, int(std::size(looks)) - 1)];
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(look.fill.darker(130));
    p.setBrush(look.fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(look.letter));
    return QIcon(pixmap);
}

// Names in the task file are CP1251 bytes and are converted to UTF-8 for display.
QString nameText(const std::string& cp1251) { return QString::fromStdString(storage::Cp1251ToUtf8(cp1251)); }

} // namespace

void TObjTree::dragMoveEvent(QDragMoveEvent* event) {
    // Nodes move only within the tree.
    if (event->source() != this) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TObjTree::dropEvent(QDropEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // target is null when the drop lands on empty space, and the receiver must handle that.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* source = currentItem();
    // The tree never moves its nodes itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (OnDropNode) OnDropNode(source, target);
}

void TObjTree::mousePressEvent(QMouseEvent* event) {
    // currentChanged reads ByMouse to decide whether to emit EditorWanted.
    ByMouse = true;
    QTreeWidget::mousePressEvent(event);
}

void TObjTree::keyPressEvent(QKeyEvent* event) {
    ByMouse = false;
    QTreeWidget::keyPressEvent(event);
}

TObjList::TObjList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmObjList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    tree_ = new TObjTree(this);
    tree_->setObjectName(QStringLiteral("trObjList"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDropIndicatorShown(true);
    tree_->setDragDropMode(QAbstractItemView::InternalMove);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setToolTip(QStringLiteral("Double-click an object to edit it; right-click for new objects and masks; "
                                     "drag a mask onto a structure to save it as that structure"));
    // The roots are top-level items in this order, and RootOf reports a node's root by this
    // position.
    const std::pair<const char*, int> roots[] = {
        {"Structures", kImageStructures}, {"Texts", kImageTexts}, {"Animations", kImageAnimations}, {"Masks", kImageMasks}};
    for (const auto& [caption, image] : roots) {
        auto* root = new QTreeWidgetItem(tree_, QStringList{QString::fromLatin1(caption)});
        // Roots are only enabled, so they cannot be selected or dragged.
        root->setFlags(Qt::ItemIsEnabled);
        SetImage(root, image);
    }
    tree_->OnDropNode = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) { DropNode(source, target); };
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TObjList::currentChanged);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { doubleClicked(item); });
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, &TObjList::showPopup);
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Activating the node that was last activated asks for its editor; roots never do.
        if (item && item->parent() && item == LastDblClicked) emit EditorWanted();
    });
    layout->addWidget(tree_, 1);

    auto* label = new QLabel(QStringLiteral("Object Color:"), this);
    layout->addWidget(label);
    colorBox_ = new QComboBox(this);
    colorBox_->setObjectName(QStringLiteral("ColorBox"));
    colorBox_->setMaxVisibleItems(16);
    colorBox_->setToolTip(QStringLiteral("Colour of the selected cells and bonds"));
    label->setBuddy(colorBox_);
    layout->addWidget(colorBox_);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("ObjListPopupMenu"));
    popup_->addAction(QStringLiteral("New &Structure"), this, &TObjList::NewStructureRequested);
    popup_->addAction(QStringLiteral("New &Text"), this, &TObjList::NewTextRequested);
    popup_->addAction(QStringLiteral("New Structure &Mask"), this, &TObjList::NewMaskRequested);
    QAction* remove = popup_->addAction(QStringLiteral("Remove"), this, &TObjList::RemoveRequested);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    // Del on a selected node removes it too.
    tree_->addAction(remove);
}

// The dialog graph is the structure named "+++".
QTreeWidgetItem* TObjList::GraphNode() const { return FindChild(kStructures, QStringLiteral("+++")); }

int TObjList::RootOf(const QTreeWidgetItem* item) {
    // Returns -1 for null and for root nodes.
    if (!item || !item->parent()) return -1;
    return item->treeWidget()->indexOfTopLevelItem(item->parent());
}

QTreeWidgetItem* TObjList::FindChild(Root root, const QString& name) const {
    QTreeWidgetItem* parent = RootNode(root);
    // The first child with exactly this caption wins when names repeat; nullptr when none matches.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name) return parent->child(i);
    return nullptr;
}

// A null item gives kImageDefault, while an item with no image data reads as 0.
int TObjList::ImageOf(const QTreeWidgetItem* item) { return item ? item->data(0, kImageRole).toInt() : kImageDefault; }

void TObjList::SetImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    item->setIcon(0, nodeIcon(image));
    // An object that cannot be edited cannot be selected either.
    if (item->parent())
        item->setFlags(image == kImageNotEditable ? Qt::ItemIsEnabled
                                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    if (image == kImageNotEditable) item->setForeground(0, QColor(0x80, 0x80, 0x80));
}

QTreeWidgetItem* TObjList::AddChild(Root root, const QString& name, int image) {
    auto* item = new QTreeWidgetItem(RootNode(root), QStringList{name});
    SetImage(item, image);
    return item;
}

void TObjList::ClearNodes() {
    // The lock stops the deletions from triggering currentChanged. LastDblClicked is reset because
    // its node may be among those deleted.
    treeLock_ = true;
    for (int r = kStructures; r <= kMasks; ++r) qDeleteAll(RootNode(Root(r))->takeChildren());
    LastDblClicked = nullptr;
    treeLock_ = false;
}

void TObjList::RemoveNode(QTreeWidgetItem* item) {
    if (!item) return;
    treeLock_ = true;
    if (item == LastDblClicked) LastDblClicked = nullptr;
    // The current item is cleared under the lock first, so Qt does not move the selection to a
    // neighbour that would then be activated.
    tree_->setCurrentItem(nullptr);
    delete item;
    treeLock_ = false;
}

void TObjList::Rebuild(const std::filesystem::path& task, const TAddinAccessor& addins) {
    // The Structures and Texts roots keep their expansion across a rebuild, while Animations is
    // always opened.
    const bool structuresOpen = RootNode(kStructures)->isExpanded(), textsOpen = RootNode(kTexts)->isExpanded();
    ClearNodes();
    treeLock_ = true;
    for (const std::string& name : storage::NameList(task, storage::Section::S)) {
        int image = kImageDefault;
        // Besides the graph node, a structure counts as editable only when its kind is a picture
        // or a structure.
        if (name == "+++") image = kImageGraph;
        else {
            const int kind = storage::FindObject(task, name).kind;
            if (kind != storage::kDisplayPicture && kind != storage::kDisplayStructure) image = kImageNotEditable;
        }
        AddChild(kStructures, nameText(name), image);
    }
    for (const std::string& name : storage::NameList(task, storage::Section::T)) {
        // Texts whose kind is film are listed under Animations instead of Texts.
        const bool film = storage::FindText(task, name).kind == storage::kDisplayFilm;
        AddChild(film ? kAnimations : kTexts, nameText(name));
    }
    RootNode(kStructures)->setExpanded(structuresOpen);
    RootNode(kTexts)->setExpanded(textsOpen);
    RootNode(kAnimations)->setExpanded(true);
    for (size_t i = 0; i < addins.Count(); ++i)
        if (auto* mask = dynamic_cast<const TStructureMaskBlock*>(addins.Get(i)))
            AddChild(kMasks, nameText(mask->OwnedBy), kImageMask);
    // A rebuild leaves no node selected.
    tree_->setCurrentItem(nullptr);
    treeLock_ = false;
}

void TObjList::SelectNode(QTreeWidgetItem* item) {
    if (!item) return;
    // Re-selecting the current node would fire no currentItemChanged, so it is reloaded through
    // doubleClicked instead.
    if (tree_->currentItem() == item) {
        doubleClicked(item);
        return;
    }
    if (item->parent()) item->parent()->setExpanded(true);
    tree_->setCurrentItem(item);
}

void TObjList::currentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // Changes made under the lock, and changes to roots or greyed nodes, are ignored.
    if (treeLock_ || !current) return;
    if (!current->parent() || ImageOf(current) == kImageNotEditable) return;
    // When OnChanging refuses, the previous node is restored under the lock so that no second
    // reaction follows.
    if (OnChanging && !OnChanging(previous, current)) {
        treeLock_ = true;
        tree_->setCurrentItem(previous);
        treeLock_ = false;
        return;
    }
    // LastDblClicked holds the node activated last, whether by selection or by double-click.
    LastDblClicked = current;
    emit NodeActivated(current);
    // A keyboard selection only activates the node; a mouse selection also asks for the editor.
    if (tree_->ByMouse) emit EditorWanted();
}

void TObjList::doubleClicked(QTreeWidgetItem* item) {
    if (treeLock_ || !item || !item->parent() || ImageOf(item) == kImageNotEditable) return;
    // The node is already the selected one: it is loaded again.
    if (OnChanging && !OnChanging(item, item)) return;
    LastDblClicked = item;
    emit NodeActivated(item);
}

void TObjList::showPopup(const QPoint& pos) {
    // The node under the pointer becomes the one the menu acts on.
    if (QTreeWidgetItem* item = tree_->itemAt(pos); item && item != tree_->currentItem() && item->parent() &&
                                                     ImageOf(item) != kImageNotEditable)
        SelectNode(item);
    popup_->popup(tree_->viewport()->mapToGlobal(pos));
}

// The list only forwards the drop; connected receivers decide what it does.
void TObjList::DropNode(QTreeWidgetItem* source, QTreeWidgetItem* target) { emit NodeDropped(source, target); }

} // namespace vexlon::app
