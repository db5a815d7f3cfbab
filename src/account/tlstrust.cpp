#include "account/tlstrust.h"

#include "app/tracecategories.h"
#include "settings/setting.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslSocket>

namespace {

// Qt loads the system roots lazily only while a configuration holds no CA of its own; once we
// add one, the system roots must be listed too. They do not depend on any setting.
const QList<QSslCertificate> &systemRoots()
{
    static const QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    return roots;
}

} // namespace

QSslConfiguration TlsTrust::sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);

    const QString caFile = Setting::instance()->getValue(QStringLiteral("ssl_ca_file")).toString();
    if (caFile.isEmpty())
        return config;

    QFile file(caFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp) << "cannot read the CA file" << caFile << file.errorString();
        return config;
    }
    const QList<QSslCertificate> extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (extra.isEmpty()) {
        qCWarning(lcApp) << "no PEM certificate in the CA file" << caFile;
        return config;
    }
    config.setCaCertificates(config.caCertificates() + systemRoots() + extra);
    return config;
}
