#pragma once
// TObjList: the objects of the problem open for editing, in a tree with four
// fixed roots (structures, texts, films, masks), and below it the colour box
// that the answer grid uses to colour cells and bonds.
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <functional>

class QComboBox;
class QMenu;

namespace vexlon::grid {
class TGramolGrid;
}

namespace vexlon::app {

class TAddinAccessor;

// The tree itself: it moves nothing on a drop and tells its frame instead.
class TObjTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(QTreeWidgetItem* source, QTreeWidgetItem* target)> OnDropNode;
    // The last selection came from the mouse (not from the arrow keys).
    bool ByMouse = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
};

class TObjList : public QWidget {
    Q_OBJECT
public:
    enum Root { kStructures = 0, kTexts = 1, kAnimations = 2, kMasks = 3 };
    // Image indexes of the nodes.
    enum Image {
        kImageMaskSelected = 0,
        kImageStructures = 1,
        kImageTexts = 2,
        kImageMask = 3,
        kImageGraph = 4,
        kImageNotEditable = 5,
        kImageAnimations = 6,
        kImageMasks = 7,
        kImageDefault = 8,
    };

    explicit TObjList(QWidget* parent = nullptr);

    QTreeWidget* trObjList() const { return tree_; }
    QComboBox* ColorBox() const { return colorBox_; }
    QMenu* PopupMenu() const { return popup_; }
    grid::TGramolGrid* GramolGrid() const { return grid_; }
    void SetGramolGrid(grid::TGramolGrid* grid) { grid_ = grid; }
    QTreeWidgetItem* LastDblClicked = nullptr;
    // The child of "Structures" named "+++", or none.
    QTreeWidgetItem* GraphNode() const;

    QTreeWidgetItem* RootNode(Root root) const { return tree_->topLevelItem(root); }
    // Which root a child hangs under; -1 for a root or none.
    static int RootOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindChild(Root root, const QString& name) const;
    static int ImageOf(const QTreeWidgetItem* item);
    void SetImage(QTreeWidgetItem* item, int image);
    QTreeWidgetItem* AddChild(Root root, const QString& name, int image = kImageDefault);

    // Refills the roots from the task file and the masks of the add-in file;
    // "Structures" and "Texts" stay as expanded as they were.
    void Rebuild(const std::filesystem::path& task, const TAddinAccessor& addins);
    // Deletes a child node without selecting (and loading) another.
    void RemoveNode(QTreeWidgetItem* item);
    // Empties every root.
    void ClearNodes();

    // Selects a node as the user would (the selection may be refused).
    void SelectNode(QTreeWidgetItem* item);
    // What a drop of `source` on `target` does (also called by the tree).
    void DropNode(QTreeWidgetItem* source, QTreeWidgetItem* target);

    // Asked before the selection moves from `from` to `to`; false keeps it.
    std::function<bool(QTreeWidgetItem* from, QTreeWidgetItem* to)> OnChanging;

signals:
    // A child node was double-clicked or became the selected one.
    void NodeActivated(QTreeWidgetItem* item);
    // The author chose a node with the mouse or Enter: its editor may take
    // the keyboard.
    void EditorWanted();
    void NewStructureRequested();
    void NewTextRequested();
    void NewMaskRequested();
    void RemoveRequested();
    void NodeDropped(QTreeWidgetItem* source, QTreeWidgetItem* target);

private:
    void currentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void doubleClicked(QTreeWidgetItem* item);
    void showPopup(const QPoint& pos);

    TObjTree* tree_ = nullptr;
    QComboBox* colorBox_ = nullptr;
    QMenu* popup_ = nullptr;
    grid::TGramolGrid* grid_ = nullptr;
    bool treeLock_ = false;
};

} // namespace vexlon::app
