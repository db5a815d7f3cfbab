#pragma once

#include <QString>
#include <QStringList>

// Makes the server's TLS identity when none is given: a private CA and a server certificate
// it signs, for localhost, 127.0.0.1 and ::1 (Qt checks the subjectAltName, not the common
// name) plus any other host the server is reached by. Clients trust the CA file through
// their CA setting. The CA's private key is used once and never written anywhere, so that
// trusting the CA can never cover a certificate for some other site.
class CertificateFactory
{
public:
    struct Files
    {
        QString certificate;
        QString key;
        QString ca;
    };

    // Creates the three files when any is missing or the certificate expires within 30
    // days; leaves good files alone. `hosts` are extra names or addresses for the
    // certificate. Sets `created` when new files were written.
    static bool ensure(const Files &files, const QStringList &hosts, bool *created, QString *error);

    static constexpr int validityDays = 825;

private:
    static bool isCurrent(const Files &files);
    static bool create(const Files &files, const QStringList &hosts, QString *error);
};
