/*
 * Speaks just enough RFB over TCP to send pointer events. connectTo() runs the version, security
 * and initialisation exchange and reads the server's init message completely; after that, send()
 * writes PointerEvent messages. move, press, release and drag are built from send() with a button
 * mask, and each event is followed by a short wait so that a sequence arrives as separate steps.
 */
#include "support/rfbpointer.h"

#include <QtEndian>
#include <QtTest>

// Waits up to 5 s for each arrival of data and loops over partial reads until size bytes are in.
bool RfbPointer::readExactly(char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(5000))
            return false;
        const qint64 got = m_socket.read(data + done, size - done);
        if (got < 0)
            return false;
        done += got;
    }
    return true;
}

bool RfbPointer::connectTo(quint16 port)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(5000)) {
        m_error = QStringLiteral("no VNC server on port %1").arg(port);
        return false;
    }
    // The server's 12-byte version string is read and ignored; the client always answers with
    // version 3.8.
    char version[12];
    if (!readExactly(version, sizeof version)) {
        m_error = QStringLiteral("no protocol version from the VNC server");
        return false;
    }
    m_socket.write("RFB 003.008\n");
    quint8 count = 0;
    if (!readExactly(reinterpret_cast<char *>(&count), 1) || count == 0) {
        m_error = QStringLiteral("the VNC server offers no security type");
        return false;
    }
    QByteArray types(count, 0);
    // In RFB, security type 1 means no authentication; a server that does not offer it is refused.
    if (!readExactly(types.data(), count) || !types.contains(char(1))) {
        m_error = QStringLiteral("the VNC server wants authentication");
        return false;
    }
    m_socket.write(QByteArray(1, char(1)));
    char result[4];
    if (!readExactly(result, 4) || qFromBigEndian<quint32>(result) != 0) {
        m_error = QStringLiteral("the VNC server refused the connection");
        return false;
    }
    m_socket.write(QByteArray(1, char(1))); // shared
    // ServerInit: size, pixel format, then the desktop's name.
    char init[24];
    if (!readExactly(init, sizeof init)) {
        m_error = QStringLiteral("no ServerInit from the VNC server");
        return false;
    }
    // Bytes 20 to 23 of ServerInit hold the big-endian name length; the name is read so nothing is
    // left unread on the socket.
    QByteArray name(int(qFromBigEndian<quint32>(init + 20)), 0);
    if (!readExactly(name.data(), name.size())) {
        m_error = QStringLiteral("ServerInit cut short");
        return false;
    }
    return true;
}

void RfbPointer::send(quint8 buttons, const QPoint &at)
{
    // PointerEvent is type 5, then the button mask, then x and y as big-endian 16-bit values;
    // coordinates outside 0..65535 wrap.
    char event[6] = {5, char(buttons), 0, 0, 0, 0};
    qToBigEndian<quint16>(quint16(at.x()), event + 2);
    qToBigEndian<quint16>(quint16(at.y()), event + 4);
    m_socket.write(event, sizeof event);
    m_socket.flush();
    // Time for the server to pass it on and the client to handle it.
    QTest::qWait(80);
}

void RfbPointer::move(const QPoint &to)
{
    send(0, to);
}

void RfbPointer::press(const QPoint &at)
{
    // A move to the spot comes before the button goes down, so the press lands there.
    send(0, at);
    send(1, at);
}

void RfbPointer::release(const QPoint &at)
{
    send(0, at);
}

void RfbPointer::drag(const QPoint &from, const QPoint &to)
{
    press(from);
    // The half-way step lets the server see motion with the button held before the release.
    send(1, (from + to) / 2);
    send(1, to);
    release(to);
}
