#include "app/core.h"

#include "account/networkaccessmanager.h"
#include "account/networkerrortext.h"
#include "app/helptext.h"
#include "app/screenshotfilter.h"
#include "app/trayicon.h"
#include "capture/surfacewidget.h"
#include "common/apppaths.h"
#include "common/secretfilter.h"
#include "common/tlstrust.h"
#include "common/tracecategories.h"
#include "editor/colorpalette.h"
#include "editor/scenerenderer.h"
#include "platform/platform.h"
#include "settings/setting.h"
#include "upload/handleftpupload.h"
#include "upload/handlesftpupload.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"
#include "windows/autorizationwidget.h"
#include "windows/errorwidget.h"
#include "windows/hostkeydialog.h"
#include "windows/maintoolwidget.h"
#include "windows/messagedialog.h"
#include "windows/proxywidget.h"
#include "windows/uploadwidget.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kFirstUserInfoMs = 30000;
constexpr int kUserInfoMs = 3600000;
// The next capture window is built this long after start or after the last capture closed,
// out of the way of whatever the user does next.
constexpr int kPrepareSurfaceMs = 1500;

const char kNotYet[] = "is not part of this build yet";

} // namespace

Core *Core::m_instance = nullptr;

Core *Core::instance()
{
    if (!m_instance)
        m_instance = new Core();
    return m_instance;
}

Core::Core()
    : m_exporter(QGuiApplication::clipboard()), m_fileChooser(std::make_unique<FileChooser>())
{
    Setting *settings = Setting::instance();
    // Lower layers read no settings of the controller's: what they need is pushed in here and
    // kept in step by followSetting().
    settings->setCurrentHostUrl(m_endpoints.hostUrlAuth());
    followSetting(QString());
    connect(settings, &Setting::valueChanged, this, &Core::followSetting);
    connect(settings, &Setting::autostartChanged, this, [](bool enabled) { macAutorun(enabled); });
    // The stored choice holds from the first start, not only once it is changed.
    macAutorun(settings->getValue(QStringLiteral("autostart")).toBool());

    m_account = new Autorization(&m_endpoints, this);
    m_account->listen();
    emit accountChange(m_account);
    // Scenes name the account's type; only the controller makes one.
    qmlRegisterUncreatableType<Autorization>("Core", 1, 0, "Autorization",
                                             QStringLiteral("the controller owns the account"));
    qmlRegisterType<HandleFTPUpload>("ZeltoComponent", 1, 0, "HandleFTPUpload");
    connect(m_account, &Autorization::authChanged, this, &Core::createTrayIcon);
    connect(m_account, &Autorization::historyCodeReady, this, &Core::openHistoryWithCode);
    // A token the service refuses (or a logout) brings the login window back.
    connect(m_account, &Autorization::authChanged, this, [this](bool loggedIn) {
        if (!loggedIn)
            checkAutorization();
    });
    connect(m_account, &Autorization::errorMessage, this,
            [](const QString &title, const QString &text) {
                auto *dialog = new MessageDialog(nullptr);
                dialog->information(title, text);
                OnDemandWindow<MessageDialog>::showTransient(dialog);
            });

    createUploads();

    HookKeybord *hotkeys = HookKeybord::instance();
    connect(hotkeys, &HookKeybord::hotkeyActivated, this, &Core::hotkeyActivated);
    connect(hotkeys, &HookKeybord::hotkeysTaken, this, [this](const QString &combinations) {
        showErrorWidget(HookKeybord::takenText(combinations));
    });

    // The login state follows the stored token until the account object takes it over.
    connect(settings, &Setting::valueChanged, this, [this](const QString &name) {
        if (name == QLatin1String("token") || name.isEmpty())
            createTrayIcon();
    });
    if (isAuth()) {
        QTimer::singleShot(kFirstUserInfoMs, this, &Core::refreshUserInfo);
        m_userInfoTimer.setInterval(kUserInfoMs);
        connect(&m_userInfoTimer, &QTimer::timeout, this, &Core::refreshUserInfo);
        m_userInfoTimer.start();
    }

    // Before the first Quick window exists.
    SceneRenderer::configure();

    createTrayIcon();

    if (hasScreenCaptureAccess())
        qCDebug(lcApp) << "Screen capture permission already granted";
    else
        qCDebug(lcApp) << "Screen capture permission not granted, requesting...";

    connect(settings, &Setting::languageChanged, this, &Core::languageChanged);
    connect(settings, &Setting::languageChanged, this, &Core::createTrayIcon);

    connect(this, &Core::deletedSurfaceScreen, this, &Core::deleteSurfaceScreen);
    setLastLink(QString());

    clearTempPath();
    // After start-up has shown the login window, so the report is not hidden behind it.
    QTimer::singleShot(0, this, &Core::reportDatabaseError);
    QTimer::singleShot(kPrepareSurfaceMs, this, &Core::prepareSurface);
    connect(hotkeys, &HookKeybord::printModifiedChanged, this, &Core::printModifiers);
}

void Core::followSetting(const QString &name)
{
    Setting *settings = Setting::instance();
    // An empty name means every value may have changed (start, resetDefault).
    // Stored secrets are masked in every trace and warning while they are current.
    static const char *const secretNames[] = {"token", "ftp_password", "sftp_password",
                                              "proxy_password", "drop_box_token"};
    for (const char *secret : secretNames)
        if (name.isEmpty() || name == QLatin1String(secret))
            SecretFilter::setSecret(QLatin1String(secret),
                                    settings->getValue(QLatin1String(secret)).toString());
    if (name.isEmpty() || name == QLatin1String("ssl_ca_file"))
        TlsTrust::setCaFile(settings->getValue(QStringLiteral("ssl_ca_file")).toString());
    if (name.isEmpty() || name == QLatin1String("analytics_url") ||
        name == QLatin1String("analytics_tid"))
        AnalyticsEvent::setCollector(settings->getValue(QStringLiteral("analytics_url")).toString(),
                                     settings->getValue(QStringLiteral("analytics_tid")).toString(),
                                     Setting::getUserId());
}

void Core::createUploads()
{
    UploadService service;
    service.initUrl = [this] { return m_endpoints.serverInit(); };
    service.uploadUrl = [this] { return m_endpoints.serverUploadUrl(); };
    service.stampRequest = [](QNetworkRequest &request) {
        NetworkAccessManager::getAuthRequest(request);
    };
    service.createManager = [](QObject *parent) { return new NetworkAccessManager(parent); };
    service.errorText = [](QNetworkReply::NetworkError code) { return networkErrorText(code); };
    m_exchange = new NetworkExchange(uploadModel(), service, this);

    connect(m_exchange, &NetworkExchange::startUpload, this, &Core::showUploadPage);
    connect(m_exchange, &NetworkExchange::readyLink, this, &Core::showUploadPage);
    connect(m_exchange, &NetworkExchange::readyLink, this, &Core::uploadLinkReady);
    connect(m_exchange, &NetworkExchange::readyLinkAfterUpload, this, &Core::setLastLink);
    connect(m_exchange, &NetworkExchange::error, this, &Core::showErrorWidget);
    // The user's own files stay where they are: there is nothing to save.
    connect(m_exchange, &NetworkExchange::internetNotAvailable, this,
            [this] { showErrorWidget(tr("Internet is not available")); });
    connect(m_exchange, &NetworkExchange::sizeLimitExceeded, this, [](const QString &text) {
        OnDemandWindow<ErrorWidget>::showTransient(new ErrorWidget(text, true, nullptr));
    });
    connect(m_exchange, &NetworkExchange::captureNotUploaded, this, &Core::captureNotUploaded);
    // An uploaded capture is safe on the service; what stays in the folder was never sent.
    connect(m_exchange, &NetworkExchange::captureUploaded, this,
            [](const QString &path) { QFile::remove(path); });
    connect(m_exchange, &NetworkExchange::linkFailed, this, &Core::uploadLinkFailed);
    connect(m_exchange, &NetworkExchange::hostKeyUnknown, this, &Core::askHostKey);
}

void Core::askHostKey(HandlerUpload *handler, const QString &host, int port,
                      const QString &fingerprint)
{
    // The upload may be cancelled while the question is open.
    QPointer<HandlerUpload> upload(handler);
    auto *dialog = new HostKeyDialog(nullptr);
    connect(dialog, &HostKeyDialog::keyAccepted, this, [upload] {
        if (upload)
            upload->acceptHostKey();
    });
    connect(dialog, &HostKeyDialog::keyRejected, this, [upload] {
        if (upload)
            upload->rejectHostKey();
    });
    dialog->ask(host, port, fingerprint);
    OnDemandWindow<MessageDialog>::showTransient(dialog);
}

void Core::checkFtpConnecrion(const QString &username, const QString &password, const QString &host,
                              const QString &path, int port)
{
    auto *probe = new HandleFTPUpload(this);
    connect(
        probe, &HandleCurlUpload::connectionChecked, this,
        [this](bool, const QString &title, const QString &text) { showTrayMessage(title, text); });
    connect(probe, &HandleCurlUpload::checkConnectFinished, this, &Core::checkConnectionFinished);
    connect(probe, &HandleCurlUpload::checkConnectFinished, probe, &QObject::deleteLater);
    probe->checkConnect(username, password, host, path, port);
}

void Core::checkSFTPConnecrion(const QString &username, const QString &password,
                               const QString &host, const QString &path, int port)
{
    auto *probe = new HandleSFTPUpload(this);
    connect(probe, &HandleCurlUpload::connectionChecked, this,
            [](bool, const QString &title, const QString &text) {
                auto *dialog = new MessageDialog(nullptr);
                dialog->information(title, text);
                OnDemandWindow<MessageDialog>::showTransient(dialog);
            });
    connect(probe, &HandleSFTPUpload::unknownHostKey, this,
            [probe = QPointer<HandleSFTPUpload>(probe)](const QString &host, int port,
                                                        const QString &fingerprint) {
                auto *dialog = new HostKeyDialog(nullptr);
                connect(dialog, &HostKeyDialog::keyAccepted, probe, [probe] {
                    if (probe)
                        probe->acceptHostKey();
                });
                connect(dialog, &HostKeyDialog::keyRejected, probe, [probe] {
                    if (probe)
                        probe->rejectHostKey();
                });
                dialog->ask(host, port, fingerprint);
                OnDemandWindow<MessageDialog>::showTransient(dialog);
            });
    connect(probe, &HandleCurlUpload::checkConnectFinished, this, &Core::checkConnectionFinished);
    connect(probe, &HandleCurlUpload::checkConnectFinished, probe, &QObject::deleteLater);
    probe->checkConnect(username, password, host, path, port);
}

UploadModel *Core::uploadModel()
{
    if (!m_uploadModel) {
        m_uploadModel = new UploadModel(this);
        connect(m_uploadModel, &UploadModel::uploadComplete, this, &Core::showLastUploadPage);
    }
    return m_uploadModel;
}

void Core::uploadLinkReady(const QString &link)
{
    m_linkBefore.insert(link, m_lastLink);
    setLastLink(link);
}

void Core::uploadLinkFailed(const QString &link)
{
    m_failedLinks.insert(link);
    const QString before = m_linkBefore.take(link);
    // The link before may have failed in the meantime as well.
    if (m_lastLink == link)
        setLastLink(m_failedLinks.contains(before) ? QString() : before);
}

void Core::captureNotUploaded(const QString &path, const QString &reason)
{
    if (reason.isEmpty()) {
        internetNotAvailable(path);
        return;
    }
    m_failedFile = path;
    auto *dialog = new MessageDialog(nullptr);
    connect(dialog, &MessageDialog::result, this, &Core::internetNotAvailableResult);
    dialog->questions(tr("Warning"),
                      tr("The capture was not uploaded: %1\nSave file to disk ?").arg(reason));
    OnDemandWindow<MessageDialog>::showTransient(dialog);
}

void Core::hotkeyActivated(HookKeybord::HookType type)
{
    switch (type) {
    case HookKeybord::Fragment:
        fragmentScreen();
        break;
    case HookKeybord::QuickFragment:
        quickScreen();
        break;
    case HookKeybord::Snapshot:
        fullScreen();
        break;
    }
}

void Core::reportDatabaseError()
{
    const Setting *settings = Setting::instance();
    const QString error = settings->databaseError();
    if (!error.isEmpty()) {
        showErrorWidget(tr("Your settings could not be opened, so changes made now will not be "
                           "kept after Zelto quits.\n\n%1")
                            .arg(error));
    } else if (!settings->damagedSettingsCopy().isEmpty()) {
        qCWarning(lcApp) << "settings were damaged; started with the defaults";
        showErrorWidget(tr("Your settings file was damaged, so Zelto started with the default "
                           "settings: log in again and check your hotkeys.\n\nThe damaged file "
                           "is kept as %1")
                            .arg(settings->damagedSettingsCopy()));
    } else if (settings->isSettingsReadOnly()) {
        showErrorWidget(tr("Your settings file cannot be written, so changes made now will not "
                           "be kept after Zelto quits.\n\n%1")
                            .arg(appDataPath + QStringLiteral("setting")));
    }
}

// --- Captures ---------------------------------------------------------------------------------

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
    screenUpload(0, true);
}

void Core::screen(bool fullscreen, bool quick)
{
    qCDebug(lcApp) << "void Core::screen(bool, bool)" << fullscreen << quick;
    if (!checkAutorization())
        return;
    if (screensHaveSeparateSpaces() && QGuiApplication::screens().size() > 1) {
        qCDebug(lcApp) << "per-display selectors" << kNotYet;
        return;
    }
    mainToolWidget()->hide();
    mainToolWidget()->move(-1000, -1000);
    SurfaceWidget *surface = surfaceWidget();
    surface->setFullscreen(fullscreen);
    surface->setQuickScreen(quick);
    surface->show();
    appFocus();
}

SurfaceWidget *Core::surfaceWidget()
{
    if (m_surface)
        return m_surface;
    if (m_spareSurface) {
        m_surface = m_spareSurface;
        m_spareSurface = nullptr;
        m_surface->grabBackground();
    } else {
        m_surface = createSurface(SurfaceWidget::GrabNow);
    }
    connect(m_surface, &SurfaceWidget::closed, this, &Core::deleteSurfaceScreen);
    return m_surface;
}

SurfaceWidget *Core::createSurface(int grab)
{
    auto *surface = new SurfaceWidget(this, SurfaceWidget::Grab(grab));
    connect(surface, &SurfaceWidget::uploadedScreen, this, [this] { screenUpload(); });
    connect(surface, &SurfaceWidget::saveRequested, this, [this] { screenSaveToDisk(); });
    connect(surface, &SurfaceWidget::copyRequested, this, &Core::screenSaveToClipboard);
    connect(surface, &SurfaceWidget::shareRequested, this,
            [this](int share) { screenUpload(share); });
    connect(surface, &SurfaceWidget::usageEvent, this,
            [this](int category, int action, const QString &value) {
                addAnalyticsEvent(category, action, true, value);
            });
    return surface;
}

void Core::prepareSurface()
{
    // Scenes need a real display; the offscreen platform of the tests has none.
    if (m_spareSurface || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_spareSurface = createSurface(SurfaceWidget::GrabLater);
}

QPixmap Core::renderSelection()
{
    return m_surface ? m_surface->renderRubberRect() : QPixmap();
}

void Core::screenUpload(int type, bool quick, const QPixmap &pxm)
{
    qCDebug(lcApp) << "void Core::screenUpload(int, bool, QPixmap)" << type << quick;
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("count_screen"),
                       settings->getValue(QStringLiteral("count_screen")).toInt() + 1);
    settings->setValue(QStringLiteral("date_last_screen"), QDateTime::currentDateTime());

    QPixmap image = pxm;
    if (image.isNull() && quick) {
        const QRect area = desktopGeometry();
        image = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                             area.height());
    } else if (image.isNull()) {
        image = renderSelection();
        if (m_surface)
            m_surface->close();
    }

    const QString fileName = m_exporter.writeTemporaryCapture(image);
    m_voiceCaptureFile = fileName;
    m_captureTitle = captureTitle();
    if (fileName.isEmpty()) {
        // Nothing to upload, but the capture is still in memory: let the user keep it.
        qCWarning(lcApp) << "the capture could not be written to" << appTmpPath;
        screenSaveToDisk(image);
        return;
    }

    m_exchange->uploadScreen(fileName, m_captureTitle, HandlerUpload::TypeAfterAction(type));
    m_lastCaptureFile = fileName;
    emit deletedSurfaceScreen();
}

void Core::screenSaveToDisk(const QPixmap &pxm)
{
    qCDebug(lcApp) << "void Core::screenSaveToDisk(QPixmap)";
    const QString title = captureTitle();
    const QString folder = CaptureExporter::saveDialogFolder(
        Setting::instance()->getValue(QStringLiteral("lastSavePath")).toString());

    const QPixmap image = pxm.isNull() ? renderSelection() : pxm;
    if (image.isNull()) {
        qCDebug(lcApp) << "nothing to save";
        return;
    }
    // The dialog must not open under the capture window, which stays for a cancel.
    if (pxm.isNull() && m_surface)
        m_surface->hide();

    const ImageFormat format = imageFormat();
    const QString filter = QLatin1Char('*') + format.extension;
    QString name = m_fileChooser->saveFileName(
        tr("Save file"), folder + QDir::separator() + title + format.extension, filter);
    if (name.isEmpty()) {
        // The capture and its annotations are still there: give them back rather than lose
        // them to a dialog closed by mistake.
        if (pxm.isNull() && m_surface) {
            m_surface->show();
            appFocus();
        }
        return;
    }
    if (!name.endsWith(format.extension, Qt::CaseInsensitive))
        name += format.extension;
    if (m_exporter.writeCapture(image, name))
        Setting::instance()->setValue(QStringLiteral("lastSavePath"),
                                      QFileInfo(name).absolutePath());
    emit deletedSurfaceScreen();
}

void Core::screenSaveToClipboard()
{
    qCDebug(lcApp) << "void Core::screenSaveToClipboard()";
    const QPixmap image = renderSelection();
    if (image.isNull())
        return;
    m_exporter.keepSaveFolderCopy(image);
    m_exporter.copyToClipboard(image);
    if (m_surface)
        m_surface->close();
}

void Core::cancelUpload()
{
    qCDebug(lcApp) << "void Core::cancelUpload()";
    if (m_uploadWidget)
        m_uploadWidget->hide();
    m_exchange->cancelUpload();
}

void Core::deleteSurfaceScreen()
{
    // Every capture gets a fresh window; this may run twice for one window.
    if (m_surface) {
        m_surface->deleteLater();
        m_surface = nullptr;
    }
    QTimer::singleShot(kPrepareSurfaceMs, this, &Core::prepareSurface);
}

// --- Files and links -------------------------------------------------------------------------

void Core::uploadData(const QStringList &files)
{
    qCDebug(lcApp) << "void Core::uploadData(QStringList)" << files;
    uploadFiles(files, false);
}

void Core::uploadDataZip(const QStringList &files)
{
    qCDebug(lcApp) << "void Core::uploadDataZip(QStringList)" << files;
    uploadFiles(files, true);
}

void Core::uploadFiles(const QStringList &files, bool zip)
{
    const QString prefix =
        zip ? QStringLiteral("Core::uploadDataZip: ") : QStringLiteral("Core::uploadData: ");
    if (!checkAutorization())
        return;

    QStringList kept;
    for (const QString &path : files) {
        if (path.isEmpty()) {
            qCDebug(lcApp).noquote() << prefix + QStringLiteral("Skipping empty file path");
        } else if (isTemporaryScreenshot(path)) {
            qCDebug(lcApp).noquote()
                << prefix + QStringLiteral("Filtering out macOS temporary screenshot:") << path;
        } else if (QFileInfo(path).exists() && QFileInfo(path).isReadable()) {
            kept << path;
        } else {
            qCDebug(lcApp).noquote()
                << prefix + QStringLiteral("File does not exist or not readable:") << path;
            if (!path.contains(QLatin1String("screencaptureui")))
                showErrorWidget(tr("File not found") + QStringLiteral("\n\n") + path);
        }
    }
    if (kept.isEmpty()) {
        qCDebug(lcApp).noquote() << prefix +
                                        QStringLiteral("No valid files to upload after filtering");
        return;
    }
    uploadModel();
    if (zip)
        m_exchange->uploadDataZip(kept);
    else
        m_exchange->uploadData(kept);
}

void Core::openAudioImage(const QString &path)
{
    qCDebug(lcApp) << "void Core::openAudioImage(QString)" << path;
    qCDebug(lcApp) << "voice comments" << kNotYet;
}

void Core::setLastLink(const QString &link)
{
    if (link != m_lastLink) {
        m_lastLink = link;
        emit lastLinkChanged(m_lastLink);
        macSaveToCllipboard(m_lastLink);
    }
    if (m_tray)
        createTrayMenu();
    emit lastLinkChanged(m_lastLink);
}

void Core::openLastLink()
{
    openUrl(m_lastLink);
}

void Core::copyLastLink()
{
    macSaveToCllipboard(m_lastLink);
}

void Core::writeClipboard(const QString &text)
{
    macSaveToCllipboard(text);
}

void Core::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

QString Core::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

// --- Account and windows ---------------------------------------------------------------------

bool Core::isAuth() const
{
    return m_account->isAuth();
}

bool Core::checkAutorization()
{
    const bool loggedIn = m_account->isAuth();
    qCDebug(lcApp) << "bool Core::checkAutorization()" << loggedIn;
    if (!loggedIn) {
        // A window closed half-way (or a session the service ended) starts again at the
        // e-mail step; one on screen is left where the user is.
        if (!m_autorizationWidget.isVisible())
            m_account->resetAutorization();
        autorizationWidget();
    }
    return loggedIn;
}

void Core::autorizationWidget()
{
    m_autorizationWidget.show([this] {
        auto *window =
            new AutorizationWidget(m_account, &m_endpoints, m_tray ? m_tray->icon() : nullptr);
        connect(window, &AutorizationWidget::startUsing, this, [this] {
            stopArrowAnimation();
            registrationWidgetDestroy();
            openTrayMenu();
        });
        return window;
    });
}

void Core::registrationWidgetDestroy()
{
    m_autorizationWidget.destroy();
}

void Core::refreshUserInfo()
{
    m_account->getUserInfo();
}

void Core::showSetting()
{
    qCDebug(lcApp) << "void Core::showSetting()"
                   << "- the settings window" << kNotYet;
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
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    OnDemandWindow<ErrorWidget>::showTransient(window);
}

void Core::showUploadPage()
{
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
    m_uploadWidget->close();
    m_uploadWidget->deleteLater();
    m_uploadWidget = nullptr;
}

UploadWidget *Core::uploadWidget() const
{
    return m_uploadWidget.data();
}

MainToolWidget *Core::mainToolWidget()
{
    if (!m_mainToolWidget)
        m_mainToolWidget = new MainToolWidget(nullptr);
    return m_mainToolWidget;
}

void Core::internetNotAvailable(const QString &failedFile)
{
    m_failedFile = failedFile.isEmpty() ? m_lastCaptureFile : failedFile;
    auto *dialog = new MessageDialog(nullptr);
    connect(dialog, &MessageDialog::result, this, &Core::internetNotAvailableResult);
    dialog->questions(tr("Warning"), tr("Internet is not available. Save file to disk ?"));
    OnDemandWindow<MessageDialog>::showTransient(dialog);
}

void Core::internetNotAvailableResult(int result)
{
    if (result != 0 || m_failedFile.isEmpty())
        return;
    QString name = m_fileChooser->saveFileName(
        tr("Save file"), QString(), QStringLiteral("PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg)"));
    if (name.isEmpty())
        return;
    // Keep what the file is: a capture stays an image, an uploaded file keeps its own type.
    const QString suffix = QFileInfo(m_failedFile).suffix();
    if (QFileInfo(name).suffix().isEmpty() && !suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    if (QFile::exists(name))
        QFile::remove(name);
    if (!QFile::rename(m_failedFile, name)) {
        qCWarning(lcApp) << "cannot save" << m_failedFile << "as" << name;
        showErrorWidget(tr("The file could not be saved to %1").arg(name));
        return;
    }
    m_failedFile.clear();
}

void Core::openHistory()
{
    if (!checkAutorization())
        return;
    // The browser gets a one-time code, never the account's token.
    m_account->requestHistoryCode();
}

void Core::openHistoryWithCode(const QString &code)
{
    const QString seconds = QString::number(QDateTime::currentMSecsSinceEpoch() / 1000);
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(code.toUtf8() + seconds.toUtf8(), QCryptographicHash::Md5)
            .toHex());
    openUrl(serverHistory() + code + QLatin1Char('/') + digest + QLatin1Char('/') + seconds);
}

void Core::openHelp()
{
    Setting *settings = Setting::instance();
    QMessageBox box(QMessageBox::Information, tr("Support"), tr("Support and Help"),
                    QMessageBox::Ok);
    box.setInformativeText(
        HelpText::html(settings->getValue(QStringLiteral("keyFragmentScreen")).toString(),
                       settings->getValue(QStringLiteral("keySnapshotScreen")).toString(),
                       settings->getValue(QStringLiteral("keyQuickFragmentScreen")).toString()));
    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    QPushButton *tips = box.addButton(tr("Show the capture tips again"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == tips)
        settings->setValue(QStringLiteral("showCaptureTips"), 1);
}

QColor Core::getColorFromX(int x) const
{
    return ColorPalette::colorAt(x);
}

QString Core::licenseText() const
{
    const bool english =
        Setting::instance()->getValue(QStringLiteral("language")).toString() == QLatin1String("en");
    QFile file(QStringLiteral(":/license/license/license%1.txt")
                   .arg(english ? QStringLiteral("_en") : QString()));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void Core::selectSaveScreenFolder()
{
    Setting *settings = Setting::instance();
    const QString stored = settings->getValue(QStringLiteral("saveScreenFolder")).toString();
    const QString folder =
        m_fileChooser->existingDirectory(QStringLiteral("Zelto - ") + tr("Select folder"), stored);
    if (!folder.isEmpty()) {
        settings->setValue(QStringLiteral("useSaveScreen"), true);
        settings->setValue(QStringLiteral("saveScreenFolder"), folder);
    } else if (stored.isEmpty() || stored == QLatin1String("0")) {
        settings->setValue(QStringLiteral("useSaveScreen"), false);
        settings->setValue(QStringLiteral("saveScreenFolder"), QString());
    } else {
        settings->setValue(QStringLiteral("useSaveScreen"), true);
    }
}

void Core::setFileChooser(std::unique_ptr<FileChooser> chooser)
{
    m_fileChooser = std::move(chooser);
}

// --- Tray --------------------------------------------------------------------------------------

void Core::createTrayIcon()
{
    if (!m_tray)
        m_tray = new TrayIcon(this);
    createTrayMenu();
}

void Core::createTrayMenu()
{
    if (m_tray)
        m_tray->rebuildMenu();
}

void Core::activatedTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    // Most X11 panels open the context menu only on a right click; a left click should too.
    if (reason == QSystemTrayIcon::Trigger && m_tray)
        m_tray->menu()->popup(QCursor::pos());
}

void Core::openTrayMenu()
{
    if (m_tray)
        m_tray->popupMenu();
}

QPoint Core::getTrayPos() const
{
    return m_tray ? m_tray->position() : QPoint();
}

void Core::showTrayMessage(const QString &title, const QString &messae)
{
    if (m_tray)
        m_tray->showMessage(title, messae);
}

void Core::exitApp()
{
    // Quit is one of the menu's own actions: the menu goes once its signal has returned.
    if (m_tray) {
        m_tray->icon()->hide();
        m_tray->deleteLater();
        m_tray = nullptr;
    }
    QCoreApplication::exit(0);
}

// --- Everything else -------------------------------------------------------------------------

void Core::setHostUrlAuth(const QString &host)
{
    qCDebug(lcApp) << "void Core::setHostUrlAuth(QString)" << host;
    m_endpoints.setHostUrlAuth(host);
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
    Setting *settings = Setting::instance();
    // Remembered, so every later start (desktop entry, autostart) talks to the same service.
    settings->setValue(QStringLiteral("host_auth"), m_endpoints.hostUrlAuth());
    settings->setValue(QStringLiteral("host_api"), m_endpoints.hostUrl());
    settings->setValue(QStringLiteral("host_api_fixed"), m_endpoints.hostApiFixed());
    settings->setValue(QStringLiteral("update_url"), m_endpoints.updateUrl());
    settings->setCurrentHostUrl(m_endpoints.hostUrlAuth());
}

QString Core::appVersion() const
{
    return QCoreApplication::applicationVersion();
}

void Core::addAnalyticsEvent(int category, int action, bool is_sendEvent, const QString &value)
{
    addAnalyticsEvent(AnalyticsEvent::AnalyticsEventCategory(category),
                      AnalyticsEvent::AnalyticsEventAction(action), is_sendEvent, value);
}

void Core::addAnalyticsEvent(AnalyticsEvent::AnalyticsEventCategory category,
                             AnalyticsEvent::AnalyticsEventAction action, bool is_sendEvent,
                             const QString &value)
{
    new AnalyticsEvent(category, action, is_sendEvent, value, nullptr);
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

void Core::runningAgain()
{
    qCDebug(lcApp) << "void Core::runningAgain()";
    showTrayMessage(QStringLiteral("Zelto"), tr("Zelto is already running."));
}

void Core::clearTempPath()
{
    // Uploaded captures are removed as soon as the service has them, so a capture still here
    // never reached it: it stays until the user has it back.
    static const QRegularExpression capture(QStringLiteral("^\\d+\\.(png|jpg)$"));
    for (const QString &folder : {appTmpPath, appAudioPath}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (folder == appTmpPath && capture.match(name).hasMatch())
                continue;
            QFile::remove(dir.filePath(name));
        }
    }
}

QString Core::getPlatform() const
{
    return Setting::instance()->getPlatform();
}
