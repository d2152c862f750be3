#pragma once
// TfrmOptions, "Vexlon Options": the results directory, the MIDI port and
// instrument, the editor's fonts and the index placement. The dialog lives
// from program start to end; OK keeps its settings, Cancel takes them back.
// A port or instrument chosen in the list plays at once.
#include "options/music_ports.h"
#include "options/options_settings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vexlon::options {

inline constexpr const char* kNoMusic = "No music";

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // Without a music output the port list holds only "No music".
    explicit TfrmOptions(TMusicPorts* music = nullptr, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // Lists the outputs of another music output (none: "No music" alone),
    // selects the stored choice again and tells the output.
    void SetMusic(TMusicPorts* music);
    TMusicPorts& Music() const { return *music_; }

    // What the controls show.
    TOptionsValues Values() const;
    QString ResultsDirectory() const;
    QFont EditorFont() const { return editorFont_; }
    QFont IndexFont() const { return indexFont_; }
    int PixelsToMiddle() const;
    int MidiPort() const;   // -1: no music
    int Instrument() const;

    // "Courier New:11": the name and the size in points.
    static QString FontText(const QFont& font);

    // Chooses a font (the font dialog; tests answer it themselves);
    // nothing when the choice was cancelled.
    std::function<std::optional<QFont>(const QFont& current, const QString& title)> ChooseFont;

    // Controls.
    QLineEdit* dirResultsForTeacher() const { return dirResults_; }
    QToolButton* btnBrowseResults() const { return browse_; }
    QComboBox* cmbMidiPort() const { return cmbPort_; }
    QComboBox* cmbInstrument() const { return cmbInstrument_; }
    QLineEdit* edtEditorFont() const { return edtEditorFont_; }
    QLineEdit* edtIndexFont() const { return edtIndexFont_; }
    QPushButton* btnEditorFont() const { return btnEditorFont_; }
    QPushButton* btnIndexFont() const { return btnIndexFont_; }
    QSpinBox* spinPixels() const { return spinPixels_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }

public slots:
    // "&OK": keeps the settings (a results directory must exist).
    void accept() override;
    // "&Cancel", Escape and the close box: back to the kept settings.
    void reject() override;

signals:
    // After OK kept the settings.
    void OptionsSaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void fillPorts();
    void restore();
    void tellMusic();
    void showFontTexts();
    void chooseFont(QFont& font, const QString& title);
    void browseResults();

    TNoMusic noMusic_;
    TMusicPorts* music_ = &noMusic_;
    bool restoring_ = false;
    QFont editorFont_;
    QFont indexFont_;

    QLineEdit* dirResults_ = nullptr;
    QToolButton* browse_ = nullptr;
    QComboBox* cmbPort_ = nullptr;
    QComboBox* cmbInstrument_ = nullptr;
    QLineEdit* edtEditorFont_ = nullptr;
    QLineEdit* edtIndexFont_ = nullptr;
    QPushButton* btnEditorFont_ = nullptr;
    QPushButton* btnIndexFont_ = nullptr;
    QSpinBox* spinPixels_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace vexlon::options
