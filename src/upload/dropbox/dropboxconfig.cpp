/*
 * Reads and writes the Dropbox settings. Hosts and application credentials fall back to built-in
 * values when their setting is empty. The tokens are read and written with the extra true
 * argument, which the header calls decryption and encryption. Every token loaded or stored is also
 * registered with SecretFilter under a fixed name.
 */
#include "upload/dropbox/dropboxconfig.h"

#include "common/secretfilter.h"
#include "settings/setting.h"

namespace {

// An empty setting, including one never set, yields the fallback, so emptying a setting brings the
// built-in value back.
QString settingOr(const char *name, const char *fallback)
{
    const QString value = Setting::instance()->getValue(QLatin1String(name)).toString();
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

// The same names are used by storeTokens() and the authorisation code, so each new value
// registered replaces the earlier one under its name.
void registerSecrets(const DropboxConfig &config)
{
    SecretFilter::setSecret(QStringLiteral("dropbox-access-token"), config.accessToken);
    SecretFilter::setSecret(QStringLiteral("dropbox-refresh-token"), config.refreshToken);
    SecretFilter::setSecret(QStringLiteral("dropbox-app-secret"), config.appSecret);
}

} // namespace

DropboxConfig DropboxConfig::load()
{
    Setting *settings = Setting::instance();
    DropboxConfig config;
    config.authHost = settingOr("dropbox_host_auth", "www.dropbox.com");
    config.apiHost = settingOr("dropbox_host_api", "api.dropboxapi.com");
    config.contentHost = settingOr("dropbox_host_content", "content.dropboxapi.com");
    config.appKey = settingOr("dropbox_app_key", "kq7mzb2rtpwn4ha");
    config.appSecret = settingOr("dropbox_app_secret", "vh3pk8mq2zrf6ny");
    config.accessToken =
        settings->getValue(QStringLiteral("drop_box_token_apiv2"), true).toString();
    config.refreshToken =
        settings->getValue(QStringLiteral("drop_box_refresh_token"), true).toString();
    // A missing value reads as 0, which means the expiry is unknown.
    config.expiresAtMs = settings->getValue(QStringLiteral("drop_box_token_expires")).toLongLong();
    registerSecrets(config);
    return config;
}

void DropboxConfig::storeTokens(const QString &accessToken, const QString &refreshToken,
                                qint64 expiresAtMs)
{
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("drop_box_token_apiv2"), accessToken, true);
    settings->setValue(QStringLiteral("drop_box_refresh_token"), refreshToken, true);
    // The expiry is written without the true argument, unlike the two tokens.
    settings->setValue(QStringLiteral("drop_box_token_expires"), expiresAtMs);
    SecretFilter::setSecret(QStringLiteral("dropbox-access-token"), accessToken);
    SecretFilter::setSecret(QStringLiteral("dropbox-refresh-token"), refreshToken);
}

void DropboxConfig::clearAccount()
{
    Setting *settings = Setting::instance();
    const char *keys[] = {
        "drop_box_token_apiv2",  "drop_box_refresh_token", "drop_box_token_expires",
        "drop_box_display_name", "drop_box_email",         "drop_box_total",
        "drop_box_usage",        "drop_box_quota",         "drop_box_token"};
    // Each key is set to an empty string rather than removed; hosts and application credentials
    // are left as they are.
    for (const char *key : keys)
        settings->setValue(QLatin1String(key), QString());
}

QString DropboxConfig::url(const QString &host, const QString &path)
{
    return QStringLiteral("https://") + host + path;
}
