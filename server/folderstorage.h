#pragma once

#include "filestorage.h"

// Upload contents as files named by id in one folder.
class FolderStorage : public FileStorage
{
public:
    explicit FolderStorage(const QString &dir);

    bool prepare(QString *error) override;
    bool store(const QString &localFile, const QString &id) override;
    bool remove(const QString &id) override;
    QString localPath(const QString &id) const override;

    QString dir() const { return m_dir; }

private:
    QString m_dir;
};
