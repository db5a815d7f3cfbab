#include "upload/handlerupload.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "settings/setting.h"
#include "upload/sftpdestination.h"
#include "upload/uploaddestination.h"
#include "upload/zippacker.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent>

namespace {

const char kFolderMimeType[] = "application/vnd.zelto.folder";
const char kScreenshotMimeType[] = "image/vnd.zelto.screenshot";

bool settingFlag(const char *name)
{
    return Setting::instance()->getValue(QLatin1String(name)).toBool();
}

} // namespace

HandlerUpload::HandlerUpload(TargetUpload target, const UploadService &service, QObject *parent)
    : QObject(parent), m_target(target), m_service(service)
{
    connect(this, &HandlerUpload::sendedFile, this, &HandlerUpload::sendFile);
    connect(&m_packing, &QFutureWatcher<bool>::finished, this, &HandlerUpload::packingFinished);
}

HandlerUpload::~HandlerUpload()
{
    // The dispatcher waits for workersFinished(); this only guards against a careless owner.
    if (m_packing.isRunning()) {
        m_stopZip = true;
        m_packing.waitForFinished();
    }
}

bool HandlerUpload::hasRunningWorker() const
{
    return m_packing.isRunning() || m_workerRunning ||
           (m_destination && m_destination->isRunning());
}

void HandlerUpload::uploadData(const QStringList &files, TypeAfterAction action,
                               TypeUpload typeUpload)
{
    m_typeAfterAction = action;
    m_typeUpload = typeUpload;
    m_orderedFiles = files;
    if (m_zipData) {
        m_files = files;
    } else {
        for (const QString &path : files) {
            if (QFileInfo(path).isDir()) {
                scanDir(path);
            } else {
                qCDebug(lcUpload) << "file" << path;
                m_files << path;
            }
        }
    }
    init();
}

void HandlerUpload::scanDir(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        m_files << QFileInfo(it.next()).absoluteFilePath();
}

void HandlerUpload::init()
{
    // Signals go out from the event loop only, once the dispatcher has connected them.
    if (m_files.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { fail(tr("There are no files to upload."), false); },
            Qt::QueuedConnection);
        return;
    }
    m_destination = UploadDestination::create(m_target, this);
    if (m_destination)
        startDestination();
    else
        initZeltoUpload();
}

void HandlerUpload::startDestination()
{
    UploadDestination *destination = m_destination;
    if (auto *sftp = qobject_cast<SftpDestination *>(destination)) {
        connect(sftp, &SftpDestination::hostKeyUnknown, this,
                [this](const QString &host, int port, const QString &fingerprint) {
                    if (!m_stopped)
                        emit hostKeyUnknown(this, host, port, fingerprint);
                });
    }
    connect(destination, &UploadDestination::started, this, [this] {
        if (!m_stopped)
            emit startUpload();
    });
    connect(destination, &UploadDestination::link, this,
            [this](const QString &link, bool afterUpload) {
                if (m_stopped)
                    return;
                m_publicLink = link;
                if (afterUpload)
                    emit readyLinkAfterUpload(link);
                else
                    emit readyLink(link);
            });
    connect(destination, &UploadDestination::failed, this,
            [this, destination](const QString &text) {
                if (m_stopped)
                    return;
                m_errorText = text;
                qCDebug(lcUpload) << destination->name() << "upload failed" << text;
                emit error(text);
                checkFeaturesError();
            });
    connect(destination, &UploadDestination::progress, this, [this](qint64 done, qint64 total) {
        if (m_stopped)
            return;
        if (m_archiveChange)
            setArchiveProgress(done, total);
        else
            uploadProg(done, total);
    });
    connect(destination, &UploadDestination::packing, this, &HandlerUpload::setArchiveChange);
    connect(destination, &UploadDestination::finished, this, [this, destination] {
        if (m_stopped)
            return;
        qCDebug(lcUpload) << destination->name() << "upload complete" << m_publicLink;
        // The share page opens here, on the main thread, not on the worker's.
        postSocialNet();
        finish();
    });
    connect(destination, &UploadDestination::workerEnded, this, &HandlerUpload::workersFinished);
    destination->start(m_files, m_zipData, m_typeAfterAction);
}

void HandlerUpload::acceptHostKey()
{
    if (auto *sftp = qobject_cast<SftpDestination *>(m_destination.data()); sftp && !m_stopped)
        sftp->acceptHostKey();
}

void HandlerUpload::rejectHostKey()
{
    if (auto *sftp = qobject_cast<SftpDestination *>(m_destination.data()); sftp && !m_stopped)
        sftp->rejectHostKey();
}

void HandlerUpload::checkFeaturesError()
{
    const bool fallback = m_destination && m_destination->fallsBackToService();
    qCDebug(lcUpload) << "falling back to the service:" << fallback;
    if (fallback) {
        // The order completes when the service upload ends, not when the worker does.
        initZeltoUpload();
        return;
    }
    // The error has been reported already.
    m_failed = true;
    finish();
}

QNetworkAccessManager *HandlerUpload::newManager(void (HandlerUpload::*finished)(QNetworkReply *))
{
    QNetworkAccessManager *manager =
        m_service.createManager ? m_service.createManager(this) : new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, finished);
    m_managers.append(manager);
    return manager;
}

void HandlerUpload::initZeltoUpload()
{
    QString url = m_service.initUrl ? m_service.initUrl() : QString();
    if (settingFlag("shortLink"))
        url += QStringLiteral("&direct=1");
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    if (m_service.stampRequest)
        m_service.stampRequest(request);
    if (m_stopped)
        return;

    m_folder = m_files.size() > 1 && !m_zipData;
    QJsonObject members;
    if (!m_description.isNull())
        members.insert(QStringLiteral("description"), m_description);
    if (m_folder)
        members.insert(QStringLiteral("mimeType"), QLatin1String(kFolderMimeType));
    if (m_typeUpload == UploadScreen)
        members.insert(QStringLiteral("mimeType"), QLatin1String(kScreenshotMimeType));
    const QByteArray body =
        members.isEmpty() ? QByteArray() : QJsonDocument(members).toJson(QJsonDocument::Compact);

    QNetworkAccessManager *manager = newManager(&HandlerUpload::initFinished);
    if (m_stopped) {
        manager->deleteLater();
        return;
    }
    m_running.insert(manager->post(request, body));
}

QString HandlerUpload::replyErrorText(QNetworkReply *reply) const
{
    // The service refuses what does not fit the account with 413; say so rather than
    // naming the transfer error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 413)
        return tr("The file is larger than your account allows.");
    return m_service.errorText ? m_service.errorText(reply->error()) : reply->errorString();
}

bool HandlerUpload::isNetworkFailure(QNetworkReply::NetworkError code, bool initRequest) const
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    // A stalled transfer hits the request's time-out; a stop disconnects before aborting.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    case QNetworkReply::UnknownNetworkError:
        return !initRequest || m_typeUpload == UploadScreen;
    default:
        return false;
    }
}

void HandlerUpload::initFinished(QNetworkReply *reply)
{
    m_running.remove(reply);
    reply->deleteLater();
    reply->manager()->deleteLater();
    if (m_stopped)
        return;
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcUpload) << "init failed" << reply->error() << reply->errorString() << body;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401) {
            m_loginRefused = true;
            fail(tr("You are not logged in to Zelto: log in and try again."), false);
            return;
        }
        fail(replyErrorText(reply), isNetworkFailure(reply->error(), true));
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    m_itemId = object.value(QLatin1String("id")).toString();
    m_publicLink = object.value(QLatin1String("alternateLink")).toString();
    if (m_itemId.isEmpty() || m_publicLink.isEmpty()) {
        qCDebug(lcUpload) << "init reply without id or link" << body;
        fail(tr("The answer of the service could not be read."), false);
        return;
    }
    emit readyLink(m_publicLink);
    if (m_zipData)
        startPacking();
    else
        sendFile();
}

void HandlerUpload::startPacking()
{
    m_archiveChange = true;
    const QString archive = ZipPacker::archivePath(m_files, appTmpPath);
    const QStringList sources = m_files;
    m_files = QStringList{archive};
    m_upload = 0;
    m_total = 100;
    m_workerRunning = true;
    // The task touches only the atomics and posts its reports to this object's thread; the
    // handler outlives it (the dispatcher waits for workersFinished()).
    m_packing.setFuture(QtConcurrent::run([this, archive, sources] {
        ZipPacker packer(&m_stopZip);
        const bool packed = packer.pack(archive, sources, [this](qint64 percent) {
            m_upload = percent;
            m_total = 100;
            QMetaObject::invokeMethod(
                this, [this, percent] { emit uploadProgress(percent, 100); }, Qt::QueuedConnection);
        });
        if (!packed)
            m_packingError = packer.errorString();
        return packed;
    }));
}

void HandlerUpload::packingFinished()
{
    m_archiveChange = false;
    const bool packed = m_packing.result();
    if (!m_stopped) {
        if (packed)
            emit sendedFile();
        else
            fail(tr("The files could not be packed into an archive: %1").arg(m_packingError),
                 false);
    }
    m_workerRunning = false;
    emit workersFinished();
}

void HandlerUpload::sendFile()
{
    m_archiveChange = false;
    if (m_stopped)
        return;
    // From here on progress counts bytes: a packing percentage must not stay in the total.
    qint64 total = 0;
    for (const QString &path : qAsConst(m_files))
        total += QFileInfo(path).size();
    m_total = total;
    m_upload = 0;
    m_fileCount = m_files.size();
    qCDebug(lcUpload) << "sending" << m_fileCount << "files," << total << "bytes";
    emit uploadProgress(0, total);

    if (!m_folder) {
        const QString path = m_files.takeFirst();
        m_files.clear();
        auto *file = new QFile(path);
        if (!file->open(QIODevice::ReadOnly)) {
            const QString reason = file->errorString();
            delete file;
            fail(tr("%1 could not be read: %2").arg(QFileInfo(path).fileName(), reason), false);
            return;
        }
        QUrl url(m_service.uploadUrl() + QLatin1Char('/') +
                 QString::fromLatin1(QUrl::toPercentEncoding(m_itemId)) +
                 QStringLiteral("?fields=id"));
        QNetworkRequest request(url);
        request.setRawHeader("Content-Disposition", contentDisposition(QFileInfo(path).fileName()));
        if (QNetworkAccessManager *manager = prepare(request, file)) {
            QNetworkReply *reply = manager->put(request, file);
            file->setParent(reply);
            track(reply, path);
        }
        return;
    }
    while (m_running.size() + m_starting < kParallelPosts && !m_files.isEmpty())
        postNext();
    if (m_running.isEmpty() && m_starting == 0)
        uploadFinished(nullptr);
}

void HandlerUpload::postNext()
{
    const QString path = m_files.takeFirst();
    qCDebug(lcUpload) << "post" << path << m_files.size() << "left";
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCDebug(lcUpload) << "cannot read" << path << file->errorString();
        delete file;
        m_failedFiles << path;
        return;
    }
    QUrl url(m_service.uploadUrl() + QStringLiteral("?fields=id&parent=") +
             QString::fromLatin1(QUrl::toPercentEncoding(m_itemId)));
    QNetworkRequest request(url);
    request.setRawHeader("Content-Disposition", partContentDisposition(QFileInfo(path).fileName()));
    request.setRawHeader("Content-Type", "application/octet-stream");
    if (QNetworkAccessManager *manager = prepare(request, file)) {
        QNetworkReply *reply = manager->post(request, file);
        file->setParent(reply);
        track(reply, path);
    }
}

QNetworkAccessManager *HandlerUpload::prepare(QNetworkRequest &request, QFile *file)
{
    // Stamping the request and building its manager read settings, which may wait in a nested
    // event loop: other replies can finish meanwhile, and must not take this request for done.
    ++m_starting;
    if (m_service.stampRequest)
        m_service.stampRequest(request);
    QNetworkAccessManager *manager = newManager(&HandlerUpload::uploadFinished);
    --m_starting;
    if (!m_stopped)
        return manager;
    manager->deleteLater();
    delete file;
    return nullptr;
}

void HandlerUpload::track(QNetworkReply *reply, const QString &fileName)
{
    connect(reply, &QNetworkReply::uploadProgress, this, &HandlerUpload::calcUploadProgress);
    m_running.insert(reply);
    m_slots.insert(reply, m_sent.size());
    m_sent.append(0);
    m_replyFiles.insert(reply, fileName);
}

void HandlerUpload::uploadFinished(QNetworkReply *reply)
{
    if (reply) {
        m_running.remove(reply);
        reply->deleteLater();
        reply->manager()->deleteLater();
        if (m_stopped)
            return;
        const QString path = m_replyFiles.take(reply);
        const int slot = m_slots.take(reply);
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcUpload) << "error" << reply->error() << reply->errorString()
                              << reply->readAll() << reply->rawHeaderPairs();
            m_failedForNetwork = isNetworkFailure(reply->error(), false);
            m_errorText = replyErrorText(reply);
            m_failedFiles << path;
        } else {
            m_sent[slot] = QFileInfo(path).size();
        }
    }
    if (m_stopped)
        return;
    while (m_running.size() + m_starting < kParallelPosts && !m_files.isEmpty())
        postNext();
    if (!m_running.isEmpty() || m_starting > 0)
        return;

    if (!m_failedFiles.isEmpty()) {
        QStringList names;
        for (const QString &path : qAsConst(m_failedFiles))
            names << QFileInfo(path).fileName();
        if (!m_folder || m_failedFiles.size() >= m_fileCount) {
            // Nothing arrived: the link leads nowhere.
            const QString reason = m_errorText.isEmpty() ? tr("Unknown error") : m_errorText;
            fail(m_folder ? tr("No file was uploaded (%1): %2")
                                .arg(reason, names.join(QStringLiteral(", ")))
                          : reason,
                 m_failedForNetwork && !m_errorText.isEmpty());
            return;
        }
        m_errorText = tr("These files were not uploaded: %1").arg(names.join(QStringLiteral(", ")));
        emit error(m_errorText);
    }
    postSocialNet();
    finish();
}

void HandlerUpload::calcUploadProgress(qint64 sent, qint64)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || m_stopped)
        return;
    const auto slot = m_slots.constFind(reply);
    if (slot == m_slots.constEnd())
        return;
    if (sent != 0)
        m_sent[*slot] = qMax(m_sent.at(*slot), sent);
    qint64 done = 0;
    for (const qint64 bytes : qAsConst(m_sent))
        done += bytes;
    m_upload = done;
    emit uploadProgress(done, m_total);
}

void HandlerUpload::uploadProg(qint64 done, qint64 total)
{
    m_upload = qMax(m_upload.load(), done);
    m_total = qMax(m_total.load(), total);
    emit uploadProgress(m_upload, m_total);
}

void HandlerUpload::setArchiveProgress(qint64 prog, qint64 total)
{
    m_upload = prog;
    m_total = total;
    emit uploadProgress(prog, total);
}

void HandlerUpload::stopUpload()
{
    // A second stop (the row's button, then a cancel of everything) has nothing left to do.
    if (m_stopped)
        return;
    m_stopped = true;
    m_stopZip = true;
    if (m_destination)
        m_destination->cancel();
    for (const QPointer<QNetworkAccessManager> &manager : qAsConst(m_managers)) {
        if (!manager)
            continue;
        manager->disconnect(this);
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>()) {
            reply->disconnect(this);
            reply->abort();
        }
        manager->deleteLater();
    }
    m_managers.clear();
    m_running.clear();
    emit uploadStoped(this);
}

void HandlerUpload::fail(const QString &text, bool network)
{
    m_failed = true;
    m_failedForNetwork = network;
    m_errorText = text;
    qCDebug(lcUpload) << "upload failed" << (network ? "(network)" : "") << text;
    if (network)
        emit internetNotAvailable();
    else
        emit error(text);
    finish();
}

void HandlerUpload::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    qCDebug(lcUpload) << "upload complete" << m_publicLink << (m_failed ? "failed" : "");
    emit uploadComplete(this);
}

QByteArray HandlerUpload::contentDisposition(const QString &fileName)
{
    return QByteArray("attachment; filename*=UTF-8'ru'") + QUrl::toPercentEncoding(fileName);
}

QByteArray HandlerUpload::partContentDisposition(const QString &fileName)
{
    // The service reads a folder part's name as it stands, to the end of the header. Control
    // characters (a line break is legal in a file name) would end the header early.
    QByteArray value("attachment; filename=");
    for (const char c : fileName.toUtf8())
        if (uchar(c) >= 0x20 && uchar(c) != 0x7f)
            value += c;
    return value;
}

QUrl HandlerUpload::socialUrl(TypeAfterAction action, const QString &link)
{
    const QByteArray value = QUrl::toPercentEncoding(link);
    QByteArray url;
    switch (action) {
    case UploadOnly:
        return QUrl();
    case PostFacebook:
        url = "https://www.facebook.com/sharer/sharer.php?src=pluso&u=" + value;
        break;
    case PostOdnoklassniki:
        url = "https://connect.ok.ru/dk?st.cmd=addShare&st._surl=" + value;
        break;
    case PostVK:
        url = "https://vk.com/share.php?url=" + value;
        break;
    case PostTwitter:
        url = "https://twitter.com/intent/tweet?url=" + value;
        break;
    case PostMail:
        url = "mailto:?body=" + value;
        break;
    }
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

void HandlerUpload::postSocialNet()
{
    const QUrl url = socialUrl(m_typeAfterAction, m_publicLink);
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}
