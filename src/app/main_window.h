#pragma once
// TGrAMolForm: the program's main window. A student opens a problem, reads
// its conditions on the page "Problem", draws the answer on the answer grid,
// has it analysed (the engine's explanation goes to the page "Errors", the
// mark to the status bar) and asks for hints until the problem is finished.
#include "app/film_view.h"
#include "app/task_adapter.h"
#include "app/test_thread.h"
#include "app/window_views.h"
#include "grid/widgets/atom_placing.h"
#include "music/window_music.h"
#include "storage/engine_state.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QDockWidget;
class QFileDialog;
class QLabel;
class QMenu;
class QToolBar;

namespace vexlon::grid {
class TGramolGrid;
class TfrmTools;
}
namespace vexlon::text {
class TfrmConditions;
}
namespace vexlon::results {
class TDMResults;
}
namespace vexlon::parts {
class TMovingObjectDM;
class TFragmentsGUI;
}
namespace vexlon::options {
class TfrmOptions;
class TfrmOptionsLook;
}
namespace vexlon::reference {
class TElementsData;
class TfrmPeriodicTable;
class TfrmConstants;
}

namespace vexlon::app {

class TObjList;
class TPageControl;
class TSpectrumMedia;
class TProblemEditing;
class TTextEditorPage;
class TPanePlacement;
class THelpWindow;
class TResultsForm;

extern const char* const kTitle;
extern const char* const kAnswerFilter;

// Messages of the window's commands.
inline constexpr const char* kNotInProgramFolder =
    "You can't open Task for analysis if it does not reside in the same directory as the application.";
inline constexpr const char* kOpenFailed =
    "There was an error opening this task. Please contact developer for assistance.";
inline constexpr const char* kAlreadySolved = "You have already solved this task. Please open another one.";
inline constexpr const char* kHintQuestion = "Each hint may cost you some mark points. Do you wish to get a hint?";
inline constexpr const char* kAnimatingStop = "Animating engine is now stopping. Please try to close program again.";

class TGrAMolForm : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder` holds the problems, the system library, the fonts and
    // the help; the engine keeps its working files there.
    explicit TGrAMolForm(const QString& programFolder, QWidget* parent = nullptr);
    ~TGrAMolForm() override;

    // Controls, for the program's own wiring and the tests.
    grid::TGramolGrid* GraMolGrid1() const { return grid_; }
    grid::TfrmTools* frmTools() const { return tools_; }
    text::TfrmConditions* frmCondit() const { return frmCondit_; }
    text::TfrmConditions* frmErrors() const { return frmErrors_; }
    TPageControl* pgctMain() const { return pgctMain_; }
    TErrorLogList* ErrorLogList() const { return errorLog_; }
    QWidget* LeftEditPanel() const { return leftEditPanel_; }
    QComboBox* cmbTemp() const { return cmbTemp_; }
    QComboBox* ColorBox() const { return colorBox_; }
    reference::TfrmPeriodicTable* frmPeriodicTable() const { return periodic_; }
    reference::TfrmConstants* frmConstants() const { return constants_; }
    QWidget* pagePeriodic() const { return pagePeriodic_; }
    QWidget* pageConstants() const { return pageConstants_; }
    QMenu* AnswerMenu() const { return answerMenu_; }
    QMenu* ModeMenu() const { return modeMenu_; }
    QMenu* GridPopupMenu() const { return gridPopup_; }
    QFileDialog* OpenDialog1() const { return openDialog_; }
    QFileDialog* OpenAnswer() const { return openAnswer_; }
    QFileDialog* SaveAnswer() const { return saveAnswer_; }
    options::TfrmOptions* frmOptions() const { return options_; }
    options::TfrmOptionsLook* frmOptionsLook() const { return look_; }
    TPanePlacement* PanePlacement() const { return panePlacement_; }
    // Actions by object name (btnOpen, btnAnalyze, ...; menu items by caption).
    QAction* Action(const QString& name) const;
    QString PanelText(int panel) const;
    THelpWindow* HelpWindow() const;

    storage::EngineState& Engine() { return state_; }
    // The film player; the object list's preview plays through it.
    TFilmView& Films() { return *films_; }
    music::TGramolMusicIntf& Music() { return music_->Intf(); }
    TTaskAdapter& Adapter() { return *adapter_; }
    TTestThread& Runner() { return *runner_; }
    QString ProgramFolder() const { return programFolder_; }
    QString TaskFileName() const { return taskFileName_; }
    bool ProblemOpen() const { return problemOpen_; }

    // Where the result of every run goes; none records nothing.
    // Also makes the Professor's Database window for these results.
    void SetResults(results::TDMResults* results);
    // The Professor's Database window, when there are results.
    TResultsForm* ResultsForm() const { return resultsForm_; }
    // Results: the Professor's Database window, modally.
    void ShowResults();
    // The parts database behind "Parts", "Add To Database" and the ring
    // buttons; makes its window. None turns those off.
    void SetParts(parts::TMovingObjectDM* parts);
    parts::TFragmentsGUI* FragmentsForm() const { return fragments_; }

    // Objects of the problem open for editing, when there is one.
    grid::TaskObjectHooks TaskObjects;

    // Editing: the object list, the "Text Editor" page and the commands.
    TObjList* frmObjList() const { return objList_; }
    TTextEditorPage* pageTxtEditor() const { return textPage_; }
    QWidget* pageProblem() const { return pageProblem_; }
    TProblemEditing& Editing() { return *editing_; }
    // Opens `fileName` for editing (Open for Editing, New); false when the
    // problem open now was kept.
    bool BeginEditing(const QString& fileName);

    // The commands.
    void OpenCommand();
    // Opens `fileName` for solving as if it had been chosen in the open
    // dialog; false when it was refused or did not open.
    bool OpenTask(const QString& fileName);
    void Analyze(bool hint = false);
    void Hint();
    void ClearAnswer();
    void CloseProblem();
    void LoadAnswer(const QString& fileName);
    void SaveAnswerTo(const QString& fileName);
    void LoadAnswerCommand();
    void SaveAnswerCommand();
    void ShowAbout();
    // Options "General..." and "Look...": the settings take effect on OK.
    void ShowOptions();
    void ShowLook();
    void ShowHelp();
    void ShowStatus(const QString& text);
    // Error log item clicked: "Select Bond" and the grid cursor to the cell.
    void GoToCell(int column, int row);

signals:
    // After the result of a run went to the results data.
    void ResultRecorded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildEditorPage();
    void buildPanes();
    void buildReferencePages();
    void pickElement();
    void buildLeftPanel();
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void buildEditing();
    void wireAdapter(bool on);
    void modeSwitch(bool open);
    void placePanes();
    // The object list's film preview: the film plays into the conditions
    // pane on the "Problem" page, which goes away again afterwards.
    void previewFilm(const QString& task, const QString& film);
    void buildOptions();
    void applyTextLook();
    void paneChanged(int page);
    void recordResult();
    bool confirmLeaving();
    void showError(const QString& text);
    QString answerFolder() const;
    void rememberAnswerFolder(const QString& fileName);
    int pageIndex(QWidget* page) const;

    QString programFolder_;
    storage::EngineState state_;
    std::unique_ptr<TTaskAdapter> adapter_;
    std::unique_ptr<TTestThread> runner_;
    results::TDMResults* results_ = nullptr;
    TResultsForm* resultsForm_ = nullptr;
    parts::TMovingObjectDM* parts_ = nullptr;
    parts::TFragmentsGUI* fragments_ = nullptr;

    QString taskFileName_;
    bool solving_ = false;
    bool problemOpen_ = false;
    bool resultRecorded_ = false;

    TPageControl* pgctMain_ = nullptr;
    QWidget* pageStrEditor_ = nullptr;
    QWidget* pageProblem_ = nullptr;
    QWidget* pageErrors_ = nullptr;
    QWidget* pageConstants_ = nullptr;
    QWidget* pagePeriodic_ = nullptr;
    std::unique_ptr<reference::TElementsData> elementsData_;
    reference::TfrmPeriodicTable* periodic_ = nullptr;
    reference::TfrmConstants* constants_ = nullptr;
    QWidget* MainPanel_ = nullptr;
    QLabel* noProblemLabel_ = nullptr;
    grid::TGramolGrid* grid_ = nullptr;
    grid::TfrmTools* tools_ = nullptr;
    QDockWidget* toolsDock_ = nullptr;
    QComboBox* colorBox_ = nullptr;
    text::TfrmConditions* frmCondit_ = nullptr;
    text::TfrmConditions* frmErrors_ = nullptr;
    QWidget* leftEditPanel_ = nullptr;
    QWidget* logPanel_ = nullptr;
    QWidget* pnlAnimSpeed_ = nullptr;
    TErrorLogList* errorLog_ = nullptr;
    QComboBox* cmbTemp_ = nullptr;
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* answerToolBar_ = nullptr;
    QMenu* answerMenu_ = nullptr;
    QMenu* modeMenu_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    QAction* gridLines_ = nullptr;
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* openAnswer_ = nullptr;
    QFileDialog* saveAnswer_ = nullptr;
    QLabel* statusPanels_[StatusPanels::kPanelCount] = {};
    TObjList* objList_ = nullptr;
    TTextEditorPage* textPage_ = nullptr;
    TProblemEditing* editing_ = nullptr;
    QPointer<THelpWindow> help_;
    options::TfrmOptions* options_ = nullptr;
    options::TfrmOptionsLook* look_ = nullptr;
    TPanePlacement* panePlacement_ = nullptr;

    StatusPanels statusView_;
    std::unique_ptr<AnswerGridView> gridView_;
    std::unique_ptr<WindowPrompts> prompts_;
    std::unique_ptr<StatusMedia> media_;
    std::unique_ptr<TFilmView> films_;
    std::unique_ptr<music::WindowMusic> music_;
    std::unique_ptr<TSpectrumMedia> spectra_;
    QString lastAnswerFolder_;
};

} // namespace vexlon::app
