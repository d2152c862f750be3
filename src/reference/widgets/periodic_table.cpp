/*
 * Builds two pages: the periodic table as a grid of element buttons placed by atomic number, with
 * a panel that shows one element at a time, and the constants as a read-only grid over a table
 * model. AttachData binds the data, fills two hidden combo boxes and the button hints, and shows
 * hydrogen. Clicks, keyboard focus and combo changes all end in showCurrent, which redraws the
 * large symbol, the captions and each value label from current_. filling_ is raised while the code
 * itself changes the combos, so their signals do not loop back into ShowElement.
 */
#include "reference/widgets/periodic_table.h"

#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlon::reference {

namespace {

// The highest atomic number given a button; a number the built-in table lacks is skipped.
constexpr int kLastElement = 118;

// Row and column of an element on the table; the lanthanides and actinides
// sit in two rows of their own below the main table, after a gap row.
std::pair<int, int> TablePlace(int n) {
    // Hydrogen and helium sit at the two ends of row 0.
    if (n == 1) return {0, 0};
    if (n == 2) return {0, 17};
    // Periods 2 and 3: the first two elements take columns 0 and 1, and the rest jump ten columns,
    // so boron (5, k = 2) lands in column 12 and neon (10, k = 7) in column 17.
    if (n <= 18) {
        const int row = n <= 10 ? 1 : 2;
        const int first = row == 1 ? 3 : 11;
        const int k = n - first;
        return {row, k < 2 ? k : k + 10};
    }
    // Periods 4 and 5 fill all 18 columns in order: iron (26) is row 3, column 26 - 19 = 7.
    if (n <= 54) {
        const int row = n <= 36 ? 3 : 4;
        return {row, n - (row == 3 ? 19 : 37)};
    }
    // Periods 6 and 7: cerium to lutetium go to row 8 and thorium to lawrencium to row 9 at column
    // k (cerium, 58, k = 3), and the elements after them close up by 14, so hafnium (72, k = 17)
    // lands in column 3.
    const int row = n <= 86 ? 5 : 6;
    const int first = row == 5 ? 55 : 87;  // Cs, Fr
    const int k = n - first;
    if (k <= 2) return {row, k};                      // alkali, alkali earth, La/Ac
    if (k <= 16) return {row == 5 ? 8 : 9, k};         // Ce-Lu, Th-Lr
    return {row, k - 14};                              // Hf-Rn, Rf-Og
}

// Grey 200 stands in for a symbol in no group; white text goes on colours darker than lightness
// 110. The first arg() fills %1 to %4, both uses of %2 included, and the second fills the font
// size.
QString ButtonStyle(const ElementGroup* group, int fontPixels) {
    const QColor base = group ? QColor(group->red, group->green, group->blue) : QColor(200, 200, 200);
    const QColor text = base.lightness() < 110 ? Qt::white : Qt::black;
    return QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
                          " color: %3; border: 1px solid %4; border-radius: 3px; font-weight: bold;"
                          " font-size: %5px; padding: 0px; }"
                          "QPushButton:hover { border: 2px solid black; }"
                          "QPushButton:focus { border: 3px solid black; }"
                          "QPushButton:pressed { background: %2; }")
        .arg(base.lighter(150).name(), base.name(), text.name(), base.darker(160).name())
        .arg(fontPixels);
}

}  // namespace

// The combo boxes are built and wired though never shown: showCurrent selects the current element
// in both, and a change made through them shows that element.
TfrmPeriodicTable::TfrmPeriodicTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPeriodicTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* tableHolder = new QWidget(this);
    buildTable(tableHolder);
    layout->addWidget(tableHolder, 0, Qt::AlignHCenter);

    // The current element: the large symbol, its name and group, and the
    // two panels of its properties.
    // Kept about as wide as the table, so that captions and values stay close.
    auto* infoHolder = new QWidget(this);
    // At least as wide as the table above it and at most 940 pixels.
    infoHolder->setMinimumWidth(tableHolder->sizeHint().width());
    infoHolder->setMaximumWidth(940);
    auto* info = new QHBoxLayout(infoHolder);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(12);
    auto* head = new QVBoxLayout();
    btnMainSymbol_ = new QPushButton(QStringLiteral("H"), this);
    btnMainSymbol_->setObjectName(QStringLiteral("btnMainSymbol"));
    btnMainSymbol_->setFixedSize(96, 96);
    // Without focus the large symbol is never reached by Tab or by arrow-key browsing.
    btnMainSymbol_->setFocusPolicy(Qt::NoFocus);
    head->addWidget(btnMainSymbol_, 0, Qt::AlignHCenter);
    lblTitle_ = new QLabel(this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setAlignment(Qt::AlignCenter);
    lblTitle_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    head->addWidget(lblTitle_);
    lblType_ = new QLabel(QStringLiteral("( Metal )"), this);
    lblType_->setObjectName(QStringLiteral("lblType"));
    lblType_->setAlignment(Qt::AlignCenter);
    head->addWidget(lblType_);
    head->addStretch(1);
    info->addLayout(head);

    info->addWidget(buildPanel({{QStringLiteral("ATOMNUMBER"), QStringLiteral("Atomic Number:")},
                                {QStringLiteral("ATOMWEIGHT"), QStringLiteral("Atomic Weight (u):")},
                                {QStringLiteral("BONDINGRADIUS"), QStringLiteral("Bonding Radius (A):")},
                                {QStringLiteral("ATOMRADIUS"), QStringLiteral("Atomic Radius (A):")},
                                {QStringLiteral("IONIZATIONPOT"), QStringLiteral("Ionization Potential (V):")},
                                {QStringLiteral("ELECTRONEG"), QStringLiteral("ElectroNegativity:")}},
                               QStringLiteral("OXIDE")),
                    1);
    info->addWidget(buildPanel({{QStringLiteral("DENSITY"), QStringLiteral("Density (g/mL):")},
                                {QStringLiteral("MELTINGPOINT"), QStringLiteral("Melting Point (K):")},
                                {QStringLiteral("BOILINGPOINT"), QStringLiteral("Boiling Point (K):")},
                                {QStringLiteral("HEATOFVAPOR"), QStringLiteral("Heat of Vaporiz. (kJ/mol):")},
                                {QStringLiteral("HEATOFFUSION"), QStringLiteral("Heat of Fusion (kJ/mol):")},
                                {QStringLiteral("SPECIFICHEAT"), QStringLiteral("Specific Heat (J/gK):")}},
                               QStringLiteral("CRYSTALS")),
                    1);

    // The lists stay hidden: the buttons do their work.
    auto* lists = new QWidget(this);
    lists->setObjectName(QStringLiteral("pnlLists"));
    auto* listLayout = new QFormLayout(lists);
    cmbSymbol_ = new QComboBox(lists);
    cmbSymbol_->setObjectName(QStringLiteral("cmbSymbol"));
    cmbName_ = new QComboBox(lists);
    cmbName_->setObjectName(QStringLiteral("cmbName"));
    listLayout->addRow(QStringLiteral("Symbol:"), cmbSymbol_);
    listLayout->addRow(QStringLiteral("Name:"), cmbName_);
    lists->hide();
    info->addWidget(lists);
    layout->addWidget(infoHolder, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Changes made while filling_ is raised come from this class and are ignored; a user's pick is
    // shown by exact symbol.
    connect(cmbSymbol_, &QComboBox::currentTextChanged, this, [this](const QString& symbol) {
        if (!filling_) ShowElement(symbol);
    });
    connect(cmbName_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // The name list holds titles, so a name is turned back into a symbol through ByName; an
        // unknown name changes nothing.
        if (filling_ || !data_) return;
        if (const auto* e = data_->cdsPeriodic().ByName(name.toStdString())) ShowElement(QString::fromStdString(e->symbol));
    });
}

// Buttons come from the built-in table, not the attached data, so they exist before AttachData is
// called.
void TfrmPeriodicTable::buildTable(QWidget* holder) {
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    const auto& table = PeriodicTable::BuiltIn();
    for (int n = 1; n <= kLastElement; ++n) {
        const ElementRecord* e = table.ByNumber(n);
        if (!e) continue;
        const QString symbol = QString::fromStdString(e->symbol);
        auto* b = new QPushButton(symbol, holder);
        b->setObjectName(QStringLiteral("btn") + symbol);
        b->setFixedSize(38, 32);
        // Tab walks the elements in the order of their numbers.
        b->setFocusPolicy(Qt::StrongFocus);
        // The grid position is kept on the button so neighbour can find buttons by row and column.
        b->setProperty("tableRow", TablePlace(n).first);
        b->setProperty("tableCol", TablePlace(n).second);
        b->installEventFilter(this);
        b->setStyleSheet(ButtonStyle(GroupOf(e->symbol), 13));
        const auto [row, col] = TablePlace(n);
        grid->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, [this, b] { ElementClicked(b); });
        buttons_.push_back(b);
    }
    // Row 7 holds no button; a minimum height keeps it as a 10-pixel gap above the f-block rows.
    grid->setRowMinimumHeight(7, 10);  // the gap above the two f-block rows
}

QPushButton* TfrmPeriodicTable::neighbour(QPushButton* from, int dRow, int dCol) const {
    const int row = from->property("tableRow").toInt(), col = from->property("tableCol").toInt();
    auto at = [this](int r, int c) -> QPushButton* {
        for (QPushButton* b : buttons_)
            if (b->property("tableRow").toInt() == r && b->property("tableCol").toInt() == c) return b;
        return nullptr;
    };
    // Across gaps (the empty middle of the first rows, the row above the
    // f-block) to the next button in that direction.
    for (int step = 1; step < 18; ++step)
        if (QPushButton* b = at(row + dRow * step, col + dCol * step)) return b;
    // Up to 17 steps cover the widest gap; Up from cerium (8, 3) skips row 7 to reach
    // rutherfordium (6, 3), while Down from actinium (6, 2) finds nothing, as column 2 is empty
    // below it.
    return nullptr;
}

bool TfrmPeriodicTable::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    // The keyboard browses: the focused element is shown, Enter picks it.
    if (button && event->type() == QEvent::FocusIn) ShowElement(button->text().trimmed());
    // Arrow keys are consumed even when there is no neighbour, so the button never receives them;
    // other keys go on to the base filter.
    if (button && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int dRow = 0, dCol = 0;
        switch (key->key()) {
        case Qt::Key_Left: dCol = -1; break;
        case Qt::Key_Right: dCol = 1; break;
        case Qt::Key_Up: dRow = -1; break;
        case Qt::Key_Down: dRow = 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() emits clicked, so Enter takes the same path as a mouse click, OnElementClick
            // included.
            button->click();
            return true;
        default: return QWidget::eventFilter(watched, event);
        }
        // The FocusIn this raises is what updates the panel.
        if (QPushButton* next = neighbour(button, dRow, dCol)) next->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmPeriodicTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard starts on the element shown, once the page has settled.
    QTimer::singleShot(0, this, [this] {
        // Runs after the show has been processed; focus is left alone when the page is hidden
        // again or one of its own widgets already holds it.
        if (!isVisible() || (focusWidget() && isAncestorOf(focusWidget()) && focusWidget()->hasFocus())) return;
        // Before AttachData current_ is null and no button gets focus.
        if (QPushButton* b = current_ ? ElementButton(QString::fromStdString(current_->symbol)) : nullptr)
            b->setFocus(Qt::OtherFocusReason);
    });
}

// Each value label is named "lbl" plus its field and registered in values_ under the field, which
// is how showCurrent and ValueLabel reach it; the sentence field gets a full-width wrapped row
// under the captioned rows.
QWidget* TfrmPeriodicTable::buildPanel(const std::vector<std::pair<QString, QString>>& rows,
                                       const QString& sentenceField) {
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(panel);
    form->setLabelAlignment(Qt::AlignRight);
    auto value = [this, panel](const QString& field) {
        auto* label = new QLabel(panel);
        label->setObjectName(QStringLiteral("lbl") + field);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values_[field] = label;
        return label;
    };
    for (const auto& [field, caption] : rows) form->addRow(caption, value(field));
    QLabel* sentence = value(sentenceField);
    sentence->setWordWrap(true);
    form->addRow(sentence);
    return panel;
}

// The two lists are sorted each on its own, so positions do not correspond; showCurrent matches
// them by text.
void TfrmPeriodicTable::AttachData(const TElementsData* data) {
    if (!data || data == data_) return;
    data_ = data;
    filling_ = true;
    cmbSymbol_->clear();
    cmbName_->clear();
    QStringList symbols, names;
    for (const auto& e : data_->cdsPeriodic().Records()) {
        symbols << QString::fromStdString(e.symbol);
        names << QString::fromStdString(e.title);
        // Hints go only to buttons whose caption matches a record's symbol, ignoring case.
        if (QPushButton* b = ElementButton(QString::fromStdString(e.symbol)))
            b->setToolTip(QString::fromStdString(ElementHint(e)));
    }
    symbols.sort(Qt::CaseInsensitive);
    names.sort(Qt::CaseInsensitive);
    cmbSymbol_->addItems(symbols);
    cmbName_->addItems(names);
    filling_ = false;
    // If the data holds no "H", nothing is current and the panel keeps its earlier text.
    current_ = nullptr;
    ShowElement(QStringLiteral("H"));
}

// Linear scan ignoring case and surrounding blanks, so "fe" finds the Fe button.
QPushButton* TfrmPeriodicTable::ElementButton(const QString& symbol) const {
    const QString wanted = symbol.trimmed();
    auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](QPushButton* b) {
        return b->text().trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
    });
    return it == buttons_.end() ? nullptr : *it;
}

QLabel* TfrmPeriodicTable::ValueLabel(const QString& field) const {
    auto it = values_.find(field);
    return it == values_.end() ? nullptr : it->second;
}

// On failure current_ and the display stay as they were.
bool TfrmPeriodicTable::ShowElement(const QString& symbol) {
    if (!data_) return false;
    const ElementRecord* e = data_->cdsPeriodic().BySymbol(symbol.toStdString());
    if (!e) return false;
    current_ = e;
    showCurrent();
    return true;
}

// FindSymbol tolerates case and blanks, unlike ShowElement. The callback runs even with no data or
// no matching record.
void TfrmPeriodicTable::ElementClicked(QAbstractButton* button) {
    if (data_) {
        if (const auto* e = data_->cdsPeriodic().FindSymbol(button->text().toStdString())) {
            current_ = e;
            showCurrent();
        }
    }
    if (OnElementClick) OnElementClick(button);
}

void TfrmPeriodicTable::showCurrent() {
    if (!current_) return;
    const ElementRecord& e = *current_;
    const QString symbol = QString::fromStdString(e.symbol);
    const ElementGroup* group = GroupOf(e.symbol);
    btnMainSymbol_->setText(symbol);
    // The table buttons' style at a 40-pixel font, so the large symbol carries the group colour.
    btnMainSymbol_->setStyleSheet(ButtonStyle(group, 40));
    // Otherwise the combos' handlers would re-enter ShowElement.
    filling_ = true;
    cmbSymbol_->setCurrentText(symbol);
    cmbName_->setCurrentText(QString::fromStdString(e.title));
    filling_ = false;
    // An element with no button on the table gets no title or group caption, though its values are
    // still filled in.
    if (ElementButton(symbol)) {
        // The string_view is converted with its size, not read up to a terminating null; an
        // element in no group shows "(  )".
        lblType_->setText(QStringLiteral("( ") + QString::fromUtf8(group ? group->text.data() : "",
                                                                    group ? int(group->text.size()) : 0) +
                          QStringLiteral(" )"));
        lblTitle_->setText(QString::fromStdString(e.title));
    } else {
        lblType_->clear();
        lblTitle_->clear();
    }
    values_[QStringLiteral("ATOMNUMBER")]->setText(QString::number(e.number));
    for (int i = 0; i < kElementPropertyCount; ++i) {
        const auto p = static_cast<ElementProperty>(i);
        // A property whose field name has no registered label is skipped; an unknown value shows
        // as empty text.
        if (QLabel* label = ValueLabel(QString::fromLatin1(PropertyField(p).data(), int(PropertyField(p).size()))))
            label->setText(QString::fromStdString(FormatReferenceNumber(e.Value(p))));
    }
    values_[QStringLiteral("OXIDE")]->setText(QString::fromStdString(e.oxide));
    values_[QStringLiteral("CRYSTALS")]->setText(QString::fromStdString(e.crystals));
}

// ---- Constants -------------------------------------------------------------

TConstantsModel::TConstantsModel(const ConstantsTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

// A flat table: an index with a valid parent has no children.
int TConstantsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.Count(); }

int TConstantsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

// Only the display role is served; a row past the end gives an empty variant.
QVariant TConstantsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= table_.Count()) return {};
    const ConstantRecord& r = table_.At(index.row());
    return QString::fromStdString(index.column() == 0 ? r.name : r.value);
}

QVariant TConstantsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section == 0 ? QStringLiteral("Constant") : QStringLiteral("Value");
}

// The model is parented to the grid and deleted with it; it holds a reference to table, which must
// outlive the page.
TfrmConstants::TfrmConstants(const ConstantsTable& table, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmConstants"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdConstants"));
    grid_->setModel(new TConstantsModel(table, grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->hide();
    // Widths of 30 and 20 characters.
    const int ch = grid_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Measured in widths of the digit 0: with a 7-pixel digit, 210 and 140 pixels.
    grid_->setColumnWidth(0, 30 * ch);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(1, 20 * ch);
    layout->addWidget(grid_);
}

}  // namespace vexlon::reference
