#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// Catches the browser's redirect after the user has answered Dropbox's authorisation page.
// It listens on 127.0.0.1 only, for one flow: only a GET of the expected path with the
// flow's `state` counts; the answer (a code, or the user's refusal) closes it, and so does
// the time-out. Anything else is answered and changes nothing.
class QDropboxAuthSocket : public QTcpServer
{
    Q_OBJECT

public:
    explicit QDropboxAuthSocket(QObject *parent = nullptr);

    // Listens on 127.0.0.1:port for a redirect carrying `state`; false when the port cannot be
    // bound (errorString() says why).
    bool listenFor(quint16 port, const QString &state, const QString &path = QStringLiteral("/"));
    // How long the listener waits for the browser (5 minutes unless set).
    void setTimeout(int ms) { m_timer.setInterval(ms); }

signals:
    void codeComplete(QString code);
    // The user refused, or Dropbox reported an error; `text` is Dropbox's description.
    void denied(QString text);
    void timedOut();

private slots:
    void newClient();
    void clientReady();

private:
    void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &body);
    void finish();

    QString m_state;
    QString m_path;
    QTimer m_timer;
    // The request heads read so far, per connection.
    QHash<QTcpSocket *, QByteArray> m_heads;
};
