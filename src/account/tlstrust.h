#pragma once

#include <QSslConfiguration>

// The TLS settings of every HTTPS request: peer verification on, and the system's trust
// extended by the CA file named in the "ssl_ca_file" setting (a self-hosted server).
class TlsTrust
{
public:
    // Reads the setting on every call, so a changed CA file takes effect on the next request.
    static QSslConfiguration sslConfiguration();
};
