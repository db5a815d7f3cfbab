#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The releases the update check offers, one per platform, read from a small INI-style file
// on every request so a new release is published by editing the file, without a restart:
//
//   [linux]
//   version = 3.0.45
//   package = zelto-3.0.45.zip     (relative to the file's folder, or absolute)
//                                  its detached signature beside it: zelto-3.0.45.zip.sig
//   critical = false
//   license = false
class UpdateCatalog
{
public:
    struct Release
    {
        QString version;
        bool critical = false;
        bool license = false;
        QString packagePath;
        // The name the package is served under: the file's own name.
        QString packageName;
        QString md5;
        // Whether its detached signature (the package's name + ".sig") is there.
        bool hasSignature = false;
    };

    UpdateCatalog(const QString &configPath, const QString &publicUrl);

    std::optional<Release> release(const QString &platform);
    // The version reply for "current_version_<platform>".
    QByteArray versionReply(const QString &platform);
    // The package file (or its ".sig") served under this name, if some platform's release
    // names it.
    std::optional<QString> packagePath(const QString &name);

    static bool isValidPlatform(const QString &platform);

private:
    using Sections = QHash<QString, QHash<QString, QString>>;
    Sections readConfig() const;
    std::optional<Release> releaseFrom(const QHash<QString, QString> &section);
    QString md5Of(const QString &path);

    struct Digest
    {
        qint64 size = -1;
        QDateTime modified;
        QString md5;
    };

    QString m_configPath;
    QString m_publicUrl;
    std::mutex m_mutex;
    // Packages are large; their digest is computed again only when the file changed.
    QHash<QString, Digest> m_digests;
};
