/*
 * Builds and drives the program's main window: a tab control whose first page holds the answer or
 * structure grid with a dockable tool palette. The other tabs are the problem and errors panes, a
 * text editor page, and the constants and periodic-table pages, with a left dock holding the
 * object list, error log and animation speed. The constructor creates the shared task state, the
 * adapter that routes engine output into panes, status bar, grid and media, and the runner that
 * opens and analyses problems. Every command is a named QAction, found again by object name, so
 * menus, tool bars and modeSwitch all refer to the same action by string. modeSwitch sets which
 * controls are shown and enabled for three states: nothing open, solving (OpenTask) and editing
 * (BeginEditing); CloseProblem returns to the first, and recordResult keeps a solving run's mark
 * once.
 */
#include "app/main_window.h"

#include "app/about_form.h"
#include "app/help_window.h"
#include "app/obj_list.h"
#include "app/problem_editing.h"
#include "app/text_editor_page.h"
#include "app/page_tabs.h"
#include "app/spectrum_media.h"
#include "app/pane_placement.h"
#include "app/results_form.h"
#include "app/shift_database_dialog.h"
#include "parts/widgets/fragments_gui.h"
#include "parts/widgets/parts_commands.h"
#include "reference/elements_data.h"
#include "reference/widgets/periodic_table.h"
#include "results/dm_results.h"
#include "text/widgets/conditions_frame.h"
#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/node_pictures.h"
#include "grid/widgets/tools_frame.h"
#include "storage/errors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlon::app {

// Base of every window title set here: BeginEditing and OpenTask append the file name, and
// CloseProblem puts back this text alone.
const char* const kTitle = "VeXlon 1.0";
// Shared by the load and save answer dialogs, so both show the same answer files and the same
// catch-all filter.
const char* const kAnswerFilter = "Vexlon Answer File (*.stu);;All Files (*.*)";

using grid::TfrmTools;
using grid::TGramolGrid;

namespace {
// The dialogs are made once, owned by parent, and reused by each command. An open dialog accepts
// only existing files and a save dialog any name; the suffix is added when the user types a name
// without one.
QFileDialog* fileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter, const QString& suffix) {
    auto* d = new QFileDialog(parent);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setNameFilter(filter);
    d->setDefaultSuffix(suffix);
    return d;
}

// Folders compared as the program compares them: absolute, upper case.
QString folderKey(const QString& folder) {
    // A folder that exists is resolved through links by canonicalFilePath; for one that does not,
    // canonicalFilePath would be empty, so a cleaned absolute path is used instead. Upper-casing
    // makes C:/Vex/Tasks and c:/vex/tasks give the same key.
    QFileInfo info(folder);
    QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return path.toUpper();
}

// Keys in the application's default QSettings: the geometry is read in the constructor and written
// on close, and the answer folder is written after each answer load or save that succeeds.
const char* const kSettingsGeometry = "MainWindow/Geometry";
const char* const kSettingsAnswerFolder = "MainWindow/AnswerFolder";
} // namespace

// state_ is built from programFolder_ in the initializer list, so this relies on programFolder_
// being declared before state_; the folder is made absolute before the state sees it.
TGrAMolForm::TGrAMolForm(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(QDir(programFolder).absolutePath()),
      state_(programFolder_.toStdString()) {
    setObjectName(QStringLiteral("GrAMolForm"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setMinimumSize(686, 450);
    resize(1000, 720);

    // The order matters: the adapter is made from the state's home and becomes its sink before the
    // runner takes both. The runner is given a way to enable or disable the whole window.
    adapter_ = std::make_unique<TTaskAdapter>(state_.home);
    state_.sink = adapter_.get();
    adapter_->Attach(state_);
    runner_ = std::make_unique<TTestThread>(state_, *adapter_);
    runner_->SetMainWindowEnabled = [this](bool on) { setEnabled(on); };

    // Each build step uses what the earlier ones made: buildPanes adds tabs to pgctMain_ from
    // buildEditorPage, and buildMenus and buildToolBars look up the actions from buildActions.
    // buildEditing inserts its page after pageStrEditor_ and its menu before answerMenu_.
    buildEditorPage();
    buildPanes();
    buildReferencePages();
    buildLeftPanel();
    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    buildEditing();

    // Problem files open from the program folder by default; OpenTask refuses any other folder
    // anyway.
    openDialog_ = fileDialog(this, QFileDialog::AcceptOpen, QStringLiteral("Vexlon problem (*.str)"), QStringLiteral("str"));
    openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog_->setDirectory(programFolder_);
    openAnswer_ = fileDialog(this, QFileDialog::AcceptOpen, QString::fromLatin1(kAnswerFilter), QStringLiteral("stu"));
    openAnswer_->setObjectName(QStringLiteral("OpenAnswer"));
    saveAnswer_ = fileDialog(this, QFileDialog::AcceptSave, QString::fromLatin1(kAnswerFilter), QStringLiteral("stu"));
    saveAnswer_->setObjectName(QStringLiteral("SaveAnswer"));
    // The stored folder may be empty or no longer exist; answerFolder checks it before each use.
    lastAnswerFolder_ = QSettings().value(QString::fromLatin1(kSettingsAnswerFolder)).toString();

    // The palette is tied to the grid before any atom is chosen; an empty name leaves no current
    // atom.
    tools_->SetGramolGrid(grid_);
    tools_->SetCurrentAtom(QString());

    // These views wrap grid_ and statusView_, so they can only be made after buildEditorPage and
    // buildStatusBar.
    gridView_ = std::make_unique<AnswerGridView>(*grid_);
    prompts_ = std::make_unique<WindowPrompts>(this);
    media_ = std::make_unique<StatusMedia>(statusView_);
    films_ = std::make_unique<TFilmView>(state_, *adapter_);
    // A film keeps the window usable (the engine has disabled it): pages
    // can be changed, and the engine's commands wait until it ends.
    media_->OnPlayFilm = [this](const ShownRecord& record, long offset) {
        // The window's earlier enabled state is restored after the film, so a window the engine
        // had switched off is switched off again.
        const bool enabled = isEnabled();
        setEnabled(true);
        films_->PlayFilm(record, offset);
        setEnabled(enabled);
    };
    music_ = std::make_unique<music::WindowMusic>();
    // Messages from the music player go to the wide message panel 0.
    music_->Intf().OnMessage = [this](const std::string& text) { statusView_.SetPanelText(0, text); };
    media_->OnPlayMusic = [this](const ShownRecord& record) {
        // A melody from the system library is read from LibMusic, any other from the problem's own
        // TaskData. An empty string back means it played; anything else is shown in the status
        // bar.
        storage::BlockFile& file = record.systemLibrary ? state_.LibMusic : state_.TaskData;
        const std::string problem = music_->Intf().PlayMelody(file, record.block);
        if (!problem.empty()) statusView_.SetPanelText(0, "The melody \"" + record.name + "\" cannot be played: " + problem);
    };
    // Spectra need the runner's graph and the tab control, so they are made after both exist.
    spectra_ = std::make_unique<TSpectrumMedia>(state_, runner_->Graph(), *pgctMain_);
    media_->OnShowSpectrum = [this](const ShownRecord& record) { spectra_->ShowSpectrum(record); };
    state_.InformUser = [this](const std::string& text) { prompts_->Inform(text); };
    // The adapter gets its outputs before ShowMark so the mark has somewhere to be shown.
    wireAdapter(true);
    adapter_->ShowMark();

    // On a first run the stored value is empty, restoreGeometry fails, and the 1000x720 size set
    // above stays.
    restoreGeometry(QSettings().value(QString::fromLatin1(kSettingsGeometry)).toByteArray());
    buildOptions();
    // The window always starts with no problem open.
    modeSwitch(false);
}

// Every pointer the adapter and state hold into this window is cleared before its members and
// child widgets are destroyed, so later engine output reaches no deleted pane or view.
TGrAMolForm::~TGrAMolForm() {
    wireAdapter(false);
    state_.InformUser = nullptr;
}

// With true, the adapter receives the window's panes, status bar, error log, prompts and media;
// with false, all of them become null. One gridView_ serves as mask grid, engine grid and the
// state's AnswerGrid. OpenTask calls this again with true before each run.
void TGrAMolForm::wireAdapter(bool on) {
    adapter_->SetConditionsPane(on ? frmCondit_ : nullptr);
    adapter_->SetErrorsPane(on ? frmErrors_ : nullptr);
    adapter_->SetStatusBar(on ? &statusView_ : nullptr);
    adapter_->SetErrorLog(on ? errorLog_ : nullptr);
    adapter_->SetMaskGrid(on ? gridView_.get() : nullptr);
    adapter_->SetEngineGrid(on ? gridView_.get() : nullptr);
    adapter_->SetPrompts(on ? prompts_.get() : nullptr);
    adapter_->SetMedia(on ? media_.get() : nullptr);
    state_.AnswerGrid = on ? static_cast<storage::EngineGrid*>(gridView_.get()) : nullptr;
}

// ---- Layout -------------------------------------------------------------

void TGrAMolForm::buildEditorPage() {
    // The tab control is the central widget; every page below is added to it, and tab 0 is always
    // the editor page.
    pgctMain_ = new TPageControl(this);
    pgctMain_->setObjectName(QStringLiteral("pgctMain"));
    setCentralWidget(pgctMain_);

    // The page is a window of its own so that the palette docks and floats in it.
    auto* page = new QMainWindow();
    page->setObjectName(QStringLiteral("pageStrEditor"));
    // Qt::Widget makes the inner main window an ordinary child instead of a top-level window, so
    // it can sit in a tab and still hold dock widgets.
    page->setWindowFlags(Qt::Widget);
    pageStrEditor_ = page;
    auto* holder = new QWidget(page);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Shown in place of MainPanel_ while nothing is open; modeSwitch shows exactly one of the two.
    noProblemLabel_ = new QLabel(
        QStringLiteral("<p style='font-size:15px'>No problem is open.</p>"
                       "<p>Choose <b>File &rarr; Open...</b> (F3) or the <b>Open</b> button to open a problem.<br>"
                       "<b>Help &rarr; Quick Start...</b> shows how to solve one.</p>"
                       "<p>To write problems: <b>File &rarr; New...</b> makes a new one, <b>Edit</b> (Ctrl+F3) opens "
                       "one for editing.</p>"),
        holder);
    noProblemLabel_->setObjectName(QStringLiteral("NoProblemLabel"));
    noProblemLabel_->setAlignment(Qt::AlignCenter);
    holderLayout->addWidget(noProblemLabel_);

    MainPanel_ = new QWidget(holder);
    MainPanel_->setObjectName(QStringLiteral("MainPanel"));
    auto* layout = new QVBoxLayout(MainPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(4, 2, 4, 0);
    // The colour box used while solving; while editing, modeSwitch hides it and gives the grid the
    // object list's box instead.
    colorBox_ = new QComboBox(MainPanel_);
    colorBox_->setObjectName(QStringLiteral("cmbColor"));
    colorBox_->setToolTip(QStringLiteral("Color"));
    colorBox_->setMinimumWidth(150);
    top->addWidget(colorBox_);
    top->addStretch(1);
    layout->addLayout(top);

    grid_ = new TGramolGrid(MainPanel_);
    grid_->setObjectName(QStringLiteral("GraMolGrid1"));
    // The grid has a fixed 120 by 120 cells.
    grid_->SetColCount(120);
    grid_->SetRowCount(120);
    grid_->SetImageList(&grid::DefaultNodeImages());
    grid_->SetColorBox(colorBox_);
    // The box starts out showing the colour of the top-left cell.
    grid_->Model().ShowColorInBox(grid_->Model().GetCellColor(0, 0));
    // The pane placement wraps the grid and can put panes beside it; placePanes uses it after each
    // mode switch.
    panePlacement_ = new TPanePlacement(pgctMain_, grid_, MainPanel_);
    layout->addWidget(panePlacement_->Widget(), 1);
    holderLayout->addWidget(MainPanel_, 1);
    page->setCentralWidget(holder);

    // Made without a parent; setWidget below reparents it into the dock.
    tools_ = new TfrmTools();
    toolsDock_ = new QDockWidget(QStringLiteral("Tools"), page);
    toolsDock_->setObjectName(QStringLiteral("ToolsDock"));
    toolsDock_->setWidget(tools_);
    // The palette is narrow: a slim title of its own instead of a cut caption.
    auto* title = new QLabel(QStringLiteral("Tools"), toolsDock_);
    // The label becomes the dock's title bar, so the dock is dragged and double-clicked through
    // it.
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; padding: 2px; background: palette(mid);"));
    title->setToolTip(QStringLiteral("Drag to move the palette; double-click to float or dock it"));
    toolsDock_->setTitleBarWidget(title);
    toolsDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                            QDockWidget::DockWidgetClosable);
    // The palette may dock only at the sides of the editor page, starting on the left.
    toolsDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    page->addDockWidget(Qt::LeftDockWidgetArea, toolsDock_);

    pgctMain_->addTab(page, QStringLiteral("Structure Editor"));

    // Releasing the mouse brings the palette in line with the grid, and a click places the
    // palette's current atom. A custom-atom request from the palette opens the periodic table
    // through pickElement.
    connect(grid_, &TGramolGrid::MouseReleased, this, [this](Qt::MouseButton) { tools_->SyncWithGrid(); });
    connect(grid_, &TGramolGrid::Clicked, this, [this] { grid::PlaceCurrentAtom(this, *grid_, *tools_, TaskObjects); });
    connect(grid_, &TGramolGrid::StatusMessage, this, &TGrAMolForm::ShowStatus);
    connect(tools_, &TfrmTools::CustomAtomRequested, this, &TGrAMolForm::pickElement);

    gridPopup_ = new QMenu(this);
    gridPopup_->setObjectName(QStringLiteral("GridPopupMenu"));
    // Each popup entry gets a caption, an optional shortcut and a slot; an empty key sequence
    // leaves the entry without a shortcut.
    auto add = [&](const QString& caption, const QKeySequence& key, auto slot) {
        QAction* a = gridPopup_->addAction(caption);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), [this] { grid_->CommandDelete(); });
    add(QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { grid_->CommandCut(); });
    add(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { grid_->CommandCopy(); });
    add(QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { grid_->CommandPaste(); });
    // The entry does nothing without a parts database, and it stays disabled until SetParts gives
    // one.
    QAction* addToDb = add(QStringLiteral("Add To Database"), QKeySequence(), [this] {
        if (parts_) parts::AddToDatabase(this, *grid_, *parts_, *fragments_);
    });
    addToDb->setObjectName(QStringLiteral("miAddToDatabase"));
    addToDb->setEnabled(false); // with the parts database (SetParts)
    grid_->SetPopupMenu(gridPopup_);

    // Looking at a page stops a playing film.
    connect(pgctMain_, &QTabWidget::currentChanged, this, [this](int) { adapter_->Animating = false; });
}

void TGrAMolForm::buildPanes() {
    // Each pane page is one tab holding a single conditions pane with no margins; the pane pointer
    // is stored through the reference.
    auto makePage = [this](const char* name, const char* caption, text::TfrmConditions*& pane, const char* paneName) {
        auto* page = new QWidget();
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new text::TfrmConditions(page);
        pane->setObjectName(QString::fromLatin1(paneName));
        layout->addWidget(pane);
        pgctMain_->addTab(page, QString::fromLatin1(caption));
        return page;
    };
    pageProblem_ = makePage("pageProblem", "Problem", frmCondit_, "frmCondit");
    pageErrors_ = makePage("pageErrors", "Errors", frmErrors_, "frmErrors");

    // Tab indexes are looked up on each signal because buildEditing inserts a tab before these and
    // modeSwitch hides some, so an index taken now would drift. A change in a pane highlights its
    // tab, and moving the mouse over the pane clears the tab's tag.
    auto watch = [this](text::TfrmConditions* pane, QWidget* page) {
        text::TGridAndTextObject* object = pane->GridAndTextObject1();
        connect(object, &text::TGridAndTextObject::OnChange, this, [this, page] { paneChanged(pageIndex(page)); });
        connect(object, &text::TGridAndTextObject::OnMouseMoving, this,
                [this, page] { pgctMain_->Tabs()->SetTag(pageIndex(page), 0); });
    };
    watch(frmCondit_, pageProblem_);
    watch(frmErrors_, pageErrors_);
    // A tab's highlight is passed on to the pane it holds, so the tab and the pane light up
    // together.
    pgctMain_->Tabs()->OnPaneHighlight = [this](int index, bool on) {
        QWidget* page = pgctMain_->widget(index);
        if (page == pageProblem_) frmCondit_->Highlight(on);
        if (page == pageErrors_) frmErrors_->Highlight(on);
    };
}

void TGrAMolForm::buildReferencePages() {
    // One elements data set, owned by the window, feeds both the constants page and the periodic
    // table.
    elementsData_ = std::make_unique<reference::TElementsData>();
    constants_ = new reference::TfrmConstants(elementsData_->cdsConst());
    pageConstants_ = constants_;
    pageConstants_->setObjectName(QStringLiteral("pageConstants"));
    pgctMain_->addTab(pageConstants_, QStringLiteral("Constants"));

    // The table is wrapped in a scroll area so it stays reachable when the window is small.
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("pagePeriodic"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    periodic_ = new reference::TfrmPeriodicTable();
    scroll->setWidget(periodic_);
    pagePeriodic_ = scroll;
    pgctMain_->addTab(pagePeriodic_, QStringLiteral("Periodic Table"));
    periodic_->AttachData(elementsData_.get());

    // Leaving the table other than by a pick turns it back into a browser
    // and gives up the palette's custom-atom tool.
    connect(pgctMain_, &QTabWidget::currentChanged, this, [this](int) {
        // The data is attached again on every tab change. A set OnElementClick means a pick
        // started by pickElement is still pending.
        periodic_->AttachData(elementsData_.get());
        if (periodic_->OnElementClick && pgctMain_->currentWidget() != pagePeriodic_) {
            periodic_->OnElementClick = nullptr;
            tools_->Press(QStringLiteral("ToolsSelectObject"));
        }
    });
}

// Called when the palette asks for a custom atom: it shows the periodic table and arms a one-shot
// click handler. The handler clears itself before switching back, so the tab-change handler in
// buildReferencePages sees no pending pick and does not press the select tool. The clicked symbol
// then becomes the palette's custom atom.
void TGrAMolForm::pickElement() {
    periodic_->AttachData(elementsData_.get());
    pgctMain_->setCurrentWidget(pagePeriodic_);
    periodic_->OnElementClick = [this](QAbstractButton*) {
        periodic_->OnElementClick = nullptr;
        pgctMain_->setCurrentWidget(pageStrEditor_);
        tools_->SetCustomAtom(periodic_->btnMainSymbol()->text());
    };
}

// With no features and an empty title widget, the left dock cannot be moved, floated or closed,
// and shows no caption.
void TGrAMolForm::buildLeftPanel() {
    auto* dock = new QDockWidget(QStringLiteral("Error Log"), this);
    dock->setObjectName(QStringLiteral("LeftEditDock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    leftEditPanel_ = dock;
    auto* panel = new QWidget(dock);
    panel->setObjectName(QStringLiteral("LeftEditPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);

    // The object list above the error log, with a splitter between.
    auto* split = new QSplitter(Qt::Vertical, panel);
    // The object list and the error log share the panel height through a splitter.
    split->setObjectName(QStringLiteral("splitObjList"));
    objList_ = new TObjList(split);
    split->addWidget(objList_);
    logPanel_ = new QWidget(split);
    logPanel_->setObjectName(QStringLiteral("LogPanel"));
    auto* logLayout = new QVBoxLayout(logPanel_);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(new QLabel(QStringLiteral("Error Log:"), logPanel_));
    errorLog_ = new TErrorLogList(logPanel_);
    // Clicking an entry in the log moves the grid cursor to that entry's cell through GoToCell.
    errorLog_->Panel = logPanel_;
    errorLog_->OnCellClicked = [this](int column, int row) { GoToCell(column, row); };
    logLayout->addWidget(errorLog_, 1);
    split->addWidget(logPanel_);
    // The list gets three parts of the height for each one part the log gets.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    pnlAnimSpeed_ = new QWidget(panel);
    pnlAnimSpeed_->setObjectName(QStringLiteral("pnlAnimSpeed"));
    auto* speedLayout = new QHBoxLayout(pnlAnimSpeed_);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    speedLayout->addWidget(new QLabel(QStringLiteral("Animation:"), pnlAnimSpeed_));
    cmbTemp_ = new QComboBox(pnlAnimSpeed_);
    cmbTemp_->setObjectName(QStringLiteral("cmbTemp"));
    // Each entry stores a delay factor as item data: 0.25 is "+4x" and 4 is "-4x", so a smaller
    // value is faster and 0 is fastest.
    const std::pair<const char*, double> speeds[] = {{"Fastest", 0},  {"+16x", 0.0625}, {"+4x", 0.25},  {"Normal", 1},
                                                     {"-4x", 4},      {"-16x", 16},     {"Slowest", 64}};
    for (const auto& [caption, factor] : speeds) cmbTemp_->addItem(QString::fromLatin1(caption), factor);
    cmbTemp_->setCurrentIndex(3);
    // The index was set before this connect, so startup does not write AnimationSpeed. The adapter
    // keeps its own starting value until the user picks an entry.
    connect(cmbTemp_, &QComboBox::currentIndexChanged, this,
            [this](int index) { adapter_->AnimationSpeed = cmbTemp_->itemData(index).toDouble(); });
    speedLayout->addWidget(cmbTemp_, 1);
    layout->addWidget(pnlAnimSpeed_);

    panel->setMinimumWidth(180);
    dock->setWidget(panel);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

// Only the form made for the results is deleted and replaced; the results object itself is not
// deleted here. A null argument leaves no form and turns off the Results button.
void TGrAMolForm::SetResults(results::TDMResults* results) {
    results_ = results;
    delete resultsForm_;
    resultsForm_ = results ? new TResultsForm(*results, this) : nullptr;
    Action(QStringLiteral("btnResults"))->setEnabled(results != nullptr);
}

// Does nothing until SetResults has made a form.
void TGrAMolForm::ShowResults() {
    if (resultsForm_) resultsForm_->exec();
}

// The fragments window is rebuilt for the new database or removed with it. The palette's part
// loader falls back to ring templates and is replaced by the database loader only when a database
// is given. Like modeSwitch, the Parts button needs both an open problem and a database.
void TGrAMolForm::SetParts(parts::TMovingObjectDM* parts) {
    parts_ = parts;
    delete fragments_;
    fragments_ = parts ? new parts::TFragmentsGUI(*parts, this) : nullptr;
    tools_->PartLoader = grid::RingTemplate;
    if (parts) tools_->PartLoader = [parts](const std::string& name) { return parts->LoadPart(name); };
    Action(QStringLiteral("miAddToDatabase"))->setEnabled(parts != nullptr);
    Action(QStringLiteral("btnFragments"))->setEnabled(problemOpen_ && parts);
}

// findChild searches recursively, so this also finds miAddToDatabase inside the grid popup menu.
// It returns null for a name no action has.
QAction* TGrAMolForm::Action(const QString& name) const { return findChild<QAction*>(name); }

// Stays null until ShowHelp first creates the help window.
THelpWindow* TGrAMolForm::HelpWindow() const { return help_.data(); }

// Actions are built from one table: the object name is how menus, tool bars and modeSwitch find
// each action later.
void TGrAMolForm::buildActions() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
        std::function<void()> run;
        const char* hint = nullptr;
    };
    // Gives a slot that presses the named palette tool, so a menu entry acts like clicking that
    // tool.
    auto press = [this](const char* button) { return [this, button] { tools_->Press(QString::fromLatin1(button)); }; };
    // Entries with an empty run have no command yet and come out disabled.
    const Item items[] = {
        // Menu items.
        {"miNew", "&New...", {}, [this] { editing_->NewCommand(); }},
        {"miOpen", "&Open...", QKeySequence(Qt::Key_F3), [this] { OpenCommand(); }},
        {"miOpenForEditing", "Open for Editing...", QKeySequence(Qt::CTRL | Qt::Key_F3), [this] { editing_->OpenForEditingCommand(); }},
        {"miClose", "Close...", QKeySequence(Qt::Key_F4), [this] { CloseProblem(); }},
        {"miShow", "Show", {}, {}},
        {"miGrateFile", "Grate File...", {}, {}},
        {"miSaveStructure", "Save Structure...", {}, [this] { editing_->Save(); }},
        {"miLoadGraph", "Load Graph Dialog...", {}, [this] { editing_->LoadGraphDialog(); }},
        {"miExit", "Exit...", {}, [this] { close(); }},
        {"miClearAnswer", "&Clear...", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { ClearAnswer(); }},
        {"miLoadAnswer", "&Load from file...", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { LoadAnswerCommand(); }},
        {"miSaveAnswer", "Save to file...", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveAnswerCommand(); }},
        {"miAnalyze", "Analy&ze...", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { Analyze(false); }},
        {"miSelectBond", "Select Bond...", QKeySequence(Qt::ALT | Qt::Key_S), press("ToolsSelectObject")},
        {"miNewBond", "New Bond...", QKeySequence(Qt::ALT | Qt::Key_N), press("ToolsNewEditedLine")},
        {"miEnterSymbol", "Enter any symbol...", QKeySequence(Qt::ALT | Qt::Key_T), press("ToolsText")},
        {"miTools", "Tools", {}, [this] {
             // Brings back the palette dock if it was closed or hidden behind other docks.
             toolsDock_->show();
             toolsDock_->raise();
         }},
        {"miQuickStart", "&Quick Start...", QKeySequence(Qt::Key_F1), [this] { ShowHelp(); }},
        {"miAbout", "&About...", {}, [this] { ShowAbout(); }},
        {"miShiftDatabase", "S&hift Database...", {},
         [this] { ShiftDatabaseDialog(state_.home, state_.SystemLibraryPath, this).exec(); }},
        {"miOptionsGeneral", "General...", {}, [this] { ShowOptions(); }},
        {"miOptionsLook", "Look...", {}, [this] { ShowLook(); }},
        // Tool bar buttons.
        {"btnOpen", "Open", {}, [this] { OpenCommand(); }, "Open Problem"},
        {"btnOpenWithEdit", "Edit", {}, [this] { editing_->OpenForEditingCommand(); }, "Open Problem for Editing"},
        {"btnLoadGraph", "Graph", {}, [this] { editing_->LoadGraphDialog(); }, "Load Graph Dialog"},
        {"btnSave", "Save", {}, [this] { editing_->Save(); }, "Save Structure or Text"},
        {"btnClose", "Close", {}, [this] { CloseProblem(); }, "Close Problem"},
        {"btnClearAnswer", "Clear", {}, [this] { ClearAnswer(); }, "Clear Answer"},
        {"btnAnalyze", "Analyze", {}, [this] { Analyze(false); }, "Analyze Answer"},
        {"btnHint", "Hint", {}, [this] { Hint(); }, "Show Hint"},
        {"btnResults", "Results", {}, [this] { ShowResults(); }, "Show Results"},
        {"btnFragments", "Parts", {}, [this] {
             if (parts_) parts::PlaceChosenPart(*fragments_, *parts_, *tools_);
         }, "Show Parts Database"},
    };
    for (const Item& item : items) {
        auto* a = new QAction(QString::fromLatin1(item.caption), this);
        a->setObjectName(QString::fromLatin1(item.name));
        if (!item.key.isEmpty()) a->setShortcut(item.key);
        if (item.hint) a->setToolTip(QString::fromLatin1(item.hint));
        // Only entries with a command get a slot.
        if (item.run) connect(a, &QAction::triggered, this, item.run);
        // Commands of windows that come later stay off.
        else a->setEnabled(false);
        // Shortcuts work whichever menu is open or hidden; the mode switch
        // enables them.
        if (!item.key.isEmpty()) addAction(a);
    }
    // Results and parts come on with their data (SetResults, SetParts).
    Action(QStringLiteral("btnResults"))->setEnabled(false);
    // Grid lines are a checked toggle: on draws 1-pixel lines, off sets the width to 0, and the
    // viewport is repainted at once.
    Action(QStringLiteral("btnFragments"))->setEnabled(false);
    gridLines_ = new QAction(QStringLiteral("&Grid lines"), this);
    gridLines_->setObjectName(QStringLiteral("miGridLines"));
    gridLines_->setCheckable(true);
    gridLines_->setChecked(true);
    connect(gridLines_, &QAction::toggled, this, [this](bool on) {
        grid_->SetGridLineWidth(on ? 1 : 0);
        grid_->viewport()->update();
    });
    // The Show entry has no command and is kept hidden.
    Action(QStringLiteral("miShow"))->setVisible(false);
    const QStyle* s = style();
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"btnOpen", QStyle::SP_DialogOpenButton},     {"btnOpenWithEdit", QStyle::SP_FileDialogDetailedView},
        {"btnLoadGraph", QStyle::SP_FileDialogListView}, {"btnSave", QStyle::SP_DialogSaveButton},
        {"btnClose", QStyle::SP_DialogCloseButton},   {"btnClearAnswer", QStyle::SP_DialogResetButton},
        {"btnAnalyze", QStyle::SP_DialogApplyButton}, {"btnHint", QStyle::SP_DialogHelpButton},
        {"btnResults", QStyle::SP_FileDialogContentsView}, {"btnFragments", QStyle::SP_DirIcon},
    };
    // Tool-bar icons come from the current style, so they follow the platform look.
    for (const auto& [name, icon] : icons) Action(QString::fromLatin1(name))->setIcon(s->standardIcon(icon));
}

// Menus and tool bars add the same QAction objects, so enabling or hiding an action through
// modeSwitch changes every place it appears.
void TGrAMolForm::buildMenus() {
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(Action(QString::fromLatin1(name))); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* name : {"miNew", "miOpen", "miOpenForEditing", "miClose", "miShow"}) add(file, name);
    file->addSeparator();
    for (const char* name : {"miGrateFile", "miSaveStructure", "miLoadGraph"}) add(file, name);
    file->addSeparator();
    add(file, "miExit");

    // The Answer and Mode menus are kept in members so modeSwitch can hide each whole menu through
    // its menu action.
    answerMenu_ = menuBar()->addMenu(QStringLiteral("&Answer"));
    answerMenu_->setObjectName(QStringLiteral("AnswerMenu"));
    for (const char* name : {"miClearAnswer", "miLoadAnswer", "miSaveAnswer", "miAnalyze"}) add(answerMenu_, name);

    modeMenu_ = menuBar()->addMenu(QStringLiteral("Mode"));
    modeMenu_->setObjectName(QStringLiteral("ModeMenu"));
    add(modeMenu_, "miSelectBond");
    add(modeMenu_, "miNewBond");
    modeMenu_->addSeparator();
    add(modeMenu_, "miEnterSymbol");

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->addAction(gridLines_);
    add(view, "miTools");
    add(view, "miShiftDatabase");

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    add(options, "miOptionsGeneral");
    add(options, "miOptionsLook");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "miQuickStart");
    help->addSeparator();
    add(help, "miAbout");
}

void TGrAMolForm::buildToolBars() {
    // An empty name in the list adds a separator. Each button is given its action's name and a
    // 54-pixel minimum width so captions under the icons are not cut.
    auto makeBar = [this](const char* name, std::initializer_list<const char*> buttons) {
        QToolBar* bar = addToolBar(QString::fromLatin1(name));
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(22, 22));
        for (const char* b : buttons) {
            if (!*b) {
                bar->addSeparator();
                continue;
            }
            QAction* a = Action(QString::fromLatin1(b));
            bar->addAction(a);
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                button->setObjectName(QString::fromLatin1(b));
                button->setMinimumWidth(54);
            }
        }
        return bar;
    };
    mainToolBar_ = makeBar("MainToolBar", {"btnOpen", "btnOpenWithEdit", "", "btnLoadGraph", "btnSave", "", "btnClose"});
    answerToolBar_ = makeBar("AnswerToolBar", {"btnClearAnswer", "btnAnalyze", "btnHint", "btnResults", "btnFragments"});
}

void TGrAMolForm::buildStatusBar() {
    // Panel 0 first gets a fixed 400 pixels and then a 300 minimum, so it ranges from 300 to 400
    // and takes the stretch. The other three stay at 88 pixels each.
    const int widths[StatusPanels::kPanelCount] = {400, 88, 88, 88};
    for (int i = 0; i < StatusPanels::kPanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        if (i == 0) {
            // At the window's smallest width the message panel gives way first.
            panel->setMinimumWidth(300);
            panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        // All panels show red text in a sunken frame.
        panel->setStyleSheet(QStringLiteral("color: #FF0000; font-size: 11px; padding-left: 2px;"));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(panel, i == 0 ? 1 : 0);
        statusPanels_[i] = panel;
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // statusView_ writes to the same labels, so status text from the engine and from ShowStatus
    // lands in the same panels.
    statusView_.SetPanels(statusPanels_);
}

// Any index outside the panel range gives an empty string instead of reading past the array.
QString TGrAMolForm::PanelText(int panel) const {
    return panel >= 0 && panel < StatusPanels::kPanelCount ? statusPanels_[panel]->text() : QString();
}

// Gives -1 for a page that is not a tab.
int TGrAMolForm::pageIndex(QWidget* page) const { return pgctMain_->indexOf(page); }

// The text editor tab goes right after the structure editor, at index 1 at this point. The editing
// object receives every widget it drives through Controls, and calls back into the window to begin
// editing, show status and preview films.
void TGrAMolForm::buildEditing() {
    textPage_ = new TTextEditorPage();
    pgctMain_->insertTab(pageIndex(pageStrEditor_) + 1, textPage_, QStringLiteral("Text Editor"));
    TProblemEditing::Controls c;
    c.window = this;
    c.grid = grid_;
    c.tools = tools_;
    c.pages = pgctMain_;
    c.pageStrEditor = pageStrEditor_;
    c.textPage = textPage_;
    c.objList = objList_;
    c.errorLog = errorLog_;
    c.logPanel = logPanel_;
    c.state = &state_;
    c.taskObjects = &TaskObjects;
    c.saveActions = {Action(QStringLiteral("btnSave")), Action(QStringLiteral("miSaveStructure"))};
    editing_ = new TProblemEditing(c, this);
    editing_->BeginEditing = [this](const QString& fileName) { return BeginEditing(fileName); };
    editing_->ShowStatus = [this](const QString& text) { ShowStatus(text); };
    editing_->PlayFilm = [this](const QString& task, const QString& film) { previewFilm(task, film); };
    // The editing menu sits just before the Answer menu in the menu bar.
    menuBar()->insertMenu(answerMenu_->menuAction(), editing_->EditMenu());
    connect(pgctMain_, &QTabWidget::currentChanged, editing_, [this](int) { editing_->PageChanged(); });
}

// An open problem is closed first. If it stays open, because a film is playing or the editor
// refused to close, editing does not begin. solving_ is cleared before modeSwitch so the editing
// controls are the ones shown.
bool TGrAMolForm::BeginEditing(const QString& fileName) {
    if (problemOpen_) CloseProblem();
    if (problemOpen_) return false;
    taskFileName_ = QFileInfo(fileName).absoluteFilePath();
    solving_ = false;
    setWindowTitle(QString::fromLatin1(kTitle) + QStringLiteral(" - Editing (") + QFileInfo(fileName).fileName() +
                   QStringLiteral(")"));
    editing_->Begin(taskFileName_);
    modeSwitch(true);
    pgctMain_->setCurrentWidget(pageStrEditor_);
    return true;
}

// ---- Mode switch and panes ----------------------------------------------

void TGrAMolForm::modeSwitch(bool open) {
    // Callers set solving_ before this call; it decides between answer-editor and structure-editor
    // controls for an open problem.
    problemOpen_ = open;
    MainPanel_->setVisible(open);
    noProblemLabel_->setVisible(!open);
    toolsDock_->setVisible(open);
    answerMenu_->menuAction()->setVisible(open);
    modeMenu_->menuAction()->setVisible(open);
    gridLines_->setVisible(open);
    // These work only while a problem is open, in either mode.
    for (const char* name : {"miClose", "btnClose", "btnClearAnswer", "miClearAnswer", "miLoadAnswer", "miSaveAnswer",
                             "miSelectBond", "miNewBond", "miEnterSymbol", "miTools"})
        Action(QString::fromLatin1(name))->setEnabled(open);
    // Node types are hidden in every mode.
    tools_->SetNodeTypesVisible(false);
    Action(QStringLiteral("btnFragments"))->setEnabled(open && parts_);
    // Opening is allowed only while nothing is open, so a second problem cannot be opened over the
    // first through these actions.
    for (const char* name : {"miOpen", "btnOpen", "btnOpenWithEdit", "miOpenForEditing"})
        Action(QString::fromLatin1(name))->setEnabled(!open);
    // Analysing and hints are for solving only.
    for (const char* name : {"miAnalyze", "btnAnalyze", "btnHint"})
        Action(QString::fromLatin1(name))->setEnabled(open && solving_);
    leftEditPanel_->setVisible(open && !solving_);
    // The animation speed is always shown, even when the left panel around it is hidden.
    pnlAnimSpeed_->setVisible(true);
    // Tab 0 is renamed for the mode even while nothing is open, using the solving_ flag left by
    // the last call.
    pgctMain_->setTabText(0, solving_ ? QStringLiteral("Answer Editor") : QStringLiteral("Structure Editor"));
    const bool editing = open && !solving_;
    for (const char* name : {"miGrateFile", "miSaveStructure", "miLoadGraph"})
        Action(QString::fromLatin1(name))->setVisible(editing);
    Action(QStringLiteral("btnLoadGraph"))->setEnabled(editing);
    editing_->EditMenu()->menuAction()->setVisible(editing);
    // The text editor tab exists only while editing a problem.
    pgctMain_->setTabVisible(pageIndex(textPage_), editing);
    // While editing, the object list's colour box colours the grid.
    colorBox_->setVisible(!editing);
    // Editing colours come from the object list, solving colours from the window's own box.
    grid_->SetColorBox(editing ? objList_->ColorBox() : colorBox_);
    // Panes are placed only after all visibility changes above, since placement depends on what is
    // shown.
    placePanes();
    editing_->UpdateSave();
}

void TGrAMolForm::paneChanged(int page) {
    // The page being looked at needs no call for attention.
    if (page != pgctMain_->currentIndex()) pgctMain_->Tabs()->Highlight(page);
}

// ---- Commands ------------------------------------------------------------

void TGrAMolForm::OpenCommand() {
    // A cancelled dialog or an empty selection leaves the current problem untouched.
    openDialog_->setWindowTitle(QStringLiteral("Open"));
    if (openDialog_->exec() != QDialog::Accepted || openDialog_->selectedFiles().isEmpty()) return;
    OpenTask(openDialog_->selectedFiles().first());
}

bool TGrAMolForm::OpenTask(const QString& fileName) {
    // Nothing is opened while a film plays. The file's folder must match the program folder by
    // folderKey: with the program folder at C:/VeXlon, C:/vexlon/a.str passes and C:/other/a.str
    // is refused.
    if (films_->Playing()) return false;
    const QFileInfo info(fileName);
    if (folderKey(info.absolutePath()) != folderKey(programFolder_)) {
        showError(QString::fromLatin1(kNotInProgramFolder));
        return false;
    }
    if (problemOpen_) CloseProblem();
    // CloseProblem may refuse, and then the open fails.
    if (problemOpen_) return false;

    // Panes, grid colours and adapter wiring are reset before the run so nothing from the previous
    // problem shows.
    grid_->SetUseArrows(false);
    grid_->Model().CurrentLineColor = grid::clGreen;
    for (text::TfrmConditions* pane : {frmCondit_, frmErrors_}) {
        pane->ClearText();
        pane->ClearGrid();
    }
    wireAdapter(true);
    adapter_->SelectPane(TTaskAdapter::kConditionsPane);
    // Emptied panes call for no attention.
    for (QWidget* page : {pageProblem_, pageErrors_}) pgctMain_->Tabs()->SetTag(pageIndex(page), 0);
    // Spectra from the previous problem are removed.
    spectra_->Clear();

    taskFileName_ = info.absoluteFilePath();
    // solving_ and the cleared record flag must be set before modeSwitch and before the run can
    // finish.
    solving_ = true;
    resultRecorded_ = false;
    modeSwitch(true);
    // Panes may lie beside the grid instead of in their own tab; then the editor page is shown.
    pgctMain_->setCurrentWidget(pgctMain_->isTabVisible(pageIndex(pageProblem_)) ? pageProblem_ : pageStrEditor_);
    errorLog_->clear();
    logPanel_->setVisible(false);
    grid_->Clear();

    bool opened = false;
    // An exception shows its own message and then the general failure message as well, because
    // opened stays false. The window is switched back on because the runner can disable it through
    // SetMainWindowEnabled.
    try {
        opened = runner_->Open(taskFileName_.toStdString());
    } catch (const std::exception& e) {
        setEnabled(true);
        showError(QString::fromStdString(e.what()));
    }
    if (!opened) {
        showError(QString::fromLatin1(kOpenFailed));
        CloseProblem();
        return false;
    }
    // A freshly opened answer counts as unchanged, so leaving right away gives no unsaved-drawing
    // warning.
    grid_->Model().SetModified(false);
    // A problem whose run ends while it opens is finished: it is recorded now.
    if (adapter_->Finished()) recordResult();
    // Pending events are handled before the title and focus change.
    QCoreApplication::processEvents();
    setWindowTitle(QString::fromLatin1(kTitle) + QStringLiteral(" - (") + info.fileName() + QStringLiteral(")"));
    grid_->setFocus();
    return true;
}

// Works only while solving with no film playing. The errors tab is shown if it exists. The grid is
// written to the runner's answer path: a hint answer for a hint, otherwise a full answer. A
// problem already finished only gets a message. A true result from the runner's Analyze records
// the result.
void TGrAMolForm::Analyze(bool hint) {
    if (!problemOpen_ || !solving_ || films_->Playing()) return;
    if (pgctMain_->isTabVisible(pageIndex(pageErrors_))) pgctMain_->setCurrentWidget(pageErrors_);
    // Otherwise the errors pane lies beside the answer grid.
    else pgctMain_->setCurrentWidget(pageStrEditor_);
    try {
        const std::filesystem::path answer = runner_->AnswerFilePath();
        if (hint) grid_->Model().WriteHintAnswer(answer, &state_.AnswerFile);
        else grid_->Model().WriteAnswerFile(answer, true, true, &state_.AnswerFile);
        if (adapter_->Finished()) {
            gui::ShowMessage(this, QString::fromLatin1(kAlreadySolved));
            return;
        }
        grid_->Model().SetModified(false);
        if (runner_->Analyze()) recordResult();
    } catch (const std::exception& e) {
        // The command ends quietly; the status bar says what went wrong.
        setEnabled(true);
        // The runner may have left the window disabled, so it is switched back on before the
        // message is shown.
        ShowStatus(QString::fromStdString(e.what()));
    }
}

void TGrAMolForm::Hint() {
    // Hints follow the same rules as Analyze and need the user's yes first.
    if (!problemOpen_ || !solving_ || films_->Playing()) return;
    if (gui::AskYesNo(this, QString::fromLatin1(kHintQuestion))) Analyze(true);
}

void TGrAMolForm::ClearAnswer() {
    // A grid that uses a mask is not cleared.
    if (!problemOpen_ || grid_->UseMask()) return;
    grid_->Clear();
    grid_->viewport()->update();
}

// Refused while a film plays, and for an edited problem if the editor will not let it close. When
// solving, panes, grid and spectra are emptied, an unfinished run that did load is recorded, and
// the runner is closed. When editing, the editor closes its own problem.
void TGrAMolForm::CloseProblem() {
    if (!problemOpen_ || films_->Playing()) return;
    if (!solving_ && !editing_->MayClose()) return;
    modeSwitch(false);
    pgctMain_->setCurrentIndex(0);
    setWindowTitle(QString::fromLatin1(kTitle));
    if (solving_) {
        for (text::TfrmConditions* pane : {frmCondit_, frmErrors_}) {
            pane->ClearText();
            pane->ClearGrid();
        }
        grid_->SetUseMask(false);
        grid_->Clear();
        grid_->Model().SetModified(false);
        spectra_->Clear();
        // A problem that never opened has no run to record.
        if (runner_->Loaded && !adapter_->Finished()) recordResult();
        runner_->Close();
    } else {
        editing_->Close();
    }
    // solving_ is cleared before the final modeSwitch so the window comes back in its no-problem
    // state.
    solving_ = false;
    modeSwitch(false);
    ShowStatus(QString());
}

// resultRecorded_ is cleared only by OpenTask, so each opened problem records at most once,
// however it ends. ResultRecorded is emitted even without a results object or when saving fails.
void TGrAMolForm::recordResult() {
    if (resultRecorded_) return;
    resultRecorded_ = true;
    if (results_) {
        try {
            results_->RecordResult(adapter_->CurrentMark(), adapter_->CorrectCount(), adapter_->WrongCount(),
                                   adapter_->StartTime(), taskFileName_.toStdString());
        } catch (const std::exception& e) {
            showError(QStringLiteral("Your result could not be saved: ") + QString::fromStdString(e.what()));
        }
    }
    emit ResultRecorded();
}

// A stored folder is used only if it still exists as a folder; otherwise the Documents location,
// or the home folder when Documents is empty.
QString TGrAMolForm::answerFolder() const {
    if (!lastAnswerFolder_.isEmpty() && QFileInfo(lastAnswerFolder_).isDir()) return lastAnswerFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The folder is remembered both in the member and in settings, so the next session starts there
// too.
void TGrAMolForm::rememberAnswerFolder(const QString& fileName) {
    lastAnswerFolder_ = QFileInfo(fileName).absolutePath();
    QSettings().setValue(QString::fromLatin1(kSettingsAnswerFolder), lastAnswerFolder_);
}

// Answers can be loaded only while a problem is open.
void TGrAMolForm::LoadAnswerCommand() {
    if (!problemOpen_) return;
    openAnswer_->setDirectory(answerFolder());
    if (openAnswer_->exec() != QDialog::Accepted || openAnswer_->selectedFiles().isEmpty()) return;
    LoadAnswer(openAnswer_->selectedFiles().first());
}

// Answers can be saved only while a problem is open.
void TGrAMolForm::SaveAnswerCommand() {
    if (!problemOpen_) return;
    saveAnswer_->setDirectory(answerFolder());
    if (saveAnswer_->exec() != QDialog::Accepted || saveAnswer_->selectedFiles().isEmpty()) return;
    SaveAnswerTo(saveAnswer_->selectedFiles().first());
}

// The folder is remembered only after a successful load. EngineIoError is caught first so its
// message names the file.
void TGrAMolForm::LoadAnswer(const QString& fileName) {
    try {
        grid_->Model().LoadAnswerFile(fileName.toStdString(), 0);
        grid_->viewport()->update();
        rememberAnswerFolder(fileName);
    } catch (const storage::EngineIoError& e) {
        showError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
    }
}

// A successful save clears the grid's modified flag, so confirmLeaving no longer warns about the
// drawing.
void TGrAMolForm::SaveAnswerTo(const QString& fileName) {
    try {
        grid_->Model().WriteAnswerFile(fileName.toStdString(), false, true);
        grid_->Model().SetModified(false);
        rememberAnswerFolder(fileName);
    } catch (const storage::EngineIoError& e) {
        showError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
    }
}

// The select tool is pressed first so moving the cursor does not place or draw anything; then the
// editor tab is shown and the grid gets focus.
void TGrAMolForm::GoToCell(int column, int row) {
    tools_->Press(QStringLiteral("ToolsSelectObject"));
    pgctMain_->setCurrentWidget(pageStrEditor_);
    grid_->MoveCursor(column, row);
    grid_->setFocus();
}

// The dialog is sized first so its rectangle is known, then centred on the window's screen.
void TGrAMolForm::ShowAbout() {
    TfrmAbout about(this);
    about.adjustSize();
    if (QScreen* screen = this->screen()) about.move(screen->geometry().center() - about.rect().center());
    about.exec();
}

// The help index must exist in the program folder's help folder. The help window is made once and
// brought forward on later calls.
void TGrAMolForm::ShowHelp() {
    const QString index = QDir(programFolder_).filePath(QStringLiteral("help/index.html"));
    if (!QFileInfo(index).isFile()) {
        showError(QStringLiteral("The help file was not found: ") + QDir::toNativeSeparators(index));
        return;
    }
    if (!help_) help_ = new THelpWindow(index, this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// Writes directly to the message panel, bypassing statusView_.
void TGrAMolForm::ShowStatus(const QString& text) { statusPanels_[0]->setText(text); }

// Every error from the window goes through the same message box kind.
void TGrAMolForm::showError(const QString& text) { gui::ShowMessage(this, text, gui::MessageKind::Error); }

// ---- Window events --------------------------------------------------------

void TGrAMolForm::showEvent(QShowEvent* event) {
    // Grid sizes are set on each show: 2 for the main grid, 1 for each pane's grid.
    QMainWindow::showEvent(event);
    grid_->SetGridSize(2);
    frmCondit_->GridAndTextObject1()->Grid()->SetGridSize(1);
    frmErrors_->GridAndTextObject1()->Grid()->SetGridSize(1);
}

// Asks only when there is something to lose: an unfinished solving run keeps no result, or the
// drawing has unsaved changes (the grid when solving, the editor when editing). For example, with
// both true the user sees two lines followed by the exit question.
bool TGrAMolForm::confirmLeaving() {
    QStringList reasons;
    if (problemOpen_ && solving_ && !adapter_->Finished())
        reasons << QStringLiteral("You have not finished the problem; no result will be kept for it.");
    if (problemOpen_ && (solving_ ? grid_->Model().Modified() : editing_->HasUnsavedChanges()))
        reasons << QStringLiteral("Your drawing has not been saved.");
    if (reasons.isEmpty()) return true;
    return gui::AskYesNo(this, reasons.join(QLatin1Char('\n')) + QStringLiteral("\nDo you wish to exit?"));
}

// A close during animation or a film is refused and the animation is stopped, so the user must try
// again. Geometry is saved only when the close goes ahead.
void TGrAMolForm::closeEvent(QCloseEvent* event) {
    if (adapter_->Animating || films_->Playing()) {
        adapter_->Animating = false;
        gui::ShowMessage(this, QString::fromLatin1(kAnimatingStop), gui::MessageKind::Warning);
        event->ignore();
        return;
    }
    if (!confirmLeaving()) {
        event->ignore();
        return;
    }
    QSettings().setValue(QString::fromLatin1(kSettingsGeometry), saveGeometry());
    // The masks of an edited problem are kept as its Close keeps them.
    if (problemOpen_ && !solving_) editing_->Close();
    // The help window and music are stopped so nothing of this window keeps running after it
    // closes.
    if (help_) help_->close();
    music_->Intf().Stop();
    event->accept();
}

} // namespace vexlon::app
