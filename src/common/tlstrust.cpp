#include "common/tlstrust.h"

#include "common/tracecategories.h"

#include <QFile>
#include <QSet>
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

const QSet<QSslCertificate> &systemRootSet()
{
    static const QSet<QSslCertificate> roots(systemRoots().cbegin(), systemRoots().cend());
    return roots;
}

QString &caFilePath()
{
    static QString path;
    return path;
}

} // namespace

void TlsTrust::setCaFile(const QString &path)
{
    caFilePath() = path;
}

bool TlsTrust::isSystemRoot(const QSslCertificate &certificate)
{
    return systemRootSet().contains(certificate);
}

QString TlsTrust::caFile()
{
    return caFilePath();
}

QSslConfiguration TlsTrust::sslConfiguration()
{
    return sslConfiguration(caFilePath());
}

QSslConfiguration TlsTrust::sslConfiguration(const QString &caFile)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);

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
