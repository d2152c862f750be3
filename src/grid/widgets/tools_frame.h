#pragma once
// TfrmTools: the tool palette beside a grid: mode buttons, atom buttons,
// zoom, ring templates and, in graph mode, the dialog node buttons.
#include "grid/ring_templates.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QToolButton;

namespace vexlon::grid {

class TGramolGrid;

class TfrmTools : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTools(QWidget* parent = nullptr);

    // The atom or node letter a click places (Unicode).
    QString CurrentAtom() const { return currentAtom_; }
    void SetCurrentAtom(const QString& atom) { currentAtom_ = atom; }
    TGramolGrid* GramolGrid() const { return grid_; }
    // Assigning also loads the node buttons' glyphs from the grid's pictures.
    void SetGramolGrid(TGramolGrid* grid);

    // Shows or hides the node buttons of graph mode; the frame's height follows.
    void SetNodeTypesVisible(bool visible);
    bool NodeTypesVisible() const;

    // Where the ring templates and stored parts come from; the built-in
    // rings unless the parts database takes over.
    std::function<std::optional<StoredPart>(const std::string&)> PartLoader = RingTemplate;

    // Buttons by their names (ToolsSelectObject, ToolsAtomC, btnSex, ...).
    QToolButton* Button(const QString& name) const;
    // Presses a button as a click would.
    void Press(const QString& name);
    // After a mouse-up on the grid: "Select Bond" when "New Bond" is down but
    // the grid left that mode; "New Bond" again when the grid is in it.
    void SyncWithGrid();
    // The custom atom chosen elsewhere: placing mode with that atom.
    void SetCustomAtom(const QString& atom);
    // A stored part ready to place on the grid, as a ring button makes it:
    // the main buttons come up. Nothing places nothing.
    void InsertPart(const std::optional<StoredPart>& part);

    static constexpr int kWidth = 47;
    static constexpr int kHeightWithNodes = 433;
    static constexpr int kHeightWithoutNodes = 268;

signals:
    // "Custom Atom": the window offers the element table.
    void CustomAtomRequested();

private:
    QToolButton* addButton(QWidget* panel, const QString& name, const QString& hint, const QString& caption,
                           bool grouped);
    void releaseOthers(QToolButton* keep, bool nodes, bool main);
    void modeButton(QToolButton* b, int mode);
    void atomButton(QToolButton* b);
    void nodeButton(QToolButton* b);
    void ringButton(QToolButton* b, const std::string& part);
    void zoom(int step);

    TGramolGrid* grid_ = nullptr;
    QString currentAtom_;
    QWidget* mainPanel_ = nullptr;
    QWidget* nodePanel_ = nullptr;
    std::vector<QToolButton*> mainButtons_;
    std::vector<QToolButton*> nodeButtons_;
};

} // namespace vexlon::grid
