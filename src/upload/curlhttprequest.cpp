/*
 * Sends one HTTP PUT or POST upload through libcurl on its own thread, used when canSend() finds
 * no proxy in the way. The constructors copy everything needed from the QNetworkRequest (headers,
 * extra CA certificates, timeout), so run() touches no Qt network objects. run() opens the body
 * from a file or a byte array and takes a handle from the pool when there is one. It feeds libcurl
 * through static callbacks sharing one Transfer, then emits done() with a Qt error code, the HTTP
 * status, the capped answer and an error text.
 */
#include "upload/curlhttprequest.h"

#include "common/tlstrust.h"
#include "common/tracecategories.h"
#include "upload/curlhandlepool.h"
#include "upload/curllibrary.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>

namespace {

// Minimum gap between progress() emissions, so a fast upload does not flood the receiver.
constexpr qint64 kProgressIntervalMs = 50;
// The answer of an upload is a short JSON text; more is not kept.
constexpr int kMaxAnswerBytes = 1 << 20;
// libcurl's largest upload buffer: fewer, larger writes into TLS.
constexpr long kUploadBufferBytes = 2 * 1024 * 1024;

// Used only when no HTTP status arrived; any code not listed becomes UnknownNetworkError.
QNetworkReply::NetworkError errorForCurl(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_ABORTED_BY_CALLBACK:
        return QNetworkReply::OperationCanceledError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_READ_ERROR:
        return QNetworkReply::UnknownContentError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

// State for the callbacks of one run(). It lives on run()'s stack and its address is each
// callback's user data, so it must outlive easyPerform().
struct CurlHttpRequest::Transfer
{
    CurlHttpRequest *owner = nullptr;
    QIODevice *body = nullptr;
    QByteArray answer;
    qint64 total = 0;
    qint64 lastReportMs = -1;
    QElapsedTimer clock;
};

// DefaultProxy on the manager means the application proxy, which is looked up. A real proxy, a
// proxy factory or a missing libcurl each rule this path out.
bool CurlHttpRequest::canSend(const QNetworkAccessManager *manager)
{
    QNetworkProxy proxy = manager->proxy();
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        proxy = QNetworkProxy::applicationProxy();
    const bool direct =
        proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy;
    return direct && !manager->proxyFactory() && CurlLibrary::instance();
}

CurlHttpRequest::CurlHttpRequest(Method method, const QNetworkRequest &request, QObject *parent)
    : QThread(parent), m_url(request.url().toEncoded()), m_method(method)
{
    // Registered so done() can carry the error code across threads.
    qRegisterMetaType<QNetworkReply::NetworkError>();
    // Flattened to "Name: value" lines here, on the constructing thread, for the header list built
    // in run().
    for (const QByteArray &name : request.rawHeaderList())
        m_headers << name + ": " + request.rawHeader(name);
    // The toolkit sends neither; libcurl would wait for "100 Continue" and name itself.
    m_headers << "Expect:";
    // An empty "User-Agent:" line makes libcurl send none, unless the request set one.
    if (!request.hasRawHeader("User-Agent"))
        m_headers << "User-Agent:";
    // The system's roots are found in libcurl's certificate folder when a peer needs one;
    // handed over as text, all of them (~300) would be parsed again by every request.
    const CurlLibrary *library = CurlLibrary::instance();
    const bool systemFolder = library && library->hasCaPath;
    // Only roots that the certificate folder does not already hold are passed on; without that
    // folder, every CA certificate of the request goes into m_caPem.
    for (const QSslCertificate &certificate : request.sslConfiguration().caCertificates()) {
        if (!systemFolder || !TlsTrust::isSystemRoot(certificate))
            m_caPem += certificate.toPem();
    }
    const int timeoutMs = request.transferTimeout();
    // Milliseconds rounded up to whole seconds, at least 1: 1500 ms gives 2 and 1 ms gives 1,
    // while 0 or less means no limit.
    m_timeoutSeconds = timeoutMs > 0 ? std::max(1, (timeoutMs + 999) / 1000) : 0;
}

CurlHttpRequest::CurlHttpRequest(Method method, const QNetworkRequest &request, const QString &file,
                                 QObject *parent)
    : CurlHttpRequest(method, request, parent)
{
    // A non-empty file path makes run() read the body from that file instead of m_body.
    m_file = file;
}

CurlHttpRequest::CurlHttpRequest(Method method, const QNetworkRequest &request,
                                 const QByteArray &body, QObject *parent)
    : CurlHttpRequest(method, request, parent)
{
    m_body = body;
}

CurlHttpRequest::~CurlHttpRequest()
{
    // cancel() comes before wait(), so a running transfer is asked to stop rather than waited out.
    cancel();
    wait();
}

QNetworkReply::NetworkError CurlHttpRequest::errorForStatus(int status)
{
    // Any 2xx is success; unlisted codes below 500 (status 0 included) give UnknownContentError,
    // and unlisted ones from 500 up give UnknownServerError.
    if (status >= 200 && status < 300)
        return QNetworkReply::NoError;
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status >= 500 ? QNetworkReply::UnknownServerError
                             : QNetworkReply::UnknownContentError;
    }
}

size_t CurlHttpRequest::readBody(char *buffer, size_t size, size_t count, void *transfer)
{
    auto *state = static_cast<Transfer *>(transfer);
    // A device read error aborts the transfer; 0 bytes read tells libcurl the body has ended.
    const qint64 read = state->body->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

int CurlHttpRequest::seekBody(void *transfer, curl_off_t offset, int origin)
{
    // libcurl sends the body again when a kept-alive connection turns out to be closed.
    auto *state = static_cast<Transfer *>(transfer);
    // Only absolute seeks are served; rewinding to the start is one.
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return state->body->seek(qint64(offset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

size_t CurlHttpRequest::writeAnswer(char *data, size_t size, size_t count, void *transfer)
{
    auto *state = static_cast<Transfer *>(transfer);
    const size_t bytes = size * count;
    // Bytes past kMaxAnswerBytes are dropped but still reported as taken, because returning fewer
    // than given would make libcurl abort; with 1048570 bytes kept and 100 arriving, 6 are
    // appended and 100 returned.
    const int room = kMaxAnswerBytes - state->answer.size();
    state->answer.append(data, int(std::min<size_t>(bytes, size_t(std::max(0, room)))));
    return bytes;
}

int CurlHttpRequest::transferInfo(void *transfer, curl_off_t, curl_off_t, curl_off_t,
                                  curl_off_t uploaded)
{
    auto *state = static_cast<Transfer *>(transfer);
    // A non-zero return aborts the transfer; run() then reports OperationCanceledError from
    // m_cancelled.
    if (state->owner->m_cancelled)
        return 1;
    const qint64 now = state->clock.elapsed();
    // lastReportMs starts at -1, so the first callback always reports; after that there is at most
    // one report per interval, emitted on this worker thread.
    if (state->lastReportMs < 0 || now - state->lastReportMs >= kProgressIntervalMs) {
        state->lastReportMs = now;
        emit state->owner->progress(qint64(uploaded), state->total);
    }
    return 0;
}

void CurlHttpRequest::run()
{
    const CurlLibrary *library = CurlLibrary::instance();
    QFile file(m_file);
    QBuffer buffer(&m_body);
    QIODevice &body = m_file.isEmpty() ? static_cast<QIODevice &>(buffer) : file;
    // Without libcurl the error text comes from CurlLibrary; otherwise it comes from the device
    // that failed to open.
    if (!library || !body.open(QIODevice::ReadOnly)) {
        emit done(QNetworkReply::UnknownContentError, 0, QByteArray(),
                  library ? body.errorString() : CurlLibrary::errorString());
        return;
    }
    // A pooled handle may carry a kept-alive connection from an earlier request; without a pool,
    // the handle is freed right after the transfer.
    CURL *curl = m_pool ? m_pool->take() : library->easyInit();
    if (!curl) {
        emit done(QNetworkReply::UnknownNetworkError, 0, QByteArray(),
                  QString::fromUtf8(library->easyStrerror(CURLE_FAILED_INIT)));
        return;
    }
    Transfer transfer;
    transfer.owner = this;
    transfer.body = &body;
    // The body size serves both as the declared upload length and as the progress total.
    transfer.total = body.size();
    transfer.clock.start();

    curl_slist *headers = nullptr;
    for (const QByteArray &header : qAsConst(m_headers))
        headers = library->slistAppend(headers, header.constData());
    const auto setopt = library->easySetopt;
    setopt(curl, CURLOPT_URL, m_url.constData());
    // As the toolkit: no proxy from the environment, no redirects followed.
    setopt(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, as it needs to when it runs off the main
    // thread.
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (m_method == Put) {
        setopt(curl, CURLOPT_UPLOAD, 1L);
        // The declared size lets libcurl send a Content-Length rather than a chunked body.
        setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.total));
    } else {
        // The body comes through readBody(), as a PUT's does.
        setopt(curl, CURLOPT_POST, 1L);
        setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer.total));
    }
    setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    setopt(curl, CURLOPT_READFUNCTION, readBody);
    setopt(curl, CURLOPT_READDATA, &transfer);
    setopt(curl, CURLOPT_SEEKFUNCTION, seekBody);
    setopt(curl, CURLOPT_SEEKDATA, &transfer);
    setopt(curl, CURLOPT_WRITEFUNCTION, writeAnswer);
    setopt(curl, CURLOPT_WRITEDATA, &transfer);
    setopt(curl, CURLOPT_NOPROGRESS, 0L);
    setopt(curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
    setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Copied: a pooled handle outlives this request.
    curl_blob ca{m_caPem.data(), size_t(m_caPem.size()), CURL_BLOB_COPY};
    // An empty m_caPem sets no blob, leaving libcurl's default CA settings in place.
    if (!m_caPem.isEmpty())
        setopt(curl, CURLOPT_CAINFO_BLOB, &ca);
    if (m_timeoutSeconds > 0) {
        // A transfer that moves nothing for this long has stalled, as the toolkit counts it.
        setopt(curl, CURLOPT_CONNECTTIMEOUT, m_timeoutSeconds);
        // Less than 1 byte per second for m_timeoutSeconds ends the transfer; the connect phase
        // gets the same limit, and there is no cap on total time.
        setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        setopt(curl, CURLOPT_LOW_SPEED_TIME, m_timeoutSeconds);
    }

    const CURLcode code = library->easyPerform(curl);
    long status = 0;
    // Read before the handle goes back to the pool, where give() resets it; it stays 0 when no
    // answer arrived.
    library->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (m_pool)
        m_pool->give(curl);
    else
        library->easyCleanup(curl);
    // Freed only after easyPerform(), since the handle refers to this list during the transfer.
    library->slistFreeAll(headers);
    // A final full report, since the throttled callback may have skipped the last step.
    if (code == CURLE_OK)
        emit progress(transfer.total, transfer.total);

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString text;
    // Cancellation wins over whatever code or status came back.
    if (m_cancelled) {
        error = QNetworkReply::OperationCanceledError;
    } else if (code != CURLE_OK && status == 0) {
        error = errorForCurl(code);
        text = QString::fromUtf8(library->easyStrerror(code));
    } else {
        // An answer came, perhaps before the whole body was taken (a refusal).
        error = errorForStatus(int(status));
        if (error != QNetworkReply::NoError)
            text = QStringLiteral("HTTP %1").arg(status);
    }
    qCDebug(lcUpload) << (m_method == Put ? "PUT" : "POST") << m_url << "status" << status << "curl"
                      << int(code);
    // Each path through run() emits done() once, from the worker thread, with at most
    // kMaxAnswerBytes of the answer.
    emit done(error, int(status), transfer.answer, text);
}
