#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class LocalServiceFinder;

// On the first start (no service address stored, nobody logged in, not asked before) a personal
// zelto-server running on this computer is offered as the service: "Yes" stores its CA file and
// asks for its address to be used.
class LocalServiceOffer : public QObject
{
    Q_OBJECT

public:
    explicit LocalServiceOffer(QObject *parent = nullptr);

    static bool isFirstStart();
    void start(const QUrl &server, const QString &caFile);

signals:
    // The user took the local service: every service address is to point at it.
    void useServer(const QUrl &server);

private:
    void ask(const QUrl &server, const QString &caFile);

    LocalServiceFinder *m_finder;
};
