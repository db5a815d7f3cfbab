#pragma once

#include <QString>

#include <memory>

class QIODevice;

// Where upload contents live, under the random ids of their rows. Content arrives as a whole
// local file (the request body, written while it streamed in) and is stored in one step, so
// a reader never meets half of it; contents are read back through a device that may seek, so
// replies stream in blocks. A folder (FolderStorage, which may be a mount that several
// instances share) is the back end today; an object store (its store() an upload of the local
// file, open() a device reading ranges) would be another.
class FileStorage
{
public:
    virtual ~FileStorage() = default;

    // Creates what the back end needs before the first upload.
    virtual bool prepare(QString *error) = 0;
    // Takes `localFile` (gone afterwards on success) as the content of `id`. The caller has
    // flushed the file's data to disk.
    virtual bool store(const QString &localFile, const QString &id) = 0;
    // Makes what store() took so far survive a crash of the machine, before any row refers
    // to it.
    virtual bool sync() = 0;
    virtual bool remove(const QString &id) = 0;
    // The content of `id`, open for reading; null when there is none.
    virtual std::unique_ptr<QIODevice> open(const QString &id) const = 0;
};
