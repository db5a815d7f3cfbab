#include "account/serviceendpoints.h"

#include "settings/setting.h"

#include <QCoreApplication>

namespace {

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

QString ServiceEndpoints::authUrl(const QString &path) const
{
    return QStringLiteral("https://") + m_hostUrlAuth + path;
}

QString ServiceEndpoints::serverHistory() const
{
    return authUrl(QStringLiteral("/login/"));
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
    return QStringLiteral("https://") + m_hostApiFixed + QStringLiteral("/ping?q=");
}

QString ServiceEndpoints::feedbackUrl() const
{
    return QStringLiteral("https://") + m_hostApiFixed + QStringLiteral("/support/tickets/");
}

QString ServiceEndpoints::userAgent()
{
    return QCoreApplication::applicationName() + QLatin1Char(' ') +
           QCoreApplication::applicationVersion();
}
