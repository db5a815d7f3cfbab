#pragma once

#include "app/ondemandwindow.h"

#include <QObject>
#include <QTimer>

class Autorization;
class AutorizationWidget;
class ServiceEndpoints;
class QSystemTrayIcon;

// The service account and the windows around it: the login window a capture or upload asks
// for when nobody is logged in, the hourly refresh of the account's information, and the
// history page opened with a one-time code.
class AccountSession : public QObject
{
    Q_OBJECT

public:
    AccountSession(const ServiceEndpoints *endpoints, QObject *parent = nullptr);

    Autorization *account() const { return m_account; }
    // The tray icon the login window points at; may be null.
    void setTrayIcon(QSystemTrayIcon *icon) { m_trayIcon = icon; }

public slots:
    // True when logged in; otherwise the login window comes up (at the e-mail step, unless it
    // is on the screen already) and false.
    bool checkAutorization();
    void showLoginWindow();
    void closeLoginWindow();
    void refreshUserInfo();
    void openHistory();

signals:
    void authChanged(bool loggedIn);
    // The login window's last page was left with "start using".
    void startUsing();
    void openUrl(const QString &url);

private:
    const ServiceEndpoints *m_endpoints;
    Autorization *m_account;
    QSystemTrayIcon *m_trayIcon = nullptr;
    OnDemandWindow<AutorizationWidget> m_loginWindow;
    QTimer m_userInfoTimer;
};
