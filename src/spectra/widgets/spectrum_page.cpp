/*
 * Keeps one recorded picture per caption behind a tab bar, and paints the current one on a canvas.
 * ShowSpectrum draws a spectrum into the page's shared surface, takes its picture, and either
 * replaces the entry with the same caption or adds a tab. The canvas repaints when the tab
 * changes, and it scales the current picture to fit. Its context menu saves that picture as a PNG
 * at twice the device size. Highlight adds a coloured frame, and mouse moves call OnLooked.
 */
#include "spectra/widgets/spectrum_page.h"

#include "grid/widgets/message_box.h"
#include "spectra/spectrum_view.h"
#include "storage/safe_file.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vexlon::spectra {

namespace {
const QColor kHighlightColour(0xFF, 0xFF, 0xB0);
}

TSpectrumPage::TSpectrumPage(QWidget* parent) : QWidget(parent), tabs_(new QTabBar(this)), canvas_(new TSpectrumCanvas(this)) {
    setObjectName(QStringLiteral("pageSpectrum"));
    tabs_->setObjectName(QStringLiteral("tabsSpectra"));
    tabs_->setExpanding(false);
    tabs_->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(canvas_, 1);
    // A change of tab only repaints, because each picture is already recorded.
    connect(tabs_, &QTabBar::currentChanged, canvas_, qOverload<>(&QWidget::update));
    // The surface refreshes the page once drawing has paused.
    surface_.onRefresh = [this] {
        surface_.clearChanged();
        canvas_->update();
    };
}

void TSpectrumPage::ShowSpectrum(const QString& caption, const Spectrum& spectrum,
                                 const structure::LabelProtons* labels) {
    // The surface is cleared so the picture holds only this spectrum.
    surface_.clear();
    DrawSpectrum(surface_, spectrum, kSpectrumWindow, labels);
    Entry entry{caption, TakePicture(surface_)};
    int index = -1;
    // The caption is the key. A match replaces its entry and keeps its tab, and a new caption is
    // appended with a new tab at the end.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].caption == caption) index = static_cast<int>(i);
    if (index < 0) {
        entries_.push_back(std::move(entry));
        index = tabs_->addTab(caption);
    } else {
        entries_[index] = std::move(entry);
    }
    tabs_->setCurrentIndex(index);
    // The tab bar is shown only when there are two or more spectra to choose between.
    tabs_->setVisible(entries_.size() > 1);
}

void TSpectrumPage::Clear() {
    entries_.clear();
    while (tabs_->count() > 0) tabs_->removeTab(0);
    tabs_->setVisible(false);
    surface_.clear();
    Highlight(false);
    canvas_->update();
}

const SpectrumPicture* TSpectrumPage::Current() const {
    const int i = tabs_->currentIndex();
    // Gives null when no tab is selected or the index is out of range, so callers need not check.
    return i >= 0 && i < Count() ? &entries_[i].picture : nullptr;
}

QString TSpectrumPage::CurrentCaption() const {
    const int i = tabs_->currentIndex();
    return i >= 0 && i < Count() ? entries_[i].caption : QString();
}

void TSpectrumPage::Highlight(bool on) {
    // Setting the same state again does not repaint.
    if (highlighted_ == on) return;
    highlighted_ = on;
    canvas_->update();
}

bool TSpectrumPage::SavePng(const QString& fileName, QString* why) const {
    const SpectrumPicture* picture = Current();
    if (!picture) return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in memory at scale 2. An encoding failure, or having no current
    // picture, returns false without setting why.
    if (!SpectrumImage(*picture, 2.0).save(&buffer, "PNG")) return false;
    try {
        storage::WriteWholeFile(fileName.toStdString(), std::string_view(png.constData(), static_cast<size_t>(png.size())));
    } catch (const std::exception& e) {
        // The writer's message is passed on, so the dialog can say why the save failed.
        if (why) *why = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

void TSpectrumPage::saveAs() {
    if (!Current()) return;
    QString name = CurrentCaption();
    // Each run of characters that are not letters or digits becomes one hyphen, so "IR spectrum"
    // suggests "IR-spectrum.png".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PNG"), name + QStringLiteral(".png"),
                                                      QStringLiteral("PNG images (*.png)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    QString why;
    if (!SavePng(file, &why)) gui::ShowMessage(this, QStringLiteral("The spectrum could not be saved: ") + why);
}

TSpectrumCanvas::TSpectrumCanvas(TSpectrumPage* page) : QWidget(page), page_(page) {
    setObjectName(QStringLiteral("SpectrumCanvas"));
    setMinimumSize(240, 160);
    setMouseTracking(true);
    // paintEvent fills the whole rectangle, so the widget need not be cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSpectrumCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int border = page_->highlighted_ ? 4 : 0;
    // The highlight fills the canvas, and the picture is painted inset by the border plus 4, so
    // the colour shows around it.
    if (border) p.fillRect(rect(), kHighlightColour);
    if (const SpectrumPicture* picture = page_->Current())
        PaintSpectrum(p, *picture, QRectF(rect().adjusted(border + 4, border + 4, -border - 4, -border - 4)));
}

void TSpectrumCanvas::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* save = menu.addAction(QStringLiteral("Save as PNG..."));
    save->setObjectName(QStringLiteral("miSaveSpectrum"));
    save->setEnabled(page_->Current() != nullptr);
    // The menu runs until it is closed, and a choice calls the page's own save.
    connect(save, &QAction::triggered, page_, [this] { page_->saveAs(); });
    menu.exec(event->globalPos());
}

void TSpectrumCanvas::mouseMoveEvent(QMouseEvent* event) {
    // With mouse tracking on, this fires on every move, even when no button is pressed.
    if (page_->OnLooked) page_->OnLooked();
    QWidget::mouseMoveEvent(event);
}

} // namespace vexlon::spectra
