#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Asks a Zelto service whether it can be reached, trusted and whether it accepts the account,
// and says precisely which of these failed, for the settings window's check button.
class ServiceProbe : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Accepted,    // reachable, trusted, the account is accepted
        NotLoggedIn, // reachable and trusted; there is no account to ask about
        AccountRefused,
        Unreachable,
        Untrusted,     // the certificate is not trusted (name its CA file)
        NotTheService, // something answers there, but not a Zelto service
        BadAddress
    };
    Q_ENUM(Outcome)

    explicit ServiceProbe(QObject *parent = nullptr);

    // `server` is "https://host[:port]"; `caFile` the CA to trust besides the system's.
    void probe(const QUrl &server, const QString &caFile, const QString &token);

signals:
    void finished(ServiceProbe::Outcome outcome, const QString &message);

private:
    QNetworkAccessManager *m_manager;
};
