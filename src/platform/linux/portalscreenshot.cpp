/*
 * Takes a non-interactive screenshot through the desktop portal's D-Bus Screenshot method and
 * returns it as an image, blocking the caller. take first predicts the Request object path from
 * the bus's unique name and a token, and subscribes to its Response signal through listen. It then
 * calls Screenshot and waits in a local event loop. onResponse records the image or an error, sets
 * m_answered and quits that loop through m_loop. listen always drops the previous subscription, so
 * at most one Request path is watched at a time.
 */
#include "platform/portalscreenshot.h"

#include "common/tracecategories.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

PortalScreenshot::PortalScreenshot(int timeoutMs, QObject *parent)
    : QObject(parent), m_timeoutMs(timeoutMs)
{
}

bool PortalScreenshot::listen(const QString &requestPath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The old subscription is dropped before switching, so a Response on an earlier path cannot
    // reach onResponse.
    if (!m_listening.isEmpty())
        bus.disconnect(kService, m_listening, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    m_listening = requestPath;
    // An empty path only clears the subscription and reports false. take uses this to stop
    // listening once it is done.
    if (requestPath.isEmpty())
        return false;
    return bus.connect(kService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

QImage PortalScreenshot::take()
{
    // State is reset on each call, so an image or error from an earlier take cannot carry into
    // this one.
    m_error.clear();
    m_image = QImage();
    m_answered = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_error = tr("Zelto cannot read the screen: there is no D-Bus session bus, so the "
                     "desktop portal (xdg-desktop-portal) cannot be asked for a screenshot.");
        return QImage();
    }

    // The request's object path is known before the call, so the answer cannot slip past.
    static int serial = 0;
    // The serial is static, so successive takes in the process use new tokens: zelto1, zelto2, and
    // so on.
    const QString token = QStringLiteral("zelto%1").arg(++serial);
    // The unique name loses its leading colon and has dots turned into underscores, so :1.42
    // becomes 1_42. The path then ends in /request/1_42/zelto1.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listen(kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    // The empty string is the parent window identifier; the options ask for the screen without a
    // dialog.
    call << QString() << options;
    // This blocks for up to m_timeoutMs. The reply carries only the Request handle; the picture
    // comes later through Response.
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        qCWarning(lcPlatform) << "screenshot portal:" << name << reply.errorMessage();
        // A missing portal service and a portal without the Screenshot interface get separate
        // install hints. Any other error keeps the bus's own message.
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            m_error = tr("Zelto cannot read the screen: no desktop portal answers on the session "
                         "bus. Install xdg-desktop-portal and the back end of your desktop "
                         "(xdg-desktop-portal-gnome, -kde or -wlr).");
        else if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
                 name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
            m_error = tr("Zelto cannot read the screen: the desktop portal has no Screenshot "
                         "back end for this desktop. Install xdg-desktop-portal-gnome, -kde or "
                         "-wlr (the one for your desktop).");
        else if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                 name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            m_error = tr("Zelto cannot read the screen: the desktop portal did not answer.");
        else
            m_error = tr("Zelto cannot read the screen: the desktop portal failed (%1).")
                          .arg(reply.errorMessage());
        return QImage();
    }
    // Older portals do not honour handle_token: follow the path they gave.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // A different path means the token was ignored, so listening moves to the path actually
    // returned.
    if (!handle.isEmpty() && handle != m_listening)
        listen(handle);

    // The wait is skipped when onResponse has already run.
    if (!m_answered) {
        QEventLoop loop;
        m_loop = &loop;
        // The timer bounds the wait to a second period of m_timeoutMs. Excluding user input keeps
        // clicks and keys from being handled during the wait.
        QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_loop = nullptr;
    }
    // Listening stops whether or not an answer came, so a Response after the timeout is not
    // delivered to onResponse.
    listen(QString());
    if (!m_answered)
        m_error = tr("Zelto cannot read the screen: the desktop portal's Screenshot back end did "
                     "not answer within %1 s (is xdg-desktop-portal-gnome, -kde or -wlr "
                     "running?).")
                      .arg(m_timeoutMs / 1000.0);
    // Any failure leaves a null image here, with the reason in m_error.
    return m_image;
}

void PortalScreenshot::onResponse(uint response, const QVariantMap &results)
{
    m_answered = true;
    // A response of 0 means success and 1 means the request was cancelled; any other value means
    // the portal ended it some other way.
    if (response == 1) {
        m_error = tr("Zelto cannot read the screen: the screenshot was refused (by you, or by "
                     "the desktop's privacy settings).");
    } else if (response != 0) {
        m_error = tr("Zelto cannot read the screen: the desktop portal could not take the "
                     "screenshot.");
    } else {
        // A uri that is not a file URL gives an empty path. The resulting null image is then
        // reported by the check below.
        const QString file = QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
        m_image = QImage(file);
        // The portal wrote the file for this request alone.
        QFile::remove(file);
        if (m_image.isNull())
            m_error = tr("Zelto cannot read the screen: the desktop portal's screenshot (%1) "
                         "could not be read.")
                          .arg(file);
    }
    // m_loop is set only while take waits, so a Response outside the wait only records its result.
    if (m_loop)
        m_loop->quit();
}
