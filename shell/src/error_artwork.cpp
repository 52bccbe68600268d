/*
 * Paints the error dialog's background and icon at the size asked for. Each function fills its new
 * pixmap first, because a fresh QPixmap has undefined content, then draws over it in layers and
 * returns it. No state is shared between them, but QPixmap needs the Qt GUI application to exist.
 */
#include "error_artwork.h"

#include <QLinearGradient>
#include <QPainter>

namespace korva::shell::artwork {

QPixmap errorBackground(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A pale band on the left behind the icon, fading into the white area
    // where the text stands.
    QLinearGradient band(0, 0, width * 0.45, 0);
    // The gradient ends at 45% of the width, about 215 pixels for a width of 479; beyond that it
    // continues in its last colour, white.
    band.setColorAt(0, QColor(214, 226, 244));
    band.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, 0, width, height), band);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // The pen is 2 pixels wide and centred on the rectangle's edge, so an inset of 1 keeps the
    // whole frame inside the pixmap.
    p.drawRect(QRectF(1, 1, width - 2, height - 2));
    p.setPen(QPen(QColor(176, 192, 222), 1));
    p.drawLine(QPointF(150, 60), QPointF(width - 12, 60));
    return pixmap;
}

QPixmap errorIcon(int width, int height) {
    QPixmap pixmap(width, height);
    // The corners outside the disc stay transparent, so the background shows through around the
    // icon.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, width - 4, height - 4);
    QRadialGradient fill(disc.center(), disc.width() / 2);
    fill.setColorAt(0, QColor(235, 80, 70));
    fill.setColorAt(1, QColor(170, 20, 20));
    p.setBrush(fill);
    p.setPen(QPen(QColor(120, 10, 10), 1.5));
    p.drawEllipse(disc);
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    // Integer arithmetic: a height of 49 gives 32 pixels. A pixel size keeps the mark in
    // proportion to the disc whatever the screen's resolution.
    f.setPixelSize(height * 2 / 3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, QStringLiteral("!"));
    return pixmap;
}

}  // namespace korva::shell::artwork
