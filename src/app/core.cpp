#include "app/core.h"

#include "app/screenshotfilter.h"
#include "app/tracecategories.h"
#include "settings/setting.h"

#include <QCoreApplication>
#include <QMessageBox>

Core *Core::m_instance = nullptr;

Core *Core::instance()
{
    if (!m_instance)
        m_instance = new Core();
    return m_instance;
}

Core::Core()
    : m_hostUrlAuth(QStringLiteral("my.zelto.app")), m_hostUrl(QStringLiteral("api.zelto.app"))
{
    Setting *settings = Setting::instance();
    connect(settings, &Setting::languageChanged, this, &Core::languageChanged);
    reportDatabaseError();
}

void Core::reportDatabaseError()
{
    const QString error = Setting::instance()->databaseError();
    if (error.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Critical, tr("Zelto - Error"),
                                tr("Your settings could not be opened, so changes made now will "
                                   "not be kept after Zelto quits.\n\n%1")
                                    .arg(error));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void Core::setHostUrlAuth(const QString &host)
{
    qCDebug(lcApp) << "void Core::setHostUrlAuth(QString)" << host;
    m_hostUrlAuth = host;
}

void Core::setHostUrl(const QString &host)
{
    qCDebug(lcApp) << "void Core::setHostUrl(QString)" << host;
    m_hostUrl = host;
}

QString Core::appVersion() const
{
    return QCoreApplication::applicationVersion();
}

void Core::fragmentScreen()
{
    qCDebug(lcApp) << "void Core::fragmentScreen()";
    screen(false, false);
}

void Core::fullScreen()
{
    qCDebug(lcApp) << "void Core::fullScreen()";
    screen(true, false);
}

void Core::quickScreen()
{
    qCDebug(lcApp) << "void Core::quickScreen()";
    qCDebug(lcApp) << "quick capture: the capture window is not available yet";
}

void Core::screen(bool fullscreen, bool quick)
{
    qCDebug(lcApp) << "void Core::screen(bool, bool)" << fullscreen << quick;
    if (!checkAutorization())
        return;
    qCDebug(lcApp) << "capture: the capture window is not available yet";
}

void Core::uploadData(const QStringList &files)
{
    qCDebug(lcApp) << "void Core::uploadData(QStringList)" << files;
    const QStringList kept =
        filterTemporaryScreenshots(files, "Core::uploadData: Ignoring macOS temporary screenshot:");
    if (!kept.isEmpty())
        qCDebug(lcApp) << "upload: the upload dispatcher is not available yet";
}

void Core::uploadDataZip(const QStringList &files)
{
    qCDebug(lcApp) << "void Core::uploadDataZip(QStringList)" << files;
    const QStringList kept =
        filterTemporaryScreenshots(files, "Core::uploadDataZip: Ignoring macOS temporary screenshot:");
    if (!kept.isEmpty())
        qCDebug(lcApp) << "zip upload: the upload dispatcher is not available yet";
}

void Core::openAudioImage(const QString &path)
{
    qCDebug(lcApp) << "void Core::openAudioImage(QString)" << path;
    qCDebug(lcApp) << "voice comments are not available yet";
}

bool Core::checkAutorization()
{
    const bool loggedIn = !Setting::instance()->getValue(QStringLiteral("token")).toString().isEmpty();
    qCDebug(lcApp) << "bool Core::checkAutorization()" << loggedIn;
    if (!loggedIn)
        qCDebug(lcApp) << "login: the login window is not available yet";
    return loggedIn;
}

void Core::updateHook()
{
    qCDebug(lcApp) << "void Core::updateHook()";
    qCDebug(lcApp) << "global hotkeys are not available yet";
}

void Core::unhookKeyboard()
{
    qCDebug(lcApp) << "void Core::unhookKeyboard()";
}

void Core::runningAgain()
{
    qCDebug(lcApp) << "void Core::runningAgain()";
}
