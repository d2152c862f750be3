/*
 * The options dialog holds the results directory, MIDI port and instrument, two editor fonts and
 * the pixels to the middle. build creates the controls once; SetMusic fills the port list from a
 * TMusicPorts, restores the stored options and applies the port and instrument. Port and
 * instrument choices reach the music at once, except while restoring_ is set as the code fills the
 * combos. OK saves the options; Cancel reloads the stored ones and applies them again. A port
 * combo index is the port plus one, with index 0 being No music.
 */
#include "options/options_form.h"

#include "grid/widgets/message_box.h"
#include "options/dialog_parts.h"
#include "options/gm_instruments.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vexlon::options {

TfrmOptions::TfrmOptions(TMusicPorts* music, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Vexlon Options"));
    // ChooseFont is a replaceable hook; QFontInfo gives the family the font actually matched, so
    // the font dialog starts on an installed one.
    ChooseFont = [this](const QFont& current, const QString& title) -> std::optional<QFont> {
        bool ok = false;
        // The dialog lists installed families only: it starts on the one
        // that stands in for the setting's (Liberation Mono for Courier New).
        QFont shown = current;
        shown.setFamily(QFontInfo(current).family());
        const QFont font = QFontDialog::getFont(&ok, shown, this, title);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    build();
    SetMusic(music);
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::build() {
    auto* layout = new QVBoxLayout(this);
    // A fixed dialog: it takes the size of its controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* results = new QGroupBox(QStringLiteral("Results Processing"), this);
    auto* resultsLayout = new QVBoxLayout(results);
    auto* resultsLabel =
        new QLabel(QStringLiteral("Choose directory where last results will be put to be processed by teacher:"), results);
    resultsLayout->addWidget(resultsLabel);
    auto* dirRow = new QHBoxLayout;
    dirResults_ = new QLineEdit(results);
    dirResults_->setObjectName(QStringLiteral("dirResultsForTeacher"));
    dirResults_->setMinimumWidth(360);
    dirResults_->setPlaceholderText(QStringLiteral("(none: no results file is written)"));
    dirResults_->setClearButtonEnabled(true);
    resultsLabel->setBuddy(dirResults_);
    browse_ = new QToolButton(results);
    browse_->setObjectName(QStringLiteral("btnBrowseResults"));
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setToolTip(QStringLiteral("Browse for the directory"));
    connect(browse_, &QToolButton::clicked, this, &TfrmOptions::browseResults);
    dirRow->addWidget(dirResults_, 1);
    dirRow->addWidget(browse_);
    resultsLayout->addLayout(dirRow);
    layout->addWidget(results);

    auto* midi = new QGroupBox(QStringLiteral("Midi Parameters"), this);
    auto* midiLayout = new QGridLayout(midi);
    cmbPort_ = new QComboBox(midi);
    cmbPort_->setObjectName(QStringLiteral("cmbMidiPort"));
    cmbPort_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbInstrument_ = new QComboBox(midi);
    cmbInstrument_->setObjectName(QStringLiteral("cmbInstrument"));
    cmbInstrument_->setMaxVisibleItems(20);
    for (int program = 0; program < kInstrumentCount; ++program)
        cmbInstrument_->addItem(QString::fromStdString(InstrumentCaption(program)));
    auto* portLabel = new QLabel(QStringLiteral("&Port:"), midi);
    portLabel->setBuddy(cmbPort_);
    auto* instrumentLabel = new QLabel(QStringLiteral("&Instrument:"), midi);
    instrumentLabel->setBuddy(cmbInstrument_);
    midiLayout->addWidget(portLabel, 0, 0);
    midiLayout->addWidget(cmbPort_, 0, 1);
    midiLayout->addWidget(instrumentLabel, 1, 0);
    midiLayout->addWidget(cmbInstrument_, 1, 1);
    midiLayout->setColumnStretch(1, 1);
    layout->addWidget(midi);
    // The choice plays at once; OK only keeps it.
    connect(cmbPort_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 0 is No music and gives -1; index 3 is port 2.
        if (!restoring_) music_->SetPort(index - 1);
    });
    connect(cmbInstrument_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied combo reports index -1, which must not reach the music.
        if (!restoring_ && index >= 0) music_->SetInstrument(index);
    });

    auto* editor = new QGroupBox(QStringLiteral("Editor Options"), this);
    auto* editorLayout = new QGridLayout(editor);
    // Each font row holds a read-only text of the font, a button that chooses it, and a label
    // whose shortcut focuses the button.
    auto fontRow = [&](int row, const QString& caption, const char* editName, const char* buttonName, QLineEdit*& edit,
                       QPushButton*& button) {
        edit = new QLineEdit(editor);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setReadOnly(true);
        button = new QPushButton(QStringLiteral("..."), editor);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setFixedWidth(32);
        button->setToolTip(QStringLiteral("Choose the font"));
        auto* label = new QLabel(caption, editor);
        label->setBuddy(button);
        editorLayout->addWidget(label, row, 0);
        editorLayout->addWidget(edit, row, 1);
        editorLayout->addWidget(button, row, 2);
    };
    fontRow(0, QStringLiteral("&Editor Font:"), "edtEditorFont", "btnEditorFont", edtEditorFont_, btnEditorFont_);
    fontRow(1, QStringLiteral("In&dex Font:"), "edtIndexFont", "btnIndexFont", edtIndexFont_, btnIndexFont_);
    connect(btnEditorFont_, &QPushButton::clicked, this, [this] { chooseFont(editorFont_, QStringLiteral("Editor Font")); });
    connect(btnIndexFont_, &QPushButton::clicked, this, [this] { chooseFont(indexFont_, QStringLiteral("Index Font")); });
    spinPixels_ = new QSpinBox(editor);
    spinPixels_->setObjectName(QStringLiteral("spinPixels"));
    spinPixels_->setRange(kPixelsToMiddleMin, kPixelsToMiddleMax);
    spinPixels_->setToolTip(QStringLiteral("How far raised and lowered characters sit from the middle of the line"));
    auto* pixelsLabel = new QLabel(QStringLiteral("Pi&xels to middle:"), editor);
    pixelsLabel->setBuddy(spinPixels_);
    editorLayout->addWidget(pixelsLabel, 2, 0);
    editorLayout->addWidget(spinPixels_, 2, 1, Qt::AlignLeft);
    editorLayout->setColumnStretch(1, 1);
    layout->addWidget(editor);

    AddOkCancel(this, layout, btnOK_, btnCancel_);
}

void TfrmOptions::SetMusic(TMusicPorts* music) {
    // A null music falls back to noMusic_, so music_ is never null.
    music_ = music ? music : &noMusic_;
    // Ports are listed before restoring, because restoring looks the stored port up by name in the
    // list. The music is told afterwards, since restoring_ kept the combos' signals from reaching
    // it.
    fillPorts();
    restore();
    tellMusic();
}

void TfrmOptions::fillPorts() {
    // Clearing and adding items fires currentIndexChanged, which must not change the port.
    restoring_ = true;
    cmbPort_->clear();
    cmbPort_->addItem(QString::fromLatin1(kNoMusic));
    for (const std::string& name : music_->PortNames()) cmbPort_->addItem(QString::fromStdString(name));
    cmbPort_->setCurrentIndex(0);
    restoring_ = false;
}

void TfrmOptions::restore() {
    const TOptionsValues stored = ReadOptions(QSettings());
    restoring_ = true;
    dirResults_->setText(stored.resultsDirectory);
    // The output is found by its name: the system's list changes as
    // devices come and go. A vanished output means no music.
    int port = stored.midiPortName.isEmpty() ? stored.midiPortIndex : cmbPort_->findText(stored.midiPortName);
    // Nothing chosen yet: the music output's own default.
    if (stored.midiPortName.isEmpty() && stored.midiPortIndex == 0) port = music_->DefaultPort() + 1;
    // Anything outside the list falls back to No music.
    if (port < 0 || port >= cmbPort_->count()) port = 0;
    cmbPort_->setCurrentIndex(port);
    cmbInstrument_->setCurrentIndex(stored.instrument);
    editorFont_ = stored.editorFont;
    indexFont_ = stored.indexFont;
    spinPixels_->setValue(stored.pixelsToMiddle);
    restoring_ = false;
    showFontTexts();
}

void TfrmOptions::tellMusic() {
    music_->SetPort(MidiPort());
    music_->SetInstrument(Instrument());
}

TOptionsValues TfrmOptions::Values() const {
    TOptionsValues values;
    values.resultsDirectory = ResultsDirectory();
    // Both are saved: restore prefers the name and uses the index only when there is no name.
    values.midiPortIndex = cmbPort_->currentIndex();
    values.midiPortName = cmbPort_->currentText();
    values.instrument = Instrument();
    values.editorFont = editorFont_;
    values.indexFont = indexFont_;
    values.pixelsToMiddle = PixelsToMiddle();
    return values;
}

// Surrounding spaces are dropped, so blanks alone count as no directory.
QString TfrmOptions::ResultsDirectory() const { return dirResults_->text().trimmed(); }
int TfrmOptions::PixelsToMiddle() const { return spinPixels_->value(); }
int TfrmOptions::MidiPort() const { return cmbPort_->currentIndex() - 1; }
int TfrmOptions::Instrument() const { return cmbInstrument_->currentIndex(); }

// A font sized in pixels has no point size, so it is converted at the screen's dots per inch, or
// 96 without a screen: 16 px at 96 dpi gives 12, shown as family:12.
QString TfrmOptions::FontText(const QFont& font) {
    double points = font.pointSizeF();
    if (points <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        points = font.pixelSize() * 72.0 / dpi;
    }
    return font.family() + QLatin1Char(':') + QString::number(std::lround(points));
}

void TfrmOptions::showFontTexts() {
    edtEditorFont_->setText(FontText(editorFont_));
    edtIndexFont_->setText(FontText(indexFont_));
    // The bold state, which the text does not show, appears as the tooltip.
    edtEditorFont_->setToolTip(editorFont_.bold() ? QStringLiteral("Bold") : QString());
    edtIndexFont_->setToolTip(indexFont_.bold() ? QStringLiteral("Bold") : QString());
}

void TfrmOptions::chooseFont(QFont& font, const QString& title) {
    // With the hook empty, the buttons do nothing.
    if (!ChooseFont) return;
    if (const std::optional<QFont> chosen = ChooseFont(font, title)) {
        font = *chosen;
        showFontTexts();
    }
}

void TfrmOptions::browseResults() {
    // Browsing starts at the typed directory when it exists, otherwise at the home directory.
    const QString start = QFileInfo(ResultsDirectory()).isDir() ? ResultsDirectory() : QDir::homePath();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Results Directory"), start);
    if (!chosen.isEmpty()) dirResults_->setText(QDir::toNativeSeparators(chosen));
}

void TfrmOptions::accept() {
    const QString directory = ResultsDirectory();
    // An empty directory is allowed; a missing one keeps the dialog open with focus on the text.
    if (!directory.isEmpty() && !QFileInfo(directory).isDir()) {
        gui::ShowMessage(this, QStringLiteral("The results directory does not exist:\n") + directory,
                         gui::MessageKind::Error);
        dirResults_->setFocus();
        return;
    }
    QSettings settings;
    WriteOptions(settings, Values());
    // A failed save leaves the dialog open and OptionsSaved unsent.
    if (!SaveSettings(settings, this, QStringLiteral("The options"))) return;
    emit OptionsSaved();
    QDialog::accept();
}

void TfrmOptions::reject() {
    // restore puts the stored values back without signalling, and tellMusic then applies them to
    // the music, undoing the port and instrument the user tried live.
    restore();
    tellMusic();
    QDialog::reject();
}

void TfrmOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on its screen's available area, or on the primary screen's when it has
    // none.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

} // namespace vexlon::options
