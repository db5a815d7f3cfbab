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

private:
    void setWindowSize(int width, int height);

    std::unique_ptr<Ui::RegistrationForm> m_ui;
    Autorization *m_account;
    const ServiceEndpoints *m_endpoints;
    const QSystemTrayIcon *m_trayIcon;
    AvatarLoader *m_avatarLoader = nullptr;
};
