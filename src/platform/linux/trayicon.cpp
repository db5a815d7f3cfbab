/*
 * Paints the tray mark in a single colour chosen from the application palette, at several pixmap
 * sizes, and repaints the tray icon whenever the palette changes so the mark keeps its contrast
 * with the panel.
 */
#include "platform/platform.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// The Zelto mark: the corners of a selection frame around a bold Z, in one colour.
QPixmap drawMark(int size, const QColor &ink)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 32-unit square and scaled onto the pixmap, e.g. at 16 px every
    // coordinate is halved.
    p.scale(size / 32.0, size / 32.0);

    QPen frame(ink, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(frame);
    // Each polyline below is one corner: two arms of length arm meeting at (a,a), (b,a), (b,b) or
    // (a,b).
    const qreal a = 3.5, b = 28.5, arm = 7.0;
    p.drawPolyline(QPolygonF({{a, a + arm}, {a, a}, {a + arm, a}}));
    p.drawPolyline(QPolygonF({{b - arm, a}, {b, a}, {b, a + arm}}));
    p.drawPolyline(QPolygonF({{b, b - arm}, {b, b}, {b - arm, b}}));
    p.drawPolyline(QPolygonF({{a + arm, b}, {a, b}, {a, b - arm}}));

    // One closed outline of top bar, diagonal and bottom bar, filled without a stroke.
    QPainterPath z;
    z.moveTo(10, 9.5);
    z.lineTo(22, 9.5);
    z.lineTo(22, 12.5);
    z.lineTo(14.5, 19.5);
    z.lineTo(22, 19.5);
    z.lineTo(22, 22.5);
    z.lineTo(10, 22.5);
    z.lineTo(10, 19.5);
    z.lineTo(17.5, 12.5);
    z.lineTo(10, 12.5);
    z.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(z);
    return pixmap;
}

QIcon markIcon(const QColor &ink)
{
    QIcon icon;
    // QIcon picks the pixmap nearest the size the panel asks for, so several sizes avoid scaling a
    // single one.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(drawMark(size, ink));
    return icon;
}

// Panels follow the desktop's colour scheme: a dark window colour means a dark panel.
bool darkPanel()
{
    // Lightness runs from 0 to 255, so 128 splits it in half.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void applyMark(QSystemTrayIcon *icon)
{
    icon->setIcon(markIcon(darkPanel() ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x22, 0x24, 0x28)));
}

} // namespace

void setTrayIconAsTemplate(QSystemTrayIcon *icon)
{
    applyMark(icon);
    // The icon is the connection's context object, so the connection ends when the icon is
    // destroyed.
    QObject::connect(qGuiApp, &QGuiApplication::paletteChanged, icon, [icon] { applyMark(icon); });
}
