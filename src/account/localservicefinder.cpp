/*
 * Checks for a local service by probing an address with a CA file and turning the probe's outcome
 * into found() or notFound(); one probe object is reused across calls.
 */
#include "account/localservicefinder.h"

#include "account/serviceprobe.h"
#include "common/tracecategories.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

LocalServiceFinder::LocalServiceFinder(QObject *parent)
    : QObject(parent), m_probe(new ServiceProbe(this))
{
}

QUrl LocalServiceFinder::defaultAddress()
{
    return QUrl(QStringLiteral("https://127.0.0.1:8443"));
}

QString LocalServiceFinder::defaultCaFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("zelto-server/ca.pem"));
}

void LocalServiceFinder::find(const QUrl &server, const QString &caFile)
{
    // Without its CA the service could not be trusted anyway; nothing is asked.
    if (!QFileInfo(caFile).isFile()) {
        // Queued, so notFound() reaches receivers only after find() has returned.
        QTimer::singleShot(0, this, &LocalServiceFinder::notFound);
        return;
    }
    // Drops the handler of an earlier find(), so the reused probe reports each outcome to one
    // handler only, with this call's server and CA file.
    disconnect(m_probe, nullptr, this, nullptr);
    connect(m_probe, &ServiceProbe::finished, this,
            [this, server, caFile](ServiceProbe::Outcome outcome) {
                qCDebug(lcAccount) << "local service at" << server << outcome;
                // Reachable, trusted and a Zelto service; no account is asked about yet.
                if (outcome == ServiceProbe::NotLoggedIn || outcome == ServiceProbe::Accepted)
                    emit found(server, caFile);
                else
                    emit notFound();
            });
    m_probe->probe(server, caFile, QString());
}
