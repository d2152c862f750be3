#include "app/main_window.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/message_box.h"
#include "grid/widgets/node_pictures.h"
#include "grid/widgets/tools_frame.h"
#include "storage/errors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace vexlon::app {

const char* const kTitle = "VeXlon 1.0";
const char* const kAnswerFilter = "Vexlon Answer File (*.stu);;All Files (*.*)";

using grid::TGramolGrid;
using grid::TfrmTools;

namespace {
QFileDialog* answerDialog(QWidget* parent, QFileDialog::AcceptMode mode) {
    auto* d = new QFileDialog(parent);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setNameFilter(QString::fromLatin1(kAnswerFilter));
    d->setDefaultSuffix(QStringLiteral("stu"));
    d->setDirectory(QDir::currentPath());
    if (mode == QFileDialog::AcceptSave) d->setOption(QFileDialog::DontConfirmOverwrite, true);
    return d;
}
} // namespace

TGrAMolForm::TGrAMolForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("GrAMolForm"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setMinimumSize(686, 450);
    resize(1000, 700);
    buildEditorPage();
    buildMenus();
    buildStatusBar();
    openAnswer_ = answerDialog(this, QFileDialog::AcceptOpen);
    saveAnswer_ = answerDialog(this, QFileDialog::AcceptSave);
    tools_->SetGramolGrid(grid_);
    tools_->SetCurrentAtom(QString());
}

void TGrAMolForm::buildEditorPage() {
    pgctMain_ = new QTabWidget(this);
    pgctMain_->setObjectName(QStringLiteral("pgctMain"));
    setCentralWidget(pgctMain_);

    // The page is a window of its own so that the palette docks and floats in it.
    auto* page = new QMainWindow();
    page->setObjectName(QStringLiteral("pageStrEditor"));
    page->setWindowFlags(Qt::Widget);
    auto* area = new QWidget(page);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(4, 2, 4, 0);
    colorBox_ = new QComboBox(area);
    colorBox_->setObjectName(QStringLiteral("cmbColor"));
    colorBox_->setToolTip(QStringLiteral("Color"));
    colorBox_->setMinimumWidth(150);
    top->addWidget(colorBox_);
    top->addStretch(1);
    layout->addLayout(top);

    grid_ = new TGramolGrid(area);
    grid_->setObjectName(QStringLiteral("GraMolGrid1"));
    grid_->SetColCount(120);
    grid_->SetRowCount(120);
    grid_->SetImageList(&grid::DefaultNodeImages());
    grid_->SetColorBox(colorBox_);
    grid_->Model().ShowColorInBox(grid_->Model().GetCellColor(0, 0));
    layout->addWidget(grid_, 1);
    page->setCentralWidget(area);

    tools_ = new TfrmTools();
    toolsDock_ = new QDockWidget(QStringLiteral("Tools"), page);
    toolsDock_->setObjectName(QStringLiteral("ToolsDock"));
    toolsDock_->setWidget(tools_);
    // The palette is narrow: a slim title of its own instead of a cut caption.
    auto* title = new QLabel(QStringLiteral("Tools"), toolsDock_);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; padding: 2px; background: palette(mid);"));
    title->setToolTip(QStringLiteral("Drag to move the palette; double-click to float or dock it"));
    toolsDock_->setTitleBarWidget(title);
    toolsDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                            QDockWidget::DockWidgetClosable);
    toolsDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    page->addDockWidget(Qt::LeftDockWidgetArea, toolsDock_);

    pgctMain_->addTab(page, QStringLiteral("Structure Editor"));

    connect(grid_, &TGramolGrid::MouseReleased, this, [this](Qt::MouseButton) { tools_->SyncWithGrid(); });
    connect(grid_, &TGramolGrid::Clicked, this, [this] { grid::PlaceCurrentAtom(this, *grid_, *tools_, TaskObjects); });
    connect(grid_, &TGramolGrid::StatusMessage, this, &TGrAMolForm::ShowStatus);
    connect(tools_, &TfrmTools::CustomAtomRequested, this, [this] {
        bool ok = false;
        const QString symbol = QInputDialog::getText(this, QStringLiteral("Custom Atom"), QStringLiteral("Element symbol:"),
                                                     QLineEdit::Normal, QString(), &ok)
                                   .trimmed()
                                   .left(2);
        if (ok && !symbol.isEmpty()) tools_->SetCustomAtom(symbol);
        else tools_->Press(QStringLiteral("ToolsSelectObject"));
    });

    gridPopup_ = new QMenu(this);
    gridPopup_->setObjectName(QStringLiteral("GridPopupMenu"));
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
    QAction* addToDb = gridPopup_->addAction(QStringLiteral("Add To Database"));
    addToDb->setEnabled(false); // the parts database comes with its own window
    grid_->SetPopupMenu(gridPopup_);
}

void TGrAMolForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Exit..."), this, &QWidget::close);

    answerMenu_ = menuBar()->addMenu(QStringLiteral("&Answer"));
    answerMenu_->setObjectName(QStringLiteral("AnswerMenu"));
    QAction* clear = answerMenu_->addAction(QStringLiteral("&Clear..."), this, &TGrAMolForm::ClearAnswer);
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* load = answerMenu_->addAction(QStringLiteral("&Load from file..."), this, [this] {
        if (openAnswer_->exec() == QDialog::Accepted && !openAnswer_->selectedFiles().isEmpty())
            LoadAnswer(openAnswer_->selectedFiles().first());
    });
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save = answerMenu_->addAction(QStringLiteral("Save to file..."), this, [this] {
        if (saveAnswer_->exec() == QDialog::Accepted && !saveAnswer_->selectedFiles().isEmpty())
            SaveAnswerTo(saveAnswer_->selectedFiles().first());
    });
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    QMenu* mode = menuBar()->addMenu(QStringLiteral("Mode"));
    auto press = [this](const char* button) { return [this, button] { tools_->Press(QString::fromLatin1(button)); }; };
    mode->addAction(QStringLiteral("Select Bond..."), QKeySequence(Qt::ALT | Qt::Key_S), this, press("ToolsSelectObject"));
    mode->addAction(QStringLiteral("New Bond..."), QKeySequence(Qt::ALT | Qt::Key_N), this, press("ToolsNewEditedLine"));
    mode->addSeparator();
    mode->addAction(QStringLiteral("Enter any symbol..."), QKeySequence(Qt::ALT | Qt::Key_T), this, press("ToolsText"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    gridLines_ = view->addAction(QStringLiteral("&Grid lines"));
    gridLines_->setCheckable(true);
    gridLines_->setChecked(true);
    connect(gridLines_, &QAction::toggled, this, [this](bool on) { grid_->SetGridLineWidth(on ? 1 : 0); });
    view->addAction(QStringLiteral("Tools"), this, [this] {
        toolsDock_->show();
        toolsDock_->raise();
    });

    auto* bar = addToolBar(QStringLiteral("AnswerToolBar"));
    bar->setObjectName(QStringLiteral("AnswerToolBar"));
    bar->setMovable(false);
    QAction* clearButton = bar->addAction(QStringLiteral("Clear"), this, &TGrAMolForm::ClearAnswer);
    clearButton->setToolTip(QStringLiteral("Clear Answer"));
}

void TGrAMolForm::buildStatusBar() {
    const int widths[4] = {400, 88, 88, 88};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setFixedWidth(widths[i]);
        panel->setStyleSheet(QStringLiteral("color: #FF0000; font-size: 11px;"));
        statusBar()->addWidget(panel);
        statusPanels_[i] = panel;
    }
}

void TGrAMolForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    grid_->SetGridSize(2);
}

void TGrAMolForm::ShowStatus(const QString& text) { statusPanels_[0]->setText(text); }

void TGrAMolForm::showError(const QString& text) { gui::ShowMessage(this, text, gui::MessageKind::Error); }

void TGrAMolForm::ClearAnswer() {
    if (grid_->UseMask()) return;
    grid_->Clear();
    grid_->viewport()->update();
}

void TGrAMolForm::LoadAnswer(const QString& fileName) {
    try {
        grid_->Model().LoadAnswerFile(fileName.toStdString(), 0);
    } catch (const storage::EngineIoError& e) {
        showError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
    }
}

void TGrAMolForm::SaveAnswerTo(const QString& fileName) {
    try {
        grid_->Model().WriteAnswerFile(fileName.toStdString(), false, true);
    } catch (const storage::EngineIoError& e) {
        showError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
    }
}

} // namespace vexlon::app
