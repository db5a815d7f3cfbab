#pragma once

#include <QAtomicInteger>
#include <QList>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVariantList>

class SqlWorker;

// The thread that owns the settings database. Writes are queued and return at once; reads
// and the opening wait in a nested event loop for the worker's answer.
class SqlDatabase : public QThread
{
    Q_OBJECT
public:
    explicit SqlDatabase(QObject *parent = nullptr);
    ~SqlDatabase() override;

    // Opens (and on first use creates) the file; false when it cannot be used.
    bool connectToDatabase(const QString &path);
    QString lastError() const { return m_lastError; }
    // Set by connectToDatabase(): where an unusable file was kept before a fresh one replaced
    // it, and whether the file can be read but not written.
    QString damagedCopy() const { return m_damagedCopy; }
    bool isReadOnly() const { return m_readOnly; }

    void exequte(const QString &query, const QList<QVariant> &params);
    QVariant getData(const QString &name);
    // Returns once every write queued before it has been executed.
    void waitForWrites();
    // Finishes the pending writes and stops the thread; the database is closed afterwards.
    void stop();

signals:
    void startExecuted(QString query, QVariantList param);
    void startConnect(QString database);
    void getDataStarted(QString name, quint64 ticket);

protected:
    void run() override;

private:
    QString m_path;
    QString m_lastError;
    QString m_damagedCopy;
    bool m_readOnly = false;
    QAtomicInteger<bool> m_ready = false;
    SqlWorker *m_worker = nullptr;
    quint64 m_nextTicket = 0;
};
