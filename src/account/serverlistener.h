#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// The loopback address a browser login returns to. It listens only while a login that the
// user started is pending, answers only "GET /?code=...&state=<expected>", and stops after
// that answer or after the time-out.
class ServerListener : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int kLoginTimeoutMs = 300000;

    explicit ServerListener(QObject *parent = nullptr);

    // Tries the candidate ports in order on 127.0.0.1; false when none is free.
    bool startLogin(const QString &state, int timeoutMs = kLoginTimeoutMs);
    void stopLogin();
    bool isPending() const { return isListening(); }
    QString lastError() const { return m_lastError; }

    // Where the browser goes after a good answer (a bare host, as the service hosts are).
    void setRedirectHost(const QString &host) { m_redirectHost = host; }
    // Tests shrink the range to exhaust it.
    void setCandidatePorts(const QList<quint16> &ports) { m_ports = ports; }
    static QList<quint16> defaultPorts();

signals:
    // The socket has been answered and closed already.
    void checkCode(QTcpSocket *client, QString code);
    void loginTimedOut();

private slots:
    void newClient();
    void clientReady();

private:
    void answer(QTcpSocket *socket, const QByteArray &reply);

    QList<quint16> m_ports;
    QString m_state;
    QString m_redirectHost;
    QString m_lastError;
    QTimer m_timeout;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
