/*
 * The application's single controller. The constructor pushes stored settings down to the lower
 * layers, then builds the account session, the upload outcomes and the capture session in that
 * order, wires hotkeys, settings and the tray, and finally hands over to the update session. Most
 * slots forward to one of those sessions, with any login check done first. The upload, tool,
 * settings and proxy windows are created on first use. The tray menu is rebuilt whenever the login
 * state, language or last link changes.
 */
#include "app/core.h"

#include "app/settingsreport.h"
#include "app/settingswindow.h"
#include "app/updatesession.h"
#include "app/uploadfilelist.h"
#include "common/apppaths.h"
#include "common/secretfilter.h"
#include "common/tlstrust.h"
#include "common/tracecategories.h"
#include "common/zeltoresources.h"
#include "editor/scenerenderer.h"
#include "upload/dropbox/dropboxauth.h"
#include "upload/handleftpupload.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"
#include "windows/errorwidget.h"
#include "windows/maintoolwidget.h"
#include "windows/messagedialog.h"
#include "windows/proxywidget.h"
#include "windows/settingwidget.h"
#include "windows/uploadwidget.h"

#include <QCursor>
#include <QMenu>
#include <QQmlEngine>
#include <QScreen>

Core *Core::m_instance = nullptr;

// Created on the first call; every later call returns the same object.
Core *Core::instance()
{
    if (!m_instance)
        m_instance = new Core();
    return m_instance;
}

// --- Wiring ------------------------------------------------------------------------------------

Core::Core() : m_fileChooser(std::make_unique<FileChooser>())
{
    Setting *settings = Setting::instance();
    // Lower layers read no settings of the controller's: what they need is pushed in here and
    // kept in step by followSetting().
    settings->setCurrentHostUrl(m_endpoints.hostUrlAuth());
    // An empty name pushes every followed value once, before any change signal can arrive.
    followSetting(QString());
    connect(settings, &Setting::valueChanged, this, &Core::followSetting);
    connect(settings, &Setting::autostartChanged, this, [](bool enabled) { macAutorun(enabled); });
    // The stored choice holds from the first start, not only once it is changed.
    macAutorun(settings->getValue(QStringLiteral("autostart")).toBool());

    // The order is needed: createUploads() connects to m_account, which is set by createAccount(),
    // and createCaptures() hands the session the m_exchange that createUploads() sets.
    createAccount();
    createUploads();
    createCaptures();

    HookKeybord *hotkeys = HookKeybord::instance();
    connect(hotkeys, &HookKeybord::hotkeyActivated, this, &Core::hotkeyActivated);
    connect(hotkeys, &HookKeybord::hotkeysTaken, this, [this](const QString &combinations) {
        showErrorWidget(HookKeybord::takenText(combinations));
    });
    connect(hotkeys, &HookKeybord::printModifiedChanged, this, &Core::printModifiers);

    // Before the first Quick window exists.
    SceneRenderer::configure();
    // Placed after createAccount(), since it gives the account session the tray icon.
    createTrayIcon();
    qCDebug(lcApp) << (hasScreenCaptureAccess()
                           ? "Screen capture permission already granted"
                           : "Screen capture permission not granted, requesting...");

    connect(settings, &Setting::languageChanged, this, &Core::languageChanged);
    // Only the menu is rebuilt on a language change; the icon object is made once and then kept.
    connect(settings, &Setting::languageChanged, this, &Core::createTrayIcon);
    // Builds the first tray menu and emits lastLinkChanged without touching the clipboard when the
    // stored link is already empty.
    setLastLink(QString());

    // A verified update left by the last run replaces this copy now; else look for one.
    m_updates = new UpdateSession(&m_endpoints, QCoreApplication::applicationDirPath(),
                                  appUpdatePath, this);
    connect(m_updates, &UpdateSession::trayMessage, this, &Core::showTrayMessage);
    connect(m_updates, &UpdateSession::quitRequested, this, &Core::exitApp);
    // Runs last, when every session it may report to through trayMessage or quitRequested is
    // already connected.
    m_updates->handOverOrStart();

    CaptureExporter::clearTemporaryFolders();
    // After start-up has shown the login window, so the report is not hidden behind it.
    QTimer::singleShot(0, this, &Core::reportDatabaseError);
}

void Core::createAccount()
{
    m_accountSession = new AccountSession(&m_endpoints, this);
    m_account = m_accountSession->account();
    emit accountChange(m_account);
    // Scenes name the account's type; only the controller makes one.
    qmlRegisterUncreatableType<Autorization>("Core", 1, 0, "Autorization",
                                             QStringLiteral("the controller owns the account"));
    qmlRegisterType<HandleFTPUpload>("ZeltoComponent", 1, 0, "HandleFTPUpload");
    connect(m_accountSession, &AccountSession::authChanged, this, &Core::createTrayIcon);
    connect(m_accountSession, &AccountSession::openUrl, this, &Core::openUrl);
    connect(m_accountSession, &AccountSession::startUsing, this, [this] {
        stopArrowAnimation();
        registrationWidgetDestroy();
        openTrayMenu();
    });
    // The login state follows the stored token until the account object takes it over.
    connect(Setting::instance(), &Setting::valueChanged, this, [this](const QString &name) {
        // A change of the stored token, or a reset of every value, rebuilds the tray menu for the
        // new login state.
        if (name == QLatin1String("token") || name.isEmpty())
            createTrayIcon();
    });
}

void Core::createUploads()
{
    m_outcomes = new UploadOutcomes(&m_endpoints, uploadModel(), this);
    m_outcomes->setFileChooser(m_fileChooser.get());
    m_exchange = m_outcomes->exchange();
    connect(m_outcomes, &UploadOutcomes::uploadStarted, this, &Core::showUploadPage);
    connect(m_outcomes, &UploadOutcomes::linkReady, this, &Core::setLastLink);
    connect(this, &Core::lastLinkChanged, m_outcomes, &UploadOutcomes::setCurrentLink);
    connect(m_outcomes, &UploadOutcomes::errorMessage, this, &Core::showErrorWidget);
    connect(m_outcomes, &UploadOutcomes::trayMessage, this, &Core::showTrayMessage);
    connect(m_outcomes, &UploadOutcomes::checkConnectionFinished, this,
            &Core::checkConnectionFinished);
    connect(m_account, &Autorization::authChanged, m_outcomes, &UploadOutcomes::accountChanged);
    qmlRegisterUncreatableType<DropboxAuth>("Core", 1, 0, "DropboxAuth",
                                            QStringLiteral("the controller owns the account"));
    // The session has ended on the service: the login window comes back.
    connect(m_outcomes, &UploadOutcomes::loginRefused, this, [this] {
        // The account drops its token first, so the check that follows finds nobody logged in and
        // brings the login window back.
        m_account->tokenRefused();
        checkAutorization();
    });
}

void Core::createCaptures()
{
    m_session = new CaptureSession(this, m_exchange, this);
    m_session->setFileChooser(m_fileChooser.get());
    connect(m_session, &CaptureSession::finished, this, &Core::deletedSurfaceScreen);
    connect(m_session, &CaptureSession::errorMessage, this, &Core::showErrorWidget);
    connect(m_session, &CaptureSession::usageEvent, this,
            [this](int category, int action, const QString &value) {
                // Usage events from capture windows are always sent (the third argument is true).
                addAnalyticsEvent(category, action, true, value);
            });
}

void Core::followSetting(const QString &name)
{
    Setting *settings = Setting::instance();
    // An empty name means every value may have changed (start, resetDefault).
    // Stored secrets are masked in every trace and warning while they are current.
    static const char *const secretNames[] = {"token", "ftp_password", "sftp_password",
                                              "proxy_password", "drop_box_token"};
    // Each of the five names is re-read only when it is the changed one or when every value is
    // announced.
    for (const char *secret : secretNames)
        if (name.isEmpty() || name == QLatin1String(secret))
            SecretFilter::setSecret(QLatin1String(secret),
                                    settings->getValue(QLatin1String(secret)).toString());
    if (name.isEmpty() || name == QLatin1String("separateDisplayWindows")) {
        const QVariant choice = settings->getValue(QStringLiteral("separateDisplayWindows"));
        // A missing value is passed as -1, and any stored value as its integer.
        setSeparateSpacesChoice(choice.isNull() ? -1 : choice.toInt());
    }
    if (name.isEmpty() || name == QLatin1String("ssl_ca_file"))
        TlsTrust::setCaFile(settings->getValue(QStringLiteral("ssl_ca_file")).toString());
    // A change to either the URL or the tracking id re-reads both, together with the user id.
    if (name.isEmpty() || name == QLatin1String("analytics_url") ||
        name == QLatin1String("analytics_tid"))
        AnalyticsEvent::setCollector(settings->getValue(QStringLiteral("analytics_url")).toString(),
                                     settings->getValue(QStringLiteral("analytics_tid")).toString(),
                                     Setting::getUserId());
}

void Core::setFileChooser(std::unique_ptr<FileChooser> chooser)
{
    // The move destroys the previous chooser, so both sessions are given the new pointer at once
    // rather than keeping the old one.
    m_fileChooser = std::move(chooser);
    m_outcomes->setFileChooser(m_fileChooser.get());
    m_session->setFileChooser(m_fileChooser.get());
}

void Core::hotkeyActivated(HookKeybord::HookType type)
{
    // Any type other than Fragment or QuickFragment takes a full-screen capture.
    type == HookKeybord::Fragment        ? fragmentScreen()
    : type == HookKeybord::QuickFragment ? quickScreen()
                                         : fullScreen();
}

// --- Captures ----------------------------------------------------------------------------------

void Core::fragmentScreen()
{
    qCDebug(lcApp) << "void Core::fragmentScreen()";
    addAnalyticsEvent(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey, true,
                      QStringLiteral("fragment"));
    screen(false, false);
}

void Core::fullScreen()
{
    qCDebug(lcApp) << "void Core::fullScreen()";
    addAnalyticsEvent(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey, true,
                      QStringLiteral("screen"));
    screen(true, false);
}

void Core::quickScreen()
{
    qCDebug(lcApp) << "void Core::quickScreen()";
    addAnalyticsEvent(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey, true,
                      QStringLiteral("smart"));
    // Type 0 with quick set and no picture: the session grabs the whole desktop itself.
    screenUpload(0, true);
}

void Core::screen(bool fullscreen, bool quick)
{
    qCDebug(lcApp) << "void Core::screen(bool, bool)" << fullscreen << quick;
    // When nobody is logged in, the login window comes up and no capture starts.
    if (!checkAutorization())
        return;
    mainToolWidget()->hide();
    mainToolWidget()->move(-1000, -1000);
    m_session->start(fullscreen, quick);
}

void Core::screenUpload(int type, bool quick, const QPixmap &pxm)
{
    qCDebug(lcApp) << "void Core::screenUpload(int, bool, QPixmap)" << type << quick;
    m_session->upload(type, quick, pxm);
}

void Core::screenSaveToDisk(const QPixmap &pxm)
{
    qCDebug(lcApp) << "void Core::screenSaveToDisk(QPixmap)";
    m_session->saveToDisk(pxm);
}

void Core::screenSaveToClipboard()
{
    qCDebug(lcApp) << "void Core::screenSaveToClipboard()";
    m_session->copyToClipboard();
}

// --- Uploads and links -------------------------------------------------------------------------

void Core::cancelUpload()
{
    qCDebug(lcApp) << "void Core::cancelUpload()";
    // The window exists only when show_upload allowed it; the transfer is cancelled either way.
    if (m_uploadWidget)
        m_uploadWidget->hide();
    m_exchange->cancelUpload();
}

void Core::uploadFiles(const QStringList &files, bool zip)
{
    if (!checkAutorization())
        return;
    // The prefix names the caller in the sorter's traces, zip or plain.
    const UploadFileList list =
        UploadFileList::sort(files, zip ? QStringLiteral("Core::uploadDataZip: ")
                                        : QStringLiteral("Core::uploadData: "));
    // However many names are missing, one window lists them all.
    if (!list.missing.isEmpty())
        showErrorWidget(tr("File not found") + QStringLiteral("\n\n") +
                        list.missing.join(QLatin1Char('\n')));
    if (list.readable.isEmpty())
        return;
    // Makes sure the model exists and its uploadComplete is connected before the transfer begins.
    uploadModel();
    zip ? m_exchange->uploadDataZip(list.readable) : m_exchange->uploadData(list.readable);
}

UploadModel *Core::uploadModel()
{
    if (!m_uploadModel) {
        m_uploadModel = new UploadModel(this);
        connect(m_uploadModel, &UploadModel::uploadComplete, this, &Core::showLastUploadPage);
    }
    return m_uploadModel;
}

void Core::internetNotAvailable(const QString &failedFile)
{
    // With no file named, the last capture written by an upload is offered instead.
    m_outcomes->offerToSave(failedFile.isEmpty() ? m_session->lastCaptureFile() : failedFile);
}

void Core::checkFtpConnecrion(const QString &username, const QString &password, const QString &host,
                              const QString &path, int port)
{
    m_outcomes->checkFtpConnection(username, password, host, path, port);
}

void Core::checkSFTPConnecrion(const QString &username, const QString &password,
                               const QString &host, const QString &path, int port)
{
    m_outcomes->checkSftpConnection(username, password, host, path, port);
}

void Core::setLastLink(const QString &link)
{
    // The clipboard is written only for a new link. When the link is new, lastLinkChanged goes out
    // twice: once here and once at the end.
    if (link != m_lastLink) {
        m_lastLink = link;
        emit lastLinkChanged(m_lastLink);
        macSaveToCllipboard(m_lastLink);
    }
    if (m_tray)
        createTrayMenu();
    emit lastLinkChanged(m_lastLink);
}

// --- Account and windows -----------------------------------------------------------------------

SettingWidget *Core::settingWidget()
{
    // The lambda is the factory OnDemandWindow calls when it needs to build the settings window.
    return m_settingWidget.show([this] { return createSettingWindow(this, m_fileChooser.get()); });
}

void Core::showProxyWidget()
{
    m_proxyWidget.show([this] {
        auto *window = new ProxyWidget(nullptr);
        connect(window, &ProxyWidget::closed, this, &Core::closeProxyWindow);
        return window;
    });
}

void Core::showErrorWidget(const QString &text)
{
    auto *window = new ErrorWidget(text, false, nullptr);
    // Centred, so it is not hidden under the login window (which sits in the corner when no
    // window manager places it).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        window->adjustSize();
        // The window is moved so that its own centre lies on the centre of the primary screen's
        // available area.
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    OnDemandWindow<ErrorWidget>::showTransient(window);
}

void Core::showUploadPage()
{
    // With show_upload off, no window is created, so showLastUploadPage() and cancelUpload() find
    // none.
    if (!Setting::instance()->getValue(QStringLiteral("show_upload")).toBool())
        return;
    if (!m_uploadWidget) {
        m_uploadWidget = new UploadWidget(uploadModel());
        connect(m_uploadWidget, &UploadWidget::cancelRequested, this, &Core::cancelUpload);
    }
    m_uploadWidget->setTrayPos(getTrayPos());
    m_uploadWidget->show();
}

void Core::showLastUploadPage()
{
    if (!m_uploadWidget)
        return;
    // The window is destroyed on completion; the next upload builds a fresh one at the current
    // tray position.
    m_uploadWidget->close();
    m_uploadWidget->deleteLater();
    m_uploadWidget = nullptr;
}

MainToolWidget *Core::mainToolWidget()
{
    if (!m_mainToolWidget)
        m_mainToolWidget = new MainToolWidget(nullptr);
    return m_mainToolWidget;
}

QString Core::licenseText() const
{
    // The English text is chosen only when the language is exactly "en"; any other value,
    // including none, gets the other text.
    return ::licenseText(Setting::instance()->getValue(QStringLiteral("language")).toString() ==
                         QLatin1String("en"));
}

void Core::reportDatabaseError()
{
    const QString problem = settingsProblemText(Setting::instance());
    // An empty text means no problem, and no window is shown.
    if (!problem.isEmpty())
        showErrorWidget(problem);
}

// --- Tray --------------------------------------------------------------------------------------

void Core::createTrayIcon()
{
    // The account session receives the icon only when it is first created, because it is never
    // recreated except after exitApp().
    if (!m_tray) {
        m_tray = new TrayIcon(this);
        m_accountSession->setTrayIcon(m_tray->icon());
    }
    createTrayMenu();
}

void Core::activatedTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    // Most X11 panels open the context menu only on a right click; a left click should too.
    if (reason == QSystemTrayIcon::Trigger && m_tray)
        m_tray->menu()->popup(QCursor::pos());
}

void Core::exitApp()
{
    // Quit is one of the menu's own actions: the menu goes once its signal has returned.
    if (m_tray) {
        // The icon is hidden at once, while deleteLater lets the menu's triggering signal finish
        // first.
        m_tray->icon()->hide();
        m_tray->deleteLater();
        m_tray = nullptr;
    }
    QCoreApplication::exit(0);
}

void Core::runningAgain()
{
    qCDebug(lcApp) << "void Core::runningAgain()";
    showTrayMessage(QStringLiteral("Zelto"), tr("Zelto is already running."));
}

// --- Service addresses, hotkeys, platform ------------------------------------------------------

void Core::setHostUrlAuth(const QString &host)
{
    qCDebug(lcApp) << "void Core::setHostUrlAuth(QString)" << host;
    m_endpoints.setHostUrlAuth(host);
    // The settings store is told the auth host as well, just as at construction.
    Setting::instance()->setCurrentHostUrl(host);
}

void Core::setHostUrl(const QString &host)
{
    qCDebug(lcApp) << "void Core::setHostUrl(QString)" << host;
    m_endpoints.setHostUrl(host);
}

void Core::setServerUrl(const QUrl &url)
{
    qCDebug(lcApp) << "void Core::setServerUrl(QUrl)" << url;
    m_endpoints.setServerUrl(url);
    // The new server address is kept only after it has been applied to the endpoints.
    m_endpoints.remember();
}

void Core::updateHook()
{
    qCDebug(lcApp) << "void Core::updateHook()";
    HookKeybord::instance()->updateHootKey();
}

void Core::unhookKeyboard()
{
    qCDebug(lcApp) << "void Core::unhookKeyboard()";
    HookKeybord::instance()->stopHook();
}

void Core::addAnalyticsEvent(int category, int action, bool is_sendEvent, const QString &value)
{
    // Lets callers that carry plain ints, such as capture windows, reach the typed overload.
    addAnalyticsEvent(AnalyticsEvent::AnalyticsEventCategory(category),
                      AnalyticsEvent::AnalyticsEventAction(action), is_sendEvent, value);
}

void Core::addAnalyticsEvent(AnalyticsEvent::AnalyticsEventCategory category,
                             AnalyticsEvent::AnalyticsEventAction action, bool is_sendEvent,
                             const QString &value)
{
    // The event is built with no parent and not kept here.
    new AnalyticsEvent(category, action, is_sendEvent, value, nullptr);
}
