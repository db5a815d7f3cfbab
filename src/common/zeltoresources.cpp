/*
 * Registers the resource collections that are linked in statically, and reads the licence text out
 * of those resources.
 */
#include "common/zeltoresources.h"

#include <QFile>
#include <QtGlobal>

void initZeltoResources()
{
    Q_INIT_RESOURCE(generated);
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(qml);
}

QString licenseText(bool english)
{
    QFile file(QStringLiteral(":/license/license/license%1.txt")
                   .arg(english ? QStringLiteral("_en") : QString()));
    // A file that can't be opened gives an empty string, not an error.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
