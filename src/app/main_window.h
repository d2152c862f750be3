#pragma once
// TGrAMolForm: the program's main window. For now it holds the structure
// editor page (answer grid, tool palette, colour box), the "&Answer" menu
// with its file dialogs, the "Mode" and "View" menus and the status bar.
#include "grid/widgets/atom_placing.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QDockWidget;
class QFileDialog;
class QLabel;
class QMenu;
class QTabWidget;

namespace vexlon::grid {
class TGramolGrid;
class TfrmTools;
}

namespace vexlon::app {

extern const char* const kTitle;
extern const char* const kAnswerFilter;

class TGrAMolForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TGrAMolForm(QWidget* parent = nullptr);

    grid::TGramolGrid* GraMolGrid1() const { return grid_; }
    grid::TfrmTools* frmTools() const { return tools_; }
    QMenu* AnswerMenu() const { return answerMenu_; }
    QMenu* GridPopupMenu() const { return gridPopup_; }
    QFileDialog* OpenAnswer() const { return openAnswer_; }
    QFileDialog* SaveAnswer() const { return saveAnswer_; }
    QComboBox* ColorBox() const { return colorBox_; }

    // Objects of the problem open for editing, when there is one.
    grid::TaskObjectHooks TaskObjects;

    // The menu commands.
    void ClearAnswer();
    void LoadAnswer(const QString& fileName);
    void SaveAnswerTo(const QString& fileName);
    void ShowStatus(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildEditorPage();
    void buildStatusBar();
    void showError(const QString& text);

    QTabWidget* pgctMain_ = nullptr;
    grid::TGramolGrid* grid_ = nullptr;
    grid::TfrmTools* tools_ = nullptr;
    QDockWidget* toolsDock_ = nullptr;
    QComboBox* colorBox_ = nullptr;
    QMenu* answerMenu_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    QAction* gridLines_ = nullptr;
    QFileDialog* openAnswer_ = nullptr;
    QFileDialog* saveAnswer_ = nullptr;
    QLabel* statusPanels_[4] = {};
};

} // namespace vexlon::app
