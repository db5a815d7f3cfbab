/*
 * Checks a server with one GET to /drive/v1/about through its own network manager, trusting the
 * given CA file. The reply is reduced to one Outcome and a translated message, sent through
 * finished. TLS errors are gathered from the sslErrors signal into a list that the finished
 * handler reads. It checks TLS first, then a missing HTTP status, then 401 and 200, and treats any
 * other status as not the service.
 */
#include "account/serviceprobe.h"

#include "account/networkerrortext.h"
#include "common/tlstrust.h"
#include "common/tracecategories.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

#include <memory>

namespace {

constexpr int kProbeTimeoutMs = 10000;

} // namespace

ServiceProbe::ServiceProbe(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

void ServiceProbe::probe(const QUrl &server, const QString &caFile, const QString &token)
{
    if (!server.isValid() || server.scheme() != QLatin1String("https") || server.host().isEmpty()) {
        emit finished(BadAddress, tr("The address must look like https://zelto.example.org."));
        return;
    }
    QUrl about = server;
    // Any path in the given address is replaced; only scheme, host and port take part.
    about.setPath(QStringLiteral("/drive/v1/about"));
    QNetworkRequest request(about);
    request.setSslConfiguration(TlsTrust::sslConfiguration(caFile));
    // A stalled probe ends after 10 s with no HTTP status, so it is reported as Unreachable.
    request.setTransferTimeout(kProbeTimeoutMs);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    QNetworkReply *reply = m_manager->get(request);
    // The list is shared by both lambdas, so the errors collected during the handshake are visible
    // when finished fires.
    auto sslErrors = std::make_shared<QStringList>();
    connect(reply, &QNetworkReply::sslErrors, this, [sslErrors](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            *sslErrors << error.errorString();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, server, token, sslErrors] {
        // deleteLater keeps the reply valid for the rest of this handler.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString host = server.authority();
        qCDebug(lcAccount) << "service probe" << host << reply->error() << status;
        // TLS is judged first, because a failed handshake also has no status and would otherwise
        // read as Unreachable.
        if (!sslErrors->isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError) {
            const QString reason =
                sslErrors->isEmpty() ? reply->errorString() : sslErrors->join(QStringLiteral("; "));
            emit finished(Untrusted, tr("The certificate of %1 is not trusted: %2. Name the CA "
                                        "file that signed it.")
                                         .arg(host, reason));
        } else if (status == 0) {
            emit finished(
                Unreachable,
                tr("%1 cannot be reached: %2").arg(host, networkErrorText(reply->error())));
        } else if (status == 401) {
            // A 401 means something different depending on whether a token was sent: no login yet,
            // or a rejected account.
            emit finished(
                token.isEmpty() ? NotLoggedIn : AccountRefused,
                token.isEmpty()
                    ? tr("%1 answers. Log in to use it.").arg(host)
                    : tr("%1 answers, but refuses your account: log in again.").arg(host));
        } else if (status == 200) {
            emit finished(Accepted, tr("%1 answers and accepts your account.").arg(host));
        } else {
            // Any other status, for example 404 or 500, is shown with its number.
            emit finished(
                NotTheService,
                tr("%1 answers, but not as a Zelto service (HTTP %2).").arg(host).arg(status));
        }
    });
}
