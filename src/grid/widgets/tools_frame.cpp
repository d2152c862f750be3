/*
 * Builds the tool palette. A two-column main panel holds mode, zoom, atom, custom-atom and ring
 * buttons. A node-type panel for graph mode starts hidden. Each click runs a lambda that unchecks
 * the other checkable buttons, sets the attached grid model's mode, and either records the atom
 * text in currentAtom_ or inserts a ring template. The palette works with no grid attached,
 * because every action tests grid_ first. SetGramolGrid attaches a grid and redraws the node icons
 * from that grid's picture list.
 */
#include "grid/widgets/tools_frame.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/node_pictures.h"
#include "grid/widgets/tool_icons.h"
#include "storage/codepage.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlon::grid {

namespace {
// The side of every button, in pixels.
constexpr int kButton = 22;

struct NodeButton {
    const char* name;
    const char* hint;
    int tag;
    bool enabled;
};
// In the panel's order; the tag is the node letter index.
constexpr NodeButton kNodeButtons[] = {
    {"btnNodeText", "Text Node", 3, true},
    {"btnNodeAnimation", "Animation Node", 2, false},
    {"btnNodePicture", "Picture Node", 1, true},
    {"btnNodeMusic", "Music Node", 0, false},
    {"btnNodeStart", "Starting Question Node", 5, true},
    {"btnNodeAdditional", "Additional Question Node", 7, true},
    {"btnNodeQuestion", "Question Node", 6, true},
    {"btnNodeBadAnswer", "Known Bad Answer Node", 9, true},
    {"btnNodeErrorAnswer", "Error Answer Node", 10, true},
    {"btnNodeFinal", "Final Node", 11, true},
    {"btnNodeCorrect", "Correct Answer Node", 8, true},
    {"btnNodeStructure", "Structure Node", 4, true},
};

// The node letter is one CP1251 byte, converted through UTF-8 into a QString. The tag must be a
// valid letter index.
QString nodeLetter(int tag) {
    const std::string utf8 = storage::Cp1251ToUtf8(std::string(1, static_cast<char>(kNodeLetters[tag])));
    return QString::fromUtf8(utf8.c_str());
}
} // namespace

TfrmTools::TfrmTools(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmTools"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(2);

    mainPanel_ = new QWidget(this);
    auto* grid = new QGridLayout(mainPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // Each place call puts the button at row cell/2 and column cell%2, so buttons fill two columns
    // left to right in the order they are placed.
    int cell = 0;
    auto place = [&](QToolButton* b) {
        grid->addWidget(b, cell / 2, cell % 2);
        ++cell;
    };

    // grouped makes a button checkable and lists it in mainButtons_ so that releaseOthers can lift
    // it. The zoom buttons are not grouped.
    auto* select = addButton(mainPanel_, "ToolsSelectObject", "Select Bond", {}, true);
    select->setIcon(ToolIcon("select"));
    modeButton(select, gmSelect);
    place(select);
    auto* text = addButton(mainPanel_, "ToolsText", "Enter any symbols manually", {}, true);
    text->setIcon(ToolIcon("text"));
    modeButton(text, gmTyping);
    place(text);
    auto* zoomIn = addButton(mainPanel_, "speedZoomIn", "Zoom In", {}, false);
    zoomIn->setIcon(ToolIcon("zoomin"));
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoom(+1); });
    place(zoomIn);
    auto* zoomOut = addButton(mainPanel_, "speedZoomOut", "Zoom Out", {}, false);
    zoomOut->setIcon(ToolIcon("zoomout"));
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoom(-1); });
    place(zoomOut);
    auto* bond = addButton(mainPanel_, "ToolsNewEditedLine", "New Bond", {}, true);
    bond->setIcon(ToolIcon("bond"));
    modeButton(bond, gmNewBond);
    place(bond);

    // The caption is the text an atom button puts in currentAtom_. The hint is shown as the
    // tooltip.
    const struct {
        const char* name;
        const char* hint;
        const char* caption;
    } atoms[] = {
        {"ToolsSuperPoint", "Super Point", "~"}, {"ToolsAtomC", "Carbone", "C"},   {"ToolsAtomH", "Hydrogen ", "H"},
        {"ToolAtomCl", "Phosphorus", "P"},       {"ToolsAtomO", "Oxygen", "O"},    {"SpeedButton7", "Sulfur", "S"},
        {"SpeedButton3", "Natrium", "Na"},       {"ToolsAtomCl1", "Nitrogen", "N"}, {"SpeedButton5", "Chlorine", "Cl"},
        {"SpeedButton1", "Calcium", "Ca"},
    };
    for (const auto& a : atoms) {
        auto* b = addButton(mainPanel_, a.name, a.hint, a.caption, true);
        atomButton(b);
        place(b);
    }
    auto* custom = addButton(mainPanel_, "btnCustom", "Custom Atom", "...", true);
    // This click only checks the button and emits the signal. The atom itself arrives later
    // through SetCustomAtom.
    connect(custom, &QToolButton::clicked, this, [this, custom] {
        releaseOthers(custom, true, true);
        custom->setChecked(true);
        emit CustomAtomRequested();
    });
    place(custom);

    const struct {
        const char* name;
        const char* part;
        const char* hint;
    } rings[] = {{"btnTriangle", "THREE", "Cyclopropane (3-ring)"},
                 {"btnSquare", "FOUR", "Cyclobutane (4-ring)"},
                 {"btnPenta", "FIVE", "Cyclopentane (5-ring)"},
                 {"btnSex", "SIX", "Cyclohexane (6-ring)"},
                 {"btnSeven", "SEVEN", "Cycloheptane (7-ring)"},
                 {"btnEight", "EIGHT", "Cyclooctane (8-ring)"},
                 {"btnDoublePenta", "FIVEDBL", "Pyrrole-type five-ring with N"},
                 {"btnDoubleSexta", "SIXDBL", "Benzene"}};
    // The part name chooses the icon's drawing and is also the name passed to PartLoader.
    for (const auto& r : rings) {
        auto* b = addButton(mainPanel_, r.name, QString::fromLatin1(r.hint), {}, true);
        b->setIcon(ToolIcon(r.part));
        ringButton(b, r.part);
        place(b);
    }
    outer->addWidget(mainPanel_);

    nodePanel_ = new QWidget(this);
    nodePanel_->setObjectName(QStringLiteral("NodeTypes"));
    auto* nodes = new QGridLayout(nodePanel_);
    nodes->setContentsMargins(0, 4, 0, 0);
    nodes->setSpacing(1);
    int n = 0;
    // These buttons are built directly rather than through addButton, so they go into nodeButtons_
    // and not mainButtons_. The letter index is stored in the dynamic property "Tag", which
    // nodeButton and SetGramolGrid read back.
    for (const auto& nb : kNodeButtons) {
        auto* b = new QToolButton(nodePanel_);
        b->setObjectName(QString::fromLatin1(nb.name));
        b->setToolTip(QString::fromLatin1(nb.hint));
        b->setProperty("Tag", nb.tag);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(kButton, kButton);
        b->setEnabled(nb.enabled);
        b->setIcon(DefaultNodeImages().Icon(nb.tag, 16));
        nodeButton(b);
        nodeButtons_.push_back(b);
        nodes->addWidget(b, n / 2, n % 2);
        ++n;
    }
    outer->addWidget(nodePanel_);
    outer->addStretch(1);

    // The palette starts in select mode. SetNodeTypesVisible hides the node panel and sets the
    // matching fixed height.
    select->setChecked(true);
    setFixedWidth(kWidth);
    SetNodeTypesVisible(false);
}

// A caption is shown as bold text. Buttons without a caption rely on an icon set by the caller.
QToolButton* TfrmTools::addButton(QWidget* panel, const QString& name, const QString& hint, const QString& caption,
                                  bool grouped) {
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    if (!hint.isEmpty()) b->setToolTip(hint);
    if (!caption.isEmpty()) {
        b->setText(caption);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    b->setAutoRaise(true);
    b->setFixedSize(kButton, kButton);
    b->setIconSize(QSize(18, 18));
    b->setCheckable(grouped);
    if (grouped) mainButtons_.push_back(b);
    return b;
}

// findChild searches all descendants by object name and returns null when none matches, in which
// case Press does nothing.
QToolButton* TfrmTools::Button(const QString& name) const { return findChild<QToolButton*>(name); }

void TfrmTools::Press(const QString& name) {
    // click() emits clicked, so the same lambda runs as for a mouse press, and a checkable button
    // toggles first.
    if (QToolButton* b = Button(name)) b->click();
}

// A null keep unchecks every button in the chosen lists.
void TfrmTools::releaseOthers(QToolButton* keep, bool nodes, bool main) {
    if (nodes)
        for (auto* b : nodeButtons_)
            if (b != keep) b->setChecked(false);
    if (main)
        for (auto* b : mainButtons_)
            if (b != keep) b->setChecked(false);
}

void TfrmTools::modeButton(QToolButton* b, int mode) {
    connect(b, &QToolButton::clicked, this, [this, b, mode] {
        releaseOthers(b, true, true);
        // A checkable button toggles on each click. Clicking the one already down would lift it,
        // so it is pushed down again here.
        b->setChecked(true); // stays down
        if (grid_) grid_->Model().SetMode(static_cast<TGridMode>(mode));
    });
}

void TfrmTools::atomButton(QToolButton* b) {
    connect(b, &QToolButton::clicked, this, [this, b] {
        releaseOthers(b, true, true);
        if (grid_) grid_->Model().SetMode(gmPlacingAtom);
        // Unlike the mode buttons, a second click lifts an atom button. currentAtom_ then becomes
        // empty while the mode stays gmPlacingAtom.
        currentAtom_ = b->isChecked() ? b->text() : QString();
    });
}

void TfrmTools::nodeButton(QToolButton* b) {
    connect(b, &QToolButton::clicked, this, [this, b] {
        releaseOthers(b, true, true);
        if (grid_) grid_->Model().SetMode(gmPlacingAtom);
        // Node buttons behave like atom buttons, but they record the node letter taken from the
        // button's tag.
        currentAtom_ = b->isChecked() ? nodeLetter(b->property("Tag").toInt()) : QString();
    });
}

void TfrmTools::ringButton(QToolButton* b, const std::string& part) {
    connect(b, &QToolButton::clicked, this, [this, b, part] {
        // With no PartLoader set, an empty part is inserted. InsertPart lifts every button, so
        // this one is checked again afterwards.
        InsertPart(PartLoader ? PartLoader(part) : std::nullopt);
        b->setChecked(true);
    });
}

void TfrmTools::InsertPart(const std::optional<StoredPart>& part) {
    // Passing a null keep lifts every button, including the ring button that called this.
    releaseOthers(nullptr, true, true);
    // A part found nowhere inserts an empty list: placing it puts nothing.
    if (grid_) grid_->Model().InsertTemplate(part ? part->items : MovingList{}, part ? part->anchor : CellPos{});
}

void TfrmTools::zoom(int step) {
    // The step is one grid size up or down. Any limit is left to SetGridSize.
    if (grid_) grid_->SetGridSize(grid_->GridSize() + step);
}

void TfrmTools::SetGramolGrid(TGramolGrid* grid) {
    grid_ = grid;
    // The grid's own picture list is used when it has one. A null grid, or one without a list,
    // falls back to the shared default set.
    const NodeImageList& images = grid && grid->ImageList() ? *grid->ImageList() : DefaultNodeImages();
    for (auto* b : nodeButtons_) b->setIcon(images.Icon(b->property("Tag").toInt(), 16));
}

void TfrmTools::SetNodeTypesVisible(bool visible) {
    nodePanel_->setVisible(visible);
    // The palette's height follows the node panel, because setFixedHeight pins it to one of two
    // constants.
    setFixedHeight(visible ? kHeightWithNodes : kHeightWithoutNodes);
}

// isVisibleTo(this) tells whether the panel would show along with the palette, so it answers
// correctly even while the palette itself is hidden.
bool TfrmTools::NodeTypesVisible() const { return nodePanel_->isVisibleTo(this); }

void TfrmTools::SyncWithGrid() {
    if (!grid_) return;
    QToolButton* bond = Button(QStringLiteral("ToolsNewEditedLine"));
    // In new-bond mode, clicking the bond button reruns its lambda, which checks it and sets the
    // same mode. If the model has left that mode while the bond button is still down, pressing
    // select switches to gmSelect and lifts the bond button.
    if (grid_->Model().Mode() == gmNewBond) bond->click();
    else if (bond->isChecked()) Press(QStringLiteral("ToolsSelectObject"));
}

// Only the atom and the mode change here. The custom button stays checked from its own click.
void TfrmTools::SetCustomAtom(const QString& atom) {
    currentAtom_ = atom;
    if (grid_) grid_->Model().SetMode(gmPlacingAtom);
}

} // namespace vexlon::grid
