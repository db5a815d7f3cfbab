#pragma once

#include "filestorage.h"

// Upload contents as files named by id in one folder.
class FolderStorage : public FileStorage
{
public:
    explicit FolderStorage(const QString &dir);

    bool prepare(QString *error) override;
    bool store(const QString &localFile, const QString &id) override;
    bool sync() override;
    bool remove(const QString &id) override;
    std::unique_ptr<QIODevice> open(const QString &id) const override;

private:
    QString localPath(const QString &id) const;

    QString m_dir;
};
