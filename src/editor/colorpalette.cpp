#include "editor/colorpalette.h"

#include <QImage>

QColor ColorPalette::colorAt(int x)
{
    // Loaded once: the toolbar asks on every step of a colour drag.
    static const QImage strip(QStringLiteral(":/component/image/component/color_line_big.png"));
    if (strip.isNull())
        return QColor();
    const int column = qBound(0, x + 7, strip.width() - 1);
    return QColor(strip.pixel(column, 5));
}
