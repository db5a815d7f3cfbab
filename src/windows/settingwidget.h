#pragma once

#include <QMainWindow>

class AccountPage;
class Autorization;
class FeedbackPage;
class FileChooser;
class GeneralPage;
class HookKeybord;
class HotkeyPage;
class PermissionsWidget;
class ProxyWidget;
class QActionGroup;
class QStackedWidget;
class QToolBar;

// The settings window: a toolbar of five pages (account and upload destination, general
// settings, hotkeys, permissions, feedback). Every control shows the stored value when the
// window is shown; values are stored only by a page's "Apply". What the controller does for
// it (connection probes, the service address, the hotkeys) it asks by signal.
class SettingWidget : public QMainWindow
{
    Q_OBJECT

public:
    SettingWidget(Autorization *account, HookKeybord *hotkeys, QWidget *parent = nullptr);

    void setFileChooser(FileChooser *chooser);
    void setSupportText(const QString &html);
    AccountPage *accountPage() const { return m_account; }

signals:
    void closed();
    void checkFtpConnection(const QString &user, const QString &password, const QString &host,
                            const QString &path, int port);
    void checkSftpConnection(const QString &user, const QString &password, const QString &host,
                             const QString &path, int port);
    void serverChanged(const QString &url);
    void dropboxConnectRequested();
    void dropboxLogoutRequested();

public slots:
    void show();
    void updateData();
    void saveData();
    void cancel();
    void resetToDefault();
    void checkPage();
    void checkSize();
    void checkAuthType();
    void on_pbHootScreenChange_clicked();
    void on_pbHootFullChange_clicked();
    void on_pbHootQuickChange_clicked();
    void on_cbUseSaveScreen_clicked(bool checked);
    void on_lbChanges_clicked();
    void showProxySettings(bool checked);
    void updateValue(const QString &name, const QVariant &value);
    void languageChange();
    void checkFTPconnect();
    void checkConnectionFinished();
    void dropboxAuth();
    void checkDropboxAuth();
    void chbSFTPclicked();
    void logout();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildToolBar();
    QSize pageSize() const;

    Autorization *m_autorization;
    HookKeybord *m_hotkeys;
    QToolBar *m_toolBar;
    QActionGroup *m_pages;
    QStackedWidget *m_stackedWidget;
    AccountPage *m_account;
    GeneralPage *m_general;
    HotkeyPage *m_hotkeyPage;
    FeedbackPage *m_feedback;
    PermissionsWidget *m_permissions;
    ProxyWidget *m_proxy;
};
