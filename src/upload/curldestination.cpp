/*
 * Shared start of the worker-thread upload destinations. start() reads the connection settings
 * stored under this destination's prefix, asks the subclass for a worker, forwards its signals to
 * the UploadDestination signals and starts the upload. A cancel() before the worker exists is kept
 * in a flag that start() checks. The worker is held through a QPointer, so the other methods see
 * null once it is deleted.
 */
#include "upload/curldestination.h"

#include "settings/setting.h"
#include "upload/handlecurlupload.h"

CurlDestination::CurlDestination(const QString &prefix, int defaultPort, QObject *parent)
    : UploadDestination(parent), m_prefix(prefix), m_defaultPort(defaultPort)
{
}

void CurlDestination::start(const QStringList &files, bool zip,
                            HandlerUpload::TypeAfterAction action)
{
    Setting *settings = Setting::instance();
    auto value = [&](const char *name) {
        return settings->getValue(m_prefix + QLatin1String(name)).toString();
    };
    // A missing or non-positive port falls back to the subclass's default, so 0 becomes
    // m_defaultPort.
    int port = settings->getValue(m_prefix + QStringLiteral("port")).toInt();
    if (port < 1)
        port = m_defaultPort;
    const QString user = value("user");
    const QString password = value("password");
    const QString host = value("host");
    const QString path = value("path");
    const QString baseUrl = value("base_url");
    // Reading the settings may wait in a nested event loop, where the user can cancel.
    if (m_cancelled)
        return;

    HandleCurlUpload *worker = createWorker();
    m_worker = worker;
    connect(worker, &HandleCurlUpload::readyLink, this,
            [this](const QString &address) { emit link(address, false); });
    connect(worker, &HandleCurlUpload::error, this, &UploadDestination::failed);
    connect(worker, &HandleCurlUpload::uploadProgress, this, &UploadDestination::progress);
    connect(worker, &HandleCurlUpload::archiveChange, this, &UploadDestination::packing);
    connect(worker, &HandleCurlUpload::archiveProgress, this, &UploadDestination::progress);
    connect(worker, &HandleCurlUpload::complete, this, &UploadDestination::finished);
    // wait() makes sure the thread has fully returned before workerEnded() lets listeners release
    // the worker.
    connect(worker, &QThread::finished, this, [worker, this] {
        worker->wait();
        emit workerEnded();
    });
    worker->upload(files, user, password, host, path, port, baseUrl, zip, action);
}

void CurlDestination::cancel()
{
    m_cancelled = true;
    // Before a worker exists, only the flag is set, and start() stops on it after reading the
    // settings.
    if (m_worker)
        m_worker->cancel();
}

bool CurlDestination::isRunning() const
{
    return m_worker && m_worker->isRunning();
}

HandleCurlUpload *CurlDestination::worker() const
{
    return m_worker.data();
}
