/*
 * Runs the updater for this install. The constructor derives the install location from the program
 * folder and lets the Updater install packages only for a user-local copy. Each version reply is
 * parsed by a short-lived NetworkReadReply and fed to Updater::checkUpdate. A package left by an
 * earlier run is handed to zelto-updater, after which the session asks the program to quit.
 */
#include "app/updatesession.h"

#include "account/networkreadreply.h"
#include "account/serviceendpoints.h"
#include "common/tracecategories.h"
#include "updater/installlocation.h"
#include "updater/updatehandover.h"
#include "updater/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

UpdateSession::UpdateSession(const ServiceEndpoints *endpoints, const QString &programFolder,
                             const QString &updateFolder, QObject *parent)
    : QObject(parent), m_endpoints(endpoints), m_programFolder(programFolder),
      m_updateFolder(updateFolder)
{
    m_location = InstallLocation::forProgramFolder(programFolder, QDir::homePath());
    m_updater = new Updater(QCoreApplication::applicationVersion(), updateFolder, this);
    m_updater->setInstallsUpdates(m_location.isUserLocal());
    connect(m_updater, &Updater::versionReplyReady, this, &UpdateSession::readVersionReply);
    connect(m_updater, &Updater::updateReady, this, &UpdateSession::updateReady);
    connect(m_updater, &Updater::updateAvailable, this,
            [this](const QString &version, const QString &link) {
                emit trayMessage(tr("Zelto"), tr("Version %1 is available: %2").arg(version, link));
            });
}

bool UpdateSession::handOver(qint64 waitForPid)
{
    UpdateHandOver handOver(m_updateFolder, m_location, QCoreApplication::applicationVersion());
    return handOver.isPending() &&
           handOver.start(m_programFolder + QStringLiteral("/zelto-updater"),
                          waitForPid < 0 ? QCoreApplication::applicationPid() : waitForPid);
}

void UpdateSession::start()
{
    if (m_location.kind() == InstallLocation::NotInstalled) {
        qCDebug(lcUpdater) << "not an install: no update check";
        return;
    }
    // The update URL is read only once the event loop runs, so start-up can change the service
    // address first.
    QTimer::singleShot(0, this, [this] {
        m_updater->setUpdateUrl(m_endpoints->updateUrl());
        m_updater->schedule();
    });
}

void UpdateSession::readVersionReply(const QByteArray &body)
{
    auto *reader = new NetworkReadReply(this);
    connect(reader, &NetworkReadReply::updateVersionReady, m_updater, &Updater::checkUpdate);
    reader->readReply(body);
    reader->deleteLater();
}

void UpdateSession::updateReady(const QString &version, bool critical)
{
    qCDebug(lcUpdater) << "update" << version << "waits for the next start";
    // Only a critical update interrupts the running session; other updates wait in the update
    // folder for the next start.
    if (critical && handOver())
        emit quitRequested();
}

void UpdateSession::handOverOrStart()
{
    // The quit request is queued rather than emitted at once, so it also reaches receivers
    // connected after this call returns.
    if (handOver())
        QTimer::singleShot(0, this, &UpdateSession::quitRequested);
    else
        start();
}
