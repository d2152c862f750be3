#pragma once
// The main window's controls as the task adapter sees them: the status bar
// panels, the error log, the answer grid (masks and flashing atoms), the
// question boxes and the media the window cannot play yet.
#include "app/task_view.h"
#include "storage/engine_views.h"

#include <QListWidget>
#include <QPointer>

#include <functional>

class QLabel;

namespace vexlon::grid {
class TGramolGrid;
}

namespace vexlon::app {

// Window texts arrive in the window code page.
QString FromWindowText(const std::string& cp1251);

class StatusPanels : public StatusBarView {
public:
    static constexpr int kPanelCount = 4;
    void SetPanels(QLabel* const (&panels)[kPanelCount]);
    void SetPanelText(int panel, const std::string& text) override;
    void SetSimpleText(const std::string& text) override { simpleText_ = text; }
    std::string SimpleText() const { return simpleText_; }

private:
    QLabel* panels_[kPanelCount] = {};
    std::string simpleText_;
};

// "Error Log:": each item may carry its cell as column + row * 256.
class TErrorLogList : public QListWidget, public ErrorLogView {
    Q_OBJECT
public:
    static constexpr int kCellRole = Qt::UserRole + 1;
    explicit TErrorLogList(QWidget* parent = nullptr);
    void Add(const std::string& text, std::optional<int> cell) override;
    void Reveal() override;
    // The panel that shows the log.
    QPointer<QWidget> Panel;
    // The cell of the item clicked, when it has one (>= 1).
    std::function<void(int column, int row)> OnCellClicked;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

class AnswerGridView : public MaskGridView, public storage::EngineGrid {
public:
    explicit AnswerGridView(grid::TGramolGrid& grid) : grid_(grid) {}
    void SetUseMask(bool on) override;
    void LoadMask(const std::vector<uint8_t>& gridStream) override;
    void PostCellColor(int col, int row, int colorIndex) override;

private:
    grid::TGramolGrid& grid_;
};

class WindowPrompts : public UserPrompts {
public:
    explicit WindowPrompts(QWidget* parent) : parent_(parent) {}
    bool AskYesNo(const std::string& question) override;
    void Inform(const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

// Spectra, films and melodies have no view yet: the status bar says what the
// problem would show.
class StatusMedia : public MediaView {
public:
    explicit StatusMedia(StatusBarView& bar) : bar_(bar) {}
    void ShowSpectrum(const ShownRecord& record) override;
    void PlayFilm(const ShownRecord& record, long byteOffset) override;
    void PlayMusic(const ShownRecord& record) override;
    // Plays films when set.
    std::function<void(const ShownRecord&, long)> OnPlayFilm;
    // Plays a melody; without it the status bar names the melody.
    std::function<void(const ShownRecord&)> OnPlayMusic;
    // The view that draws spectra, when the window has one.
    std::function<void(const ShownRecord&)> OnShowSpectrum;

private:
    StatusBarView& bar_;
};

} // namespace vexlon::app
