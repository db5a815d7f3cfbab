#include "settings/sqldatabase.h"

#include "settings/sqlworker.h"

#include <QEventLoop>

SqlDatabase::SqlDatabase(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<quint64>("quint64");
    start(QThread::InheritPriority);
    while (!m_ready.loadAcquire())
        QThread::usleep(10);
}

SqlDatabase::~SqlDatabase()
{
    stop();
}

void SqlDatabase::stop()
{
    if (!isRunning())
        return;
    waitForWrites();
    quit();
    wait();
}

void SqlDatabase::run()
{
    // Each thread gets its own connection name, so several stores can coexist in tests.
    SqlWorker worker(QStringLiteral("zelto-settings-%1").arg(quintptr(this), 0, 16));
    m_worker = &worker;
    connect(this, &SqlDatabase::startConnect, &worker, &SqlWorker::connectToDatabase);
    connect(this, &SqlDatabase::startExecuted, &worker, &SqlWorker::execute);
    connect(this, &SqlDatabase::getDataStarted, &worker, &SqlWorker::getDataLoad);
    m_ready.storeRelease(true);
    exec();
    m_worker = nullptr;
}

bool SqlDatabase::connectToDatabase(const QString &path)
{
    m_path = path;
    bool ok = false;
    QEventLoop loop;
    // Connected before the request goes out: the worker may answer at once.
    connect(m_worker, &SqlWorker::connectComplited, &loop,
            [&](bool opened, const QString &error, const QString &damagedCopy, bool readOnly) {
                ok = opened;
                m_lastError = error;
                m_damagedCopy = damagedCopy;
                m_readOnly = readOnly;
                loop.quit();
            });
    emit startConnect(path);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ok;
}

void SqlDatabase::exequte(const QString &query, const QList<QVariant> &params)
{
    emit startExecuted(query, params);
}

QVariant SqlDatabase::getData(const QString &name)
{
    if (!m_worker)
        return QVariant();
    // A read can start inside another read's nested loop; the ticket keeps the answers apart.
    const quint64 ticket = ++m_nextTicket;
    QVariant result;
    QEventLoop loop;
    connect(m_worker, &SqlWorker::getDataFinished, &loop,
            [&](quint64 answered, const QVariant &value) {
                if (answered != ticket)
                    return;
                result = value;
                loop.quit();
            });
    emit getDataStarted(name, ticket);
    // Reads happen inside input handlers (a press that creates an item reads settings); input
    // dispatched here would arrive before the handler returns, so a quick click's release
    // would reach the scene before the press had its grabber. Input waits for the outer loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void SqlDatabase::waitForWrites()
{
    if (!isRunning())
        return;
    // The worker answers requests in order, so one read round trip drains the writes before it.
    getData(QString());
}
