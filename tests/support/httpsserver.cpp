/*
 * Runs an HTTPS server in a thread of its own, using cpp-httplib and a certificate that openssl
 * creates in a temporary folder. start() makes the certificate and registers one catch-all route
 * per method, all leading into dispatch(). It then binds a free loopback port and starts the
 * listen loop; stop() ends the loop, joins the thread and drops the server. dispatch() runs on the
 * server's threads and records each request and looks up its handler under the mutex that
 * handle(), requests() and the counters also take.
 */
#include "support/httpsserver.h"

#include <QProcess>
#include <QTest>

#include <chrono>

HttpsTestServer::HttpsTestServer() = default;

HttpsTestServer::~HttpsTestServer()
{
    stop();
}

// Scans in arrival order, so with repeated headers the first one wins; asking for "content-type"
// finds "Content-Type".
QByteArray HttpsTestServer::Request::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

bool HttpsTestServer::createCertificate()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    QProcess openssl;
    // Merged channels put openssl's error text into the same output that goes into m_error.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Qt matches the address against the subjectAltName, so both names go there.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                   QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), m_dir.filePath(QStringLiteral("cert.pem"))});
    // Fails after a minute without finishing, on a crash, or on a non-zero exit code.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl failed: ") + openssl.errorString() + QLatin1Char(' ') +
                  QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

bool HttpsTestServer::start()
{
    // A second start() on a running server changes nothing and does not remake the certificate.
    if (isRunning())
        return true;
    if (!createCertificate())
        return false;

    // The server loads the certificate and key from these files; caFile() names the same
    // certificate that it presents.
    const QByteArray cert = caFile().toLocal8Bit();
    const QByteArray key = m_dir.filePath(QStringLiteral("key.pem")).toLocal8Bit();
    m_server = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData());
    if (!m_server->is_valid()) {
        m_error = QStringLiteral("the TLS server did not accept the certificate");
        // Dropping the server leaves stop() nothing to shut down and lets a later start() begin
        // again.
        m_server.reset();
        return false;
    }
    // Idle keep-alive connections would hold stop() up to this long.
    m_server->set_keep_alive_timeout(1);
    // A connection serves as many requests as a client sends over it, as real servers do.
    m_server->set_keep_alive_max_count(1000);

    // One catch-all route per method, so handlers can come and go while the server runs and
    // every request is recorded with its body already read.
    const char *anyPath = ".*";
    // The route captures this, so it is valid only while the object lives; the destructor's stop()
    // ends the loop and joins the thread first.
    const auto route = [this](const httplib::Request &request, httplib::Response &response) {
        dispatch(request, response);
    };
    m_server->Get(anyPath, route);
    m_server->Post(anyPath, route);
    m_server->Put(anyPath, route);
    m_server->Patch(anyPath, route);
    m_server->Delete(anyPath, route);
    m_server->Options(anyPath, route);

    // A non-positive result means no socket could be bound.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        m_error = QStringLiteral("cannot listen on 127.0.0.1");
        m_port = 0;
        m_server.reset();
        return false;
    }
    // The socket already listens, so clients may connect before the thread gets going.
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // stop() only reaches a server whose loop has begun.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 s, in 1 ms steps, for the loop to report that it runs; start() returns true
    // even when that deadline passes.
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void HttpsTestServer::stop()
{
    if (!m_server)
        return;
    // The loop is told to end and its thread is joined before the server is destroyed, because the
    // thread uses the server through a raw pointer.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

QUrl HttpsTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

QUrl HttpsTestServer::url(const QString &path) const
{
    QUrl url = baseUrl();
    url.setPath(path);
    return url;
}

QString HttpsTestServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

void HttpsTestServer::handle(const QString &method, const QString &path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is the exact method and path with no pattern; a second handler for the same pair
    // replaces the first.
    m_handlers[{method.toStdString(), path.toStdString()}] = std::move(handler);
}

void HttpsTestServer::dispatch(const httplib::Request &request, httplib::Response &response)
{
    // The copy into Qt types is made before the lock, so the lock is held only for the append and
    // the lookup.
    Request record;
    record.method = QString::fromStdString(request.method);
    record.path = QString::fromStdString(request.path);
    for (const auto &header : request.headers)
        record.headers.append(
            {QByteArray::fromStdString(header.first), QByteArray::fromStdString(header.second)});
    record.body = QByteArray::fromStdString(request.body);
    record.remotePort = request.remote_port;

    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(record);
        const auto found = m_handlers.find({request.method, request.path});
        if (found != m_handlers.end())
            handler = found->second;
    }
    // The handler is copied out and called without the lock. A handler may therefore call handle()
    // or requests() without deadlock, and a slow handler does not hold up recording on other
    // connections.
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content("no handler", "text/plain");
    }
}

QList<HttpsTestServer::Request> HttpsTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can iterate while new requests arrive.
    return m_requests;
}

int HttpsTestServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void HttpsTestServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

bool HttpsTestServer::waitForRequests(int count, int timeoutMs)
{
    // qWaitFor runs the Qt event loop between checks, so client code on the test thread keeps
    // working while the server thread records; requests removed by clearRequests() no longer
    // count.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}
