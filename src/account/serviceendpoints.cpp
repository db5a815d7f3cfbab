#include "account/serviceendpoints.h"

#include "settings/setting.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// A setting that is absent or empty gives the fallback, so an empty address can never be stored
// this way.
QString serviceSetting(const char *name, const char *fallback)
{
    const QString value = Setting::instance()->getValue(QLatin1String(name)).toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

ServiceEndpoints::ServiceEndpoints()
    : m_hostUrlAuth(serviceSetting("host_auth", "my.zelto.app")),
      m_hostUrl(serviceSetting("host_api", "api.zelto.app")),
      m_hostApiFixed(serviceSetting("host_api_fixed", "api.zelto.app")),
      m_updateUrl(serviceSetting("update_url", "https://update.zelto.app/"))
{
}

void ServiceEndpoints::setHostUrlAuth(const QString &host)
{
    m_hostUrlAuth = host;
}

void ServiceEndpoints::setHostUrl(const QString &host)
{
    m_hostUrl = host;
}

void ServiceEndpoints::setServerUrl(const QUrl &url)
{
    const QString host = url.authority(QUrl::FullyEncoded);
    m_hostUrlAuth = host;
    m_hostUrl = host;
    m_hostApiFixed = host;
    m_updateUrl = QStringLiteral("https://") + host + QStringLiteral("/update/");
}

void ServiceEndpoints::remember() const
{
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("host_auth"), m_hostUrlAuth);
    settings->setValue(QStringLiteral("host_api"), m_hostUrl);
    settings->setValue(QStringLiteral("host_api_fixed"), m_hostApiFixed);
    settings->setValue(QStringLiteral("update_url"), m_updateUrl);
    // The current host is also set to the authorization host.
    settings->setCurrentHostUrl(m_hostUrlAuth);
}

QString ServiceEndpoints::authUrl(const QString &path) const
{
    return QStringLiteral("https://") + m_hostUrlAuth + path;
}

QString ServiceEndpoints::serverHistory() const
{
    return authUrl(QStringLiteral("/login/"));
}

QString ServiceEndpoints::historyUrl(const QString &code, qint64 seconds) const
{
    const QString time = QString::number(seconds);
    // Example: code "abc" and 42 seconds hash the bytes "abc42". The result is the history address
    // + "abc/" + 32 lowercase hex digits + "/42".
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(code.toUtf8() + time.toUtf8(), QCryptographicHash::Md5).toHex());
    return serverHistory() + code + QLatin1Char('/') + digest + QLatin1Char('/') + time;
}

QString ServiceEndpoints::serverInit() const
{
    return QStringLiteral("https://") + m_hostUrl +
           QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink");
}

QString ServiceEndpoints::serverUploadUrl() const
{
    return QStringLiteral("https://") + m_hostUrl + QStringLiteral("/upload/drive/v1/files");
}

QString ServiceEndpoints::pingUrl() const
{
    // The query ends open at "q=", so the caller appends its value.
    return QStringLiteral("https://") + m_hostApiFixed + QStringLiteral("/ping?q=");
}

QString ServiceEndpoints::feedbackUrl() const
{
    return QStringLiteral("https://") + m_hostApiFixed + QStringLiteral("/support/tickets/");
}

QString ServiceEndpoints::userAgent()
{
    // The name and version are joined by a space; an empty version leaves a trailing space.
    return QCoreApplication::applicationName() + QLatin1Char(' ') +
           QCoreApplication::applicationVersion();
}
