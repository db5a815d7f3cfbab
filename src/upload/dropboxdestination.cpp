/*
 * Runs one upload order against the user's Dropbox. start() loads the account config, builds a
 * HandleDropboxUpload worker parented to this destination, relays its signals as the destination's
 * own, and hands it the order. When the worker's thread ends, the destination either emits
 * finished() or stays silent, and it always emits workerEnded() after that. Renewed tokens go
 * straight back to the stored config. cancel() may come before or during start().
 */
#include "upload/dropboxdestination.h"

#include "settings/setting.h"
#include "upload/dropbox/dropboxconfig.h"
#include "upload/handledropboxupload.h"

DropboxDestination::DropboxDestination(QObject *parent) : UploadDestination(parent) {}

void DropboxDestination::start(const QStringList &files, bool zip,
                               HandlerUpload::TypeAfterAction action)
{
    // Loaded before the worker exists, and set on it below, so the worker uses this copy for the
    // whole order and does not read settings itself.
    const DropboxConfig config = DropboxConfig::load();
    // A cancel() that came in while the config loaded leaves no worker at all, so isRunning()
    // stays false.
    if (m_cancelled)
        return;
    auto *worker = new HandleDropboxUpload(this);
    // m_worker is a QPointer, so it turns null once the worker is deleted and cancel() or
    // isRunning() then do nothing.
    m_worker = worker;
    worker->setConfig(config);
    connect(worker, &HandleDropboxUpload::startUpload, this, &UploadDestination::started);
    connect(worker, &HandleDropboxUpload::uploadProgress, this, &UploadDestination::progress);
    connect(worker, &HandleDropboxUpload::archiveChange, this, &UploadDestination::packing);
    connect(worker, &HandleDropboxUpload::archiveProgress, this, &UploadDestination::progress);
    connect(worker, &HandleDropboxUpload::readyLinkAfterUpload, this,
            [this](const QString &address) { emit link(address, true); });
    connect(worker, &HandleDropboxUpload::error, this, [this](const QString &text) {
        // Set before emitting, so the finished handler below sees the failure and does not also
        // emit finished().
        m_failed = true;
        emit failed(text);
    });
    connect(worker, &HandleDropboxUpload::tokenRenewed, this,
            [](const QString &access, const QString &refresh, qint64 expiresAtMs) {
                DropboxConfig::storeTokens(access, refresh, expiresAtMs);
            });
    connect(worker, &QThread::finished, this, [worker, this] {
        // The finished signal can arrive just before the thread has fully stopped; wait() returns
        // once run() is truly over.
        worker->wait();
        // The thread's end is the order's end, unless it failed (then the handler decides)
        // or was cancelled.
        if (!m_failed && !m_cancelled && !worker->isCancelled())
            emit finished();
        emit workerEnded();
    });
    worker->upload(files, zip, action);
}

void DropboxDestination::cancel()
{
    m_cancelled = true;
    if (m_worker)
        m_worker->cancel();
}

bool DropboxDestination::isRunning() const
{
    return m_worker && m_worker->isRunning();
}

bool DropboxDestination::fallsBackToService() const
{
    // Read at each call, so a changed setting applies to the next failure.
    return Setting::instance()->getValue(QStringLiteral("is_dropbox_error_upload_zelto")).toBool();
}
