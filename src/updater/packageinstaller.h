#pragma once

#include <QString>

// What zelto-updater does with a waiting package: checks its signature against the built-in
// key, unpacks it into a fresh folder beside it, requires the version it names to be newer than
// the installed one, and then replaces the install's files one by one (each written beside its
// target and renamed over it, so a running program file is never half written).
class PackageInstaller
{
public:
    enum Result { Installed, BadSignature, BadArchive, NotNewer, CopyFailed };

    PackageInstaller(const QString &package, const QString &prefix, const QString &currentVersion);

    Result install();
    // The version the package named (after install()).
    QString packageVersion() const { return m_packageVersion; }
    static const char *resultName(Result result);

private:
    bool copyTree(const QString &from);

    QString m_package;
    QString m_prefix;
    QString m_currentVersion;
    QString m_packageVersion;
};
