/*
 * Draws the program's pictures at run time with QPainter: a round green-and-gold logo, a gradient
 * desk background with a faded logo and the bank's name, and small lettered tiles. icon maps a
 * fixed index to either a standard icon of the current style or such a tile, and largeIcon gives
 * 32-pixel tiles. All text uses the application font in bold, sized from the picture's size.
 */
#include "widgets/artwork.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace artwork {

namespace {

const QColor bankGreen(0, 100, 60);
const QColor bankGold(212, 175, 55);

// A square tile: a rounded rectangle in `colour` with a darker border and the letter in white. For
// a 16-pixel tile the corner radius is 3.2 and the font is 10 pixels (16 * 2 / 3 in integer
// arithmetic).
QPixmap glyph(int size, const QColor& colour, const QString& letter) {
    QPixmap pixmap(size, size);
    // The transparent fill keeps the corners outside the rounded rectangle see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    // The half-pixel inset keeps the antialiased one-pixel border inside the pixmap instead of cut
    // at its edges.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return pixmap;
}

} // namespace

QPixmap bankLogo(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The lighter centre sits up and to the left, at 35% of the size, with a radius of 0.7 of the
    // size, so the disc looks lit from that corner.
    QRadialGradient fill(size * 0.35, size * 0.35, size * 0.7);
    fill.setColorAt(0, bankGreen.lighter(150));
    fill.setColorAt(1, bankGreen);
    p.setBrush(fill);
    // The gold rim is a twentieth of the size wide, and the circle leaves a 5% margin so the pen
    // is not clipped. For size 100 the pen is 5 pixels and the circle spans 5 to 95.
    p.setPen(QPen(bankGold, size / 20.0));
    p.drawEllipse(QRectF(size * 0.05, size * 0.05, size * 0.9, size * 0.9));
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(size * 2 / 5);
    p.setFont(font);
    p.setPen(bankGold);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("BK"));
    return pixmap;
}

QPixmap background(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs corner to corner and covers every pixel, so no transparent fill is needed
    // first.
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(232, 244, 236));
    sky.setColorAt(1, QColor(190, 222, 204));
    p.fillRect(pixmap.rect(), sky);
    // The logo is a third of the shorter side: 900x600 gives 200, drawn centred across with its
    // bottom edge at the vertical middle.
    const int logo = std::min(size.width(), size.height()) / 3;
    p.setOpacity(0.18);
    p.drawPixmap((size.width() - logo) / 2, size.height() / 2 - logo, bankLogo(logo));
    p.setOpacity(0.35);
    QFont font = QApplication::font();
    font.setBold(true);
    // The name's font is a quarter of the logo but at least 24 pixels; a 200-pixel logo gives 50.
    font.setPixelSize(std::max(24, logo / 4));
    p.setFont(font);
    p.setPen(bankGreen);
    p.drawText(QRect(0, size.height() / 2 + 10, size.width(), logo / 3), Qt::AlignCenter,
               QStringLiteral("BPR KORVENA"));
    // The tagline is an eighth of the logo, at least 14 pixels (25 for a 200 logo). Its band
    // starts below the name's band of logo / 3.
    font.setPixelSize(std::max(14, logo / 8));
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(0, size.height() / 2 + 10 + logo / 3, size.width(), logo / 5), Qt::AlignCenter,
               QStringLiteral("T A B U N G A N"));
    return pixmap;
}

QIcon largeIcon(int index) {
    // Index 1 is green and every other index is gold, all with the letter "T".
    return QIcon(glyph(32, index == 1 ? bankGreen : bankGold, QStringLiteral("T")));
}

QIcon icon(int index) {
    // Roles: 0-4 status bar, 4 print cover/save, 6 reports, 12 password, 13 add, 14 reset,
    // 15 consolidation, 16 print, 19 close/logout, 21 search, 23 savings card, 26 interest,
    // 27 refresh, 28 journals, 29 posting/authorization.
    struct Art {
        QStyle::StandardPixmap standard;
        QColor colour;
        const char* letter;
    };
    // Thirty entries indexed by role. SP_CustomBase marks an entry drawn as a tile from its colour
    // and letter; the other entries come from the current style.
    static const Art arts[30] = {
        {QStyle::SP_ComputerIcon, {}, ""},
        {QStyle::SP_MessageBoxInformation, {}, ""},
        {QStyle::SP_DriveHDIcon, {}, ""},
        {QStyle::SP_DirHomeIcon, {}, ""},
        {QStyle::SP_DialogSaveButton, {}, ""},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "5"},
        {QStyle::SP_FileDialogDetailedView, {}, ""},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "7"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "8"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "9"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "A"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "B"},
        {QStyle::SP_CustomBase, QColor(160, 120, 0), "P"},
        {QStyle::SP_FileDialogNewFolder, {}, ""},
        {QStyle::SP_DialogResetButton, {}, ""},
        {QStyle::SP_CustomBase, QColor(0, 100, 60), "K"},
        {QStyle::SP_CustomBase, QColor(60, 60, 60), "C"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "H"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "I"},
        {QStyle::SP_DialogCloseButton, {}, ""},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "L"},
        {QStyle::SP_FileDialogContentsView, {}, ""},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "N"},
        {QStyle::SP_CustomBase, QColor(0, 100, 60), "T"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "Q"},
        {QStyle::SP_CustomBase, QColor(90, 90, 160), "R"},
        {QStyle::SP_CustomBase, QColor(200, 120, 0), "%"},
        {QStyle::SP_BrowserReload, {}, ""},
        {QStyle::SP_CustomBase, QColor(120, 60, 120), "J"},
        {QStyle::SP_DialogApplyButton, {}, ""},
    };
    // An index outside 0..29 gives a null QIcon.
    if (index < 0 || index >= 30)
        return {};
    const Art& art = arts[index];
    if (art.standard != QStyle::SP_CustomBase)
        return QApplication::style()->standardIcon(art.standard);
    // Lettered entries are drawn as 16-pixel tiles, matching the toolbar's icon size.
    return QIcon(glyph(16, art.colour, QString::fromLatin1(art.letter)));
}

} // namespace artwork
