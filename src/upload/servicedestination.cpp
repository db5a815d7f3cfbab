/*
 * Uploads an order to the service in two stages. First an init request, whose JSON answer gives
 * the item's id and public link. Then the content: one PUT of a single file or of the zip archive,
 * or POSTs of each file into a folder item, at most HandlerUpload::kParallelPosts at a time. Each
 * request goes through a QNetworkAccessManager, or through a CurlHttpRequest thread when
 * CurlHttpRequest::canSend() accepts the manager; both paths end in initAnswered() or
 * partFinished(). m_running and m_starting hold what is in flight, settle() reports the end once
 * both are empty, and m_cancelled stops every later step and report.
 */
#include "upload/servicedestination.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "settings/setting.h"
#include "upload/curlhandlepool.h"
#include "upload/curlhttprequest.h"
#include "upload/zippacker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>

namespace {

const char kFolderMimeType[] = "application/vnd.zelto.folder";
const char kScreenshotMimeType[] = "image/vnd.zelto.screenshot";

} // namespace

// The texts keep the upload handler's catalogue context, where the catalogues have them.

ServiceDestination::ServiceDestination(const UploadService &service, const QString &description,
                                       HandlerUpload::TypeUpload typeUpload, QObject *parent)
    : UploadDestination(parent), m_service(service), m_description(description),
      m_typeUpload(typeUpload), m_handles(std::make_shared<CurlHandlePool>())
{
    // The watcher brings the end of the packing task back to this object's thread.
    connect(&m_packing, &QFutureWatcher<bool>::finished, this,
            &ServiceDestination::packingFinished);
}

ServiceDestination::~ServiceDestination()
{
    // The handler waits for workerEnded(); this only guards against a careless owner.
    if (m_packing.isRunning()) {
        // The packing task captures this object, so it must not outlive it; the flag set here is
        // the one handed to ZipPacker.
        m_stopZip = true;
        m_packing.waitForFinished();
    }
}

bool ServiceDestination::isRunning() const
{
    if (m_packing.isRunning())
        return true;
    // Threads that were already deleted show up as null QPointers and are skipped.
    return std::any_of(
        m_threads.cbegin(), m_threads.cend(),
        [](const QPointer<CurlHttpRequest> &thread) { return thread && thread->isRunning(); });
}

QNetworkAccessManager *
ServiceDestination::newManager(void (ServiceDestination::*finished)(QNetworkReply *))
{
    // The service may supply its own manager factory; otherwise a plain manager owned by this
    // object is used.
    QNetworkAccessManager *manager =
        m_service.createManager ? m_service.createManager(this) : new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, finished);
    // Kept so that cancel() can silence and abort the replies of every manager.
    m_managers.append(manager);
    return manager;
}

void ServiceDestination::start(const QStringList &files, bool zip, HandlerUpload::TypeAfterAction)
{
    m_files = files;
    m_zip = zip;
    QString url = m_service.initUrl ? m_service.initUrl() : QString();
    // The shortLink setting adds direct=1 to the init URL's query.
    if (Setting::instance()->getValue(QStringLiteral("shortLink")).toBool())
        url += QStringLiteral("&direct=1");
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    if (m_service.stampRequest)
        m_service.stampRequest(request);
    // Stamping may read settings in a nested event loop (see prepare()), and cancel() can run
    // during it.
    if (m_cancelled)
        return;

    // Several files without zip make a folder; with zip the archive is a single file, so m_folder
    // stays false. Example: three files with zip off give a folder, and three files with zip on
    // give one PUT of the archive.
    m_folder = m_files.size() > 1 && !m_zip;
    QJsonObject members;
    // A null description is left out; an empty but non-null one is sent.
    if (!m_description.isNull())
        members.insert(QStringLiteral("description"), m_description);
    if (m_folder)
        members.insert(QStringLiteral("mimeType"), QLatin1String(kFolderMimeType));
    // For a screen upload this replaces any folder type inserted above, because insert()
    // overwrites the key.
    if (m_typeUpload == HandlerUpload::UploadScreen)
        members.insert(QStringLiteral("mimeType"), QLatin1String(kScreenshotMimeType));
    // With no member at all the body is empty rather than an empty JSON object.
    const QByteArray body =
        members.isEmpty() ? QByteArray() : QJsonDocument(members).toJson(QJsonDocument::Compact);

    QNetworkAccessManager *manager = newManager(&ServiceDestination::initFinished);
    // A cancel may have arrived while the manager was made; the manager is then dropped and
    // nothing is sent.
    if (m_cancelled) {
        manager->deleteLater();
        return;
    }
    // When libcurl can carry the request, the manager serves only this check and is scheduled for
    // deletion; the answer then reaches initAnswered() from the thread.
    if (CurlHttpRequest::canSend(manager)) {
        manager->deleteLater();
        startInit(request, body);
        return;
    }
    // Tracked so that cancel() clears it; initFinished() removes it again.
    m_running.insert(manager->post(request, body));
}

void ServiceDestination::startInit(const QNetworkRequest &request, const QByteArray &body)
{
    auto *init = new CurlHttpRequest(CurlHttpRequest::Post, request, body, this);
    // The thread's result goes to the same handling as a reply's.
    connect(init, &CurlHttpRequest::done, this,
            [this](QNetworkReply::NetworkError error, int status, const QByteArray &answer,
                   const QString &text) { initAnswered(error, status, answer, text); });
    startThread(init);
}

QString ServiceDestination::errorText(int status, QNetworkReply::NetworkError code,
                                      const QString &fallback) const
{
    // The service refuses what does not fit the account with 413; say so rather than
    // naming the transfer error.
    if (status == 413)
        return QCoreApplication::translate("HandlerUpload",
                                           "The file is larger than your account allows.");
    // Other statuses use the service's wording for the error code if it has one, else the given
    // text.
    return m_service.errorText ? m_service.errorText(code) : fallback;
}

bool ServiceDestination::isNetworkFailure(QNetworkReply::NetworkError code, bool initRequest) const
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    // A stalled transfer hits the request's time-out; a cancel disconnects before aborting.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    // An unknown network error counts as a network failure for every content request and for a
    // screen upload's init, but not for a file order's init. Example: UnknownNetworkError on a
    // file order's init gives false.
    case QNetworkReply::UnknownNetworkError:
        return !initRequest || m_typeUpload == HandlerUpload::UploadScreen;
    default:
        return false;
    }
}

void ServiceDestination::initFinished(QNetworkReply *reply)
{
    // Removed first, so the request no longer counts as running.
    m_running.remove(reply);
    reply->deleteLater();
    // Each init has its own manager, so the manager goes together with its reply.
    reply->manager()->deleteLater();
    // deleteLater() defers the deletion, so the reply can still be read here.
    initAnswered(reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->readAll(), reply->errorString());
}

void ServiceDestination::initAnswered(QNetworkReply::NetworkError error, int status,
                                      const QByteArray &body, const QString &errorString)
{
    // An answer that arrives after a cancel is dropped without a report.
    if (m_cancelled)
        return;
    if (error != QNetworkReply::NoError) {
        qCDebug(lcUpload) << "init failed" << error << errorString << body;
        if (status == 401) {
            // Set before fail(), so a receiver of failed() already sees loginRefused().
            m_loginRefused = true;
            fail(QCoreApplication::translate(
                     "HandlerUpload", "You are not logged in to Zelto: log in and try again."),
                 false);
            return;
        }
        fail(errorText(status, error, errorString), isNetworkFailure(error, true));
        return;
    }
    // A body that is not a JSON object gives an empty object; id and link are then empty and the
    // check below fails.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    m_itemId = object.value(QLatin1String("id")).toString();
    const QString publicLink = object.value(QLatin1String("alternateLink")).toString();
    if (m_itemId.isEmpty() || publicLink.isEmpty()) {
        qCDebug(lcUpload) << "init reply without id or link" << body;
        fail(QCoreApplication::translate("HandlerUpload",
                                         "The answer of the service could not be read."),
             false);
        return;
    }
    // The link goes out before any content is sent, so afterUpload is false.
    emit link(publicLink, false);
    // A receiver of link() may have cancelled the upload.
    if (m_cancelled)
        return;
    if (m_zip)
        startPacking();
    else
        sendFile();
}

void ServiceDestination::startPacking()
{
    // While packing is on, progress() counts percent from 0 to 100.
    emit packing(true);
    const QString archive = ZipPacker::archivePath(m_files, appTmpPath);
    const QStringList sources = m_files;
    // From here on the order is the archive alone, so sendFile() sends it as a single file.
    m_files = QStringList{archive};
    // The task touches only the stop flag and posts its reports to this object's thread;
    // the handler keeps this object until workerEnded().
    m_packing.setFuture(QtConcurrent::run([this, archive, sources] {
        ZipPacker packer(&m_stopZip);
        const bool packed = packer.pack(archive, sources, [this](qint64 percent) {
            // Percent reports come from the pool thread and are queued to this object's thread
            // before progress() is emitted.
            QMetaObject::invokeMethod(
                this, [this, percent] { emit progress(percent, 100); }, Qt::QueuedConnection);
        });
        if (!packed)
            m_packingError = packer.errorString();
        return packed;
    }));
}

void ServiceDestination::packingFinished()
{
    emit packing(false);
    const bool packed = m_packing.result();
    // After a cancel the result is neither sent nor reported.
    if (!m_cancelled) {
        if (packed)
            sendFile();
        else
            fail(QCoreApplication::translate("HandlerUpload",
                                             "The files could not be packed into an archive: %1")
                     .arg(m_packingError),
                 false);
    }
    // Sent whether or not the upload was cancelled, because the packing task is one of the workers
    // isRunning() waits for.
    emit workerEnded();
}

void ServiceDestination::sendFile()
{
    // From here on progress counts bytes.
    m_total = 0;
    // Example: files of 100 and 200 bytes give an m_total of 300; a file that does not exist
    // counts as 0.
    for (const QString &path : qAsConst(m_files))
        m_total += QFileInfo(path).size();
    // Keeps the count from before any file is taken, for settle()'s test of whether every file
    // failed.
    m_fileCount = m_files.size();
    qCDebug(lcUpload) << "sending" << m_fileCount << "files," << m_total << "bytes";
    emit progress(0, m_total);

    if (!m_folder) {
        // The single file (or the archive) is taken and m_files is emptied, so settle() posts
        // nothing more.
        const QString path = m_files.takeFirst();
        m_files.clear();
        auto *file = new QFile(path);
        if (!file->open(QIODevice::ReadOnly)) {
            const QString reason = file->errorString();
            delete file;
            fail(QCoreApplication::translate("HandlerUpload", "%1 could not be read: %2")
                     .arg(QFileInfo(path).fileName(), reason),
                 false);
            return;
        }
        // The content goes to the item that init created, with its id percent-encoded in the path.
        QUrl url(m_service.uploadUrl() + QLatin1Char('/') +
                 QString::fromLatin1(QUrl::toPercentEncoding(m_itemId)) +
                 QStringLiteral("?fields=id"));
        QNetworkRequest request(url);
        request.setRawHeader("Content-Disposition",
                             HandlerUpload::contentDisposition(QFileInfo(path).fileName()));
        // prepare() returns nullptr after a cancel, and has then deleted the file.
        if (QNetworkAccessManager *manager = prepare(request, file)) {
            if (CurlHttpRequest::canSend(manager)) {
                // The libcurl thread reads the file by its path, so the opened QFile is not
                // needed.
                delete file;
                startContent(CurlHttpRequest::Put, request, path);
                return;
            }
            QNetworkReply *reply = manager->put(request, file);
            // Parented to the reply, so the file goes away with it.
            file->setParent(reply);
            track(reply, path);
        }
        return;
    }
    // For a folder, up to kParallelPosts requests are started; an unreadable file starts nothing
    // and the loop just moves on.
    while (m_running.size() + m_starting < HandlerUpload::kParallelPosts && !m_files.isEmpty())
        postNext();
    // Nothing in flight here means every file failed to open, so settle() reports at once.
    if (m_running.isEmpty() && m_starting == 0)
        settle();
}

void ServiceDestination::startContent(CurlHttpRequest::Method method,
                                      const QNetworkRequest &request, const QString &path)
{
    auto *content = new CurlHttpRequest(method, request, path, this);
    connect(content, &CurlHttpRequest::progress, this, &ServiceDestination::calcUploadProgress);
    connect(content, &CurlHttpRequest::done, this,
            [this, content](QNetworkReply::NetworkError error, int status, const QByteArray &answer,
                            const QString &text) {
                // Errors that follow a cancel come from the abort and are not traced.
                if (error != QNetworkReply::NoError && !m_cancelled)
                    qCDebug(lcUpload) << "error" << error << status << text << answer;
                // The request object itself is the key to its slot and its file.
                partFinished(content, error, status, text);
            });
    track(content, path);
    startThread(content);
}

void ServiceDestination::startThread(CurlHttpRequest *thread)
{
    // Drops the entries of threads that were already deleted.
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    // Every thread of this upload shares the pool, so the parts reuse the same connections.
    thread->setHandlePool(m_handles);
    // The handler may go once no thread of this upload runs any more.
    connect(thread, &QThread::finished, this, [this, thread] {
        // wait() makes sure run() has returned before the thread is deleted.
        thread->wait();
        thread->deleteLater();
        // This thread no longer runs after wait(), so only the other threads and the packing task
        // count.
        if (!isRunning())
            emit workerEnded();
    });
    thread->start();
}

void ServiceDestination::postNext()
{
    // Called only while m_files is not empty.
    const QString path = m_files.takeFirst();
    qCDebug(lcUpload) << "post" << path << m_files.size() << "left";
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCDebug(lcUpload) << "cannot read" << path << file->errorString();
        delete file;
        // An unreadable file counts as failed but starts no request and sets no m_errorText. On
        // its own it therefore ends in "Unknown error".
        m_failedFiles << path;
        return;
    }
    // Each part is posted into the folder item, whose id is given as the parent.
    QUrl url(m_service.uploadUrl() + QStringLiteral("?fields=id&parent=") +
             QString::fromLatin1(QUrl::toPercentEncoding(m_itemId)));
    QNetworkRequest request(url);
    request.setRawHeader("Content-Disposition",
                         HandlerUpload::partContentDisposition(QFileInfo(path).fileName()));
    request.setRawHeader("Content-Type", "application/octet-stream");
    if (QNetworkAccessManager *manager = prepare(request, file)) {
        if (CurlHttpRequest::canSend(manager)) {
            delete file;
            startContent(CurlHttpRequest::Post, request, path);
            return;
        }
        QNetworkReply *reply = manager->post(request, file);
        file->setParent(reply);
        track(reply, path);
    }
}

QNetworkAccessManager *ServiceDestination::prepare(QNetworkRequest &request, QFile *file)
{
    // Stamping the request and building its manager read settings, which may wait in a nested
    // event loop: other replies can finish meanwhile, and must not take this request for done.
    ++m_starting;
    if (m_service.stampRequest)
        m_service.stampRequest(request);
    // One manager for every content request: it keeps its connections and sends the next
    // parts over them, where a new connection costs a handshake and, with the toolkit, a wait
    // for the server's delayed acknowledgement of it (see CurlHttpRequest).
    if (!m_contentManager)
        m_contentManager = newManager(&ServiceDestination::uploadFinished);
    // Decremented before the cancel test, so a cancelled preparation leaves no count behind.
    --m_starting;
    if (!m_cancelled)
        return m_contentManager;
    // The caller owns the file until a manager is returned, so here it is deleted on the caller's
    // behalf.
    delete file;
    return nullptr;
}

void ServiceDestination::track(QNetworkReply *reply, const QString &fileName)
{
    connect(reply, &QNetworkReply::uploadProgress, this, &ServiceDestination::calcUploadProgress);
    track(static_cast<QObject *>(reply), fileName);
}

void ServiceDestination::track(QObject *request, const QString &fileName)
{
    m_running.insert(request);
    // The slot is the next index of m_sent, which only grows. Example: the third content request
    // gets slot 2, and m_sent then has three entries.
    m_slots.insert(request, m_sent.size());
    m_sent.append(0);
    m_replyFiles.insert(request, fileName);
}

void ServiceDestination::uploadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError && !m_cancelled)
        qCDebug(lcUpload) << "error" << reply->error() << reply->errorString() << reply->readAll()
                          << reply->rawHeaderPairs();
    // Without an HTTP answer the status reads as 0, and errorText() then falls back.
    partFinished(reply, reply->error(),
                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->errorString());
}

void ServiceDestination::partFinished(QObject *request, QNetworkReply::NetworkError error,
                                      int status, const QString &errorString)
{
    // Removed before the cancel test, so m_running also shrinks for answers that arrive after a
    // cancel.
    m_running.remove(request);
    if (m_cancelled)
        return;
    // take() removes the entries, so a later object at the same address cannot find this request's
    // slot.
    const QString path = m_replyFiles.take(request);
    const int slot = m_slots.take(request);
    if (error != QNetworkReply::NoError) {
        // The last failing part decides the network flag and the text.
        m_failedForNetwork = isNetworkFailure(error, false);
        m_errorText = errorText(status, error, errorString);
        m_failedFiles << path;
    } else {
        // A finished part counts its whole size, even if its last progress report fell short of
        // it.
        m_sent[slot] = QFileInfo(path).size();
    }
    settle();
}

void ServiceDestination::settle()
{
    if (m_cancelled)
        return;
    // Freed places are refilled from the remaining files before deciding whether everything is
    // done.
    while (m_running.size() + m_starting < HandlerUpload::kParallelPosts && !m_files.isEmpty())
        postNext();
    // A request that is in flight or still being prepared ends in partFinished(), which comes back
    // here.
    if (!m_running.isEmpty() || m_starting > 0)
        return;

    if (!m_failedFiles.isEmpty()) {
        QStringList names;
        for (const QString &path : qAsConst(m_failedFiles))
            names << QFileInfo(path).fileName();
        // A failed single file, or a folder where every file failed, fails the order. Example: a
        // folder of 3 with 1 failure gives partlyFailed() and then finished(); with 3 failures it
        // gives failed().
        if (!m_folder || m_failedFiles.size() >= m_fileCount) {
            // Nothing arrived: the link leads nowhere.
            const QString reason =
                m_errorText.isEmpty()
                    ? QCoreApplication::translate("HandlerUpload", "Unknown error")
                    : m_errorText;
            // The failure counts as the network's only when a part set the error text; unreadable
            // files set none.
            fail(m_folder
                     ? QCoreApplication::translate("HandlerUpload", "No file was uploaded (%1): %2")
                           .arg(reason, names.join(QStringLiteral(", ")))
                     : reason,
                 m_failedForNetwork && !m_errorText.isEmpty());
            return;
        }
        emit partlyFailed(
            QCoreApplication::translate("HandlerUpload", "These files were not uploaded: %1")
                .arg(names.join(QStringLiteral(", "))));
    }
    emit finished();
}

void ServiceDestination::calcUploadProgress(qint64 sent, qint64)
{
    QObject *reply = sender();
    if (!reply || m_cancelled)
        return;
    // Progress from a request that is not tracked, or no longer tracked, is ignored, as is any
    // progress after a cancel.
    const auto slot = m_slots.constFind(reply);
    if (slot == m_slots.constEnd())
        return;
    // A zero report leaves the slot as it is, and qMax keeps a slot from going back. Example:
    // parts of 100 and 200 bytes at 60 and 150 give progress(210, 300).
    if (sent != 0)
        m_sent[*slot] = qMax(m_sent.at(*slot), sent);
    qint64 done = 0;
    for (const qint64 bytes : qAsConst(m_sent))
        done += bytes;
    emit progress(done, m_total);
}

void ServiceDestination::cancel()
{
    // A second cancel does nothing.
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Also stops packing if it is running.
    m_stopZip = true;
    for (const QPointer<CurlHttpRequest> &thread : qAsConst(m_threads)) {
        if (thread)
            thread->cancel();
    }
    for (const QPointer<QNetworkAccessManager> &manager : qAsConst(m_managers)) {
        if (!manager)
            continue;
        // Disconnected before the abort, so the aborted replies' finished() reaches neither
        // initFinished() nor uploadFinished().
        manager->disconnect(this);
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>()) {
            reply->disconnect(this);
            reply->abort();
        }
        manager->deleteLater();
    }
    m_managers.clear();
    // workerEnded() still follows from the threads and the packing task as each of them ends.
    m_running.clear();
}

void ServiceDestination::fail(const QString &text, bool network)
{
    // Stored before the signal, so failedForNetwork() gives the right answer to failed()'s
    // receivers.
    m_failedForNetwork = network;
    m_errorText = text;
    emit failed(text);
}
