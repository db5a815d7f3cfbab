/*
 * Declares Core, a singleton reached only through instance() because its constructor is private;
 * most of its members forward to collaborators. Address queries go to the ServiceEndpoints it
 * holds by value, capture and voice calls go to the CaptureSession, login and history go to the
 * AccountSession, and answers about failed saves go to UploadOutcomes. Its Q_PROPERTYs and
 * Q_INVOKABLE methods are what scene code reads and calls, and its public slots take tray, hotkey
 * and window requests. Many forwarders dereference a collaborator pointer without a check, so
 * those pointers, which start as nullptr, must be set before the forwarders are used; the tray
 * slots instead check m_tray, which can stay null.
 */
#pragma once

#include "account/autorization.h"
#include "account/serviceendpoints.h"
#include "app/accountsession.h"
#include "app/capturesession.h"
#include "app/helptext.h"
#include "app/ondemandwindow.h"
#include "app/trayicon.h"
#include "app/uploadoutcomes.h"
#include "app/voicesession.h"
#include "capture/captureexporter.h"
#include "common/filechooser.h"
#include "common/sharetarget.h"
#include "common/tracecategories.h"
#include "editor/colorpalette.h"
#include "hotkeys/hookkeybord.h"
#include "platform/platform.h"
#include "settings/setting.h"
#include "statistics/analyticsevent.h"
#include "windows/uploadwidget.h"

#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <memory>

class AccountSession;
class DropboxAuth;
class CaptureSession;
class UploadOutcomes;
class UpdateSession;
class MainToolWidget;
class NetworkExchange;
class UploadModel;
class UploadWidget;
class ProxyWidget;
class SettingWidget;
class SurfaceWidget;
class QClipboard;
class TrayIcon;

// The application controller and composition root: it creates the long-lived objects, hands
// each what it needs and connects their signals, and turns requests from the tray, the
// hotkeys, the command line and the scenes into captures, uploads, saved files and clipboard
// images. The work itself lives in the collaborators; what stays here is mostly wiring.
class Core : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emptyString READ emptyString NOTIFY languageChanged)
    Q_PROPERTY(QString lastLink READ lastLink WRITE setLastLink NOTIFY lastLinkChanged)
    Q_PROPERTY(Autorization *account READ account NOTIFY accountChange)
    Q_PROPERTY(VoiceSession *voice READ voice CONSTANT)

public:
    using ImageFormat = CaptureExporter::ImageFormat;

    // The only way to reach the object, since Core() is private; the pointer is kept in
    // m_instance.
    static Core *instance();

    // Static forwarders, so callers can ask for the format and title without reaching
    // CaptureExporter themselves.
    static ImageFormat imageFormat() { return CaptureExporter::imageFormat(); }
    static QString captureTitle() { return CaptureExporter::captureTitle(); }

    // Always an empty string. Its NOTIFY signal is languageChanged, so any binding that reads it
    // is evaluated again whenever that signal is emitted.
    QString emptyString() const { return QString(); }
    QString lastLink() const { return m_lastLink; }
    // The file written by the last screenUpload().
    QString lastCaptureFile() const { return m_session->lastCaptureFile(); }

    // Points at a member of Core, so it stays valid only as long as Core does.
    const ServiceEndpoints *endpoints() const { return &m_endpoints; }
    QString hostUrlAuth() const { return m_endpoints.hostUrlAuth(); }
    QString hostUrl() const { return m_endpoints.hostUrl(); }
    void setHostUrlAuth(const QString &host);
    void setHostUrl(const QString &host);
    Q_INVOKABLE QString serverHistory() const { return m_endpoints.serverHistory(); }
    QString serverInit() const { return m_endpoints.serverInit(); }
    QString serverUploadUrl() const { return m_endpoints.serverUploadUrl(); }
    QString pingUrl() const { return m_endpoints.pingUrl(); }
    QString feedbackUrl() const { return m_endpoints.feedbackUrl(); }
    QString updateUrl() const { return m_endpoints.updateUrl(); }
    static QString userAgent() { return ServiceEndpoints::userAgent(); }
    // Points every service address at one self-hosted server ("-server URL").
    void setServerUrl(const QUrl &url);
    // Starts as nullptr; accountChange is the NOTIFY signal of the account property.
    Autorization *account() const { return m_account; }
    // The Dropbox account, for the settings window.
    DropboxAuth *dropboxAuth() const { return m_outcomes->dropbox(); }
    // The upload dispatcher and the model of its running uploads.
    NetworkExchange *networkExchange() const { return m_exchange; }
    UploadModel *uploadModel();
    MainToolWidget *mainToolWidget();
    // The settings window, created on first use and brought forward.
    SettingWidget *settingWidget();
    // The upload pop-up while it exists.
    UploadWidget *uploadWidget() const { return m_uploadWidget.data(); }

    // Dereferences m_account directly, so the account object must already exist.
    bool isAuth() const { return m_account->isAuth(); }
    // Null until a tray icon has been created; the tray slots below check for that.
    TrayIcon *trayIcon() const { return m_tray; }
    // The capture window of the capture in progress, created on first use.
    SurfaceWidget *surfaceWidget() { return m_session->surfaceWidget(); }
    // Tests replace the dialogs that would block.
    void setFileChooser(std::unique_ptr<FileChooser> chooser);

    // Reports whatever version the application set on QCoreApplication.
    Q_INVOKABLE QString appVersion() const { return QCoreApplication::applicationVersion(); }
    Q_INVOKABLE QString getPlatform() const { return Setting::instance()->getPlatform(); }
    Q_INVOKABLE QString getWindowsManager() const { return QStringLiteral("linux"); }
    Q_INVOKABLE bool is_mac() const { return false; }
    // Reads the system clipboard through QGuiApplication, so a GUI application object must exist.
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE QString licenseText() const;
    // The palette colour for the toolbar's colour index x.
    Q_INVOKABLE QColor getColorFromX(int x) const { return ColorPalette::colorAt(x); }
    // Without a tray this returns a default-constructed point, (0, 0).
    Q_INVOKABLE QPoint getTrayPos() const { return m_tray ? m_tray->position() : QPoint(); }

    // The voice comment of the capture (recordState and elapsed for the toolbar).
    VoiceSession *voice() const { return m_session->voice(); }
    Q_INVOKABLE bool isCanRecordAudio() const { return VoiceSession::isCanRecordAudio(); }
    // These voice slots all dereference the session's voice object without checking it.
    Q_INVOKABLE void recordAudio() { voice()->recordAudio(); }
    Q_INVOKABLE void pauseRecordAudio() { voice()->pauseRecordAudio(); }
    Q_INVOKABLE void uppauseRecordAudio() { voice()->uppauseRecordAudio(); }
    Q_INVOKABLE void stopRecordAudio() { voice()->stopRecordAudio(); }
    Q_INVOKABLE bool isHaveAudioFile() const { return voice()->isHaveAudioFile(); }
    Q_INVOKABLE QString getAudioFile() const { return voice()->getAudioFile(); }
    Q_INVOKABLE void clearAudioFile() { voice()->clearAudioFile(); }

    // The int overload is the one callable from the scenes; the enum overload is for C++ callers.
    Q_INVOKABLE void addAnalyticsEvent(int category, int action, bool is_sendEvent,
                                       const QString &value);
    void addAnalyticsEvent(AnalyticsEvent::AnalyticsEventCategory category,
                           AnalyticsEvent::AnalyticsEventAction action, bool is_sendEvent,
                           const QString &value);

signals:
    void accountChange(Autorization *account);
    void languageChanged();
    // Carries the new link, so receivers need not call lastLink() again.
    void lastLinkChanged(QString link);
    void deletedSurfaceScreen();
    void printModifiers(bool printMod);
    void closeProxyWindow();
    void checkConnectionFinished();

public slots:
    // Captures.
    void fragmentScreen();
    void fullScreen();
    void quickScreen();
    // The general capture entry; fullscreen and quick choose the kind of capture.
    void screen(bool fullscreen, bool quick);

    // After a capture.
    void screenUpload(int type = 0, bool quick = false, const QPixmap &pxm = QPixmap());
    void screenSaveToDisk(const QPixmap &pxm = QPixmap());
    void screenSaveToClipboard();
    // Each of these share slots differs only in the ShareTarget constant it passes.
    void screenPostFacebook(const QPixmap &pxm = QPixmap())
    {
        screenUpload(ShareFacebook, false, pxm);
    }
    void screenPostOdnoklassniki(const QPixmap &pxm = QPixmap())
    {
        screenUpload(ShareOdnoklassniki, false, pxm);
    }
    void screenPostVK(const QPixmap &pxm = QPixmap()) { screenUpload(ShareVK, false, pxm); }
    void screenPostTwitter(const QPixmap &pxm = QPixmap())
    {
        screenUpload(ShareTwitter, false, pxm);
    }
    void screenPostMail(const QPixmap &pxm = QPixmap()) { screenUpload(ShareMail, false, pxm); }
    void cancelUpload();
    void ponoramEdit(const QPixmap &pxm) { m_session->ponoramEdit(pxm); }
    void openSurfaceRect(int index, const QRect &rect, const QPixmap &pxm)
    {
        m_session->openSurfaceRect(index, rect, pxm);
    }
    // Opens an image file in the editor window ("-edit FILE", "Open image…").
    void editImage(const QString &path) { m_session->editImage(path); }
    void openImage() { m_session->openImage(); }

    // Files and links.
    void uploadData(const QStringList &files)
    {
        qCDebug(lcApp) << "void Core::uploadData(QStringList)" << files;
        uploadFiles(files, false);
    }
    void uploadDataZip(const QStringList &files)
    {
        qCDebug(lcApp) << "void Core::uploadDataZip(QStringList)" << files;
        uploadFiles(files, true);
    }
    void openAudioImage(const QString &path) { voice()->openAudioImage(path); }
    void setLastLink(const QString &link);
    void openLastLink() { openUrl(m_lastLink); }
    // Copying the link and writing arbitrary text take the same clipboard path.
    void copyLastLink() { macSaveToCllipboard(m_lastLink); }
    void writeClipboard(const QString &text) { macSaveToCllipboard(text); }
    // QDesktopServices hands the URL to the system's default handler; the bool it returns is
    // dropped here.
    void openUrl(const QString &url) { QDesktopServices::openUrl(QUrl(url)); }

    // Windows.
    bool checkAutorization() { return m_accountSession->checkAutorization(); }
    void autorizationWidget() { m_accountSession->showLoginWindow(); }
    void registrationWidgetDestroy() { m_accountSession->closeLoginWindow(); }
    // settingWidget() is called only for its side effect of creating the window and bringing it
    // forward; the returned pointer is dropped.
    void showSetting() { settingWidget(); }
    void showProxyWidget();
    void showErrorWidget(const QString &text);
    void showUploadPage();
    void showLastUploadPage();
    void internetNotAvailable(const QString &failedFile = QString());
    // The int result of the save question is passed on unchanged to UploadOutcomes.
    void internetNotAvailableResult(int result) { m_outcomes->saveAnswered(result); }
    void openHistory() { m_accountSession->openHistory(); }
    // HelpText::show runs a modal box, so this slot returns only after the box is closed.
    void openHelp() { HelpText::show(); }
    void selectSaveScreenFolder() { m_session->selectSaveFolder(); }
    void showTrayMessage(const QString &title, const QString &messae)
    {
        // Tray requests are silently ignored while no tray icon exists.
        if (m_tray)
            m_tray->showMessage(title, messae);
    }
    void openTrayMenu()
    {
        if (m_tray)
            m_tray->popupMenu();
    }
    void exitApp();
    void showMainWindow() {}
    void showReminderMessage() {}
    void startArrowAnimation() {}
    void stopArrowAnimation() {}

    // Tray.
    void createTrayIcon();
    void createTrayMenu()
    {
        if (m_tray)
            m_tray->rebuildMenu();
    }
    void activatedTrayIcon(QSystemTrayIcon::ActivationReason reason);

    // Hotkeys.
    void updateHook();
    void unhookKeyboard();

    // A second launch without arguments.
    void runningAgain();

    // Connection probes of the settings window; checkConnectionFinished() follows each.
    void checkFtpConnecrion(const QString &username, const QString &password, const QString &host,
                            const QString &path, int port = 21);
    void checkSFTPConnecrion(const QString &username, const QString &password, const QString &host,
                             const QString &path, int port = 22);

private slots:
    // Releases the capture session's current capture state.
    void deleteSurfaceScreen() { m_session->dispose(); }
    void refreshUserInfo() { m_accountSession->refreshUserInfo(); }
    void hotkeyActivated(HookKeybord::HookType type);
    // Receives the name of the setting that changed.
    void followSetting(const QString &name);

private:
    Core();

    void createAccount();
    void createUploads();
    void createCaptures();
    // One shared path for plain and zipped uploads of a file list.
    void uploadFiles(const QStringList &files, bool zip);
    void reportDatabaseError();

    static Core *m_instance;

    ServiceEndpoints m_endpoints;
    // These collaborators start as nullptr and are set while Core is being built.
    AccountSession *m_accountSession = nullptr;
    Autorization *m_account = nullptr;
    QString m_lastLink;
    TrayIcon *m_tray = nullptr;
    UploadModel *m_uploadModel = nullptr;
    UploadOutcomes *m_outcomes = nullptr;
    NetworkExchange *m_exchange = nullptr;
    CaptureSession *m_session = nullptr;
    UpdateSession *m_updates = nullptr;
    // QPointer turns null on its own when the pop-up is destroyed, so uploadWidget() then returns
    // nullptr instead of a dangling pointer.
    QPointer<UploadWidget> m_uploadWidget;
    MainToolWidget *m_mainToolWidget = nullptr;
    OnDemandWindow<ProxyWidget> m_proxyWidget;
    OnDemandWindow<SettingWidget> m_settingWidget;
    // Owned by Core; setFileChooser replaces it, which destroys the previous chooser.
    std::unique_ptr<FileChooser> m_fileChooser;
};
