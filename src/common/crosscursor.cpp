/*
 * Builds the cross cursor from a resource image, or uses Qt's own cross when the image cannot
 * load.
 */
#include "common/crosscursor.h"

#include <QPixmap>

QCursor crossCursor()
{
    const QPixmap image(QStringLiteral(":/cursor/image/cursor/cross_cursor.png"));
    if (image.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(image, image.width() / 2, image.height() / 2);
}
