#pragma once

// The build passes the flags Debian's library was compiled with; this keeps the header usable
// on its own.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// An HTTPS server on 127.0.0.1 and a free port, running in a thread of its own, with a
// throwaway self-signed certificate for 127.0.0.1 and localhost. Clients trust it only when
// its caFile() is named in the "ssl_ca_file" setting. Every request that arrives is recorded.
class HttpsTestServer
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    struct Request
    {
        QString method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The client's port: requests with the same one came over the same connection.
        int remotePort = 0;

        // The first header of that name, compared without regard to case; empty when absent.
        QByteArray header(const QByteArray &name) const;
    };

    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer &) = delete;
    HttpsTestServer &operator=(const HttpsTestServer &) = delete;

    // Creates the certificate and starts listening; false with errorString() on failure.
    bool start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    QString errorString() const { return m_error; }

    int port() const { return m_port; }
    // "https://127.0.0.1:PORT"
    QUrl baseUrl() const;
    // baseUrl() with this path.
    QUrl url(const QString &path) const;
    // The PEM certificate a client must trust to reach this server.
    QString caFile() const;

    // Answers requests with this method ("GET", "POST", ...) and exact path; may be called
    // while the server runs. Requests without a handler get 404.
    void handle(const QString &method, const QString &path, Handler handler);

    QList<Request> requests() const;
    int requestCount() const;
    void clearRequests();
    // Spins the Qt event loop until `count` requests have arrived in all; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 10000);

private:
    bool createCertificate();
    void dispatch(const httplib::Request &request, httplib::Response &response);

    QTemporaryDir m_dir;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    QString m_error;

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Handler> m_handlers;
    QList<Request> m_requests;
};
