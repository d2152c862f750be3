#pragma once
// The "Periodic Table" and "Constants" pages: the element table as buttons
// with one element's properties at a time, and the constants as a list.
#include "reference/elements_data.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vexlon::reference {

class TfrmPeriodicTable : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPeriodicTable(QWidget* parent = nullptr);

    // Binds the frame to the data (nothing happens for the one already
    // bound), fills the lists and hints and shows hydrogen.
    void AttachData(const TElementsData* data);
    // Makes the element with that symbol current (exact match); false when
    // there is none.
    bool ShowElement(const QString& symbol);
    // A click on an element button: shows the element it carries and calls
    // OnElementClick with the button.
    void ElementClicked(QAbstractButton* button);

    // Set by the window while the table serves as the atom picker.
    std::function<void(QAbstractButton*)> OnElementClick;

    QPushButton* btnMainSymbol() const { return btnMainSymbol_; }
    QLabel* lblTitle() const { return lblTitle_; }
    QLabel* lblType() const { return lblType_; }
    QComboBox* cmbSymbol() const { return cmbSymbol_; }
    QComboBox* cmbName() const { return cmbName_; }
    const std::vector<QPushButton*>& ElementButtons() const { return buttons_; }
    // The button captioned with that symbol, null when there is none.
    QPushButton* ElementButton(const QString& symbol) const;
    // The value label of a field ("ATOMWEIGHT", "ATOMNUMBER", "OXIDE", "CRYSTALS").
    QLabel* ValueLabel(const QString& field) const;
    const ElementRecord* Current() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Arrow keys move between the element buttons as they lie on the table;
    // Enter picks the focused one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTable(QWidget* holder);
    // The button next to `from` in a direction on the table, or null.
    QPushButton* neighbour(QPushButton* from, int dRow, int dCol) const;
    QWidget* buildPanel(const std::vector<std::pair<QString, QString>>& rows, const QString& sentenceField);
    void showCurrent();

    const TElementsData* data_ = nullptr;
    const ElementRecord* current_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::map<QString, QLabel*> values_;
    QPushButton* btnMainSymbol_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblType_ = nullptr;
    QComboBox* cmbSymbol_ = nullptr;
    QComboBox* cmbName_ = nullptr;
    bool filling_ = false;
};

// cdsConst for a view: the columns NAME ("Constant") and VALUE ("Value").
class TConstantsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TConstantsModel(const ConstantsTable& table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ConstantsTable& table_;
};

// The "Constants" page: a read-only grid over the constants.
class TfrmConstants : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConstants(const ConstantsTable& table, QWidget* parent = nullptr);
    QTableView* Grid() const { return grid_; }

private:
    QTableView* grid_ = nullptr;
};

}  // namespace vexlon::reference
