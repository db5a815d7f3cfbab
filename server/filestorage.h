#pragma once

#include <QString>

// Where upload contents live, under the random ids of their rows. Content arrives as a whole
// local file (the request body, written while it streamed in) and is stored in one step, so
// a reader never meets half of it. A folder (FolderStorage, which may be a mount that several
// instances share) is the back end today; an object store would be another.
class FileStorage
{
public:
    virtual ~FileStorage() = default;

    // Creates what the back end needs before the first upload.
    virtual bool prepare(QString *error) = 0;
    // Takes `localFile` (gone afterwards on success) as the content of `id`.
    virtual bool store(const QString &localFile, const QString &id) = 0;
    virtual bool remove(const QString &id) = 0;
    // A local path the content of `id` is served from.
    virtual QString localPath(const QString &id) const = 0;
};
