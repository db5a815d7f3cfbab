#include "serviceserver.h"

#include "accesslog.h"
#include "authroutes.h"
#include "bodyreader.h"
#include "driveroutes.h"
#include "httpreply.h"
#include "publicroutes.h"
#include "servicecontext.h"
#include "socialloginroutes.h"
#include "supportroutes.h"
#include "updateroutes.h"

#include <QFile>

#include <chrono>
#include <map>
#include <thread>

#include <openssl/ssl.h>
#include <sys/socket.h>

namespace {
const size_t workerThreads = 16;
// Slow uploads may pause; a connection idle this long is dropped.
const time_t readTimeoutSeconds = 30;
const time_t keepAliveSeconds = 5;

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
                                                      {500, "Internal Server Error"}};
    const auto found = texts.find(status);
    return std::to_string(status) + (found == texts.end() ? "" : std::string(" ") + found->second);
}

bool isBodyless(const std::string &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}
} // namespace

ServiceServer::~ServiceServer()
{
    stop();
}

bool ServiceServer::listen(const QString &address, int port, const QString &certificate,
                           const QString &key, qint64 bodyLimit, QString *error)
{
    const QByteArray certificatePath = QFile::encodeName(certificate);
    const QByteArray keyPath = QFile::encodeName(key);
    m_server = std::make_unique<httplib::SSLServer>([&](SSL_CTX &context) {
        SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
        SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        return SSL_CTX_use_certificate_chain_file(&context, certificatePath.constData()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&context, keyPath.constData(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_check_private_key(&context) == 1;
    });
    if (!m_server->is_valid()) {
        *error =
            QStringLiteral("the certificate %1 or its key %2 cannot be used").arg(certificate, key);
        m_server.reset();
        return false;
    }
    installPolicies(bodyLimit);
    const std::string host = address.toStdString();
    m_port = port == 0 ? m_server->bind_to_any_port(host)
                       : (m_server->bind_to_port(host, port) ? port : -1);
    if (m_port <= 0) {
        *error = QStringLiteral("cannot listen on %1 port %2").arg(address).arg(port);
        m_server.reset();
        return false;
    }
    return true;
}

void ServiceServer::installPolicies(qint64 bodyLimit)
{
    httplib::SSLServer &server = *m_server;
    server.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server.set_payload_max_length(size_t(bodyLimit));
    server.set_read_timeout(readTimeoutSeconds);
    server.set_write_timeout(readTimeoutSeconds);
    server.set_keep_alive_timeout(keepAliveSeconds);
    server.set_logger(&AccessLog::request);
    // Address reuse for quick restarts, but not the library's default port sharing, which
    // would let a second server on the same port silently take half of the connections.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    // The library reads a body of any method into memory before routing; no route here
    // expects one on these methods, so they are refused before it is read.
    server.set_pre_routing_handler(
        [](const httplib::Request &request, httplib::Response &response) {
            if (isBodyless(request.method) &&
                (request.get_header_value<uint64_t>("Content-Length") > 0 ||
                 request.has_header("Transfer-Encoding"))) {
                HttpReply::text(response, 400, "This request may not have a body.\n");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.set_post_routing_handler([](const httplib::Request &, httplib::Response &response) {
        HttpReply::addSecurityHeaders(response);
    });
    const httplib::Server::HandlerWithResponse errorPage = [](const httplib::Request &,
                                                              httplib::Response &response) {
        if (!response.body.empty() || response.content_length_ > 0)
            return httplib::Server::HandlerResponse::Unhandled;
        HttpReply::text(response, response.status, statusLine(response.status) + "\n");
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(errorPage);
    server.set_exception_handler(
        [](const httplib::Request &, httplib::Response &response, std::exception_ptr exception) {
            QString what = QStringLiteral("unknown");
            try {
                std::rethrow_exception(exception);
            } catch (const std::exception &e) {
                what = QString::fromLocal8Bit(e.what());
            } catch (...) {
            }
            AccessLog::event(QStringLiteral("internal error: ") + what);
            HttpReply::text(response, 500, "Internal server error.\n");
        });
}

bool ServiceServer::serve(ServiceContext &context)
{
    AuthRoutes auth(context);
    SocialLoginRoutes socialLogin(context);
    DriveRoutes drive(context);
    PublicRoutes publicPages(context);
    SupportRoutes support(context);
    UpdateRoutes updates(context);
    auth.install(*m_server);
    socialLogin.install(*m_server);
    drive.install(*m_server);
    publicPages.install(*m_server);
    support.install(*m_server);
    updates.install(*m_server);

    // Bodies sent to no route at all are read and dropped as they stream, never held in
    // memory whole (which the library does for routes without a reader).
    const auto unknown = [&context](const httplib::Request &request, httplib::Response &response,
                                    const httplib::ContentReader &reader) {
        BodyReader(request, response, reader, context.serverLimit).discard();
        HttpReply::text(response, 404, "404 Not Found\n");
    };
    m_server->Post(".*", unknown);
    m_server->Put(".*", unknown);
    m_server->Patch(".*", unknown);
    m_server->Delete(".*", unknown);

    m_serving = true;
    const bool ok = m_stopRequested || m_server->listen_after_bind();
    m_serving = false;
    return ok;
}

void ServiceServer::stop()
{
    m_stopRequested = true;
    if (!m_server)
        return;
    // The library ignores a stop that comes before its loop runs; wait for the loop.
    while (m_serving && !m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_server->stop();
}
