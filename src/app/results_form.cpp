/*
 * Shows the results database as a tabbed window of table grids and drives its import, export,
 * delete and restore commands. ClientTableModel adapts one results::ClientTable to a Qt table
 * through rows_, the table rows left after an optional key filter and an optional sort, and it
 * fills columns the table lacks from the students and tasks tables by key. TResultsForm builds six
 * pages of grids over these models, and selecting rows in the upper Students or Problems grid
 * filters the lower results grid. Each data change ends in RefreshAll, and hiding the window saves
 * the database.
 */
#include "app/results_form.h"

#include "grid/widgets/message_box.h"
#include "results/dm_results.h"
#include "results/results_import.h"
#include "results/results_tables.h"
#include "results/score_sheet.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace vexlon::app {

using results::ClientTable;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The row of `table` whose integer `field` equals `key`, or -1.
long FindKey(const ClientTable& table, const char* field, std::optional<int32_t> key) {
    // A null key matches nothing; the linear scan returns the first matching row, so duplicate
    // keys resolve to the lowest row.
    if (!key) return -1;
    for (size_t r = 0; r < table.RecordCount(); ++r)
        if (table.Int(r, field) == key) return static_cast<long>(r);
    return -1;
}

// Lookup columns: a column with one of these names that the shown table lacks is read from the
// students table by ID, or from the tasks table by TASKID.
constexpr const char* kStudentFields[] = {"FIRSTNAME", "LASTNAME", "EMAIL", "STUDENTID"};
constexpr const char* kTaskFields[] = {"TASKCLASS", "TASKDESCR", "TASKFILE"};

} // namespace

ClientTableModel::ClientTableModel(ClientTable& table, std::vector<GridColumn> columns, bool editable,
                                   const ClientTable* students, const ClientTable* tasks, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)), editable_(editable),
      students_(students), tasks_(tasks) {
    // An empty column list means every visible field of the table in field order; the Problems
    // grid relies on this.
    if (columns_.empty())
        for (const auto& f : table_.Fields())
            if (f.visible) columns_.push_back({f.name.c_str()});
    Refresh();
}

int ClientTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ClientTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Resolution order: a real field of the table wins, then DATETIMESTART as the results code formats
// it, then STUDENTNAME, then the single lookups; anything else is empty. A lookup yields empty
// text when no other table was passed or no row has the key, so STUDENTNAME can come out as a lone
// space.
QString ClientTableModel::CellText(size_t r, const std::string& field) const {
    if (table_.FieldIndex(field) >= 0) return Q(table_.Text(r, field));
    if (field == "DATETIMESTART") return Q(results::DateTimeStartText(table_, r));
    auto lookup = [&](const ClientTable* other, const char* key, const std::string& f) -> QString {
        if (!other) return {};
        long found = FindKey(*other, key, table_.Int(r, key));
        return found < 0 ? QString() : Q(other->Text(static_cast<size_t>(found), f));
    };
    if (field == "STUDENTNAME") return lookup(students_, "ID", "FIRSTNAME") + ' ' + lookup(students_, "ID", "LASTNAME");
    for (const char* f : kStudentFields)
        if (field == f) return lookup(students_, "ID", field);
    for (const char* f : kTaskFields)
        if (field == f) return lookup(tasks_, "TASKID", field);
    return {};
}

QVariant ClientTableModel::data(const QModelIndex& index, int role) const {
    // index.row() is a position in rows_, mapped through TableRow before the table is read;
    // positions past the filtered count give no data.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::string field = columns_[static_cast<size_t>(index.column())].field;
    if (role == Qt::DisplayRole || role == Qt::EditRole) return CellText(TableRow(index.row()), field);
    // Table fields that are not strings are right-aligned; lookup and derived columns keep the
    // default alignment.
    if (role == Qt::TextAlignmentRole) {
        int i = table_.FieldIndex(field);
        if (i >= 0 && table_.Fields()[static_cast<size_t>(i)].type != results::FieldType::String)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ClientTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = columns_[static_cast<size_t>(section)];
    // Title choice: the column's explicit title, else the table field's display label, else the
    // label of a derived result field with that name, else the raw field name.
    QString title;
    if (c.title) title = QString::fromUtf8(c.title);
    else if (int i = table_.FieldIndex(c.field); i >= 0) title = Q(table_.Fields()[static_cast<size_t>(i)].displayLabel);
    else
        for (const auto& d : results::DerivedResultFields())
            if (d.name == c.field) title = Q(d.displayLabel);
    if (title.isEmpty()) title = QString::fromUtf8(c.field);
    // Only the column this grid was last sorted by carries a trailing caret; the form unmarks it
    // by passing -1.
    return section == marked_ ? title + QStringLiteral(" ^") : title;
}

// Width in characters from the field or derived-field definition; unknown columns give 0, and
// addGrid then leaves them at the default width.
int ClientTableModel::DisplayWidth(int column) const {
    const std::string field = columns_.at(static_cast<size_t>(column)).field;
    if (int i = table_.FieldIndex(field); i >= 0) return table_.Fields()[static_cast<size_t>(i)].displayWidth;
    for (const auto& d : results::DerivedResultFields())
        if (d.name == field) return d.displayWidth;
    return 0;
}

// Only a model built as editable can edit, and then only real table fields that are neither
// read-only nor auto-increment; lookup and derived columns never edit.
Qt::ItemFlags ClientTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!editable_ || !index.isValid()) return f;
    int i = table_.FieldIndex(columns_[static_cast<size_t>(index.column())].field);
    if (i >= 0 && !table_.Fields()[static_cast<size_t>(i)].readOnly &&
        table_.Fields()[static_cast<size_t>(i)].type != results::FieldType::AutoInc)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ClientTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Rechecks flags, so a direct call cannot write a column that the grid would not let the user
    // edit.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const std::string field = columns_[static_cast<size_t>(index.column())].field;
    const std::string text = value.toString().toStdString();
    try {
        // Empty text stores an empty FieldValue rather than an empty string. If SetValue throws,
        // the error is shown and the edit is refused without a dataChanged signal.
        results::FieldValue v = text.empty() ? results::FieldValue{} : results::FieldValue{text};
        table_.SetValue(TableRow(index.row()), field, v);
    } catch (const std::exception& e) {
        gui::ShowMessage(nullptr, Q(e.what()), gui::MessageKind::Error);
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

// Sets the integer field to match and the accepted keys; an empty key set hides every row, because
// each row's key must be in it.
void ClientTableModel::SetFilter(std::string field, std::set<int32_t> keys) {
    filterField_ = std::move(field);
    filterKeys_ = std::move(keys);
    Refresh();
}

bool ClientTableModel::SortByColumn(int column) {
    const std::string field = columns_.at(static_cast<size_t>(column)).field;
    if (table_.FieldIndex(field) < 0) return false; // lookup and calculated columns do not sort
    // Clicking the same column again flips the direction, and a new column starts ascending.
    // Example: click A (ascending), A again (descending), then B (ascending).
    ascending_ = sortField_ == field ? !ascending_ : true;
    sortField_ = field;
    Refresh();
    return true;
}

void ClientTableModel::SetMarkedColumn(int column) {
    marked_ = column;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Rebuilds rows_ from scratch inside a model reset, which drops the views' selections; RefreshAll
// puts them back.
void ClientTableModel::Refresh() {
    beginResetModel();
    rows_.clear();
    for (size_t r = 0; r < table_.RecordCount(); ++r) {
        if (!filterField_.empty()) {
            auto key = table_.Int(r, filterField_);
            if (!key || !filterKeys_.count(*key)) continue;
        }
        rows_.push_back(r);
    }
    if (!sortField_.empty()) {
        const bool text = table_.Field(sortField_).type == results::FieldType::String;
        // A stable sort keeps table order among equal values. Strings compare by locale, other
        // fields by their integer value, with nulls as INT32_MIN so they come first when
        // ascending. Descending uses the swapped comparison instead of negating less, so equal
        // rows compare false both ways and keep their order.
        std::stable_sort(rows_.begin(), rows_.end(), [&](size_t a, size_t b) {
            bool less = text ? QString::localeAwareCompare(Q(table_.Text(a, sortField_)), Q(table_.Text(b, sortField_))) < 0
                             : table_.Int(a, sortField_).value_or(INT32_MIN) < table_.Int(b, sortField_).value_or(INT32_MIN);
            bool greater = text ? QString::localeAwareCompare(Q(table_.Text(b, sortField_)), Q(table_.Text(a, sortField_))) < 0
                                : table_.Int(b, sortField_).value_or(INT32_MIN) < table_.Int(a, sortField_).value_or(INT32_MIN);
            return ascending_ ? less : greater;
        });
    }
    endResetModel();
}

// --- the window ------------------------------------------------------------

namespace {

// Column sets for the lower grids and the lists. A second string overrides the header title, and
// lookup names such as FIRSTNAME or TASKCLASS need the students or tasks table passed to the
// model.
const std::vector<GridColumn> kStudentResultColumns = {
    {"TASKCLASS"}, {"TASKDESCR"}, {"MARK"}, {"PASSCOUNT"}, {"FAILCOUNT"}, {"TIMESPENT", "Spent (sec)"},
    {"DATETIMESTART", "Time Start"}};
const std::vector<GridColumn> kTaskResultColumns = {
    {"FIRSTNAME"}, {"LASTNAME"}, {"MARK"}, {"PASSCOUNT"}, {"FAILCOUNT"}, {"TIMESPENT", "Spent (sec)"},
    {"DATETIMESTART", "Time Start"}};
const std::vector<GridColumn> kResultColumns = {
    {"FIRSTNAME"}, {"LASTNAME"}, {"TASKCLASS"}, {"TASKDESCR"}, {"MARK"}, {"PASSCOUNT"}, {"FAILCOUNT"},
    {"TIMESPENT"}, {"TASKFILE", "Problem File"}, {"DATETIMESTART", "Time Start"}};
const std::vector<GridColumn> kListColumns = {
    {"FIRSTNAME"}, {"LASTNAME"}, {"TASKCLASS"}, {"TASKDESCR"}, {"MARK"}, {"PASSCOUNT"}, {"FAILCOUNT"},
    {"TIMESPENT"}, {"DATETIMESTART", "Time Start"}};

// A strip with a caption on the left and the button pushed to the right by a stretch.
QWidget* Bar(QWidget* parent, const QString& text, QPushButton* button) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(new QLabel(text, bar));
    row->addStretch();
    row->addWidget(button);
    return bar;
}

// Every grid this form creates holds a ClientTableModel, so the static cast holds only for those
// grids.
ClientTableModel* ModelOf(QTableView* grid) { return static_cast<ClientTableModel*>(grid->model()); }

// Table rows of the grid's selected rows, in the order of selection.
std::vector<size_t> SelectedTableRows(QTableView* grid) {
    std::vector<size_t> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows.push_back(ModelOf(grid)->TableRow(i.row()));
    return rows;
}

// The "Import Results Log" window.
class TfrmImportLog : public QDialog {
public:
    // Lists new users, tasks and results in a tree, each result with its mark and counts. When the
    // log is empty, the stacked layout shows the enlarged no-new-results text instead.
    TfrmImportLog(const results::ImportLog& log, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Import Results Log"));
        setMinimumSize(400, 333);
        auto* layout = new QVBoxLayout(this);
        auto* stack = new QStackedLayout;
        auto* empty = new QLabel(QString::fromUtf8(results::kNoNewResults), this);
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        QFont big = empty->font();
        big.setPointSizeF(big.pointSizeF() * 1.5);
        empty->setFont(big);
        auto* tree = new QTreeWidget(this);
        tree->setObjectName(QStringLiteral("tvLog"));
        tree->setHeaderHidden(true);
        auto* users = new QTreeWidgetItem(tree, {QStringLiteral("New Users")});
        auto* tasks = new QTreeWidgetItem(tree, {QStringLiteral("New Tasks")});
        auto* found = new QTreeWidgetItem(tree, {QStringLiteral("New Results")});
        for (const auto& u : log.newUsers) new QTreeWidgetItem(users, {Q(u)});
        for (const auto& t : log.newTasks) new QTreeWidgetItem(tasks, {Q(t)});
        for (const auto& r : log.newResults) {
            auto* node = new QTreeWidgetItem(found, {Q(r.userName + " (" + r.taskFile + ")")});
            new QTreeWidgetItem(node, {QStringLiteral("Mark: %1").arg(r.mark)});
            new QTreeWidgetItem(node, {QStringLiteral("Correct: %1").arg(r.passCount)});
            new QTreeWidgetItem(node, {QStringLiteral("Incorrect: %1").arg(r.failCount)});
        }
        tree->expandAll();
        stack->addWidget(tree);
        stack->addWidget(empty);
        stack->setCurrentWidget(log.Empty() ? static_cast<QWidget*>(empty) : tree);
        layout->addLayout(stack);
        auto* close = new QPushButton(QStringLiteral("&Close"), this);
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(close);
        layout->addLayout(row);
    }
};

} // namespace

// Builds the toolbar, then six pages in a fixed order whose tab indices other code relies on:
// AddLatestForExport treats index 1 as Problems, and index 2 (Assignments) is hidden and empty.
TResultsForm::TResultsForm(results::TDMResults& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("ResultsForm"));
    setWindowTitle(QStringLiteral("Vexlon Professor's Database"));
    resize(820, 560);

    auto* layout = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto addTool = [&](const char* name, const char* text, const char* hint, QStyle::StandardPixmap icon, auto slot) {
        QAction* a = tools->addAction(style()->standardIcon(icon), QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, slot);
    };
    addTool("btnImport", "Import results", "Import results file from student version of Vexlon",
            QStyle::SP_DialogOpenButton, &TResultsForm::importDialog);
    addTool("btnExportExcel", "Export to Excel",
            "Export to an Excel workbook (.xlsx) that opens in any spreadsheet program", QStyle::SP_FileIcon,
            &TResultsForm::exportXlsxDialog);
    addTool("btnExportCsv", "Export to CSV", "Export to Comma Separated Value format", QStyle::SP_DialogSaveButton,
            &TResultsForm::exportCsvDialog);
    layout->addWidget(tools);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgcResults"));
    layout->addWidget(pages_);
    auto& students = data_.tblStudents();
    auto& tasks = data_.tblTasks();
    auto newPage = [&](const char* caption) {
        auto* page = new QWidget(pages_);
        new QVBoxLayout(page);
        pages_->addTab(page, QString::fromUtf8(caption));
        return page;
    };
    auto button = [&](QWidget* page, const char* name, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(text), page);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    QWidget* p0 = newPage("Students");
    // The Students and Problems grids edit their own tables and allow multiple selection; their
    // selections feed RefreshResultFilter.
    QTableView* upper0 = addGrid(p0, "grdStudents",
                                 new ClientTableModel(students,
                                                      {{"EMAIL"}, {"FIRSTNAME"}, {"LASTNAME"}, {"GRADE", "Grade"},
                                                       {"STUDENTID"}, {"USERNAME"}},
                                                      true, nullptr, nullptr, this),
                                 true);
    p0->layout()->addWidget(Bar(p0, QStringLiteral(" Problems performed by selected student:"),
                                button(p0, "btnAddLatest0", "&Add Latest For Export", &TResultsForm::AddLatestForExport)));
    // Lower grid with the results of the chosen students, read-only, looking up names and task
    // data; RefreshResultFilter sets its filter.
    addGrid(p0, "grdStudentResults",
            new ClientTableModel(data_.tblResults(), kStudentResultColumns, false, &students, &tasks, this), false);

    QWidget* p1 = newPage("Problems");
    QTableView* upper1 =
        addGrid(p1, "grdTasks", new ClientTableModel(tasks, {}, true, nullptr, nullptr, this), true);
    p1->layout()->addWidget(Bar(p1, QStringLiteral(" Students who worked on selected problem:"),
                                button(p1, "btnAddLatest1", "&Add Latest For Export", &TResultsForm::AddLatestForExport)));
    addGrid(p1, "grdTaskResults",
            new ClientTableModel(data_.tblResults(), kTaskResultColumns, false, &students, &tasks, this), false);

    newPage("Assignments");
    pages_->setTabVisible(2, false);

    QWidget* p3 = newPage("Results");
    // The Results page edits the results table itself, unlike the filtered lower grids.
    addGrid(p3, "grdResults", new ClientTableModel(data_.tblResults(), kResultColumns, true, &students, &tasks, this),
            true);

    QWidget* p4 = newPage("For Export");
    p4->layout()->addWidget(Bar(p4, QStringLiteral(" These results can be exported to Excel."),
                                button(p4, "btnClear", "&Clear", &TResultsForm::ClearExportList)));
    // For Export shows the temporary table that AddLatestForExport fills and that both exports
    // read; no lookup tables are passed.
    addGrid(p4, "grdExport", new ClientTableModel(data_.tblResultsTemp(), kListColumns, false, nullptr, nullptr, this),
            false);

    QWidget* p5 = newPage("Recycle Bin");
    p5->layout()->addWidget(Bar(p5, QStringLiteral(" Select records you want to restore and press the button:"),
                                button(p5, "btnRestore", "&Restore", &TResultsForm::RestoreSelected)));
    // Multiple selection serves Restore; the model is not editable, so Delete does nothing in this
    // grid.
    addGrid(p5, "grdDeleted", new ClientTableModel(data_.tblDeleted(), kListColumns, false, &students, &tasks, this),
            true);

    // Switching pages and changing an upper selection both recompute the lower grids' filters.
    connect(pages_, &QTabWidget::currentChanged, this, &TResultsForm::RefreshResultFilter);
    for (QTableView* upper : {upper0, upper1})
        connect(upper->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TResultsForm::RefreshResultFilter);
}

// Creates a row-selecting grid over a model, sizes its columns, wires header clicks to sorting and
// key presses to eventFilter, and records the grid for RefreshAll.
QTableView* TResultsForm::addGrid(QWidget* page, const char* name, ClientTableModel* model, bool multiSelect) {
    auto* grid = new QTableView(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsClickable(true);
    const int charWidth = grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < model->columnCount(); ++c)
        if (int chars = model->DisplayWidth(c); chars > 0) {
            const int title = grid->fontMetrics().horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            // Width is the larger of the display width (capped at 40 average characters) and the
            // header text, plus 16 pixels. Example: a width of 60 with 7-pixel characters gives
            // 40*7=280; beside a 90-pixel title that yields 296.
            grid->setColumnWidth(c, std::max(std::min(chars, 40) * charWidth, title) + 16);
        }
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, grid](int column) { sortClicked(grid, column); });
    grid->installEventFilter(this);
    page->layout()->addWidget(grid);
    grids_.push_back(grid);
    return grid;
}

// Finds a grid by the object name given in the constructor among this form's children.
QTableView* TResultsForm::Grid(const char* objectName) const {
    return findChild<QTableView*>(QString::fromLatin1(objectName));
}

void TResultsForm::sortClicked(QTableView* grid, int column) {
    // Only real table fields sort, so a click on a lookup column changes neither order nor mark.
    if (!ModelOf(grid)->SortByColumn(column)) return;
    // One marked column for the whole window.
    if (markedGrid_ && markedGrid_ != grid) ModelOf(markedGrid_)->SetMarkedColumn(-1);
    ModelOf(grid)->SetMarkedColumn(column);
    markedGrid_ = grid;
}

// Delete or Ctrl+Delete on any grid is always swallowed, but it deletes only when some column of
// row 0 is editable, which stands for an editable model. On an empty grid index(0, c) is invalid,
// flags report not editable, and nothing happens.
bool TResultsForm::eventFilter(QObject* watched, QEvent* event) {
    auto* grid = qobject_cast<QTableView*>(watched);
    if (grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool editable = ModelOf(grid)->flags(ModelOf(grid)->index(0, 0)) & Qt::ItemIsEditable;
        for (int c = 0; !editable && c < ModelOf(grid)->columnCount(); ++c)
            editable = ModelOf(grid)->flags(ModelOf(grid)->index(0, c)) & Qt::ItemIsEditable;
        if (key->matches(QKeySequence::Delete) || (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier)) {
            if (editable) DeleteSelected(grid);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Asks once, then copies results rows to the recycle bin in ascending order before any deletion.
// The copy happens only when the grid shows the results table itself.
void TResultsForm::DeleteSelected(QTableView* grid) {
    std::vector<size_t> rows = SelectedTableRows(grid);
    if (rows.empty()) return;
    if (!gui::AskYesNo(this, rows.size() == 1 ? QStringLiteral("Delete record?")
                                        : QStringLiteral("Delete all selected records?")))
        return;
    ClientTable& table = ModelOf(grid)->Table();
    const bool isResults = &table == &data_.tblResults();
    std::sort(rows.begin(), rows.end());
    for (size_t r : rows)
        if (isResults) data_.CopyResultToRecycleBin(r);
    // Deleting from the highest row down keeps the remaining numbers valid. Example: selected rows
    // 5 and 2 sort to 2, 5; deleting 5 first leaves row 2 on the same record.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) table.Delete(*it);
    grid->clearSelection();
    RefreshAll();
}

void TResultsForm::RefreshAll() {
    // Selections survive where the table kept its rows, so the lower grids
    // keep showing the chosen students and problems.
    for (QTableView* g : grids_) {
        ClientTableModel* model = ModelOf(g);
        const size_t count = model->Table().RecordCount();
        const std::vector<size_t> selected = SelectedTableRows(g);
        // Blocking signals stops the reset and reselection from triggering RefreshResultFilter
        // once per grid; it runs once at the end.
        const QSignalBlocker quiet(g->selectionModel());
        model->Refresh();
        // Reselects only when the record count is unchanged, taking equal row numbers to mean the
        // same records; after an import or deletion that changes the count, the grid's selection
        // is dropped.
        if (count != model->Table().RecordCount() || selected.empty()) continue;
        QItemSelection keep;
        for (int r = 0; r < model->rowCount(); ++r)
            if (std::find(selected.begin(), selected.end(), model->TableRow(r)) != selected.end())
                keep.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
        g->selectionModel()->select(keep, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    RefreshResultFilter();
}

// Each lower grid shows the results whose ID or TASKID is among the keys of the upper grid's
// selected rows. With nothing selected the key set is empty, so the lower grid is empty.
void TResultsForm::RefreshResultFilter() {
    auto keysOf = [](QTableView* upper, const char* field) {
        std::set<int32_t> keys;
        for (size_t r : SelectedTableRows(upper))
            if (auto k = ModelOf(upper)->Table().Int(r, field)) keys.insert(*k);
        return keys;
    };
    ModelOf(Grid("grdStudentResults"))->SetFilter("ID", keysOf(Grid("grdStudents"), "ID"));
    ModelOf(Grid("grdTaskResults"))->SetFilter("TASKID", keysOf(Grid("grdTasks"), "TASKID"));
}

// Loads each existing file in turn and merges it into the students, tasks, results and deleted
// tables, collecting what was new in one log. Missing files are skipped silently, and a file that
// throws is reported while the rest still import. Returns the log as text lines, after showing it
// in the log window when showLog is set.
QStringList TResultsForm::ImportFiles(const QStringList& files, bool showLog) {
    results::ImportLog log;
    for (const QString& file : files) {
        if (!QFileInfo::exists(file)) continue;
        try {
            data_.LoadPacketFile(file.toStdString());
            results::MergeResultPacket(data_.tblResultPacket(),
                                       {data_.tblStudents(), data_.tblTasks(), data_.tblResults(), data_.tblDeleted()},
                                       log);
        } catch (const std::exception& e) {
            gui::ShowMessage(this, Q(e.what()), gui::MessageKind::Error);
        }
    }
    RefreshAll();
    if (showLog) {
        TfrmImportLog window(log, this);
        window.exec();
    }
    QStringList lines;
    for (const auto& l : log.Lines()) lines << Q(l);
    return lines;
}

void TResultsForm::importDialog() {
    // The results directory as the options last set it.
    const QString start = Q(data_.Settings().resultsDirectory);
    QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Import results"), start,
                                                      QStringLiteral("Results Packet File (*.rep)"));
    if (!files.isEmpty()) ImportFiles(files);
}

void TResultsForm::AddLatestForExport() {
    // On the Problems page (index 1) the latest results come from the task results grid, on every
    // other page from the student results grid, and only from the rows that grid currently shows.
    QTableView* lower = Grid(pages_->currentIndex() == 1 ? "grdTaskResults" : "grdStudentResults");
    results::AddLatestForExport(data_.tblResults(), ModelOf(lower)->ShownRows(), data_.tblStudents(),
                                data_.tblTasks(), data_.tblResultsTemp());
    RefreshAll();
}

void TResultsForm::ClearExportList() {
    data_.tblResultsTemp().Rebuild();
    RefreshAll();
}

// Both exports lay out the For Export table as a score sheet and may throw; the dialogs below
// catch and show the error.
void TResultsForm::ExportCsv(const QString& path) {
    results::WriteScoreSheetCsv(path.toStdString(), results::LayOutScoreSheet(data_.tblResultsTemp()));
}

void TResultsForm::ExportXlsx(const QString& path) {
    results::WriteScoreSheetXlsx(path.toStdString(), results::LayOutScoreSheet(data_.tblResultsTemp()));
}

void TResultsForm::exportCsvDialog() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export "), {},
                                                QStringLiteral("Comma Separated Value (*.csv)"));
    if (path.isEmpty()) return;
    // A name typed without a suffix gets .csv; a name with any other suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    try {
        ExportCsv(path);
    } catch (const std::exception& e) {
        gui::ShowMessage(this, Q(e.what()), gui::MessageKind::Error);
    }
}

void TResultsForm::exportXlsxDialog() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export to Excel"), {},
                                                QStringLiteral("Excel Workbook (*.xlsx)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    try {
        ExportXlsx(path);
    } catch (const std::exception& e) {
        gui::ShowMessage(this, Q(e.what()), gui::MessageKind::Error);
        return;
    }
    // The workbook opens with the system's default handler only after a successful write.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TResultsForm::RestoreSelected() {
    QTableView* bin = Grid("grdDeleted");
    // Hands the selected bin rows to the results code for restoring into the results table, then
    // refreshes every grid.
    results::RestoreFromRecycleBin(data_.tblDeleted(), SelectedTableRows(bin), data_.tblResults());
    bin->clearSelection();
    RefreshAll();
}

void TResultsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts on the Students page with freshly refreshed grids.
    pages_->setCurrentIndex(0);
    RefreshAll();
}

void TResultsForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hiding the window, by Close or otherwise, saves the whole database; a failure is reported
    // over the parent widget.
    try {
        data_.SaveDatabase();
    } catch (const std::exception& e) {
        gui::ShowMessage(parentWidget(), Q(e.what()), gui::MessageKind::Error);
    }
}

} // namespace vexlon::app
