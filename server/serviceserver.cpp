#include "serviceserver.h"

#include "accesslog.h"
#include "authroutes.h"
#include "bodyreader.h"
#include "driveroutes.h"
#include "hostaddress.h"
#include "httpreply.h"
#include "httprouter.h"
#include "publicroutes.h"
#include "requestbody.h"
#include "servicecontext.h"
#include "socialloginroutes.h"
#include "supportroutes.h"
#include "updateroutes.h"
#include "workerpool.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {
using Clock = std::chrono::steady_clock;

// Small bodies (forms, logins) are read whole before a worker takes the request, so a
// client that sends them slowly holds no worker; larger ones stream from this size on.
const size_t dispatchThreshold = 64 * 1024;
// Requests waiting for a worker beyond this are answered 503 at once.
const size_t maxQueuedRequests = 4096;
// Room per connection beyond the head itself: the read buffer and MHD's bookkeeping.
const size_t connectionOverhead = 32 * 1024;
const char tlsPriorities[] = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

std::string statusLine(int status)
{
    static const std::map<int, const char *> texts = {{400, "Bad Request"},
                                                      {401, "Unauthorized"},
                                                      {403, "Forbidden"},
                                                      {404, "Not Found"},
                                                      {405, "Method Not Allowed"},
                                                      {408, "Request Timeout"},
                                                      {413, "Payload Too Large"},
                                                      {414, "URI Too Long"},
                                                      {416, "Range Not Satisfiable"},
                                                      {429, "Too Many Requests"},
                                                      {431, "Request Header Fields Too Large"},
                                                      {500, "Internal Server Error"},
                                                      {503, "Service Unavailable"}};
    const auto found = texts.find(status);
    return std::to_string(status) + (found == texts.end() ? "" : std::string(" ") + found->second);
}

// One event loop per core: TLS handshakes are work too, and a wave of them on one loop
// would hold up every other connection's replies.
unsigned int eventThreads()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

bool isBodyless(const std::string &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

// One request from its head to its reply. Shared by the event loop and the worker.
struct Exchange
{
    HttpRequest request;
    HttpResponse response;
    RequestBody body;
    MHD_Connection *connection = nullptr;
    std::mutex mutex;
    bool dispatched = false;
    bool done = false;       // the route has finished: `response` is ready
    bool suspended = false;  // the event loop stopped serving the connection for now
    bool answered = false;   // the reply is queued
    bool closed = false;     // the connection is gone
    qint64 dropped = 0;      // body bytes that arrived after the route was done
    bool replyFirst = false; // suspended in the first call until the reply is ready
    // Body bytes received so far, and whether the server is waiting for more of them: read
    // by the sweeper, which ends bodies that come too slowly.
    std::atomic<qint64> received{0};
    std::atomic<bool> receiving{false};
    bool gatePending = false; // suspended in the first call while the route's gate runs
    bool gateDone = false;
    bool gateRefused = false;
};

// What the event loop knows of one connection between requests.
struct Connection
{
    int fd = -1;
    Clock::time_point headStart;
    bool inHead = true;
    bool fresh = true; // no request yet: maybe not even through its TLS handshake
    bool shut = false;
    // The body in flight, and where its current rate window began.
    std::weak_ptr<Exchange> exchange;
    Clock::time_point rateStart;
    qint64 rateBytes = 0;
};
} // namespace

class ServiceServer::Engine
{
public:
    Engine(const ServerLimits &limits, qint64 bodyLimit)
        : m_limits(limits), m_bodyLimit(bodyLimit),
          m_pool(size_t(std::max(1, limits.workers)), maxQueuedRequests),
          m_streamPool(size_t(std::max(1, limits.workers)), maxQueuedRequests)
    {
    }
    ~Engine() { shutdown(); }

    bool start(const QString &address, int port, const QString &certificate, const QString &key,
               QString *error);
    int port() const { return m_port; }
    void setRouter(const HttpRouter *router);
    void shutdown();

private:
    static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *url,
                                const char *method, const char *version, const char *data,
                                size_t *size, void **requestContext);
    static void onCompleted(void *cls, MHD_Connection *connection, void **requestContext,
                            MHD_RequestTerminationCode code);
    static void onConnection(void *cls, MHD_Connection *connection, void **socketContext,
                             MHD_ConnectionNotificationCode code);

    MHD_Result begin(MHD_Connection *connection, const char *url, const char *method,
                     void **requestContext);
    MHD_Result proceed(const std::shared_ptr<Exchange> &exchange, const char *data, size_t *size);
    MHD_Result answerNow(MHD_Connection *connection, Exchange &exchange, int status,
                         const std::string &text);
    MHD_Result queue(Exchange &exchange);
    MHD_Result openGate(const std::shared_ptr<Exchange> &exchange, const HttpRouter::Gate &gate);
    const HttpRouter *currentRouter();
    void dispatch(const std::shared_ptr<Exchange> &exchange);
    void run(Exchange &exchange);
    void finish(HttpResponse &response);
    void suspend(Exchange &exchange);
    void resume(Exchange &exchange);
    void sweep();
    // Whether the body of the connection's request arrives slower than the limit allows.
    bool tooSlow(Connection &connection, Clock::time_point now, std::chrono::seconds window);

    ServerLimits m_limits;
    qint64 m_bodyLimit;
    // Requests whose whole body (if any) has arrived, and those that stream a larger body
    // as it comes: however slowly uploads trickle in, they cannot take the workers that
    // answer everything else.
    WorkerPool m_pool;
    WorkerPool m_streamPool;
    MHD_Daemon *m_daemon = nullptr;
    int m_port = 0;
    QByteArray m_certificate;
    QByteArray m_key;

    std::mutex m_routerMutex;
    std::condition_variable m_routerReady;
    const HttpRouter *m_router = nullptr;
    bool m_stopping = false;

    std::mutex m_connectionsMutex;
    std::unordered_map<MHD_Connection *, Connection> m_connections;
    std::thread m_sweeper;
    std::condition_variable m_sweeperWake;
    std::atomic<int> m_suspended{0};
    std::atomic<bool> m_sweeping{false};
};

bool ServiceServer::Engine::start(const QString &address, int port, const QString &certificate,
                                  const QString &key, QString *error)
{
    // Without a certificate: plain HTTP, for a proxy in front that terminates TLS.
    const bool tls = !certificate.isEmpty();
    QFile certificateFile(certificate);
    QFile keyFile(key);
    if (tls && (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))) {
        *error =
            QStringLiteral("the certificate %1 or its key %2 cannot be used").arg(certificate, key);
        return false;
    }
    m_certificate = certificateFile.readAll();
    m_key = keyFile.readAll();
    MHD_OptionItem tlsOptions[] = {
        {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char *>(m_certificate.constData())},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char *>(m_key.constData())},
        {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char *>(tlsPriorities)},
        {MHD_OPTION_END, 0, nullptr}};
    MHD_OptionItem noOptions[] = {{MHD_OPTION_END, 0, nullptr}};

    sockaddr_storage socketAddress{};
    unsigned int family = 0;
    const QByteArray host = address.toLatin1();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&socketAddress);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&socketAddress);
    if (inet_pton(AF_INET, host.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
    } else if (inet_pton(AF_INET6, host.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
        family = MHD_USE_IPv6;
    } else {
        *error = QStringLiteral("%1 is not an IP address").arg(address);
        return false;
    }

    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | (tls ? MHD_USE_TLS : 0) | MHD_ALLOW_SUSPEND_RESUME | family,
        uint16_t(port), nullptr, nullptr, &Engine::onRequest, this, MHD_OPTION_SOCK_ADDR,
        &socketAddress, MHD_OPTION_ARRAY, tls ? tlsOptions : noOptions, MHD_OPTION_CONNECTION_LIMIT,
        unsigned(m_limits.maxConnections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        unsigned(m_limits.maxConnectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(m_limits.headSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        size_t(m_limits.maxHeadBytes) + connectionOverhead, MHD_OPTION_NOTIFY_COMPLETED,
        &Engine::onCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &Engine::onConnection, this,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u, MHD_OPTION_THREAD_POOL_SIZE, eventThreads(),
        MHD_OPTION_END);
    if (!m_daemon) {
        *error = QStringLiteral("cannot listen on %1 port %2, or the certificate %3 or its key %4 "
                                "cannot be used")
                     .arg(address)
                     .arg(port)
                     .arg(certificate, key);
        return false;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : port;
    m_sweeping = true;
    m_sweeper = std::thread([this] { sweep(); });
    return true;
}

void ServiceServer::Engine::setRouter(const HttpRouter *router)
{
    {
        std::lock_guard<std::mutex> lock(m_routerMutex);
        m_router = router;
    }
    m_routerReady.notify_all();
}

void ServiceServer::Engine::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_routerMutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_routerReady.notify_all();
    if (!m_daemon)
        return;
    MHD_quiesce_daemon(m_daemon);
    // Bodies still arriving are cut off, so every route comes to an end and resumes its
    // connection; the library may not be stopped with a connection still suspended.
    {
        std::lock_guard<std::mutex> lock(m_connectionsMutex);
        for (auto &entry : m_connections) {
            if (!entry.second.shut)
                ::shutdown(entry.second.fd, SHUT_RD);
            entry.second.shut = true;
        }
    }
    m_pool.stop();
    m_streamPool.stop();
    for (int i = 0; i < 200 && m_suspended > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_sweeping = false;
    m_sweeperWake.notify_all();
    if (m_sweeper.joinable())
        m_sweeper.join();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

void ServiceServer::Engine::sweep()
{
    std::unique_lock<std::mutex> lock(m_connectionsMutex);
    for (;;) {
        m_sweeperWake.wait_for(lock, std::chrono::milliseconds(250));
        if (!m_sweeping)
            return;
        const Clock::time_point deadline =
            Clock::now() - std::chrono::seconds(m_limits.headSeconds);
        // Under pressure, connections that are slow to say anything at all go first: idle
        // sockets opened in bulk would otherwise make every newcomer wait for a place.
        const bool crowded = m_connections.size() * 2 > size_t(m_limits.maxConnections);
        const Clock::time_point handshakeDeadline =
            Clock::now() - std::chrono::seconds(m_limits.handshakeSeconds);
        const Clock::time_point now = Clock::now();
        const auto window = std::chrono::seconds(m_limits.bodyRateSeconds);
        for (auto &entry : m_connections) {
            Connection &connection = entry.second;
            if (!connection.shut && tooSlow(connection, now, window)) {
                ::shutdown(connection.fd, SHUT_RDWR);
                connection.shut = true;
                continue;
            }
            const bool late =
                connection.headStart < deadline ||
                (crowded && connection.fresh && connection.headStart < handshakeDeadline);
            if (connection.inHead && !connection.shut && late) {
                // The event loop sees the connection end and closes it; the descriptor
                // stays valid until then, as this entry is removed before it is closed.
                ::shutdown(connection.fd, SHUT_RDWR);
                connection.shut = true;
            }
        }
    }
}

bool ServiceServer::Engine::tooSlow(Connection &connection, Clock::time_point now,
                                    std::chrono::seconds window)
{
    const std::shared_ptr<Exchange> exchange = connection.exchange.lock();
    if (!exchange || !exchange->receiving)
        return false;
    bool paused;
    {
        std::lock_guard<std::mutex> lock(exchange->mutex);
        paused = exchange->suspended;
    }
    const qint64 received = exchange->received;
    // While the server holds the body back (a full buffer, a gate) the client cannot send:
    // the window starts again when it may.
    if (paused || now - connection.rateStart < window) {
        if (paused) {
            connection.rateStart = now;
            connection.rateBytes = received;
        }
        return false;
    }
    const qint64 wanted = qint64(m_limits.minBodyRate) * window.count();
    if (received - connection.rateBytes < wanted)
        return true;
    connection.rateStart = now;
    connection.rateBytes = received;
    return false;
}

void ServiceServer::Engine::onConnection(void *cls, MHD_Connection *connection, void **,
                                         MHD_ConnectionNotificationCode code)
{
    auto *engine = static_cast<Engine *>(cls);
    std::lock_guard<std::mutex> lock(engine->m_connectionsMutex);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        engine->m_connections.erase(connection);
        return;
    }
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info)
        return;
    // Small replies go out at once instead of waiting for the peer's delayed ACK.
    int yes = 1;
    setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Connection &entry = engine->m_connections[connection];
    entry.fd = info->connect_fd;
    entry.headStart = Clock::now();
}

void ServiceServer::Engine::onCompleted(void *cls, MHD_Connection *connection,
                                        void **requestContext, MHD_RequestTerminationCode)
{
    auto *engine = static_cast<Engine *>(cls);
    if (auto *holder = static_cast<std::shared_ptr<Exchange> *>(*requestContext)) {
        const std::shared_ptr<Exchange> exchange = *holder;
        delete holder;
        *requestContext = nullptr;
        exchange->body.abort();
        std::lock_guard<std::mutex> lock(exchange->mutex);
        exchange->closed = true;
    }
    {
        std::lock_guard<std::mutex> lock(engine->m_connectionsMutex);
        const auto found = engine->m_connections.find(connection);
        if (found != engine->m_connections.end()) {
            found->second.inHead = true;
            found->second.headStart = Clock::now();
        }
    }
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                              unsigned(engine->m_limits.keepAliveSeconds));
}

MHD_Result ServiceServer::Engine::onRequest(void *cls, MHD_Connection *connection, const char *url,
                                            const char *method, const char *, const char *data,
                                            size_t *size, void **requestContext)
{
    auto *engine = static_cast<Engine *>(cls);
    if (!*requestContext)
        return engine->begin(connection, url, method, requestContext);
    const auto &exchange = *static_cast<std::shared_ptr<Exchange> *>(*requestContext);
    return engine->proceed(exchange, data, size);
}

MHD_Result ServiceServer::Engine::begin(MHD_Connection *connection, const char *url,
                                        const char *method, void **requestContext)
{
    auto exchange = std::make_shared<Exchange>();
    *requestContext = new std::shared_ptr<Exchange>(exchange);
    exchange->connection = connection;
    HttpRequest &request = exchange->request;
    request.method = method;
    request.path = url;

    {
        std::lock_guard<std::mutex> lock(m_connectionsMutex);
        const auto found = m_connections.find(connection);
        if (found != m_connections.end()) {
            found->second.inHead = false;
            found->second.fresh = false;
            found->second.exchange = exchange;
            found->second.rateStart = Clock::now();
            found->second.rateBytes = 0;
        }
    }
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                              unsigned(m_limits.idleSeconds));

    struct HeadSize
    {
        HttpRequest *request;
        int lines;
        size_t bytes;
    } head{&request, 0, strlen(url)};
    size_t targetBytes = strlen(url);
    const auto collectHeader = [](void *cls, MHD_ValueKind, const char *key, const char *value) {
        auto *target = static_cast<HeadSize *>(cls);
        target->request->headers.emplace(key, value ? value : "");
        ++target->lines;
        target->bytes += strlen(key) + (value ? strlen(value) : 0) + 4;
        return MHD_YES;
    };
    MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &head);
    const auto collectParam = [](void *cls, MHD_ValueKind, const char *key, const char *value) {
        static_cast<HttpRequest *>(cls)->params.emplace(key, value ? value : "");
        return MHD_YES;
    };
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectParam, &request);
    for (const auto &param : request.params)
        targetBytes += param.first.size() + param.second.size() + 2;
    if (const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
        char text[INET6_ADDRSTRLEN] = {};
        const sockaddr *peer = info->client_addr;
        if (peer->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(peer)->sin_addr, text,
                      sizeof text);
        else if (peer->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(peer)->sin6_addr, text,
                      sizeof text);
        request.remoteAddress = text;
    }
    if (!m_limits.trustedProxy.empty() && request.remoteAddress == m_limits.trustedProxy) {
        const std::string forwarded = request.header("X-Forwarded-For");
        const QString client =
            QString::fromStdString(forwarded.substr(forwarded.rfind(',') + 1)).trimmed();
        if (HostAddress::isIp(client))
            request.remoteAddress = client.toStdString();
    }

    // The library's memory per connection bounds the head roughly; these are the exact caps.
    if (head.lines > m_limits.maxHeadLines || head.bytes > size_t(m_limits.maxHeadBytes))
        return answerNow(connection, *exchange, 431, statusLine(431) + "\n");
    if (targetBytes > size_t(m_limits.maxTargetBytes))
        return answerNow(connection, *exchange, 414, statusLine(414) + "\n");
    const bool hasBody = request.isChunked() || request.contentLength() > 0;
    exchange->receiving = hasBody;
    if (isBodyless(request.method) && hasBody)
        return answerNow(connection, *exchange, 400, "This request may not have a body.\n");
    // A body declared larger than its route reads is refused by the route (in its own words)
    // before any of it is read; so is any body sent to no route.
    if (!hasBody)
        exchange->body.end();
    const HttpRouter *router = hasBody ? currentRouter() : nullptr;
    const HttpRouter::Route *route = router ? router->find(request.method, request.path) : nullptr;
    // A body over its route's limit is read and dropped by the connection (its 413 then
    // reaches the client intact) unless the route refuses such bodies before they come.
    const bool refusedFirst = route && route->refusesExcess() && route->bodyLimit() > 0 &&
                              request.contentLength() > route->bodyLimit();
    const bool streams =
        request.isChunked() || request.contentLength() >= qint64(dispatchThreshold);
    if (!hasBody) {
        dispatch(exchange);
    } else if (route && route->gate() && !refusedFirst && request.contentLength() <= m_bodyLimit &&
               (streams || route->gatesEveryBody())) {
        return openGate(exchange, route->gate());
    } else if (refusedFirst || request.contentLength() > m_bodyLimit) {
        // The reply can only go out before the body while the library is still in this
        // first call: wait here (suspended) for the route, then answer and close.
        exchange->replyFirst = true;
        dispatch(exchange);
        std::unique_lock<std::mutex> lock(exchange->mutex);
        if (exchange->done) {
            lock.unlock();
            return queue(*exchange);
        }
        exchange->suspended = true;
        ++m_suspended;
        MHD_suspend_connection(connection);
    }
    return MHD_YES;
}

const HttpRouter *ServiceServer::Engine::currentRouter()
{
    std::lock_guard<std::mutex> lock(m_routerMutex);
    return m_router;
}

MHD_Result ServiceServer::Engine::openGate(const std::shared_ptr<Exchange> &exchange,
                                           const HttpRouter::Gate &gate)
{
    // The gate (credentials, the caller's share of the upload workers) runs on a worker
    // while the connection waits in this first call, so nothing of the body is read, and no
    // streaming worker is taken, for a request that is refused anyway.
    exchange->gatePending = true;
    const bool posted = m_pool.post([this, exchange, gate] {
        bool pass = false;
        try {
            pass = gate(exchange->request, exchange->response);
        } catch (const std::exception &e) {
            AccessLog::event(QStringLiteral("internal error: ") + QString::fromLocal8Bit(e.what()));
            exchange->response = HttpResponse();
            HttpReply::text(exchange->response, 500, "Internal server error.\n");
        }
        if (!pass) {
            BodyReader::closeConnection(exchange->response);
            finish(exchange->response);
            AccessLog::request(exchange->request, exchange->response);
        }
        std::lock_guard<std::mutex> lock(exchange->mutex);
        exchange->gateRefused = !pass;
        exchange->gateDone = true;
        resume(*exchange);
    });
    if (!posted) {
        exchange->gatePending = false;
        return answerNow(exchange->connection, *exchange, 503, statusLine(503) + "\n");
    }
    std::unique_lock<std::mutex> lock(exchange->mutex);
    if (exchange->gateDone) {
        exchange->gatePending = false;
        lock.unlock();
        return exchange->gateRefused ? queue(*exchange) : MHD_YES;
    }
    exchange->suspended = true;
    ++m_suspended;
    MHD_suspend_connection(exchange->connection);
    return MHD_YES;
}

MHD_Result ServiceServer::Engine::proceed(const std::shared_ptr<Exchange> &exchange,
                                          const char *data, size_t *size)
{
    Exchange &ex = *exchange;
    if (ex.answered) {
        *size = 0;
        return MHD_YES;
    }
    if (ex.gatePending) {
        // The first call once more, after the gate resumed the connection.
        ex.gatePending = false;
        bool refused;
        {
            std::lock_guard<std::mutex> lock(ex.mutex);
            refused = ex.gateRefused;
        }
        if (refused)
            return queue(ex);
        if (*size == 0)
            return MHD_YES;
    }
    if (*size > 0) {
        ex.received += qint64(*size);
        bool done;
        {
            std::lock_guard<std::mutex> lock(ex.mutex);
            done = ex.done;
        }
        if (done) {
            // The route finished without reading the rest of the body (a broken form, a
            // chunked body past the limit). The reply may only follow the body, so the rest
            // is dropped as it comes, up to the body limit once more; then the connection
            // ends without one.
            ex.dropped += qint64(*size);
            *size = 0;
            return ex.dropped > m_bodyLimit ? MHD_NO : MHD_YES;
        }
        ex.body.append(data, *size);
        *size = 0;
        if (!ex.dispatched && ex.body.buffered() >= dispatchThreshold)
            dispatch(exchange);
        if (ex.body.isFull())
            suspend(ex);
        return MHD_YES;
    }
    ex.receiving = false;
    ex.body.end();
    if (!ex.dispatched)
        dispatch(exchange);
    {
        std::lock_guard<std::mutex> lock(ex.mutex);
        if (!ex.done) {
            if (!ex.suspended) {
                ex.suspended = true;
                ++m_suspended;
                MHD_suspend_connection(ex.connection);
            }
            return MHD_YES;
        }
    }
    return queue(ex);
}

void ServiceServer::Engine::suspend(Exchange &exchange)
{
    std::lock_guard<std::mutex> lock(exchange.mutex);
    if (exchange.suspended || exchange.done)
        return;
    exchange.suspended = true;
    ++m_suspended;
    MHD_suspend_connection(exchange.connection);
}

void ServiceServer::Engine::resume(Exchange &exchange)
{
    // Called with exchange.mutex held.
    if (!exchange.suspended || exchange.closed)
        return;
    exchange.suspended = false;
    --m_suspended;
    MHD_resume_connection(exchange.connection);
}

void ServiceServer::Engine::dispatch(const std::shared_ptr<Exchange> &exchange)
{
    exchange->dispatched = true;
    std::weak_ptr<Exchange> weak = exchange;
    exchange->body.setOnDrained([this, weak] {
        if (const auto ex = weak.lock()) {
            std::lock_guard<std::mutex> lock(ex->mutex);
            if (!ex->done && !ex->replyFirst)
                resume(*ex);
        }
    });
    WorkerPool &pool = exchange->body.isEnded() ? m_pool : m_streamPool;
    const bool posted = pool.post([this, exchange] {
        run(*exchange);
        std::lock_guard<std::mutex> lock(exchange->mutex);
        exchange->done = true;
        resume(*exchange);
    });
    if (!posted) {
        HttpReply::text(exchange->response, 503, statusLine(503) + "\n");
        BodyReader::closeConnection(exchange->response);
        finish(exchange->response);
        std::lock_guard<std::mutex> lock(exchange->mutex);
        exchange->done = true;
    }
}

void ServiceServer::Engine::run(Exchange &exchange)
{
    const HttpRouter *router;
    {
        std::unique_lock<std::mutex> lock(m_routerMutex);
        m_routerReady.wait(lock, [this] { return m_router || m_stopping; });
        router = m_router;
    }
    HttpRequest &request = exchange.request;
    HttpResponse &response = exchange.response;
    try {
        if (!router) {
            HttpReply::text(response, 503, statusLine(503) + "\n");
            BodyReader::closeConnection(response);
        } else if (!router->dispatch(request, response, exchange.body)) {
            // Bodies sent to no route at all are read and dropped as they stream.
            BodyReader(request, response, exchange.body, m_bodyLimit).discard();
            HttpReply::text(response, 404, statusLine(404) + "\n");
        }
    } catch (const std::exception &e) {
        AccessLog::event(QStringLiteral("internal error: ") + QString::fromLocal8Bit(e.what()));
        response = HttpResponse();
        HttpReply::text(response, 500, "Internal server error.\n");
    }
    finish(response);
    AccessLog::request(request, response);
}

void ServiceServer::Engine::finish(HttpResponse &response)
{
    if (response.status == 0)
        response.status = 500;
    if (response.status >= 400 && !response.hasContent())
        HttpReply::text(response, response.status, statusLine(response.status) + "\n");
    HttpReply::addSecurityHeaders(response);
}

MHD_Result ServiceServer::Engine::answerNow(MHD_Connection *, Exchange &exchange, int status,
                                            const std::string &text)
{
    HttpReply::text(exchange.response, status, text);
    BodyReader::closeConnection(exchange.response);
    finish(exchange.response);
    AccessLog::request(exchange.request, exchange.response);
    return queue(exchange);
}

namespace {
ssize_t provideBlock(void *cls, uint64_t position, char *buffer, size_t max)
{
    const auto &provider = *static_cast<HttpResponse::ContentProvider *>(cls);
    const qint64 written = provider(qint64(position), buffer, qint64(max));
    return written > 0 ? ssize_t(written) : MHD_CONTENT_READER_END_WITH_ERROR;
}

void freeProvider(void *cls)
{
    delete static_cast<HttpResponse::ContentProvider *>(cls);
}
} // namespace

MHD_Result ServiceServer::Engine::queue(Exchange &exchange)
{
    exchange.answered = true;
    exchange.receiving = false;
    const HttpResponse &response = exchange.response;
    MHD_Response *reply;
    if (response.provider()) {
        reply = MHD_create_response_from_callback(
            uint64_t(response.providerLength()), 64 * 1024, &provideBlock,
            new HttpResponse::ContentProvider(response.provider()), &freeProvider);
    } else {
        reply = MHD_create_response_from_buffer(
            response.body.size(), const_cast<char *>(response.body.data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!reply)
        return MHD_NO;
    for (const auto &header : response.headers())
        MHD_add_response_header(reply, header.first.c_str(), header.second.c_str());
    const MHD_Result queued =
        MHD_queue_response(exchange.connection, unsigned(response.status), reply);
    MHD_destroy_response(reply);
    return queued;
}

ServiceServer::ServiceServer() = default;

ServiceServer::~ServiceServer()
{
    stop();
}

void ServiceServer::setLimits(const ServerLimits &limits)
{
    m_limits = limits;
}

bool ServiceServer::listen(const QString &address, int port, const QString &certificate,
                           const QString &key, qint64 bodyLimit, QString *error)
{
    m_engine = std::make_unique<Engine>(m_limits, bodyLimit);
    if (!m_engine->start(address, port, certificate, key, error)) {
        m_engine.reset();
        return false;
    }
    return true;
}

int ServiceServer::port() const
{
    return m_engine ? m_engine->port() : 0;
}

bool ServiceServer::serve(ServiceContext &context)
{
    if (!m_engine)
        return false;
    HttpRouter router;
    AuthRoutes auth(context);
    SocialLoginRoutes socialLogin(context);
    DriveRoutes drive(context);
    PublicRoutes publicPages(context);
    SupportRoutes support(context);
    UpdateRoutes updates(context);
    auth.install(router);
    socialLogin.install(router);
    drive.install(router);
    publicPages.install(router);
    support.install(router);
    updates.install(router);

    m_engine->setRouter(&router);
    {
        std::unique_lock<std::mutex> lock(m_stopMutex);
        m_stopChanged.wait(lock, [this] { return m_stopRequested; });
    }
    m_engine->shutdown();
    return true;
}

void ServiceServer::stop()
{
    // Notified under the lock: serve() may return and the server be destroyed as soon as
    // the waiter wakes, which it cannot do before this thread lets go of the mutex.
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_stopRequested = true;
    m_stopChanged.notify_all();
}
