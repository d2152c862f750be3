#pragma once
// The window's Spectrum page: the spectra that the running problem has shown,
// one tab each, the chosen one drawn from its recorded picture at whatever
// size the page has; its context menu saves it as PNG.
#include "spectra/picture_surface.h"
#include "spectra/spectrum.h"
#include "spectra/spectrum_picture.h"
#include "structure/graph_operations.h"

#include <QTabBar>
#include <QWidget>

#include <functional>
#include <vector>

namespace vexlon::spectra {

class TSpectrumCanvas;

class TSpectrumPage : public QWidget {
    Q_OBJECT
public:
    explicit TSpectrumPage(QWidget* parent = nullptr);

    // Draws the spectrum and shows it under `caption`; a spectrum of the same
    // caption is replaced.
    void ShowSpectrum(const QString& caption, const Spectrum& spectrum,
                      const structure::LabelProtons* labels = nullptr);
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }
    // The picture of the chosen tab; none while the page is empty.
    const SpectrumPicture* Current() const;
    QString CurrentCaption() const;
    // The page's part of the page highlight.
    void Highlight(bool on);
    bool Highlighted() const { return highlighted_; }
    // Writes the chosen spectrum as PNG, twice its recorded size; false with
    // the reason when it cannot.
    bool SavePng(const QString& fileName, QString* why = nullptr) const;
    TSpectrumCanvas* Canvas() const { return canvas_; }
    QTabBar* Tabs() const { return tabs_; }

    // The student looked at the page.
    std::function<void()> OnLooked;

private:
    struct Entry {
        QString caption;
        SpectrumPicture picture;
    };
    friend class TSpectrumCanvas;
    void saveAs();

    QTabBar* tabs_;
    TSpectrumCanvas* canvas_;
    PictureSurface surface_;
    std::vector<Entry> entries_;
    bool highlighted_ = false;
};

class TSpectrumCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TSpectrumCanvas(TSpectrumPage* page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TSpectrumPage* page_;
};

} // namespace vexlon::spectra
