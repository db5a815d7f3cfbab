/*
 * Configures the account's network access: the constructor reads the proxy settings once, appends
 * them to a log file in the data folder and applies an HTTP proxy; prepareRequest() gives a
 * request the shared TLS setup, a timeout and a redirect cap; getAuthRequest() adds the user agent
 * and bearer token before the same preparation. Proxy credentials are filled in only when the
 * proxy asks for them.
 */
#include "account/networkaccessmanager.h"

#include "account/serviceendpoints.h"
#include "common/apppaths.h"
#include "common/tlstrust.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QAuthenticator>
#include <QFile>
#include <QNetworkProxy>

namespace {

// Shared by all instances and read when a request is prepared, so setTransferTimeoutMs() affects
// only requests prepared afterwards.
int transferTimeoutMs = NetworkAccessManager::kTransferTimeoutMs;

QString settingText(const char *name)
{
    return Setting::instance()->getValue(QLatin1String(name)).toString();
}

} // namespace

NetworkAccessManager::NetworkAccessManager(QObject *parent) : QNetworkAccessManager(parent)
{
    Setting *settings = Setting::instance();
    const bool useProxy = settings->getValue(QStringLiteral("useProxy")).toBool();
    const QString host = settingText("proxy_host");
    const QString port = settingText("proxy_port");
    qCDebug(lcAccount) << "useProxy" << (useProxy ? "true" : "false") << host << port;

    // Only the address goes to the diagnostic file: the proxy credentials stay out of it.
    QFile log(appDataPath + QStringLiteral("/proxy_connect.log"));
    const bool logOpen = log.open(QIODevice::Append);
    auto line = [&](const QString &text) {
        if (logOpen)
            log.write(text.toUtf8() + '\n');
    };
    line(QStringLiteral("use proxy = ") + settingText("useProxy"));
    line(QStringLiteral("proxy_host = ") + host);
    line(QStringLiteral("proxy_port = ") + port);

    // A port that is empty or not a number gives toInt() 0, so "abc" leaves the connection without
    // a proxy, as does an empty host.
    if (useProxy && !host.isEmpty() && port.toInt() != 0) {
        line(QStringLiteral("*** set proxy settings ***"));
        qCDebug(lcAccount) << "set proxy settings";
        setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port.toInt())));
    }
    connect(this, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &NetworkAccessManager::proxyAuth);
}

void NetworkAccessManager::setTransferTimeoutMs(int ms)
{
    transferTimeoutMs = ms;
}

QNetworkRequest &NetworkAccessManager::prepareRequest(QNetworkRequest &request)
{
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    request.setTransferTimeout(transferTimeoutMs);
    request.setMaximumRedirectsAllowed(5);
    return request;
}

QNetworkRequest &NetworkAccessManager::getAuthRequest(QNetworkRequest &request)
{
    request.setRawHeader("User-agent", ServiceEndpoints::userAgent().toUtf8());
    const QString token = settingText("token");
    // Without a stored token the request goes out with no Authorization header.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", QByteArray("Bearer ") + token.toUtf8());
    return prepareRequest(request);
}

void NetworkAccessManager::proxyAuth(const QNetworkProxy &, QAuthenticator *authenticator)
{
    // The switch is read again at challenge time; when proxy use is off the authenticator is left
    // empty.
    if (!Setting::instance()->getValue(QStringLiteral("useProxy")).toBool())
        return;
    authenticator->setUser(settingText("proxy_user"));
    authenticator->setPassword(
        Setting::instance()->getValue(QStringLiteral("proxy_password"), true).toString());
}
