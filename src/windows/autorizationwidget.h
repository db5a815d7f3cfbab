#pragma once

#include "account/autorization.h"
#include "windows/basicwindow.h"

#include <memory>

class AvatarLoader;
class QImage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSystemTrayIcon;
class ServiceEndpoints;
class QPushButton;

namespace Ui {
class RegistrationForm;
}

// The login window: e-mail, then password (known address) or password and confirmation (new
// address), the proxy form after a connection failure, and a welcome screen after login.
class AutorizationWidget : public BasicWindow
{
    Q_OBJECT

public:
    // The welcome step shows the tray icon's picture; the icon may be null (no tray).
    AutorizationWidget(Autorization *account, const ServiceEndpoints *endpoints,
                       const QSystemTrayIcon *trayIcon, QWidget *parent = nullptr);
    ~AutorizationWidget() override;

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
    void avatarReady(const QImage &avatar);
    void startLoadAnimation();
    void stopLoadAnimation();

protected:
    void init() override;
    bool eventFilter(QObject *object, QEvent *event) override;
    // A language change retranslates the form and the current step's texts.
    void changeEvent(QEvent *event) override;

private:
    void setWindowSize(int width, int height);
    void setRecoveryLink();
    // The title, message and button of the current step.
    void applyStepTexts();
    // The welcome step after logging in.
    void applyStartTexts();

    std::unique_ptr<Ui::RegistrationForm> m_ui;
    Autorization *m_account;
    const ServiceEndpoints *m_endpoints;
    const QSystemTrayIcon *m_trayIcon;
    AvatarLoader *m_avatarLoader = nullptr;
    Autorization::StatusAutorization m_step = Autorization::NoneAuth;
    // The proxy fields replace the login step after a failed connection.
    bool m_proxyStep = false;
};
