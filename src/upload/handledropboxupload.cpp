/*
 * Runs a Dropbox upload on its own thread. upload() fixes the order and config. run() packs when
 * needed, then drives a QDropboxFile on a local event loop until the share link or an error ends
 * it. cancel() may come from any thread: it sets an atomic flag and, under the mutex, queues a
 * cancel to the DropboxTransfer that run() publishes in m_context while the transfer lives.
 */
#include "upload/handledropboxupload.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "upload/dropbox/qdropboxauth.h"
#include "upload/dropbox/qdropboxfile.h"
#include "upload/zippacker.h"

#include <QDesktopServices>
#include <QEventLoop>

HandleDropboxUpload::HandleDropboxUpload(QObject *parent) : QThread(parent) {}

HandleDropboxUpload::~HandleDropboxUpload()
{
    cancel();
    wait();
}

void HandleDropboxUpload::upload(const QStringList &files, bool zip, TypeAfterAction action)
{
    m_files = files;
    m_zip = zip;
    m_typeAfterAction = action;
    // A config set beforehand wins; otherwise the saved settings are read now, on the calling
    // thread.
    if (!m_configSet)
        setConfig(DropboxConfig::load());
    start();
}

void HandleDropboxUpload::cancel()
{
    m_cancelled = true;
    QMutexLocker lock(&m_mutex);
    // Queued so the abort runs on the upload thread, where the file and loop live; the mutex keeps
    // m_context from being cleared between the check and the call.
    if (m_context)
        QMetaObject::invokeMethod(m_context, "cancel", Qt::QueuedConnection);
}

void HandleDropboxUpload::postSocialNet()
{
    const QUrl url = HandlerUpload::socialUrl(m_typeAfterAction, m_link);
    // Opens a page only when socialUrl() gives a valid, non-empty URL for the chosen action.
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

QString HandleDropboxUpload::prepareFile()
{
    // One file without zip is sent as it is.
    if (m_files.size() <= 1 && !m_zip)
        return m_files.value(0);
    const QString archive = ZipPacker::archivePath(m_files, appTmpPath);
    emit archiveChange(true);
    emit archiveProgress(0, 100);
    ZipPacker packer(&m_cancelled);
    if (!packer.pack(archive, m_files,
                     [this](qint64 percent) { emit archiveProgress(percent, 100); })) {
        if (!isCancelled()) {
            qCDebug(lcUpload) << "packing failed" << packer.errorString();
            emit error(
                tr("The files could not be packed into an archive: %1").arg(packer.errorString()));
        }
        return QString();
    }
    emit archiveProgress(100, 100);
    emit archiveChange(false);
    return archive;
}

namespace {

// Lives on the upload thread: ends the transfer and the loop when asked from elsewhere.
class DropboxTransfer : public QObject
{
    Q_OBJECT

public:
    DropboxTransfer(QDropboxFile *file, QEventLoop *loop) : m_file(file), m_loop(loop) {}

public slots:
    void cancel()
    {
        // Quits the loop itself instead of waiting for a signal from the aborted file.
        m_file->abort();
        m_loop->quit();
    }

private:
    QDropboxFile *m_file;
    QEventLoop *m_loop;
};

} // namespace

void HandleDropboxUpload::run()
{
    // Checked on the thread before any packing; without a token nothing else is tried.
    if (m_config.accessToken.isEmpty()) {
        emit error(tr("Dropbox account is not auth"));
        return;
    }
    // No files or an early cancel end without a report.
    if (m_files.isEmpty() || isCancelled())
        return;
    emit startUpload();
    const QString path = prepareFile();
    if (path.isEmpty() || isCancelled())
        return;

    // Everything below lives on this thread, with this upload's own copy of the tokens.
    QEventLoop loop;
    QDropboxAuth auth(m_config.appKey, m_config.appSecret);
    auth.setHosts(m_config.authHost, m_config.apiHost, m_config.contentHost);
    auth.setAccessToken(m_config.accessToken);
    auth.setRefreshToken(m_config.refreshToken);
    auth.setExpiresAtMs(m_config.expiresAtMs);
    // Each renewal is passed out, so the stored tokens keep up with this copy.
    connect(&auth, &QDropboxAuth::accessTokenChanged, this, [this, &auth] {
        emit tokenRenewed(auth.accessToken(), auth.refreshToken(), auth.expiresAtMs());
    });
    QDropboxFile file(&auth);
    connect(&file, &QDropboxFile::uploadProgress, this, &HandleDropboxUpload::uploadProgress);
    connect(&file, &QDropboxFile::shareLinkComplete, &loop, [this, &loop](const QString &url) {
        m_link = url;
        emit readyLinkAfterUpload(url);
        loop.quit();
    });
    connect(&file, &QDropboxFile::error, &loop, [this, &loop](const QString &text) {
        emit error(text);
        loop.quit();
    });
    DropboxTransfer transfer(&file, &loop);
    {
        QMutexLocker lock(&m_mutex);
        // Published only after everything is wired, so a cancel never reaches a half-built
        // transfer.
        m_context = &transfer;
    }
    // Checked again after publishing: a cancel in between found no context, and exec() would
    // otherwise wait for a link or an error.
    if (!isCancelled()) {
        qCDebug(lcUpload) << "sending" << path << "to Dropbox";
        file.setShortUrl(true);
        file.upload(path, true);
        loop.exec();
    }
    // Cleared under the lock before transfer goes out of scope, so cancel() cannot queue to a
    // destroyed object.
    QMutexLocker lock(&m_mutex);
    m_context = nullptr;
}

#include "handledropboxupload.moc"
