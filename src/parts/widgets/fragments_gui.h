#pragma once
// TFragmentsGUI: the window "Chemical Parts Database". The user's parts in a
// grid with a navigator, the selected part drawn on a small grid beside it,
// its description edited below, and "&Insert" when a part is being chosen.
#include "parts/moving_object_dm.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace vexlon::grid {
class TGramolGrid;
}

namespace vexlon::parts {

// The user table for a view, in name order: "Part Name" and "Description".
class TUserPartsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TUserPartsModel(const TMovingObjectDM& dm, QObject* parent = nullptr);
    // Reads the table again after a change.
    void Reload();
    // The table row shown in a view row, and back (-1 when there is none).
    int TableRow(int viewRow) const;
    int ViewRow(int tableRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TMovingObjectDM& dm_;
    std::vector<size_t> order_;
};

class TFragmentsGUI : public QDialog {
    Q_OBJECT
public:
    explicit TFragmentsGUI(TMovingObjectDM& dm, QWidget* parent = nullptr);

    // Shows the window without "&Insert".
    void Browse();
    // Shows the window with "&Insert"; the chosen part's name on OK.
    std::optional<QString> Choose();

    // After the table was changed elsewhere.
    void Reload();
    // Makes the user part of that name current; false when there is none.
    bool Locate(const QString& name);
    // The current user part's name; empty when the table is empty.
    QString CurrentName() const;

    QTableView* grdParts() const { return grid_; }
    grid::TGramolGrid* grdPreview() const { return preview_; }
    QLineEdit* edtDescr() const { return descr_; }
    QPushButton* btnInsert() const { return insert_; }
    QPushButton* btnClose() const { return close_; }
    // Navigator buttons: nbFirst, nbPrior, nbNext, nbLast, nbDelete, nbPost.
    QToolButton* NavButton(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const; // table row, -1 none
    void moveTo(int viewRow);
    void currentChanged();
    void showPreview();
    void postDescription();
    void deleteCurrent();
    void saveChanges();
    void updateNavigator();

    TMovingObjectDM& dm_;
    TUserPartsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    grid::TGramolGrid* preview_ = nullptr;
    QLineEdit* descr_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* close_ = nullptr;
    int shownRow_ = -1; // the table row whose description the edit shows
    bool descrEdited_ = false;
    bool choosing_ = false;
};

} // namespace vexlon::parts
