/*
 * Shows the user's parts in a read-only list sorted by name, draws the current part on a small
 * read-only grid beside it, and lets its description be edited and saved. TUserPartsModel keeps
 * only a sorted list of table row numbers, so the dialog turns each view row into a table row
 * before it reads or changes the parts database. Moving to another part, reloading, or closing the
 * window posts a pending description first. Each post or delete is saved to the file at once.
 * Browse and Choose run the same window, with or without "&Insert".
 */
#include "parts/widgets/fragments_gui.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/message_box.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace vexlon::parts {

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
} // namespace

// ---- Model -----------------------------------------------------------------

TUserPartsModel::TUserPartsModel(const TMovingObjectDM& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {
    // Builds the sorted row order before any view is attached.
    Reload();
}

// order_ holds table row numbers in view order. It is rebuilt as 0..n-1 and then sorted by name.
// Example: names ["b", "a", "b"] give order_ [1, 0, 2]. The stable sort keeps equal names in table
// order.
void TUserPartsModel::Reload() {
    // Views drop their indexes and selection between the begin and end calls, so callers must set
    // the current row again afterwards.
    beginResetModel();
    const auto& table = dm_.cdsUserObjects();
    order_.resize(table.RecordCount());
    std::iota(order_.begin(), order_.end(), size_t{0});
    // The name index: parts are listed by name.
    std::stable_sort(order_.begin(), order_.end(), [&table](size_t a, size_t b) {
        return table.Text(a, "OBJNAME") < table.Text(b, "OBJNAME");
    });
    endResetModel();
}

int TUserPartsModel::TableRow(int viewRow) const {
    // Example with order_ [1, 0, 2]: view row 0 gives table row 1, and view row 3 or -1 gives -1.
    return viewRow >= 0 && viewRow < int(order_.size()) ? int(order_[size_t(viewRow)]) : -1;
}

int TUserPartsModel::ViewRow(int tableRow) const {
    // A linear search; with order_ [1, 0, 2], table row 2 is view row 2, and a row not in the
    // table gives -1.
    auto it = std::find(order_.begin(), order_.end(), size_t(tableRow));
    return tableRow < 0 || it == order_.end() ? -1 : int(it - order_.begin());
}

int TUserPartsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(order_.size()); }

int TUserPartsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TUserPartsModel::data(const QModelIndex& index, int role) const {
    // The tooltip gets the same text as the cell, so a clipped description can be read in full by
    // hovering.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const int row = TableRow(index.row());
    if (row < 0) return {};
    return text(dm_.cdsUserObjects().Text(size_t(row), index.column() == 0 ? "OBJNAME" : "DESCR"));
}

QVariant TUserPartsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return section == 0 ? QStringLiteral("Part Name") : QStringLiteral("Description");
}

// ---- Window ----------------------------------------------------------------

TFragmentsGUI::TFragmentsGUI(TMovingObjectDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FragmentsGUI"));
    setWindowTitle(QStringLiteral("Chemical Parts Database"));
    setMinimumSize(514, 357);
    resize(640, 420);

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The model is parented to the dialog and reads the same database object that the dialog
    // changes.
    model_ = new TUserPartsModel(dm_, this);
    grid_ = new QTableView(left);
    grid_->setObjectName(QStringLiteral("grdParts"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setWordWrap(false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The first column is just wide enough for the sample text in the list's own font.
    grid_->setColumnWidth(0, grid_->fontMetrics().horizontalAdvance(QStringLiteral("CYCLOHEXANE00")));
    // Lets eventFilter see the list's key presses, so Enter can pick a part.
    grid_->installEventFilter(this);
    leftLayout->addWidget(grid_, 1);

    auto* navigator = new QWidget(left);
    navigator->setObjectName(QStringLiteral("Navigator"));
    auto* navLayout = new QHBoxLayout(navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(1);
    // NavButton finds each button by the object name given here, so the names must match the
    // connects below.
    const struct {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {"nbFirst", "First record", QStyle::SP_MediaSkipBackward},
        {"nbPrior", "Prior record", QStyle::SP_MediaSeekBackward},
        {"nbNext", "Next record", QStyle::SP_MediaSeekForward},
        {"nbLast", "Last record", QStyle::SP_MediaSkipForward},
        {"nbDelete", "Delete record", QStyle::SP_TrashIcon},
        {"nbPost", "Post edit", QStyle::SP_DialogApplyButton},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setIcon(style()->standardIcon(b.icon));
        button->setAutoRaise(false);
        navLayout->addWidget(button);
    }
    navLayout->addStretch(1);
    leftLayout->addWidget(navigator);
    // These connects come after the loop because NavButton only finds buttons that already exist.
    connect(NavButton(QStringLiteral("nbFirst")), &QToolButton::clicked, this, [this] { moveTo(0); });
    // With no current row (-1), Prior clamps to row 0. Next also gives min(count-1, 0), so it goes
    // to row 0 too.
    connect(NavButton(QStringLiteral("nbPrior")), &QToolButton::clicked, this,
            [this] { moveTo(std::max(0, grid_->currentIndex().row() - 1)); });
    connect(NavButton(QStringLiteral("nbNext")), &QToolButton::clicked, this,
            [this] { moveTo(std::min(model_->rowCount() - 1, grid_->currentIndex().row() + 1)); });
    connect(NavButton(QStringLiteral("nbLast")), &QToolButton::clicked, this, [this] { moveTo(model_->rowCount() - 1); });
    connect(NavButton(QStringLiteral("nbDelete")), &QToolButton::clicked, this, &TFragmentsGUI::deleteCurrent);
    connect(NavButton(QStringLiteral("nbPost")), &QToolButton::clicked, this, &TFragmentsGUI::postDescription);

    preview_ = new grid::TGramolGrid(splitter);
    preview_->setObjectName(QStringLiteral("grdPreview"));
    // A 127 by 127 grid with tiny cells, used only for viewing. NoFocus keeps the keyboard on the
    // list.
    preview_->SetColCount(127);
    preview_->SetRowCount(127);
    preview_->SetGridSize(1);
    preview_->SetGridLineWidth(0);
    preview_->SetReadonly(true);
    preview_->setFocusPolicy(Qt::NoFocus);
    splitter->addWidget(left);
    splitter->addWidget(preview_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Room for both columns of the list; the preview takes the rest.
    splitter->setSizes({grid_->columnWidth(0) * 2 + 20, 300});
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout();
    auto* caption = new QLabel(QStringLiteral("Edit &Description:"), this);
    descr_ = new QLineEdit(this);
    descr_->setObjectName(QStringLiteral("edtDescr"));
    // Limited to the width of the description column.
    descr_->setMaxLength(kDescriptionWidth);
    caption->setBuddy(descr_);
    bottom->addWidget(caption);
    bottom->addWidget(descr_, 1);
    insert_ = new QPushButton(QStringLiteral("&Insert"), this);
    insert_->setObjectName(QStringLiteral("btnInsert"));
    insert_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("btnClose"));
    close_->setDefault(true);
    bottom->addWidget(insert_);
    bottom->addWidget(close_);
    layout->addLayout(bottom);

    connect(insert_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only for typing, not for setText, so loading a row's description in
    // currentChanged never marks it as edited.
    connect(descr_, &QLineEdit::textEdited, this, [this] {
        descrEdited_ = true;
        updateNavigator();
    });
    // Enter in the edit posts the description rather than closing the window.
    connect(descr_, &QLineEdit::returnPressed, this, &TFragmentsGUI::postDescription);
    // A double-click takes the part only when one is being chosen; while browsing it does nothing.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (choosing_ && currentRow() >= 0) accept();
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFragmentsGUI::currentChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The model's new selection model is the same object; the current row is gone.
        shownRow_ = -1;
    });
    // Sets the edit, preview and navigator for the starting state, where no row is current yet and
    // the edit is disabled.
    currentChanged();
}

// findChild matches the object name, so a name not set in the constructor gives a null pointer.
QToolButton* TFragmentsGUI::NavButton(const QString& name) const { return findChild<QToolButton*>(name); }

// -1 when the list has no current index or the index is outside the row order.
int TFragmentsGUI::currentRow() const { return model_->TableRow(grid_->currentIndex().row()); }

QString TFragmentsGUI::CurrentName() const {
    const int row = currentRow();
    return row < 0 ? QString() : text(dm_.cdsUserObjects().Text(size_t(row), "OBJNAME"));
}

void TFragmentsGUI::moveTo(int viewRow) {
    // Out-of-range rows are ignored. With an empty list, moveTo(rowCount()-1) is moveTo(-1) and
    // does nothing.
    if (viewRow < 0 || viewRow >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(viewRow, 0));
    grid_->selectRow(viewRow);
}

bool TFragmentsGUI::Locate(const QString& name) {
    const int row = dm_.FindUser(name.toStdString());
    if (row < 0) return false;
    // The table row is mapped to its view row, because the list shows the name order rather than
    // the table order.
    moveTo(model_->ViewRow(row));
    return true;
}

void TFragmentsGUI::Reload() {
    // Posts while shownRow_ still names the right table row. The model reset below sets shownRow_
    // to -1.
    postDescription();
    // The name is read before the reset, so the same part can be found again at its new view row.
    // Otherwise the first row becomes current.
    const QString name = CurrentName();
    model_->Reload();
    if (!Locate(name)) moveTo(0);
    // Called directly so the edit, preview and navigator are refreshed even when moveTo gives no
    // row-change signal.
    currentChanged();
}

void TFragmentsGUI::currentChanged() {
    // Moving to another part posts the description being edited.
    if (descrEdited_) postDescription();
    const int row = currentRow();
    // Remembers which table row the edit belongs to. A later post then writes there, even after
    // the current row has moved on.
    shownRow_ = row;
    descr_->setEnabled(row >= 0);
    descr_->setText(row < 0 ? QString() : text(dm_.cdsUserObjects().Text(size_t(row), "DESCR")));
    descrEdited_ = false;
    showPreview();
    updateNavigator();
}

void TFragmentsGUI::showPreview() {
    grid::GridModel& model = preview_->Model();
    // Cleared first, so an empty table or a part with no items leaves a blank preview.
    model.Clear();
    const int row = currentRow();
    if (row >= 0) {
        if (auto part = dm_.LoadUserPart(size_t(row)); part && !part->items.empty()) {
            // The part's top left corner at column 2, row 2.
            const grid::ListExtent extent = grid::Extent(part->items);
            // Example: an extent with minCol 5 and minRow 3 gives offsets -3 and -1, which put the
            // part's corner at column 2, row 2.
            model.PlaceList(part->items, 2 - extent.minCol, 2 - extent.minRow);
        }
    }
    // Marks the preview as unmodified, since drawing a part is not an edit.
    model.SetModified(false);
    preview_->MoveCursor(0, 0);
    preview_->viewport()->update();
}

void TFragmentsGUI::postDescription() {
    if (!descrEdited_) return;
    // The flag is cleared before saving, so a post that runs again from done or currentChanged
    // writes nothing twice.
    descrEdited_ = false;
    // shownRow_ may be -1 after a model reset, or past the end after a delete. In those cases the
    // typed text is dropped.
    if (shownRow_ >= 0 && size_t(shownRow_) < dm_.cdsUserObjects().RecordCount()) {
        dm_.SetDescription(size_t(shownRow_), descr_->text().trimmed().toStdString());
        saveChanges();
        // Refreshes only the description cell of that part's view row.
        model_->dataChanged(model_->index(model_->ViewRow(shownRow_), 1), model_->index(model_->ViewRow(shownRow_), 1));
    }
    updateNavigator();
}

void TFragmentsGUI::deleteCurrent() {
    const int row = currentRow();
    if (row < 0) return;
    if (!gui::AskYesNo(this, QStringLiteral("Delete record?"))) return;
    // The view row is kept so the next part moves into its place. After the last row is deleted,
    // the row is clamped to the new last row.
    const int viewRow = grid_->currentIndex().row();
    // Drops the pending edit, because table rows shift after the delete and shownRow_ could name
    // another part.
    descrEdited_ = false;
    dm_.DeleteUserPart(size_t(row));
    saveChanges();
    model_->Reload();
    moveTo(std::min(viewRow, model_->rowCount() - 1));
    currentChanged();
}

void TFragmentsGUI::saveChanges() {
    // A failed save is reported to the user; the change stays in the table.
    const std::string error = dm_.SaveChanges();
    if (!error.empty()) gui::ShowMessage(this, text(error), gui::MessageKind::Error);
}

void TFragmentsGUI::updateNavigator() {
    const int viewRow = grid_->currentIndex().row();
    const int count = model_->rowCount();
    // Example with 3 rows and view row 2: First and Prior are on, Next and Last are off. With no
    // current row, all of them and Delete are off.
    NavButton(QStringLiteral("nbFirst"))->setEnabled(viewRow > 0);
    NavButton(QStringLiteral("nbPrior"))->setEnabled(viewRow > 0);
    NavButton(QStringLiteral("nbNext"))->setEnabled(viewRow >= 0 && viewRow < count - 1);
    NavButton(QStringLiteral("nbLast"))->setEnabled(viewRow >= 0 && viewRow < count - 1);
    NavButton(QStringLiteral("nbDelete"))->setEnabled(viewRow >= 0);
    NavButton(QStringLiteral("nbPost"))->setEnabled(descrEdited_);
    insert_->setEnabled(viewRow >= 0);
}

void TFragmentsGUI::Browse() {
    choosing_ = false;
    // Insert is hidden while browsing, and the double-click and Enter shortcuts are off, so only
    // Close ends the window.
    insert_->hide();
    exec();
}

std::optional<QString> TFragmentsGUI::Choose() {
    choosing_ = true;
    insert_->show();
    const int result = exec();
    // The name is read after the window closes, so it is the part that was current at that moment.
    // A reject or an empty table gives nothing.
    choosing_ = false;
    const QString name = CurrentName();
    if (result != QDialog::Accepted || name.isEmpty()) return std::nullopt;
    return name;
}

void TFragmentsGUI::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opens on the first part when no row is current, so the preview and description are filled.
    if (grid_->currentIndex().row() < 0) moveTo(0);
    grid_->setFocus();
    // Centres the window on the primary screen's free area each time it is shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFragmentsGUI::done(int result) {
    // A description typed but not posted is kept, whichever way the window closes.
    postDescription();
    QDialog::done(result);
}

bool TFragmentsGUI::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the list takes the part while one is being chosen.
    if (watched == grid_ && event->type() == QEvent::KeyPress && choosing_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only when a part is current; otherwise the key goes on to the usual handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentRow() >= 0) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vexlon::parts
