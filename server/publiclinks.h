#pragma once

#include <QString>

// The addresses handed out for uploads, all under the public base URL:
//   /s/<item>          a page showing the upload (a file, or the list of a folder's files)
//   /d/<item>          the file itself ("direct" links); a folder gives its list
//   /d/<item>/<file>   one file of a folder
//   /drive/v1/files/<item>   the item's own API address (selfLink)
class PublicLinks
{
public:
    explicit PublicLinks(const QString &publicUrl) : m_base(publicUrl) {}

    QString page(const QString &itemId) const;
    QString direct(const QString &itemId) const;
    QString file(const QString &itemId, const QString &fileId) const;
    QString self(const QString &itemId) const;

private:
    QString m_base;
};
