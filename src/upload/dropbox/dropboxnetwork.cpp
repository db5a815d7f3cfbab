/*
 * Shared request setup and time-outs for Dropbox replies. watch() parents a single-shot timer to
 * the reply. The timer first runs for the connect time-out, then restarts with the stall time-out
 * when TLS is up and at each progress report that moved bytes. If it fires, it marks the reply and
 * aborts it. timedOut() and errorText() use that mark to tell a time-out from other failures.
 */
#include "upload/dropbox/dropboxnetwork.h"

#include "common/tlstrust.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace {

// Atomic because setTimeouts() may run on another thread while replies are being watched.
std::atomic_int g_connectMs{15000};
std::atomic_int g_stallMs{60000};
// Name of the dynamic property that marks a reply the timer aborted.
const char kTimedOut[] = "zeltoTimedOut";

} // namespace

void DropboxNetwork::setTimeouts(int connectMs, int stallMs)
{
    g_connectMs = connectMs;
    g_stallMs = stallMs;
}

void DropboxNetwork::prepare(QNetworkRequest &request)
{
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    // Redirects are not followed; a redirect answer reaches the caller as it came.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
}

void DropboxNetwork::watch(QNetworkReply *reply)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        // Marked before abort(), so handlers of the error that abort() raises already see the
        // mark.
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
    // Once the connection is up, only a stall ends the request.
    auto moved = [timer](qint64 bytes, qint64) {
        // A report with zero bytes is not progress and does not restart the timer.
        if (bytes > 0)
            timer->start(g_stallMs.load());
    };
    QObject::connect(reply, &QNetworkReply::encrypted, timer,
                     [timer] { timer->start(g_stallMs.load()); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, moved);
    // A finished reply cannot time out; the timer is also deleted with the reply, its parent.
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(g_connectMs.load());
}

bool DropboxNetwork::timedOut(const QNetworkReply *reply)
{
    // Also true for the network library's own time-out.
    return reply->property(kTimedOut).toBool() || reply->error() == QNetworkReply::TimeoutError;
}

QString DropboxNetwork::errorText(const QNetworkReply *reply)
{
    if (timedOut(reply))
        return QCoreApplication::translate("HandleDropboxUpload", "Dropbox did not answer in time");
    return reply->errorString();
}

QString DropboxNetwork::errorTag(const QByteArray &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QLatin1String("error"));
    // Accepts both shapes: {"error": {".tag": "x"}} gives "x" and {"error": "text"} gives "text";
    // anything else gives an empty string.
    if (error.isObject())
        return error.toObject().value(QLatin1String(".tag")).toString();
    return error.toString();
}
