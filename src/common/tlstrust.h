#pragma once

#include <QSslConfiguration>

// The TLS settings of every HTTPS request: peer verification on, and the system's trust
// extended by one extra CA file (a self-hosted server). The controller keeps the file in step
// with the "ssl_ca_file" setting.
class TlsTrust
{
public:
    static void setCaFile(const QString &path);
    static QString caFile();
    // Reads the CA file on every call, so a replaced file takes effect on the next request.
    static QSslConfiguration sslConfiguration();
    // The same with another CA file (one the user has typed but not applied yet).
    static QSslConfiguration sslConfiguration(const QString &caFile);
    // Whether the certificate is one of the system's roots, which sslConfiguration() lists.
    static bool isSystemRoot(const QSslCertificate &certificate);
};
