/*
 * Implements the libcurl side of the protocol subclasses. upload() stores the order and starts the
 * thread. run() checks the host and files, and prepareFile() emits the link and packs an archive
 * when needed. One easy handle then sends the file through read_callback and xferinfo_callback,
 * which reach the worker through a CurlTransfer on the stack. Cancellation is an atomic flag
 * polled by both callbacks and the packer. The connection probe runs the static probe() on a pool
 * thread, and its result comes back through the watcher to checkComplete().
 */
#include "upload/handlecurlupload.h"

#include "common/apppaths.h"
#include "common/secretfilter.h"
#include "common/tracecategories.h"
#include "upload/curllibrary.h"
#include "upload/zippacker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

// libcurl's protocol trace: off unless asked for ("zelto.upload.curl.debug=true" or
// "zelto.*=true"), and then with the password masked.
Q_LOGGING_CATEGORY(lcCurl, "zelto.upload.curl", QtInfoMsg)

namespace {

// Progress goes out at most this often, so a fast transfer does not flood the event queue.
constexpr qint64 kProgressIntervalMs = 100;
// Limit on the connect phase only; an upload has no overall time-out, just the stall check.
constexpr long kConnectTimeoutSeconds = 15;
// A transfer that moves nothing for this long has lost its server.
constexpr long kStallSeconds = 60;
// The whole probe, login and listing included, must finish within this, unlike an upload.
constexpr long kProbeTimeoutSeconds = 10;
// libcurl's largest upload buffer: fewer, larger writes on fast links.
constexpr long kUploadBufferBytes = 2 * 1024 * 1024;

// One secret-filter entry per worker, keyed by its address, so two live workers never overwrite
// each other's password and the destructor clears only its own.
QString secretName(const void *owner)
{
    return QStringLiteral("curl-upload-%1").arg(quintptr(owner));
}

// Trace hook, installed only when lcCurl debug is on: keeps libcurl's informational text and
// headers, drops payload data, and tags each line with > for sent, < for received and * for info.
int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *)
{
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    QString text = QString::fromUtf8(data, int(size)).trimmed();
    // The FTP password crosses the wire in clear; short ones escape the secret filter.
    static const QRegularExpression password(QStringLiteral("^PASS .*$"),
                                             QRegularExpression::MultilineOption);
    // MultilineOption anchors ^ and $ at each line, so a PASS inside a multi-line chunk is still
    // masked: "USER bob\nPASS x" becomes "USER bob\nPASS ***".
    text.replace(password, QStringLiteral("PASS ***"));
    const char *direction = type == CURLINFO_HEADER_OUT  ? ">"
                            : type == CURLINFO_HEADER_IN ? "<"
                                                         : "*";
    qCDebug(lcCurl).noquote() << direction << text;
    // libcurl requires 0 from a debug callback.
    return 0;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    // Probe write callback: claims every byte as handled, so the listing is dropped instead of
    // going to libcurl's default output, and the transfer is not aborted for a short count.
    return size * count;
}

} // namespace

// The state one transfer's callbacks share; lives on the upload thread's stack.
struct CurlTransfer
{
    HandleCurlUpload *handler;
    QFile *file;
    // File size when the transfer starts; the total in every progress report.
    qint64 total;
    QElapsedTimer clock;
    // -1 until the first report, so the first progress callback always emits.
    qint64 lastReportMs = -1;

    // libcurl pulls each chunk here: a return of 0 at end of file ends the upload, while
    // CURL_READFUNC_ABORT on cancel or a read error aborts it.
    size_t read(char *buffer, size_t bytes)
    {
        if (handler->isCancelled())
            return CURL_READFUNC_ABORT;
        const qint64 got = file->read(buffer, qint64(bytes));
        if (got < 0)
            return CURL_READFUNC_ABORT;
        // Counted when handed to libcurl, not when the server confirms it, so the figure can run
        // ahead of what is stored remotely.
        handler->m_sent += got;
        return size_t(got);
    }

    int progress()
    {
        // A non-zero answer makes libcurl abort the transfer.
        if (handler->isCancelled())
            return 1;
        // Throttled: a call within kProgressIntervalMs of the last report emits nothing.
        handler->reportProgress(*this, false);
        return 0;
    }
};

namespace {

size_t read_callback(void *buffer, size_t size, size_t count, void *data)
{
    // data is the CURLOPT_READDATA pointer, which run() sets to its stack CurlTransfer.
    return static_cast<CurlTransfer *>(data)->read(static_cast<char *>(buffer), size * count);
}

int xferinfo_callback(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // libcurl's own counts are ignored; progress comes from m_sent and the file size.
    return static_cast<CurlTransfer *>(data)->progress();
}

} // namespace

HandleCurlUpload::HandleCurlUpload(const QString &scheme, QObject *parent)
    : QThread(parent), m_scheme(scheme)
{
    // The watcher emits in this object's thread, so probeFinished() runs there and not on the pool
    // thread.
    connect(&m_probe, &QFutureWatcher<QString>::resultReadyAt, this,
            &HandleCurlUpload::checkComplete);
}

HandleCurlUpload::~HandleCurlUpload()
{
    // Cancel first so wait() is short; run() must be over before members are destroyed.
    cancel();
    wait();
    // An empty secret clears this worker's entry.
    SecretFilter::setSecret(secretName(this), QString());
}

void HandleCurlUpload::registerSecret()
{
    // Registered before the password is used, so the secret filter can mask it in log output.
    SecretFilter::setSecret(secretName(this), m_password);
}

void HandleCurlUpload::upload(const QStringList &files, const QString &user,
                              const QString &password, const QString &host, const QString &path,
                              int port, const QString &baseUrl, bool zip, TypeAfterAction action)
{
    // Only m_sent is reset; m_sendFile and m_linkSent keep their values from any earlier run.
    m_sent = 0;
    m_typeAfterAction = action;
    m_port = port;
    m_zip = zip;
    m_baseUrl = baseUrl;
    // Trimmed so a host of only spaces counts as empty in run() and no spaces reach the URL.
    m_host = host.trimmed();
    m_path = path;
    m_user = user;
    m_password = password;
    m_files = files;
    registerSecret();
    start();
}

void HandleCurlUpload::restart()
{
    // QThread::start() does nothing on a running thread, so the previous run() must end first;
    // m_sendFile and m_linkSent stay set, so the rerun sends the packed file again without a
    // second readyLink().
    wait();
    m_sent = 0;
    start();
}

QString HandleCurlUpload::checkConnect(const QString &user, const QString &password,
                                       const QString &host, const QString &path, int port)
{
    m_user = user;
    m_password = password;
    m_host = host.trimmed();
    m_path = path;
    m_port = port;
    registerSecret();
    // The trimmed host is passed, the same one remoteUrlFor() will use.
    m_probe.setFuture(startProbe(user, password, m_host, path, port));
    // The empty text only means the probe started; the answer comes later by signal.
    return QString();
}

void HandleCurlUpload::checkComplete(int index)
{
    probeFinished(m_probe.resultAt(index));
}

void HandleCurlUpload::probeFinished(const QString &result)
{
    qCDebug(lcUpload) << "probe of" << m_scheme << m_host << (result.isEmpty() ? "passed" : result);
    // The empty text is the only success marker; any other text is shown to the user as the
    // reason.
    const bool ok = result.isEmpty();
    emit connectionChecked(ok, probeTitle(ok), ok ? probeSuccessText() : result);
    emit checkConnectFinished();
}

QString HandleCurlUpload::remoteUrlFor(const QString &scheme, const QString &host,
                                       const QString &path, const QString &name)
{
    QString hostPart = host;
    // An IPv6 address needs its brackets in a URL.
    if (hostPart.contains(QLatin1Char(':')) && !hostPart.startsWith(QLatin1Char('[')))
        hostPart = QLatin1Char('[') + hostPart + QLatin1Char(']');
    QString url = scheme + QStringLiteral("://") + hostPart + QLatin1Char('/');
    if (path.startsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    // SkipEmptyParts drops repeated and trailing slashes: "a//b/" yields the segments a and b.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments)
        url += QString::fromLatin1(QUrl::toPercentEncoding(segment)) + QLatin1Char('/');
    // With an empty name the URL ends in "/", which probe() needs to request a listing.
    return url + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString HandleCurlUpload::linkFor(const QString &baseUrl, const QString &remoteUrl,
                                  const QString &name)
{
    if (baseUrl.isEmpty())
        return remoteUrl;
    QString base = baseUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString HandleCurlUpload::curlErrorText(int code)
{
    const CurlLibrary *curl = CurlLibrary::instance();
    // Without a loaded libcurl there is no code table, so the library's load error is returned
    // instead.
    return curl ? QString::fromUtf8(curl->easyStrerror(CURLcode(code)))
                : CurlLibrary::errorString();
}

QString HandleCurlUpload::failureText(int code) const
{
    // Default wording for subclasses that do not override it.
    return curlErrorText(code);
}

void HandleCurlUpload::setCommonOptions(CURL *curl, const QByteArray &url, int port,
                                        const QString &user, const QString &password)
{
    // Only reached with a handle, so libcurl is open.
    const auto setopt = CurlLibrary::instance()->easySetopt;
    setopt(curl, CURLOPT_URL, url.constData());
    // Below 1 the scheme's own port applies (21 for FTP, 22 for SFTP).
    if (port > 0)
        setopt(curl, CURLOPT_PORT, long(port));
    // Worker threads: no signals for time-outs.
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Together with the next line: under 1 byte per second for kStallSeconds aborts the transfer
    // with libcurl's time-out error.
    setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    if (!user.isEmpty()) {
        // Apart, so a ":" in the name cannot move the split.
        setopt(curl, CURLOPT_USERNAME, user.toUtf8().constData());
        // libcurl copies string options, so the temporary QByteArray may die right after the call.
        setopt(curl, CURLOPT_PASSWORD, password.toUtf8().constData());
    }
    // Decided when the handle is set up; turning the category on mid-transfer does not affect this
    // handle.
    if (lcCurl().isDebugEnabled()) {
        setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
        setopt(curl, CURLOPT_VERBOSE, 1L);
    }
}

QString HandleCurlUpload::probe(const QString &scheme, const QString &user, const QString &password,
                                const QString &host, const QString &path, int port,
                                const std::function<void(CURL *)> &configure,
                                const std::function<QString(int)> &failureText)
{
    const CurlLibrary *library = CurlLibrary::instance();
    // Every failure returns as text, which becomes the reason shown by probeFinished().
    if (!library)
        return CurlLibrary::errorString();
    CURL *curl = library->easyInit();
    if (!curl)
        return curlErrorText(CURLE_FAILED_INIT);
    // A trailing "/" asks for the folder's listing: the folder must exist and be readable.
    QString url = remoteUrlFor(scheme, host, path, QString());
    const QByteArray address = url.toUtf8();
    setCommonOptions(curl, address, port, user, password);
    // Overall limit on top of the common time-outs, so a hanging listing cannot keep the settings
    // window waiting.
    library->easySetopt(curl, CURLOPT_TIMEOUT, kProbeTimeoutSeconds);
    library->easySetopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Protocol options go last, so they can override the common ones.
    if (configure)
        configure(curl);
    const CURLcode code = library->easyPerform(curl);
    library->easyCleanup(curl);
    if (code == CURLE_OK)
        return QString();
    return failureText ? failureText(code) : curlErrorText(code);
}

void HandleCurlUpload::reportProgress(CurlTransfer &transfer, bool force)
{
    const qint64 now = transfer.clock.elapsed();
    // Example: reports at 0 ms and 50 ms; the second is skipped since 50 < 100, unless force is
    // set.
    if (!force && transfer.lastReportMs >= 0 && now - transfer.lastReportMs < kProgressIntervalMs)
        return;
    transfer.lastReportMs = now;
    emit uploadProgress(m_sent.load(), transfer.total);
}

QString HandleCurlUpload::prepareFile()
{
    // Cached: a restart neither packs again nor re-emits the link.
    if (!m_sendFile.isEmpty())
        return m_sendFile;
    // One file with zip set is still archived; more than one always is.
    const bool archive = m_files.size() > 1 || m_zip;
    const QString file = archive ? ZipPacker::archivePath(m_files, appTmpPath) : m_files.value(0);
    const QString name = QFileInfo(file).fileName();
    if (!m_linkSent) {
        m_linkSent = true;
        // Emitted before packing or sending, since the link depends only on the configured base
        // URL and the name, not on the server's reply.
        emit readyLink(linkFor(m_baseUrl, remoteUrlFor(m_scheme, m_host, m_path, name), name));
    }
    if (!archive)
        return m_sendFile = file;

    emit archiveChange(true);
    emit archiveProgress(0, 100);
    // The packer polls the same cancel flag, so cancel() also stops packing.
    ZipPacker packer(&m_cancelled);
    const bool packed =
        packer.pack(file, m_files, [this](qint64 percent) { emit archiveProgress(percent, 100); });
    if (!packed) {
        // A cancelled pack stays silent, since a cancelled upload reports nothing.
        if (!isCancelled()) {
            qCDebug(lcUpload) << "packing failed" << packer.errorString();
            emit error(
                tr("The files could not be packed into an archive: %1").arg(packer.errorString()));
        }
        return QString();
    }
    emit archiveProgress(100, 100);
    emit archiveChange(false);
    return m_sendFile = file;
}

void HandleCurlUpload::run()
{
    if (m_host.isEmpty()) {
        emit error(emptyHostText());
        return;
    }
    if (m_files.isEmpty()) {
        emit error(tr("There are no files to upload."));
        return;
    }
    const QString path = prepareFile();
    // An empty path means prepareFile() already reported an error or packing was cancelled.
    if (path.isEmpty() || isCancelled())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit error(QStringLiteral("Couldnt open file ") + path);
        return;
    }
    const CurlLibrary *library = CurlLibrary::instance();
    if (!library) {
        emit error(CurlLibrary::errorString());
        return;
    }
    CURL *curl = library->easyInit();
    if (!curl) {
        emit error(curlErrorText(CURLE_FAILED_INIT));
        return;
    }
    // On this stack frame; libcurl gets its address and uses it only until easyPerform() returns.
    CurlTransfer transfer{this, &file, file.size(), {}, -1};
    transfer.clock.start();
    // Reset again after packing, so only bytes of the sent file count.
    m_sent = 0;
    const QByteArray url =
        remoteUrlFor(m_scheme, m_host, m_path, QFileInfo(path).fileName()).toUtf8();
    qCDebug(lcUpload) << "sending" << path << "to" << url << transfer.total << "bytes";

    setCommonOptions(curl, url, m_port, m_user, m_password);
    library->easySetopt(curl, CURLOPT_UPLOAD, 1L);
    library->easySetopt(curl, CURLOPT_READFUNCTION, read_callback);
    library->easySetopt(curl, CURLOPT_READDATA, &transfer);
    library->easySetopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.total));
    library->easySetopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    // libcurl calls no progress function until this is 0.
    library->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    library->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, xferinfo_callback);
    library->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Read once per transfer; a cap changed mid-upload applies to the next one.
    if (m_maxSendSpeed > 0)
        library->easySetopt(curl, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(m_maxSendSpeed.load()));
    configure(curl);

    const CURLcode code = library->easyPerform(curl);
    library->easyCleanup(curl);
    file.close();
    // A cancelled run ends here with no progress or error, whatever code libcurl returned.
    if (isCancelled()) {
        qCDebug(lcUpload) << "upload cancelled" << url;
        return;
    }
    // Forced, so the last bytes show even if they came within the throttle interval.
    reportProgress(transfer, true);
    if (code != CURLE_OK) {
        qCDebug(lcUpload) << "upload failed" << int(code) << curlErrorText(code);
        // A subclass may take over, for instance to ask the user and then restart(); no error is
        // emitted then.
        if (!handleFailure(code))
            emit error(failureText(code));
        return;
    }
    emit complete();
}
