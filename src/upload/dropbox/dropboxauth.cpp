/*
 * Keeps the settings window's view of the Dropbox account in step with a QDropbox client and the
 * stored settings. The constructor rebuilds an authorisation from stored tokens without a network
 * request and reads the cached name, e-mail and space. authorization() starts a browser flow on
 * the client, whose loadAllInfo signal lands in infoUpdate(); that stores the account and tokens
 * and ends the connecting state. logout() swaps in a fresh client and clears the stored account.
 * Renewed tokens are written back through accessTokenChanged connections.
 */
#include "upload/dropbox/dropboxauth.h"

#include "common/tracecategories.h"
#include "settings/setting.h"
#include "upload/dropbox/dropboxconfig.h"
#include "upload/dropbox/qdropbox.h"
#include "upload/dropbox/qdropboxauth.h"
#include "upload/dropbox/qdropboxinfo.h"

DropboxAuth::DropboxAuth(QObject *parent) : QObject(parent)
{
    // The client exists even with no stored account, so authorization(), logout() and dropBoxAPI()
    // always have one.
    createClient();
    const DropboxConfig config = DropboxConfig::load();
    // With no stored access token the client gets no authorisation, so isAuth() is false and the
    // cached account stays empty.
    if (config.accessToken.isEmpty())
        return;
    auto *auth = new QDropboxAuth(config.appKey, config.appSecret, m_client);
    auth->setHosts(config.authHost, config.apiHost, config.contentHost);
    auth->setAccessToken(config.accessToken);
    auth->setRefreshToken(config.refreshToken);
    auth->setExpiresAtMs(config.expiresAtMs);
    m_client->setDropboxAuth(auth);
    Setting *settings = Setting::instance();
    m_name = settings->getValue(QStringLiteral("drop_box_display_name")).toString();
    m_email = settings->getValue(QStringLiteral("drop_box_email")).toString();
    m_total = qlonglong(settings->getValue(QStringLiteral("drop_box_total")).toDouble());
    m_usage = qlonglong(settings->getValue(QStringLiteral("drop_box_usage")).toDouble());
    // A token renewed here is kept for the next start.
    connect(auth, &QDropboxAuth::accessTokenChanged, this, [auth] {
        DropboxConfig::storeTokens(auth->accessToken(), auth->refreshToken(), auth->expiresAtMs());
    });
}

void DropboxAuth::createClient()
{
    const DropboxConfig config = DropboxConfig::load();
    m_client = new QDropbox(config.appKey, config.appSecret, this);
    m_client->setHosts(config.authHost, config.apiHost, config.contentHost);
    // The timeout is kept in m_listenTimeoutMs, so a client made again by logout() gets the value
    // set earlier through setListenTimeout().
    m_client->setListenTimeout(m_listenTimeoutMs);
    connect(m_client, &QDropbox::authComplete, this, &DropboxAuth::isAuthChanged);
    connect(m_client, &QDropbox::loadAllInfo, this, &DropboxAuth::infoUpdate);
    // The connecting state ends before the failure is reported, so the window reads connecting as
    // false when it handles authorizationFailed.
    connect(m_client, &QDropbox::authFailed, this, [this](const QString &text) {
        setConnecting(false);
        emit authorizationFailed(text);
    });
    connect(m_client, &QDropbox::error, this, [this](const QString &text) {
        qCDebug(lcUpload) << "Dropbox:" << text;
        // The account request failed: the connection did not complete.
        if (m_connecting && text.startsWith(QLatin1String("Dropbox info"))) {
            setConnecting(false);
            emit authorizationFailed(tr("Dropbox did not tell the account's name: %1")
                                         .arg(text.mid(int(qstrlen("Dropbox info ")))));
        }
    });
}

void DropboxAuth::setListenTimeout(int ms)
{
    // Stored even when there is no client, so createClient() applies it later.
    m_listenTimeoutMs = ms;
    if (m_client)
        m_client->setListenTimeout(ms);
}

bool DropboxAuth::isAuth() const
{
    // False as well when the QPointer has gone null after its client was deleted.
    return m_client && !m_client->authToken().isEmpty();
}

void DropboxAuth::setConnecting(bool connecting)
{
    // Repeated calls with the same value emit nothing, so connectingChanged fires only on a real
    // change.
    if (m_connecting == connecting)
        return;
    m_connecting = connecting;
    emit connectingChanged(connecting);
}

void DropboxAuth::authorization()
{
    // The hosts and the application may have changed since the last flow.
    const DropboxConfig config = DropboxConfig::load();
    m_client->setAppKey(config.appKey);
    m_client->setAppSecret(config.appSecret);
    m_client->setHosts(config.authHost, config.apiHost, config.contentHost);
    setConnecting(true);
    // Read before auth(), which drops the current authorisation once the application's credentials
    // are set. A window showing a connected account is then told to read isAuth again.
    const bool wasAuth = isAuth();
    m_client->auth();
    if (wasAuth)
        emit isAuthChanged();
}

void DropboxAuth::infoUpdate()
{
    // Both are needed: the information gives the account and the authorisation gives the tokens to
    // store; if either is missing nothing changes.
    QDropboxInfo *info = m_client ? m_client->info() : nullptr;
    QDropboxAuth *auth = m_client ? m_client->dropboxAuth() : nullptr;
    if (!info || !auth)
        return;
    m_name = info->displayName();
    m_email = info->email();
    m_total = qlonglong(info->allocated());
    m_usage = qlonglong(info->used());
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("drop_box_display_name"), m_name);
    settings->setValue(QStringLiteral("drop_box_email"), m_email);
    settings->setValue(QStringLiteral("drop_box_total"), m_total);
    settings->setValue(QStringLiteral("drop_box_usage"), m_usage);
    DropboxConfig::storeTokens(auth->accessToken(), auth->refreshToken(), auth->expiresAtMs());
    // Renewed tokens are kept too, once the account is stored.
    disconnect(auth, &QDropboxAuth::accessTokenChanged, this, nullptr);
    connect(auth, &QDropboxAuth::accessTokenChanged, this, [auth] {
        DropboxConfig::storeTokens(auth->accessToken(), auth->refreshToken(), auth->expiresAtMs());
    });
    // Connecting ends before isAuthChanged, so the window reads the final state in one pass.
    setConnecting(false);
    emit isAuthChanged();
}

void DropboxAuth::logout()
{
    // The old client's connections to this object are cut before it goes, so a late reply from it
    // cannot change the new state.
    m_client->disconnect(this);
    m_client->deleteLater();
    // A new client rather than a cleared one, so the next flow starts without the old
    // authorisation or information object.
    createClient();
    m_name.clear();
    m_email.clear();
    m_total = 0;
    m_usage = 0;
    DropboxConfig::clearAccount();
    setConnecting(false);
    emit isAuthChanged();
}
