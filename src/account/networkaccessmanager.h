#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>

class QAuthenticator;
class QNetworkProxy;

// The network access manager of every service request: the proxy of the settings, fixed when
// the manager is built.
class NetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // A stalled request ends after this long and is reported like any network error.
    static constexpr int kTransferTimeoutMs = 30000;
    // Tests shorten it.
    static void setTransferTimeoutMs(int ms);

    explicit NetworkAccessManager(QObject *parent = nullptr);

    // Adds the User-agent, the bearer token when logged in, the TLS trust and the time-out.
    static QNetworkRequest &getAuthRequest(QNetworkRequest &request);
    // The TLS trust and the time-out only: for requests that carry no account token.
    static QNetworkRequest &prepareRequest(QNetworkRequest &request);

private slots:
    void proxyAuth(const QNetworkProxy &proxy, QAuthenticator *authenticator);
};
