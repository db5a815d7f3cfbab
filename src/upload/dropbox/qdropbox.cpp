/*
 * The client keeps the application's key and secret and the hosts for new authorisations, and owns
 * the current QDropboxAuth and a QDropboxInfo built on it. auth() replaces both and starts a
 * browser flow. The new authorisation's authComplete is forwarded and, through the constructor's
 * connection, calls updateInfo(). updateInfo() asks the information object for the account, and
 * loadAllInfo follows once the space arrives.
 */
#include "upload/dropbox/qdropbox.h"

#include "upload/dropbox/qdropboxauth.h"
#include "upload/dropbox/qdropboxinfo.h"

QDropbox::QDropbox(const QString &appKey, const QString &appSecret, QObject *parent)
    : QObject(parent), m_appKey(appKey), m_appSecret(appSecret)
{
    // Every completed authorisation fetches the account at once.
    connect(this, &QDropbox::authComplete, this, &QDropbox::updateInfo);
}

QString QDropbox::authToken() const
{
    // Empty when there is no authorisation.
    return m_auth ? m_auth->accessToken() : QString();
}

void QDropbox::setDropboxAuth(QDropboxAuth *auth)
{
    // Setting the same object again emits nothing.
    if (m_auth == auth)
        return;
    m_auth = auth;
    emit dropboxAuthChanged(auth);
}

void QDropbox::setAppKey(const QString &key)
{
    if (m_appKey == key)
        return;
    m_appKey = key;
    emit appKeyChanged(key);
}

void QDropbox::setAppSecret(const QString &secret)
{
    if (m_appSecret == secret)
        return;
    m_appSecret = secret;
    emit appSecretChanged(secret);
}

// Used only by authorisations made by a later auth(); the current one keeps its hosts.
void QDropbox::setHosts(const QString &authHost, const QString &apiHost, const QString &contentHost)
{
    m_authHost = authHost;
    m_apiHost = apiHost;
    m_contentHost = contentHost;
}

void QDropbox::auth()
{
    // Missing credentials end the call before anything is deleted, so the current authorisation
    // survives.
    if (m_appKey.isEmpty()) {
        emit error(QStringLiteral("App key can`t be empty"));
        return;
    }
    if (m_appSecret.isEmpty()) {
        emit error(QStringLiteral("App secret can`t be empty"));
        return;
    }
    // The information object reads the authorisation it was made with.
    delete m_info;
    delete m_auth;
    auto *auth = new QDropboxAuth(m_appKey, m_appSecret, this);
    // With no hosts set, the authorisation keeps its own built-in defaults.
    if (!m_authHost.isEmpty())
        auth->setHosts(m_authHost, m_apiHost, m_contentHost);
    auth->setListenTimeout(m_listenTimeoutMs);
    connect(auth, &QDropboxAuth::authComplete, this, &QDropbox::authComplete);
    connect(auth, &QDropboxAuth::authFailed, this, &QDropbox::authFailed);
    connect(auth, &QDropboxAuth::error, this, &QDropbox::error);
    m_auth = auth;
    emit dropboxAuthChanged(auth);
    auth->auth();
}

void QDropbox::updateInfo()
{
    if (!m_auth) {
        emit error(QStringLiteral("Can`t update info user, auth is empty"));
        return;
    }
    // Without a token there is nothing to ask, and no error is emitted.
    if (m_auth->accessToken().isEmpty())
        return;
    // Made once per authorisation, since auth() deletes it, so its connections are never
    // duplicated.
    if (!m_info) {
        m_info = new QDropboxInfo(m_auth, this);
        connect(m_info, &QDropboxInfo::infoUpdated, this, &QDropbox::infoUpdated);
        // spaceUpdated drives both infoUpdated and loadAllInfo; loadAllInfo is what DropboxAuth
        // waits for.
        connect(m_info, &QDropboxInfo::spaceUpdated, this, &QDropbox::infoUpdated);
        connect(m_info, &QDropboxInfo::spaceUpdated, this, &QDropbox::loadAllInfo);
        connect(m_info, &QDropboxInfo::error, this, &QDropbox::error);
    }
    m_info->updateInfo();
}
