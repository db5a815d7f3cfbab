#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

struct ServiceContext;

// What one client may hold of the server, and for how long.
struct ServerLimits
{
    int maxConnections = 2000;
    int maxConnectionsPerAddress = 32;
    // The whole request head must arrive within this many seconds of the connection or of
    // the previous reply, however slowly its bytes trickle in.
    int headSeconds = 10;
    // Once more than half of maxConnections are held, a new connection that has not sent
    // its first request within this many seconds (its TLS handshake included) is closed.
    int handshakeSeconds = 3;
    // A kept-alive connection with nothing to say is closed after this.
    int keepAliveSeconds = 5;
    // A body or a reply that stalls this long ends the connection.
    int idleSeconds = 30;
    // A body that arrives slower than this many bytes a second, measured over
    // bodyRateSeconds, ends the connection (while the server is waiting for it, not while
    // it holds the connection back itself).
    int minBodyRate = 1024;
    int bodyRateSeconds = 10;
    int maxHeadBytes = 64 * 1024;
    int maxHeadLines = 100;
    // A request target (path and query) longer than this is refused with 414 before routing.
    int maxTargetBytes = 8 * 1024;
    int workers = 16;
    // A balancer in front: requests from this address count as from the last address of
    // their X-Forwarded-For header, which the balancer sets (empty: none trusted).
    std::string trustedProxy;
};

// The HTTPS server: an event loop that holds every connection (and enforces the limits),
// and a pool of workers that run the routes of the service.
class ServiceServer
{
public:
    ServiceServer();
    ~ServiceServer();

    void setLimits(const ServerLimits &limits);
    // Loads the certificate and starts listening; `port` 0 picks a free port. Requests that
    // arrive before serve() wait for it.
    bool listen(const QString &address, int port, const QString &certificate, const QString &key,
                qint64 bodyLimit, QString *error);
    int port() const;

    // Answers requests until stop(); returns false when the server failed.
    bool serve(ServiceContext &context);
    // Safe from any thread, also before serve() has begun: the server then stops as soon as
    // it starts.
    void stop();

    class Engine;

private:
    std::unique_ptr<Engine> m_engine;
    ServerLimits m_limits;
    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stopRequested = false;
};
