#pragma once
// The teacher's window on the results database: students, problems, results,
// the export list and the recycle bin, with import of packet files and the
// score sheet exports.
#include "results/client_table.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>

#include <set>
#include <vector>

class QTabWidget;
class QTableView;

namespace vexlon::results {
class TDMResults;
}

namespace vexlon::app {

// One column of a grid: a stored field or a derived one, with an optional
// title that replaces the field's display label.
struct GridColumn {
    const char* field;
    const char* title = nullptr;
};

// A ClientTable shown in a grid. Derived result columns (names, problem
// texts, start time) are looked up in the students and problems tables.
class ClientTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ClientTableModel(results::ClientTable& table, std::vector<GridColumn> columns, bool editable,
                     const results::ClientTable* students, const results::ClientTable* tasks,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    results::ClientTable& Table() { return table_; }
    // The table row shown in grid row `row`.
    size_t TableRow(int row) const { return rows_.at(static_cast<size_t>(row)); }
    // Table rows of the shown rows, in grid order.
    const std::vector<size_t>& ShownRows() const { return rows_; }
    // Shows only rows whose `field` is in `keys`; an empty field shows all.
    void SetFilter(std::string field, std::set<int32_t> keys);
    // Sorts by column `column` when it is a stored field; each further call on
    // the same column reverses. Returns false for a derived column.
    bool SortByColumn(int column);
    // The mark " ^" of the column clicked last, or -1 for none.
    void SetMarkedColumn(int column);
    // Rebuilds the shown rows after the table changed.
    void Refresh();
    QString CellText(size_t tableRow, const std::string& field) const;
    // The column's display width in characters (0: unknown).
    int DisplayWidth(int column) const;

private:
    results::ClientTable& table_;
    std::vector<GridColumn> columns_;
    bool editable_;
    const results::ClientTable* students_;
    const results::ClientTable* tasks_;
    std::vector<size_t> rows_;
    std::string filterField_;
    std::set<int32_t> filterKeys_;
    std::string sortField_;
    bool ascending_ = true;
    int marked_ = -1;
};

class TResultsForm : public QDialog {
    Q_OBJECT
public:
    explicit TResultsForm(results::TDMResults& data, QWidget* parent = nullptr);

    // Merges the packet files and shows the log (when `showLog`); returns the
    // log lines.
    QStringList ImportFiles(const QStringList& files, bool showLog = true);
    void AddLatestForExport();
    void ClearExportList();
    void ExportCsv(const QString& path);
    void ExportXlsx(const QString& path);
    void RestoreSelected();
    // Deletes the selected rows of the grid (results go to the recycle bin).
    void DeleteSelected(QTableView* grid);
    void RefreshResultFilter();
    void RefreshAll();

    QTabWidget* Pages() const { return pages_; }
    QTableView* Grid(const char* objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* addGrid(QWidget* page, const char* name, ClientTableModel* model, bool multiSelect);
    void importDialog();
    void exportCsvDialog();
    void exportXlsxDialog();
    void sortClicked(QTableView* grid, int column);

    results::TDMResults& data_;
    QTabWidget* pages_ = nullptr;
    std::vector<QTableView*> grids_;
    QTableView* markedGrid_ = nullptr;
};

} // namespace vexlon::app
