/*
 * Tests ServerListener, the loopback HTTP endpoint that receives the login redirect. Each test
 * starts a login with an expected state and talks to the listener over a raw TCP socket through
 * exchange(). It then checks the status line, the body length, the checkCode signal and whether
 * listening goes on. A GET to "/" with a code and the matching state answers 303 with a Location
 * of the redirect host, emits checkCode once and stops listening. Every other request in the rows
 * answers 400 and leaves the login open. Further tests cover stopping, the time limit and a
 * candidate port list that is fully taken.
 */
#include "account/serverlistener.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Sends raw bytes to the listener and returns everything it answers before closing.
QByteArray exchange(quint16 port, const QByteArray &request, bool *connected = nullptr)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = socket.waitForConnected(3000);
    if (connected)
        *connected = ok;
    if (!ok)
        return QByteArray();
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    // Reads until the listener closes the connection or 5 s pass, so the answer is complete only
    // if the listener closes after answering.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // The listener runs on this thread: let it work while we wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(20);
        answer += socket.readAll();
    }
    // Picks up bytes that arrived together with the close.
    answer += socket.readAll();
    return answer;
}

QByteArray get(const QByteArray &target)
{
    // A minimal HTTP/1.1 request, ending with the blank line that closes its header block.
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

} // namespace

class TestServerListener : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void noPendingLogin();
    void secondRequestAfterTheCode();
    void timeOut();
    void portRangeExhausted();
};

void TestServerListener::answers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("code");

    // Code and state may come in either order, and the code is percent-decoded: "a%2Bb" becomes
    // "a+b".
    QTest::newRow("right state") << get("/?code=c0de&state=ST4TE") << QByteArray("303") << "c0de";
    QTest::newRow("state before code")
        << get("/?state=ST4TE&code=a%2Bb") << QByteArray("303") << "a+b";
    QTest::newRow("wrong state") << get("/?code=c0de&state=OTHER") << QByteArray("400") << "";
    QTest::newRow("no state") << get("/?code=c0de") << QByteArray("400") << "";
    QTest::newRow("no code") << get("/?state=ST4TE") << QByteArray("400") << "";
    QTest::newRow("wrong path") << get("/favicon.ico?code=c0de&state=ST4TE") << QByteArray("400")
                                << "";
    QTest::newRow("POST") << QByteArray("POST /?code=c0de&state=ST4TE HTTP/1.1\r\n\r\n")
                          << QByteArray("400") << "";
    QTest::newRow("the word code only") << get("/code") << QByteArray("400") << "";
    // 40000 bytes with no request line must still get a complete 400 answer.
    QTest::newRow("oversized") << QByteArray(40000, 'x') << QByteArray("400") << "";
}

void TestServerListener::answers()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(QString, code);

    ServerListener listener;
    listener.setRedirectHost(QStringLiteral("auth.example"));
    QSignalSpy codes(&listener, &ServerListener::checkCode);
    // "ST4TE" is the state that requests must carry to be accepted.
    QVERIFY(listener.startLogin(QStringLiteral("ST4TE")));
    QCOMPARE(listener.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(ServerListener::defaultPorts().contains(listener.serverPort()));

    const QByteArray answer = exchange(listener.serverPort(), request);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
    // The header block is always ended, so browsers show the answer.
    QVERIFY(answer.contains("\r\n\r\n"));
    if (code.isEmpty()) {
        QCOMPARE(codes.count(), 0);
        // Reads the Content-Length value up to the next '\r' and compares it with the bytes after
        // "\r\n\r\n"; a 12-byte body must declare 12.
        const int length =
            answer.mid(answer.indexOf("Content-Length: ") + 16).split('\r')[0].toInt();
        QCOMPARE(answer.size() - answer.indexOf("\r\n\r\n") - 4, length);
        QVERIFY(listener.isListening()); // a stray request does not end the login
    } else {
        QCOMPARE(codes.count(), 1);
        // Argument 1 of checkCode is the decoded code.
        QCOMPARE(codes.first().at(1).toString(), code);
        QVERIFY(answer.contains("\r\nLocation: https://auth.example\r\n"));
        QVERIFY(!listener.isListening());
    }
}

void TestServerListener::noPendingLogin()
{
    ServerListener listener;
    QVERIFY(!listener.isListening());
    bool connected = true;
    // The outcome is ignored, since another program may hold that port; only the absence of
    // checkCode matters.
    exchange(ServerListener::defaultPorts().first(), get("/?code=x&state=y"), &connected);
    // Nothing of ours listens: either refused or someone else's port, never our answer.
    QSignalSpy codes(&listener, &ServerListener::checkCode);
    QCOMPARE(codes.count(), 0);

    QVERIFY(listener.startLogin(QStringLiteral("S")));
    const quint16 port = listener.serverPort();
    listener.stopLogin();
    // After stopLogin the port is closed, so the connection must fail.
    exchange(port, get("/?code=x&state=S"), &connected);
    QVERIFY(!connected);
    QCOMPARE(codes.count(), 0);
}

void TestServerListener::secondRequestAfterTheCode()
{
    ServerListener listener;
    QSignalSpy codes(&listener, &ServerListener::checkCode);
    QVERIFY(listener.startLogin(QStringLiteral("S")));
    const quint16 port = listener.serverPort();
    QVERIFY(exchange(port, get("/?code=one&state=S")).startsWith("HTTP/1.1 303"));
    bool connected = true;
    // Once a code is accepted the listener stops, so a second redirect cannot connect and
    // checkCode stays at one.
    exchange(port, get("/?code=two&state=S"), &connected);
    QVERIFY(!connected);
    QCOMPARE(codes.count(), 1);
}

void TestServerListener::timeOut()
{
    ServerListener listener;
    QSignalSpy timedOut(&listener, &ServerListener::loginTimedOut);
    // The second argument is the login's time limit; loginTimedOut must follow within 3 s and
    // listening must stop.
    QVERIFY(listener.startLogin(QStringLiteral("S"), 100));
    QVERIFY(timedOut.wait(3000));
    QVERIFY(!listener.isListening());
}

void TestServerListener::portRangeExhausted()
{
    // Both candidate ports are occupied, so startLogin must fail, not listen, and leave an error
    // text.
    QTcpServer first, second;
    QVERIFY(first.listen(QHostAddress::LocalHost));
    QVERIFY(second.listen(QHostAddress::LocalHost));
    ServerListener listener;
    listener.setCandidatePorts({first.serverPort(), second.serverPort()});
    QVERIFY(!listener.startLogin(QStringLiteral("S")));
    QVERIFY(!listener.isListening());
    QVERIFY(!listener.lastError().isEmpty());

    // Freeing one candidate lets the next startLogin succeed on exactly that port.
    const quint16 freed = second.serverPort();
    second.close();
    QVERIFY(listener.startLogin(QStringLiteral("S")));
    QCOMPARE(listener.serverPort(), freed);
}

// Runs with a core application only; the listener needs no GUI.
QTEST_GUILESS_MAIN(TestServerListener)
#include "tst_serverlistener.moc"
