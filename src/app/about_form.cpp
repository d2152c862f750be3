/*
 * Builds the program's about dialog and turns it into the start-up splash. The constructor stacks
 * a tab widget, with its tabs along the bottom, above a bottom panel that holds an OK button which
 * accepts the dialog. Page 0 shows the pixmap from ProgramPicture with a version label, and page 1
 * shows the font credits as HTML. MakeSplash depends on that page order: it hides page 1, the tab
 * bar and the bottom panel, marks the window as a frameless splash and shrinks it by the panel's
 * height.
 */
#include "app/about_form.h"

#include "app/program_fonts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace vexlon::app {

// Paints on a fixed 320x150 pixmap. The ring takes the left 150 px square around (75, 75), and the
// two text boxes start at x 135 and 137.
QPixmap ProgramPicture() {
    QPixmap pixmap(320, 150);
    pixmap.fill(QColor(0xF4, 0xF8, 0xFF));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A benzene ring beside the name.
    const QPointF centre(75, 75);
    const double r = 46;
    QPolygonF ring;
    for (int i = 0; i < 6; ++i) {
        // The angles start at 30 degrees and step by 60, so the vertices lie at 30, 90, ..., 330
        // degrees. That gives a hexagon with vertical sides, and with vertices straight above and
        // below the centre. The first vertex is at (75 + 46 cos 30, 75 + 46 sin 30), about (114.8,
        // 98).
        const double a = M_PI / 6 + i * M_PI / 3;
        ring << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.setPen(QPen(QColor(0, 0x80, 0), 4));
    p.drawPolygon(ring);
    p.setPen(QPen(QColor(0, 0x80, 0), 3));
    // The inner circle's radius is 0.55 x 46, about 25.3 px, well inside the ring's 46 px.
    p.drawEllipse(centre, r * 0.55, r * 0.55);
    QFont f(QString::fromLatin1(kTextFontFamily));
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x10, 0x30, 0x90));
    // The name is drawn in a box from x 135 to 320 and y 30 to 90, bold at 44 px, and is
    // vertically centred in it.
    p.drawText(QRectF(135, 30, 185, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VeXlon"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(QRectF(137, 88, 185, 40), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Organic chemistry\nin structural formulas"));
    return pixmap;
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Vexlon 1.0"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    // Tab order matters: MakeSplash hides tab index 1, which has to be the Fonts page added below.
    pages_ = new QTabWidget(this);
    pages_->setTabPosition(QTabWidget::South);
    pages_->setStyleSheet(QStringLiteral("QTabBar::tab:selected { background: #FFFFE8; }"));
    // The page is created without a parent. addTab reparents it into the tab widget, which then
    // owns it.
    auto* about = new QWidget();
    auto* aboutLayout = new QVBoxLayout(about);
    auto* picture = new QLabel(about);
    picture->setPixmap(ProgramPicture());
    picture->setAlignment(Qt::AlignCenter);
    aboutLayout->addWidget(picture);
    auto* version = new QLabel(QStringLiteral("Version 1.0"), about);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    aboutLayout->addWidget(version);
    pages_->addTab(about, QStringLiteral("About"));

    auto* fonts = new QTextBrowser();
    fonts->setObjectName(QStringLiteral("FontsPage"));
    fonts->setHtml(FontCreditsHtml());
    pages_->addTab(fonts, QStringLiteral("Fonts"));
    layout->addWidget(pages_);

    bottomPanel_ = new QWidget(this);
    auto* bottom = new QHBoxLayout(bottomPanel_);
    bottom->setContentsMargins(0, 4, 0, 0);
    bottom->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), bottomPanel_);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(ok);
    layout->addWidget(bottomPanel_);
}

// The panel's height is read before the panel is hidden and the layout is resized. adjustSize then
// fits the shown parts, and the height is cut by that amount but never below minimumSizeHint.
// Example: 300 px after adjustSize with a 30 px panel gives 270.
void TfrmAbout::MakeSplash() {
    const int shrink = bottomPanel_->sizeHint().height();
    bottomPanel_->hide();
    pages_->setTabVisible(1, false);
    pages_->tabBar()->hide();
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    adjustSize();
    resize(width(), std::max(minimumSizeHint().height(), height() - shrink));
    // The window is centred on the primary screen. With no screen it keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

} // namespace vexlon::app
