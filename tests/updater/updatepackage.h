#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Update packages for the tests: zip archives with any entry names (also ones no honest
// package has) and Ed25519 signatures made with the throwaway keys in tests/updater/keys.
class UpdatePackage
{
public:
    struct Entry
    {
        QString name;
        QByteArray data;
        bool executable = false;
    };

    static QByteArray zip(const QList<Entry> &entries);
    // `key`: "test" (the key the build trusts) or "other" (one it does not know).
    static QByteArray sign(const QByteArray &data, const QString &key = QStringLiteral("test"));
    static QString keyPath(const QString &key);
    // A package as the release script makes it: VERSION, and bin/zelto, a shell script that
    // writes "<version> <its arguments>" to `marker` when started.
    static QList<Entry> program(const QString &version, const QString &marker);
    static bool writeFile(const QString &path, const QByteArray &data);
    static QByteArray readFile(const QString &path);
};
