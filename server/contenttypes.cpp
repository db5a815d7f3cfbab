/*
 * Picks the served type of a file from its name: the lowercased last suffix is looked up in a
 * fixed table, and isImage checks only the MIME prefix.
 */
#include "contenttypes.h"

#include <QFileInfo>
#include <QHash>

ContentTypes::Type ContentTypes::forName(const QString &name)
{
    static const QHash<QString, Type> types = {
        {QStringLiteral("png"), {"image/png", true}},
        {QStringLiteral("jpg"), {"image/jpeg", true}},
        {QStringLiteral("jpeg"), {"image/jpeg", true}},
        {QStringLiteral("gif"), {"image/gif", true}},
        {QStringLiteral("webp"), {"image/webp", true}},
        {QStringLiteral("bmp"), {"image/bmp", true}},
        {QStringLiteral("txt"), {"text/plain; charset=utf-8", true}},
        {QStringLiteral("log"), {"text/plain; charset=utf-8", true}},
        {QStringLiteral("pdf"), {"application/pdf", true}},
        {QStringLiteral("zip"), {"application/zip", false}},
    };
    const QString suffix = QFileInfo(name).suffix().toLower();
    // A suffix missing from the table, or no suffix at all, gets an opaque download type with
    // inline viewing off.
    return types.value(suffix, Type{"application/octet-stream", false});
}

bool ContentTypes::isImage(const Type &type)
{
    return type.mime.rfind("image/", 0) == 0;
}
