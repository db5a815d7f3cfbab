#pragma once

#include "httplibinclude.h"

#include <QString>

#include <atomic>
#include <memory>

struct ServiceContext;

// The HTTPS server: TLS set-up, server-wide limits and policies, and the routes of the
// service.
class ServiceServer
{
public:
    ServiceServer() = default;
    ~ServiceServer();

    // Loads the certificate and binds the address; `port` 0 picks a free port.
    bool listen(const QString &address, int port, const QString &certificate, const QString &key,
                qint64 bodyLimit, QString *error);
    int port() const { return m_port; }

    // Answers requests until stop(); returns false when the server failed.
    bool serve(ServiceContext &context);
    // Safe from any thread, also before serve() has begun: the server then stops as soon as
    // it starts.
    void stop();

private:
    void installPolicies(qint64 bodyLimit);

    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::atomic<bool> m_serving{false};
    std::atomic<bool> m_stopRequested{false};
};
