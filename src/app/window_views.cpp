/*
 * Implements the view interfaces on Qt widgets. Every engine text passes through FromWindowText,
 * which converts it from CP1251 to UTF-8 and turns carriage returns into line feeds; the status
 * panels and the error log then collapse whitespace with simplified(). The error log keeps each
 * message's cell in a custom item role and reports clicks as a column and row. The answer grid
 * view forwards masks and cell colours to the grid widget. The media view falls back to a
 * status-bar message when no player callback is set.
 */
#include "app/window_views.h"

#include "grid/widgets/gramol_grid.h"
#include "grid/widgets/message_box.h"
#include "storage/codepage.h"
#include "storage/component_stream.h"

#include <QLabel>
#include <QMouseEvent>

namespace vexlon::app {

QString FromWindowText(const std::string& cp1251) {
    return QString::fromStdString(storage::Cp1251ToUtf8(cp1251)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void StatusPanels::SetPanels(QLabel* const (&panels)[kPanelCount]) {
    for (int i = 0; i < kPanelCount; ++i) panels_[i] = panels[i];
}

void StatusPanels::SetPanelText(int panel, const std::string& text) {
    // Panels out of range and panels that were never wired are ignored. The shown text also
    // becomes the panel's tooltip.
    if (panel < 0 || panel >= kPanelCount || !panels_[panel]) return;
    QString shown = FromWindowText(text).simplified();
    panels_[panel]->setText(shown);
    panels_[panel]->setToolTip(shown);
}

TErrorLogList::TErrorLogList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("ErrorLogList"));
    setMouseTracking(true);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant value = item->data(kCellRole);
        // A cell value below 1 carries no position. Example: 1027 decodes as column 1027 % 256 = 3
        // and row 1027 / 256 = 4.
        if (!value.isValid() || value.toInt() < 1 || !OnCellClicked) return;
        OnCellClicked(value.toInt() % 256, value.toInt() / 256);
    });
}

void TErrorLogList::Add(const std::string& text, std::optional<int> cell) {
    auto* item = new QListWidgetItem(FromWindowText(text).simplified(), this);
    if (cell) item->setData(kCellRole, *cell);
    // Each new message is scrolled into view.
    scrollToItem(item);
}

void TErrorLogList::Reveal() {
    if (Panel) Panel->setVisible(true);
}

void TErrorLogList::mouseMoveEvent(QMouseEvent* event) {
    QListWidgetItem* item = itemAt(event->position().toPoint());
    // The tooltip follows the item under the mouse and is cleared over empty space.
    setToolTip(item ? item->text() : QString());
    QListWidget::mouseMoveEvent(event);
}

void AnswerGridView::SetUseMask(bool on) {
    grid_.SetUseMask(on);
    // The viewport is repainted so that the switch of mask mode shows at once.
    grid_.viewport()->update();
}

void AnswerGridView::LoadMask(const std::vector<uint8_t>& gridStream) {
    storage::ByteReader in(gridStream);
    // The stream replaces the grid model's contents, and the view is then repainted.
    grid_.Model().LoadFromStream(in);
    grid_.viewport()->update();
}

void AnswerGridView::PostCellColor(int col, int row, int colorIndex) {
    grid_.PostCellColor(col, row, grid::ColorOfIndex(colorIndex));
}

bool WindowPrompts::AskYesNo(const std::string& question) { return gui::AskYesNo(parent_, FromWindowText(question)); }

void WindowPrompts::Inform(const std::string& text) { gui::ShowMessage(parent_, FromWindowText(text)); }

namespace {
std::string named(const char* what, const ShownRecord& record) {
    // Example: record A1 from the system library in PlayFilm gives: The film "A1" (system library)
    // cannot be shown in this version.
    return std::string(what) + " \"" + record.name + "\"" + (record.systemLibrary ? " (system library)" : "") +
           " cannot be shown in this version.";
}
} // namespace

void StatusMedia::ShowSpectrum(const ShownRecord& record) {
    if (OnShowSpectrum) OnShowSpectrum(record);
    else bar_.SetPanelText(0, named("The spectrum", record));
}
void StatusMedia::PlayFilm(const ShownRecord& record, long byteOffset) {
    if (OnPlayFilm) OnPlayFilm(record, byteOffset);
    else bar_.SetPanelText(0, named("The film", record));
}
void StatusMedia::PlayMusic(const ShownRecord& record) {
    if (OnPlayMusic) OnPlayMusic(record);
    else bar_.SetPanelText(0, named("The melody", record));
}

} // namespace vexlon::app
