#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "upload/dropbox/qdropbox.h"

// The Dropbox account as the settings window sees it. The stored account (name, e-mail,
// space, tokens) is restored at start without a request. authorization() connects an account
// in the browser: connectingChanged(true), then either isAuthChanged() once the account's
// name and space have arrived and are stored, or authorizationFailed(text) for the user.
// logout() forgets the Dropbox account and nothing else.
class DropboxAuth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuth READ isAuth NOTIFY isAuthChanged)
    Q_PROPERTY(QString name READ name NOTIFY isAuthChanged)
    Q_PROPERTY(QString email READ email NOTIFY isAuthChanged)
    Q_PROPERTY(qlonglong total READ total NOTIFY isAuthChanged)
    Q_PROPERTY(qlonglong usage READ usage NOTIFY isAuthChanged)
    Q_PROPERTY(bool connecting READ isConnecting NOTIFY connectingChanged)

public:
    explicit DropboxAuth(QObject *parent = nullptr);

    // Opens Dropbox's authorisation page in the browser.
    Q_INVOKABLE void authorization();
    QDropbox *dropBoxAPI() const { return m_client; }

    bool isAuth() const;
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    qlonglong total() const { return m_total; }
    qlonglong usage() const { return m_usage; }
    // True from authorization() until the account is stored or the flow has failed.
    bool isConnecting() const { return m_connecting; }
    // How long a connection waits for the browser (5 minutes unless set).
    void setListenTimeout(int ms);

public slots:
    void logout();
    void infoUpdate();

signals:
    void isAuthChanged();
    void connectingChanged(bool connecting);
    // The browser flow ended without an account: the port was taken, the user refused,
    // Dropbox refused the code or did not answer.
    void authorizationFailed(QString text);

private:
    void createClient();
    void setConnecting(bool connecting);

    QPointer<QDropbox> m_client;
    QString m_name;
    QString m_email;
    qlonglong m_total = 0;
    qlonglong m_usage = 0;
    bool m_connecting = false;
    int m_listenTimeoutMs = 5 * 60 * 1000;
};
