#pragma once

#include <QPoint>
#include <QString>
#include <QTcpSocket>

// The smallest RFB client that moves a VNC server's pointer: wayvnc turns its pointer events
// into a Wayland virtual pointer, so a test drives a headless compositor's real pointer.
class RfbPointer
{
public:
    // Connects to 127.0.0.1:port and does the handshake (no authentication); false and
    // error() on failure.
    bool connectTo(quint16 port);
    QString error() const { return m_error; }

    void move(const QPoint &to);
    void press(const QPoint &at);
    void release(const QPoint &at);
    // Press at `from`, a step half-way, release at `to`.
    void drag(const QPoint &from, const QPoint &to);

private:
    bool readExactly(char *data, qint64 size);
    void send(quint8 buttons, const QPoint &at);

    QTcpSocket m_socket;
    QString m_error;
};
