/*
 * Builds the public addresses of an upload by appending a fixed path, the item id and, for a
 * single file, the file id to the base URL given at construction.
 */
#include "publiclinks.h"

QString PublicLinks::page(const QString &itemId) const
{
    return m_base + QStringLiteral("/s/") + itemId;
}

QString PublicLinks::direct(const QString &itemId) const
{
    return m_base + QStringLiteral("/d/") + itemId;
}

QString PublicLinks::file(const QString &itemId, const QString &fileId) const
{
    return direct(itemId) + QLatin1Char('/') + fileId;
}

QString PublicLinks::self(const QString &itemId) const
{
    return m_base + QStringLiteral("/drive/v1/files/") + itemId;
}
