#pragma once

#include "updater/installlocation.h"

#include <QObject>
#include <QString>

class ServiceEndpoints;
class Updater;

// The updater as the program runs it: the service's reply reader turns each version reply
// into Updater::checkUpdate(); the install's location decides whether a newer version is
// downloaded and installed at the next start (a user-local copy) or only announced in the tray
// (a copy of the system's package manager). A program run from its build folder does not check.
class UpdateSession : public QObject
{
    Q_OBJECT

public:
    // `programFolder` holds zelto-app (and zelto-updater beside it); `updateFolder` is the
    // private folder packages wait in.
    UpdateSession(const ServiceEndpoints *endpoints, const QString &programFolder,
                  const QString &updateFolder, QObject *parent = nullptr);

    // Starts zelto-updater for a package waiting from an earlier run; true when it runs and
    // this process (or `waitForPid`) must end, which zelto-updater waits for.
    bool handOver(qint64 waitForPid = -1);
    // The check once the event loop runs (after "-server" took effect), and three hours later.
    void start();
    // At start: hands over to a verified update left by the last run (then asks to quit), or
    // starts looking for one.
    void handOverOrStart();
    Updater *updater() const { return m_updater; }

signals:
    void trayMessage(QString title, QString message);
    // A critical update is ready and zelto-updater runs: end the program.
    void quitRequested();

private:
    void readVersionReply(const QByteArray &body);
    void updateReady(const QString &version, bool critical);

    const ServiceEndpoints *m_endpoints;
    QString m_programFolder;
    QString m_updateFolder;
    InstallLocation m_location;
    Updater *m_updater = nullptr;
};
