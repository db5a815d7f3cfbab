#pragma once

#include <QString>
#include <QUrl>

// The addresses of the Zelto service. Each host is a setting with a built-in default, so a
// self-hosted server needs no rebuild; "-beta" and "-server" override them for one run.
class ServiceEndpoints
{
public:
    // Reads "host_auth", "host_api", "host_api_fixed" and "update_url".
    ServiceEndpoints();

    QString hostUrlAuth() const { return m_hostUrlAuth; }
    QString hostUrl() const { return m_hostUrl; }
    QString hostApiFixed() const { return m_hostApiFixed; }
    void setHostUrlAuth(const QString &host);
    void setHostUrl(const QString &host);
    // Points every address at one self-hosted server.
    void setServerUrl(const QUrl &url);
    // Stores the addresses as the settings the constructor reads, so later starts (desktop
    // entry, autostart) talk to the same service.
    void remember() const;

    // "https://" + the authorization host + path.
    QString authUrl(const QString &path) const;
    QString serverHistory() const;
    // The history page for a one-time code: code, "/", MD5 of code and time, "/", time.
    QString historyUrl(const QString &code, qint64 seconds) const;
    QString serverInit() const;
    QString serverUploadUrl() const;
    QString pingUrl() const;
    QString feedbackUrl() const;
    // The update folder's address, ending in a slash.
    QString updateUrl() const { return m_updateUrl; }

    static QString userAgent();

private:
    QString m_hostUrlAuth;
    QString m_hostUrl;
    QString m_hostApiFixed;
    QString m_updateUrl;
};
