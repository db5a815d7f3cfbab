#pragma once

#include "account/autorization.h"
#include "windows/basicwindow.h"

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QSystemTrayIcon;
class ServiceEndpoints;
class QPushButton;

// The login window: e-mail, then password (known address) or password and confirmation (new
// address), the proxy form after a connection failure, and a welcome screen after login.
class AutorizationWidget : public BasicWindow
{
    Q_OBJECT

public:
    // The welcome step shows the tray icon's picture; the icon may be null (no tray).
    AutorizationWidget(Autorization *account, const ServiceEndpoints *endpoints,
                       const QSystemTrayIcon *trayIcon, QWidget *parent = nullptr);

signals:
    // "Start using Zelto" on the welcome step.
    void startUsing();

public slots:
    void nextCicked();
    void backClicked();
    void pbStartButtonClicked();
    void authFinish();
    void statusAutorizationChanged(Autorization::StatusAutorization step);
    void authError(const QString &kind, const QString &message);
    void userNameChanges(const QString &name);
    void userAvatarChanges(const QString &url);
    void avatarReady(QNetworkReply *reply);
    void startLoadAnimation();
    void stopLoadAnimation();

protected:
    void init() override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QLabel *errorLabel();
    QLabel *socialIcon(const QString &name, const QString &text, const QColor &color);
    void setWindowSize(int width, int height);

    Autorization *m_account;
    const ServiceEndpoints *m_endpoints;
    const QSystemTrayIcon *m_trayIcon;
    QNetworkAccessManager *m_avatarManager = nullptr;

    QWidget *startWidget = nullptr;
    QLabel *lbStartImage = nullptr;
    QLabel *lbStartHint = nullptr;
    QLabel *lbHelloText = nullptr;
    QLabel *lbAvatar = nullptr;
    QPushButton *pbStartButton = nullptr;
    QWidget *regWidget = nullptr;
    QLabel *lbTitle = nullptr;
    QLabel *lbAuthMessage = nullptr;
    QWidget *wProxySetting = nullptr;
    QLineEdit *leProxyHost = nullptr;
    QLineEdit *leProxyPort = nullptr;
    QLineEdit *leProxyLogin = nullptr;
    QLineEdit *leProxyPassword = nullptr;
    QWidget *wLogin = nullptr;
    QLineEdit *leEmail = nullptr;
    QLabel *lbEmailError = nullptr;
    QWidget *passwordWidget = nullptr;
    QLineEdit *lePassword = nullptr;
    QLabel *lbPasswordError = nullptr;
    QLabel *lbRecoveryPassword = nullptr;
    QWidget *confirmWidget = nullptr;
    QLineEdit *leConfirmPassword = nullptr;
    QLabel *lbConfirmError = nullptr;
    QWidget *widgetSocialNet = nullptr;
    QLabel *tbFb = nullptr;
    QLabel *tbTw = nullptr;
    QLabel *tbVk = nullptr;
    QLabel *tbOd = nullptr;
    QProgressBar *lbProgressLoad = nullptr;
    QPushButton *pbNext = nullptr;
    QPushButton *pbBack = nullptr;
};
