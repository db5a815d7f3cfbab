#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "upload/dropbox/qdropboxauth.h"
#include "upload/dropbox/qdropboxinfo.h"

// The Dropbox client: the application's credentials, the current authorisation and the
// account information object.
class QDropbox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QDropboxAuth *dropboxAuth READ dropboxAuth WRITE setDropboxAuth NOTIFY dropboxAuthChanged)
    Q_PROPERTY(QDropboxInfo *info READ info)
    Q_PROPERTY(QString appKey READ appKey WRITE setAppKey NOTIFY appKeyChanged)
    Q_PROPERTY(QString appSecret READ appSecret WRITE setAppSecret NOTIFY appSecretChanged)

public:
    QDropbox(const QString &appKey, const QString &appSecret, QObject *parent = nullptr);

    // Starts a new authorisation in the browser; the previous one is dropped.
    Q_INVOKABLE void auth();
    QString authToken() const;

    QDropboxAuth *dropboxAuth() const { return m_auth; }
    void setDropboxAuth(QDropboxAuth *auth);
    QDropboxInfo *info() const { return m_info; }
    QString appKey() const { return m_appKey; }
    void setAppKey(const QString &key);
    QString appSecret() const { return m_appSecret; }
    void setAppSecret(const QString &secret);
    // Where a new authorisation goes.
    void setHosts(const QString &authHost, const QString &apiHost, const QString &contentHost);
    // How long a new authorisation waits for the browser.
    void setListenTimeout(int ms) { m_listenTimeoutMs = ms; }

public slots:
    void updateInfo();

signals:
    void error(QString error);
    void authComplete();
    void dropboxAuthChanged(QDropboxAuth *auth);
    void infoUpdated();
    void loadAllInfo();
    void appKeyChanged(QString key);
    void appSecretChanged(QString secret);
    // A flow started by auth() ended without a token; the text is for the user.
    void authFailed(QString text);

private:
    QString m_appKey;
    QString m_appSecret;
    QString m_authHost;
    QString m_apiHost;
    QString m_contentHost;
    int m_listenTimeoutMs = 5 * 60 * 1000;
    QPointer<QDropboxAuth> m_auth;
    QPointer<QDropboxInfo> m_info;
};
