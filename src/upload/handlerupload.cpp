/*
 * Carries one upload order from a list of paths to its end. uploadData() records the order and
 * expands folders into their files unless the order is packed. init() then starts the destination
 * that UploadDestination::create() picks for the target, or the service when it picks none.
 * startDestination() turns that destination's reports into this handler's signals and drops each
 * one once the order is stopped. destinationFailed() either ends the order through fail() or
 * starts the service once as a fallback. finish() guards the single uploadComplete(), while
 * stopUpload() reports through uploadStoped() instead.
 */
#include "upload/handlerupload.h"

#include "common/tracecategories.h"
#include "upload/servicedestination.h"
#include "upload/sftpdestination.h"
#include "upload/uploaddestination.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFileInfo>

HandlerUpload::HandlerUpload(TargetUpload target, const UploadService &service, QObject *parent)
    : QObject(parent), m_target(target), m_service(service)
{
}

HandlerUpload::~HandlerUpload() = default;

bool HandlerUpload::hasRunningWorker() const
{
    return (m_destination && m_destination->isRunning()) || (m_fallback && m_fallback->isRunning());
}

void HandlerUpload::uploadData(const QStringList &files, TypeAfterAction action,
                               TypeUpload typeUpload)
{
    // Kept first because init() hands m_typeUpload to a service destination and start() receives
    // m_typeAfterAction.
    m_typeAfterAction = action;
    m_typeUpload = typeUpload;
    m_orderedFiles = files;
    // A packed order passes folders on unexpanded. An unpacked one lists files only, so a folder
    // holding no files adds nothing, and an order made only of such folders ends with the no-files
    // error.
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
    // Walks the whole tree but adds only files, each by absolute path; subfolders themselves are
    // never listed.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        m_files << QFileInfo(it.next()).absoluteFilePath();
}

void HandlerUpload::init()
{
    // Signals go out from the event loop only, once the dispatcher has connected them.
    if (m_files.isEmpty()) {
        // Fails without creating a destination, so hasRunningWorker() stays false and dispose()
        // can delete the handler at once.
        QMetaObject::invokeMethod(
            this, [this] { fail(tr("There are no files to upload."), false); },
            Qt::QueuedConnection);
        return;
    }
    UploadDestination *destination = UploadDestination::create(m_target, this);
    // A null result means the target has no destination of its own, and the order goes to the
    // service with the description and upload type.
    if (!destination)
        destination = new ServiceDestination(m_service, m_description, m_typeUpload, this);
    m_destination = destination;
    startDestination(destination);
}

void HandlerUpload::startDestination(UploadDestination *destination)
{
    // Only an SFTP destination can ask about a server key. The question goes on with this handler
    // attached, so the receiver knows which handler to answer through acceptHostKey() or
    // rejectHostKey().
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
    // The link is kept for publicLink() and the share page, and is announced as ready before or
    // after the transfer, as the destination says.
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
                if (!m_stopped)
                    destinationFailed(destination, text);
            });
    // A partial failure does not end the order: the failed files and text are recorded and
    // reported, and the order still completes on finished.
    connect(destination, &UploadDestination::partlyFailed, this,
            [this, destination](const QString &text) {
                if (m_stopped)
                    return;
                m_failedFiles = destination->failedFiles();
                m_failedForNetwork = destination->failedForNetwork();
                m_errorText = text;
                emit error(text);
            });
    connect(destination, &UploadDestination::progress, this, [this](qint64 done, qint64 total) {
        if (m_stopped)
            return;
        // During packing, progress is a percentage that replaces the counters; afterwards it is
        // bytes, which only ever raise them.
        if (m_archiveChange)
            setArchiveProgress(done, total);
        else
            uploadProg(done, total);
    });
    connect(destination, &UploadDestination::packing, this, [this](bool active) {
        // Packing counts percent, the transfer bytes: neither may stay in the other's total.
        m_upload = 0;
        // Zeroing the upload count matters here: without it, a finished archive's 100 of 100 would
        // hold the first transfer report of 10 of 5000 at 100 done.
        m_total = active ? 100 : 0;
        setArchiveChange(active);
    });
    connect(destination, &UploadDestination::finished, this, [this, destination] {
        if (m_stopped)
            return;
        qCDebug(lcUpload) << destination->name() << "transfer finished";
        // The share page opens here, on the main thread, not on a worker's.
        postSocialNet();
        finish();
    });
    // Connected without the stop check, so workersFinished still reaches dispose() after a stop
    // and the deferred deletion happens.
    connect(destination, &UploadDestination::workerEnded, this, &HandlerUpload::workersFinished);
    destination->start(m_files, m_zipData, m_typeAfterAction);
}

void HandlerUpload::destinationFailed(UploadDestination *destination, const QString &text)
{
    qCDebug(lcUpload) << destination->name() << "upload failed" << text;
    // Once set, a refused login stays recorded whatever a later fallback does.
    m_loginRefused = m_loginRefused || destination->loginRefused();
    m_failedFiles = destination->failedFiles();
    // Only the first destination falls back, only once, and only when it says it may; a failing
    // fallback ends the order.
    const bool fallback =
        destination == m_destination && !m_fallback && destination->fallsBackToService();
    if (!fallback) {
        fail(text, destination->failedForNetwork());
        return;
    }
    // The error is told, and the order completes when the service upload ends, not when the
    // destination's worker does.
    m_errorText = text;
    emit error(text);
    qCDebug(lcUpload) << "falling back to the service";
    // Without this reset, uploadProg() would hold the service's progress at the first
    // destination's counts: 800 of 1000 followed by 200 of 1200 would show 800 of 1200.
    m_upload = 0;
    m_total = 0;
    m_fallback = new ServiceDestination(m_service, m_description, m_typeUpload, this);
    startDestination(m_fallback);
}

void HandlerUpload::acceptHostKey()
{
    // Only the first destination is asked; the service fallback never raises a key question.
    if (auto *sftp = qobject_cast<SftpDestination *>(m_destination.data()); sftp && !m_stopped)
        sftp->acceptHostKey();
}

void HandlerUpload::rejectHostKey()
{
    if (auto *sftp = qobject_cast<SftpDestination *>(m_destination.data()); sftp && !m_stopped)
        sftp->rejectHostKey();
}

void HandlerUpload::uploadProg(qint64 done, qint64 total)
{
    // A late or repeated smaller report cannot move the progress backwards.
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
    if (m_destination)
        m_destination->cancel();
    if (m_fallback)
        m_fallback->cancel();
    emit uploadStoped(this);
}

void HandlerUpload::fail(const QString &text, bool network)
{
    // A network failure is announced only by internetNotAvailable(), and any other failure by
    // error(); both then end the order.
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
    // A second call, for example a failure arriving after finished, sends nothing more.
    if (m_finished)
        return;
    m_finished = true;
    qCDebug(lcUpload) << "upload complete" << m_publicLink << (m_failed ? "failed" : "");
    emit uploadComplete(this);
}

QByteArray HandlerUpload::contentDisposition(const QString &fileName)
{
    // The extended form puts the charset and a language tag before the percent-encoded UTF-8
    // bytes, so "a b.png" ends in a%20b.png.
    return QByteArray("attachment; filename*=UTF-8'ru'") + QUrl::toPercentEncoding(fileName);
}

QByteArray HandlerUpload::partContentDisposition(const QString &fileName)
{
    // The service reads a folder part's name as it stands, to the end of the header. Control
    // characters (a line break is legal in a file name) would end the header early.
    QByteArray value("attachment; filename=");
    // The bytes of multi-byte UTF-8 characters are all 0x80 or above and pass, so "a\nb.txt"
    // becomes filename=ab.txt.
    for (const char c : fileName.toUtf8())
        if (uchar(c) >= 0x20 && uchar(c) != 0x7f)
            value += c;
    return value;
}

QUrl HandlerUpload::socialUrl(TypeAfterAction action, const QString &link)
{
    // Encoded so that the link's own '?', '&' and '=' stay inside the single query value.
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
    // Strict parsing gives an invalid URL rather than a repaired one, and postSocialNet() then
    // opens nothing.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

void HandlerUpload::postSocialNet()
{
    // Uses the last link a destination reported; for UploadOnly the URL is empty and nothing
    // opens.
    const QUrl url = socialUrl(m_typeAfterAction, m_publicLink);
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}
