#pragma once

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The local cluster of scripts/cluster (PostgreSQL, zelto-server instances, nginx in front)
// in a throwaway folder, started once for a test executable and stopped with it.
class ClusterProcess
{
public:
    ClusterProcess() = default;
    ~ClusterProcess();
    ClusterProcess(const ClusterProcess &) = delete;
    ClusterProcess &operator=(const ClusterProcess &) = delete;

    // `serverArguments` go to every instance. False with errorString() on failure.
    bool start(int instances, const QStringList &serverArguments);
    void stop();

    QString errorString() const { return m_error; }
    // What clients use: the balancer.
    QUrl address() const { return QUrl(value(QStringLiteral("ADDRESS"))); }
    QString caFile() const { return value(QStringLiteral("CA")); }
    // Instance `n` (from 1) on its own port, bypassing the balancer.
    QUrl instance(int n) const;
    qint64 instancePid(int n) const;
    QString storageDir() const { return value(QStringLiteral("STORAGE")); }
    QString databaseUrl() const { return value(QStringLiteral("DATABASE_URL")); }
    QString passwordFile() const { return value(QStringLiteral("PGPASSFILE")); }
    QString dir() const { return m_dir.path(); }
    // Starts instance `n` again after it was killed.
    bool restartInstance(int n);
    // A new empty database on the cluster's server owned by the instances' role; its URL.
    QString createDatabase(const QString &name);
    // The instances' logs, for a failing test's message.
    QByteArray logs() const;

    static QString script();

private:
    bool run(const QStringList &arguments, QByteArray *output = nullptr);
    QString value(const QString &key) const { return m_env.value(key); }

    QTemporaryDir m_dir;
    QMap<QString, QString> m_env;
    bool m_started = false;
    QString m_error;
};
