#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class ServiceProbe;

// Looks for a personal zelto-server on this computer (the user service of the zelto-server
// package): https://127.0.0.1:8443, trusted through the CA it generated in
// $XDG_DATA_HOME/zelto-server/ca.pem.
class LocalServiceFinder : public QObject
{
    Q_OBJECT

public:
    explicit LocalServiceFinder(QObject *parent = nullptr);

    static QUrl defaultAddress();
    static QString defaultCaFile();

    // Emits found() when a Zelto service answers at `server` and its certificate is signed by
    // the CA in `caFile`, notFound() otherwise (also at once when there is no CA file).
    void find(const QUrl &server = defaultAddress(), const QString &caFile = defaultCaFile());

signals:
    void found(const QUrl &server, const QString &caFile);
    void notFound();

private:
    ServiceProbe *m_probe;
};
