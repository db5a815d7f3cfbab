// What one client may hold of a real zelto-server: slow and idle connections, header floods,
// connection caps and login rates, tried with real sockets on loopback.

#include "serverprocess.h"
#include "serviceclient.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// Connections from many addresses: 127.0.1.x is loopback too, and the per-address cap
// counts them apart, as it would count many real clients.
QHostAddress sourceAddress(int index)
{
    return QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + index / 10));
}

std::unique_ptr<QTcpSocket> connectPlain(const ServerProcess &server, const QHostAddress &from)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(from);
    socket->connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    return socket;
}

std::unique_ptr<QSslSocket> connectTls(const ServerProcess &server, const ServiceClient &client,
                                       const QHostAddress &from)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(client.sslConfiguration());
    socket->bind(from);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(server.port()));
    return socket;
}

// A login form as the client sends it, with `extra` parts after its three fields.
QByteArray loginBody(const QByteArray &email, const QByteArray &password,
                     const QByteArray &extra = QByteArray())
{
    QByteArray body;
    const QList<QPair<QByteArray, QByteArray>> fields = {
        {"grant_type", "password"}, {"username", email}, {"password", password}};
    for (const auto &field : fields)
        body += "--b\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" +
                field.second + "\r\n";
    return body + extra + "--b--\r\n";
}

QByteArray loginHead(qint64 length, const QByteArray &authorization)
{
    return "POST /oauth2/token HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + authorization +
           "\r\nContent-Type: multipart/form-data; boundary=b\r\n" +
           (length < 0 ? QByteArray("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " + QByteArray::number(length) + "\r\n") +
           "\r\n";
}

// The head of a folder upload that declares `length` bytes, and its first `sent` bytes.
QByteArray uploadStart(const QString &token, const QString &folder, qint64 length, int sent)
{
    return "POST /upload/drive/v1/files?fields=id&parent=" + folder.toLatin1() +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toLatin1() +
           "\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=part.bin\r\n"
           "Content-Length: " +
           QByteArray::number(length) + "\r\n\r\n" + QByteArray(sent, 'u');
}

template <typename Sockets> int connectedCount(const Sockets &sockets)
{
    int count = 0;
    for (const auto &socket : sockets)
        count += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}
} // namespace

class TestServerLimits : public QObject
{
    Q_OBJECT

private slots:
    void slowAndIdleConnectionsDoNotStallRequests();
    void idleKeptAliveConnectionIsClosed();
    void slowRefusedBodiesHoldNoWorker();
    void slowUploadsDoNotStallRequests();
    void tricklingBodiesAreCut();
    void streamingUploadsAreCapped_data();
    void streamingUploadsAreCapped();
    void largeUploadsArriveIntact();
    void headerFloodIsRefused();
    void headLimits_data();
    void headLimits();
    void longTargetsAreRefused_data();
    void longTargetsAreRefused();
    void refusedRequestsDoNotFloodTheLog();
    void connectionsPerAddressAreCapped();
    void silentConnectionsGoFirstWhenCrowded_data();
    void silentConnectionsGoFirstWhenCrowded();
    void tokenRequestsAreBoundedBeforeTheirBody();
    void loginFormsAreBounded_data();
    void loginFormsAreBounded();
    void emailChecksAreThrottled();
    void itemsArePacedPerAccount();
    void loginsAreRateLimited();
    void attackersDoNotLockAccountsOut();
    void hashingQueueIsBounded();
};

void TestServerLimits::slowAndIdleConnectionsDoNotStallRequests()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());

    // 100 connections that never begin TLS, 100 that send a request head one line a second.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    std::vector<std::unique_ptr<QSslSocket>> slow;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(connectPlain(server, sourceAddress(i)));
        slow.push_back(connectTls(server, client, sourceAddress(100 + i)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(connectedCount(idle), 100, 10000);
    int encrypted = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (encrypted = int(std::count_if(slow.begin(), slow.end(),
                                       [](const auto &s) { return s->isEncrypted(); }))) == 100,
        20000);
    for (auto &socket : slow)
        socket->write("GET /ping?q=slow HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    QTest::qWait(1000);
    for (auto &socket : slow)
        socket->write("X-Slow: 1\r\n");

    // A normal request is answered while all of them hold their connections.
    const ServiceClient::Reply ping = client.get(client.request(QStringLiteral("/ping?q=fast")));
    QCOMPARE(ping.status, 200);
    QCOMPARE(ping.body, QByteArray("fast"));
    QCOMPARE(connectedCount(idle), 100);
    QCOMPARE(connectedCount(slow), 100);

    // However slowly its lines come, a head that is not complete within its deadline ends
    // its connection; so does a connection that never says anything.
    int line = 2;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (auto &socket : slow) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(QByteArray("X-Slow: ") + QByteArray::number(line) + "\r\n");
            }
            ++line;
            return connectedCount(slow) == 0 && connectedCount(idle) == 0;
        }(),
        30000);
    for (auto &socket : slow)
        QVERIFY(!socket->readAll().contains("200 OK"));
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=after"))).status, 200);
}

void TestServerLimits::idleKeptAliveConnectionIsClosed()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    auto socket = connectTls(server, client, QHostAddress::LocalHost);
    QVERIFY(socket->waitForEncrypted(10000));
    socket->write("GET /ping?q=one HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket->readAll()).endsWith("one"), 10000);
    QVERIFY(answer.startsWith("HTTP/1.1 200"));
    // Kept alive, then dropped once it has stayed quiet past the keep-alive limit.
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 15000);
}

void TestServerLimits::slowRefusedBodiesHoldNoWorker()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // More uploads without a token than the server has workers, each sending its first
    // 100 KiB at once and then a byte now and then.
    std::vector<std::unique_ptr<QSslSocket>> uploads;
    for (int i = 0; i < 40; ++i)
        uploads.push_back(connectTls(server, client, sourceAddress(i)));
    for (auto &socket : uploads) {
        QVERIFY(socket->waitForEncrypted(10000));
        socket->write("PUT /upload/drive/v1/files/x HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-Length: 1000000\r\n\r\n" +
                      QByteArray(100 * 1024, 'b'));
    }
    QTest::qWait(1000);
    for (auto &socket : uploads)
        socket->write("b");

    const ServiceClient::Reply ping = client.get(client.request(QStringLiteral("/ping?q=fast")));
    QCOMPARE(ping.status, 200);
    // Each was refused on its head, without waiting for its body, and let go.
    std::vector<QByteArray> answers(uploads.size());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            int refused = 0;
            for (size_t i = 0; i < uploads.size(); ++i) {
                answers[i] += uploads[i]->readAll();
                refused += answers[i].startsWith("HTTP/1.1 401") ? 1 : 0;
            }
            return refused == 40;
        }(),
        10000);
    QTRY_COMPARE_WITH_TIMEOUT(connectedCount(uploads), 0, 10000);
}

void TestServerLimits::slowUploadsDoNotStallRequests()
{
    ServerProcess server;
    // Places enough for all of them: the caps per account and address have a test of their
    // own.
    QVERIFY2(server.start({QStringLiteral("--uploads-per-account"), QStringLiteral("100"),
                           QStringLiteral("--uploads-per-address"), QStringLiteral("100")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QString token = client.token(QStringLiteral("slow@example.org"), "slow password");
    const QString folder =
        client.initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QVERIFY(!folder.isEmpty());
    // Accepted uploads, more than there are workers, each sending 100 KiB and then a byte now
    // and then.
    std::vector<std::unique_ptr<QSslSocket>> uploads;
    for (int i = 0; i < 40; ++i)
        uploads.push_back(connectTls(server, client, sourceAddress(i)));
    for (auto &socket : uploads) {
        QVERIFY(socket->waitForEncrypted(10000));
        socket->write("POST /upload/drive/v1/files?fields=id&parent=" + folder.toLatin1() +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toLatin1() +
                      "\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=slow.bin\r\n"
                      "Content-Length: 1000000\r\n\r\n" +
                      QByteArray(100 * 1024, 's'));
    }
    QTest::qWait(1000);
    for (auto &socket : uploads)
        socket->write("s");

    // The account, a new login and the probe are all answered meanwhile.
    QCOMPARE(client.get(client.request(QStringLiteral("/drive/v1/about"), token)).status, 200);
    QCOMPARE(client.passwordGrant(QStringLiteral("slow@example.org"), "slow password").status, 200);
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=fast"))).status, 200);
    QCOMPARE(connectedCount(uploads), 40);
    for (auto &socket : uploads)
        QVERIFY(socket->readAll().isEmpty());
}

void TestServerLimits::tricklingBodiesAreCut()
{
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--min-body-rate"), QStringLiteral("1024"),
                           QStringLiteral("--body-rate-seconds"), QStringLiteral("2")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QString token = client.token(QStringLiteral("trickle@example.org"), "trickle password");
    const QString folder =
        client.initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QVERIFY(!folder.isEmpty());
    // 80 KiB at once, then a byte now and then: never silent, far below the rate.
    auto trickle = connectTls(server, client, sourceAddress(0));
    QVERIFY(trickle->waitForEncrypted(10000));
    trickle->write(uploadStart(token, folder, 1000000, 80 * 1024));
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            if (trickle->state() == QAbstractSocket::ConnectedState)
                trickle->write("u");
            return trickle->state();
        }(),
        QAbstractSocket::UnconnectedState, 8000);
    // An upload that keeps its pace arrives.
    const ServiceClient::Reply steady =
        client.postFile(token, folder, QStringLiteral("steady.bin"), QByteArray(300 * 1024, 's'));
    QCOMPARE(steady.status, 200);
}

void TestServerLimits::streamingUploadsAreCapped_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("oneAddress");

    // Three uploads held open: from one account over three addresses, or from three
    // accounts over one address; two places each.
    QTest::newRow("per account") << "--uploads-per-account" << false;
    QTest::newRow("per address") << "--uploads-per-address" << true;
}

void TestServerLimits::streamingUploadsAreCapped()
{
    QFETCH(QString, option);
    QFETCH(bool, oneAddress);

    ServerProcess server;
    QVERIFY2(server.start({option, QStringLiteral("2")}), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    QStringList tokens;
    QStringList folders;
    for (int i = 0; i < (oneAddress ? 3 : 1); ++i) {
        tokens.append(
            client.token(QStringLiteral("holder%1@example.org").arg(i), "holder password"));
        folders.append(
            client.initUpload(tokens.last(), "{\"mimeType\":\"application/vnd.zelto.folder\"}"));
        QVERIFY(!folders.last().isEmpty());
    }
    std::vector<std::unique_ptr<QSslSocket>> uploads;
    std::vector<QByteArray> answers(3);
    for (int i = 0; i < 3; ++i) {
        uploads.push_back(connectTls(server, client, sourceAddress(oneAddress ? 0 : i * 10)));
        QVERIFY(uploads.back()->waitForEncrypted(10000));
        const int account = oneAddress ? i : 0;
        uploads.back()->write(
            uploadStart(tokens.at(account), folders.at(account), 1000000, 80 * 1024));
        QTest::qWait(300);
    }
    // The third is refused at once; the first two hold their places.
    QTRY_VERIFY_WITH_TIMEOUT((answers[2] += uploads[2]->readAll()).contains("}"), 5000);
    QVERIFY2(answers[2].startsWith("HTTP/1.1 429") && answers[2].contains("too_many_requests"),
             answers[2].left(200).constData());
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(uploads[size_t(i)]->state(), QAbstractSocket::ConnectedState);
        QVERIFY(uploads[size_t(i)]->readAll().isEmpty());
    }
    // Others upload meanwhile: another account, or the same account from another address.
    const QString other = oneAddress
                              ? tokens.at(0)
                              : client.token(QStringLiteral("other@example.org"), "other password");
    const QString otherFolder =
        oneAddress ? folders.at(0)
                   : client.initUpload(other, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    const ServiceClient::Reply upload = client.postFile(
        other, otherFolder, QStringLiteral("other.bin"), QByteArray(200 * 1024, 'o'));
    QCOMPARE(upload.status, 200);
}

void TestServerLimits::largeUploadsArriveIntact()
{
    // Bodies far larger than what the server buffers per request, several at once: the
    // connection is paused and resumed many times while each streams to its file.
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QString token = client.token(QStringLiteral("large@example.org"), "large password");
    QList<QByteArray> contents;
    QList<QString> items;
    QList<QNetworkReply *> replies;
    for (int i = 0; i < 3; ++i) {
        QByteArray content(24 * 1024 * 1024 + i * 4099, Qt::Uninitialized);
        for (int j = 0; j < content.size(); ++j)
            content[j] = char((j * 7 + i * 13 + j / 4096) & 0xff);
        contents.append(content);
        items.append(client.initUpload(token));
        QVERIFY(!items.last().isEmpty());
        replies.append(
            client.startPutFile(token, items.last(), QStringLiteral("large.bin"), content));
    }
    for (int i = 0; i < 3; ++i) {
        const ServiceClient::Reply reply = client.wait(replies.at(i));
        QCOMPARE(reply.status, 200);
        const ServiceClient::Reply file =
            client.get(client.request(QStringLiteral("/d/") + items.at(i)));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body.size(), contents.at(i).size());
        QVERIFY(file.body == contents.at(i));
    }
}

void TestServerLimits::headerFloodIsRefused()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const qint64 before = server.residentBytes();
    QVERIFY(before > 0);

    // 20 connections, each sending header lines without end (up to 8 MiB each).
    std::vector<std::unique_ptr<QSslSocket>> flooders;
    std::vector<QByteArray> answers(20);
    std::vector<qint64> sent(20, 0);
    for (int i = 0; i < 20; ++i)
        flooders.push_back(connectTls(server, client, sourceAddress(i * 10)));
    for (auto &socket : flooders)
        QVERIFY(socket->waitForEncrypted(10000));
    const QByteArray block = [] {
        QByteArray lines;
        for (int i = 0; i < 1000; ++i)
            lines += "X-Flood-" + QByteArray::number(i) + ": " + QByteArray(50, 'f') + "\r\n";
        return lines;
    }();
    for (auto &socket : flooders)
        socket->write("GET /ping?q=flood HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (size_t i = 0; i < flooders.size(); ++i) {
                QSslSocket &socket = *flooders[i];
                answers[i] += socket.readAll();
                if (socket.state() == QAbstractSocket::ConnectedState && sent[i] < 8 << 20 &&
                    socket.bytesToWrite() < 256 * 1024) {
                    socket.write(block);
                    sent[i] += block.size();
                }
            }
            return connectedCount(flooders) == 0;
        }(),
        60000);
    for (size_t i = 0; i < flooders.size(); ++i) {
        answers[i] += flooders[i]->readAll();
        // Refused with 431, or simply cut off; never answered.
        QVERIFY2(answers[i].isEmpty() || answers[i].startsWith("HTTP/1.1 431"),
                 answers[i].left(100).constData());
        QVERIFY(sent[i] < 8 << 20);
    }
    const qint64 after = server.residentBytes();
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's shadow memory and quarantine come on top of what the server holds.
    constexpr qint64 limit = 400 * 1024 * 1024;
#else
    constexpr qint64 limit = 100 * 1024 * 1024;
#endif
    QVERIFY2(after < limit, qPrintable(QString::number(after)));
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=after"))).status, 200);
}

void TestServerLimits::headLimits_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<int>("status");

    QTest::newRow("100 lines") << 100 << 20 << 200;
    QTest::newRow("101 lines") << 101 << 20 << 431;
    QTest::newRow("59 KiB in 11 lines") << 11 << 6000 << 200;
    QTest::newRow("75 KiB in 12 lines") << 12 << 7000 << 431;
    QTest::newRow("70 KiB in one line") << 2 << 70000 << 431;
}

void TestServerLimits::headLimits()
{
    QFETCH(int, lines);
    QFETCH(int, lineBytes);
    QFETCH(int, status);

    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // The Host line counts as one.
    QByteArray request = "GET /ping?q=head HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 1; i < lines; ++i)
        request += "X-Line-" + QByteArray::number(i) + ": " + QByteArray(lineBytes, 'x') + "\r\n";
    const QByteArray answer = client.raw(request + "\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)),
             answer.left(100).constData());
    // A refused head ends its connection; the server goes on.
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=after"))).status, 200);
}

void TestServerLimits::longTargetsAreRefused_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("status");

    // Paths of every route with captures, past the length that once overflowed the stack of
    // the route matcher, and just under the target limit, where they are routed as usual.
    for (const char *prefix : {"/s/", "/d/", "/d/x/", "/drive/v1/files/", "/login/x/y/"}) {
        QTest::addRow("%s 28000", prefix) << QString::fromLatin1(prefix) << 28000 << 414;
        QTest::addRow("%s 8000", prefix) << QString::fromLatin1(prefix) << 8000
                                         << (QByteArray(prefix) == "/drive/v1/files/" ? 401
                                             : QByteArray(prefix) == "/login/x/y/"    ? 403
                                                                                      : 404);
    }
    QTest::newRow("query 9000") << QStringLiteral("/ping?q=") << 9000 << 414;
}

void TestServerLimits::longTargetsAreRefused()
{
    QFETCH(QString, prefix);
    QFETCH(int, length);
    QFETCH(int, status);

    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QByteArray answer = client.raw("GET " + prefix.toLatin1() + QByteArray(length, 'a') +
                                         " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)),
             answer.left(100).constData());
    QVERIFY(server.isRunning());
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=after"))).status, 200);
}

void TestServerLimits::refusedRequestsDoNotFloodTheLog()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const int before = server.log().size();
    // 300 requests for long missing paths as fast as one client sends them.
    const QString path = QStringLiteral("/s/") + QString(6000, QLatin1Char('p'));
    QList<QNetworkReply *> replies;
    QNetworkAccessManager manager;
    for (int i = 0; i < 300; ++i)
        replies.append(manager.get(client.request(path + QString::number(i))));
    for (QNetworkReply *reply : replies)
        QCOMPARE(client.wait(reply).status, 404);
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=logged"))).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(server.log().contains("GET /ping"), 5000);
    const QByteArray log = server.log().mid(before);
    // Each line holds a bounded prefix of its path, and most of the flood is only counted.
    for (const QByteArray &line : log.split('\n'))
        QVERIFY2(line.size() < 400, line.left(100).constData());
    QVERIFY2(log.count("GET /s/ppp") < 150, qPrintable(QString::number(log.count("GET /s/ppp"))));
    QVERIFY(log.contains("refused requests not logged"));
    QVERIFY(log.contains("... (6004 bytes)"));
}

void TestServerLimits::connectionsPerAddressAreCapped()
{
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--max-connections-per-address"), QStringLiteral("5")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(connectPlain(server, sourceAddress(0)));
    QTRY_COMPARE_WITH_TIMEOUT(connectedCount(held), 5, 10000);
    QTest::qWait(200);
    // The sixth from that address is closed at once; other addresses are not affected.
    auto extra = connectPlain(server, sourceAddress(0));
    QTRY_COMPARE_WITH_TIMEOUT(extra->state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(connectedCount(held), 5);
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=other"))).status, 200);
}

void TestServerLimits::tokenRequestsAreBoundedBeforeTheirBody()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // Only the heads are sent: each answer must come before any of the body.
    const QByteArray large =
        client.raw(loginHead(200 << 20, ServiceClient::basicAuthorization()), 5000);
    QVERIFY2(large.startsWith("HTTP/1.1 413") && large.contains("request_too_large"),
             large.left(200).constData());
    const QByteArray wrongClient =
        client.raw(loginHead(-1, ServiceClient::basicAuthorization("1_win", "wrong")) +
                       "10\r\n--b\r\nContent-Dispo\r\n",
                   5000);
    QVERIFY2(wrongClient.startsWith("HTTP/1.1 401") && wrongClient.contains("invalid_client"),
             wrongClient.left(200).constData());
    const QByteArray noClient = client.raw(loginHead(40000, "Bearer x"), 5000);
    QVERIFY2(noClient.startsWith("HTTP/1.1 401"), noClient.left(200).constData());
    // A chunked login from the client is read as before.
    const QByteArray body = loginBody("chunked@example.org", "pw-chunked");
    const QByteArray chunked =
        client.raw(loginHead(-1, ServiceClient::basicAuthorization()) +
                   QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
    QVERIFY2(chunked.startsWith("HTTP/1.1 200") && chunked.contains("access_token"),
             chunked.left(200).constData());
}

void TestServerLimits::loginFormsAreBounded_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("status");

    const auto parts = [](int count, int nameBytes) {
        QByteArray extra;
        for (int i = 0; i < count; ++i)
            extra += "--b\r\nContent-Disposition: form-data; name=\"" + QByteArray::number(i) +
                     QByteArray(nameBytes, 'n') + "\"\r\n\r\n\r\n";
        return extra;
    };
    QTest::newRow("a few more parts") << parts(8, 8) << 200;
    QTest::newRow("many empty parts") << parts(600, 1) << 413;
    QTest::newRow("a long name") << parts(1, 1000) << 413;
}

void TestServerLimits::loginFormsAreBounded()
{
    QFETCH(QByteArray, extra);
    QFETCH(int, status);

    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // A valid login with parts after it that the server has no use for: it keeps no more
    // than a bounded number of them, and of bounded names.
    const QByteArray body = loginBody("bounded@example.org", "pw-bounded", extra);
    QVERIFY(body.size() < 64 * 1024);
    const QByteArray answer =
        client.raw(loginHead(body.size(), ServiceClient::basicAuthorization()) + body);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)),
             answer.left(200).constData());
}

void TestServerLimits::emailChecksAreThrottled()
{
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--check-rate"), QStringLiteral("5")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const auto check = [&](int i) {
        return client.get(
            client.request(QStringLiteral("/join/email/check.xml?email=u%1@example.org").arg(i)));
    };
    for (int i = 0; i < 5; ++i)
        QCOMPARE(check(i).status, 200);
    const ServiceClient::Reply refused = check(5);
    QCOMPARE(refused.status, 429);
    QVERIFY(refused.body.contains("too_many_requests"));
    QVERIFY(refused.header("Retry-After").toInt() >= 1);
    // Another address asks on.
    auto other = connectTls(server, client, sourceAddress(0));
    QVERIFY(other->waitForEncrypted(10000));
    other->write(
        "GET /join/email/check.xml?email=u6@example.org HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += other->readAll()).contains("</response>"), 10000);
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
}

void TestServerLimits::itemsArePacedPerAccount()
{
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--items-per-minute"), QStringLiteral("5")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QString token = client.token(QStringLiteral("items@example.org"), "items password");
    const QString other = client.token(QStringLiteral("other.items@example.org"), "other password");
    QVERIFY(!token.isEmpty() && !other.isEmpty());
    for (int i = 0; i < 5; ++i)
        QVERIFY(!client.initUpload(token).isEmpty());
    QNetworkRequest init = client.request(QStringLiteral("/drive/v1/files?fields=id"), token);
    init.setRawHeader("Content-Type", "application/json");
    const ServiceClient::Reply refused = client.post(init, QByteArray());
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("too_many_requests"));
    QVERIFY(refused.header("Retry-After").toInt() >= 1);
    // Other accounts create theirs meanwhile.
    QVERIFY(!client.initUpload(other).isEmpty());
}

void TestServerLimits::silentConnectionsGoFirstWhenCrowded_data()
{
    QTest::addColumn<int>("maxConnections");
    QTest::addColumn<bool>("closedEarly");

    // 15 silent connections: over half of 20, under half of 40.
    QTest::newRow("crowded") << 20 << true;
    QTest::newRow("room left") << 40 << false;
}

void TestServerLimits::silentConnectionsGoFirstWhenCrowded()
{
    QFETCH(int, maxConnections);
    QFETCH(bool, closedEarly);

    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--max-connections"), QString::number(maxConnections),
                           QStringLiteral("--handshake-seconds"), QStringLiteral("1")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // Connections that never begin their TLS handshake.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 15; ++i)
        silent.push_back(connectPlain(server, sourceAddress(i)));
    QTRY_COMPARE_WITH_TIMEOUT(connectedCount(silent), 15, 10000);
    if (closedEarly) {
        // Well before the 10 s every request head has, silent connections go until no more
        // than half the places are held. Those accepted a little later than the rest may
        // stay once the crowd has thinned (it does under load), so only the crowd is checked.
        QTRY_VERIFY_WITH_TIMEOUT(connectedCount(silent) * 2 <= maxConnections, 4000);
    } else {
        QTest::qWait(2500);
        QCOMPARE(connectedCount(silent), 15);
    }
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=newcomer"))).status, 200);
}

void TestServerLimits::loginsAreRateLimited()
{
    ServerProcess server;
    // Four attempts at once from one address, two failures for one account.
    QVERIFY2(server.start({QStringLiteral("--login-rate"), QStringLiteral("4")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    QCOMPARE(client.passwordGrant(QStringLiteral("rate@example.org"), "right password").status,
             200);
    QCOMPARE(client.passwordGrant(QStringLiteral("rate@example.org"), "wrong").status, 400);
    QCOMPARE(client.passwordGrant(QStringLiteral("rate@example.org"), "wrong").status, 400);
    // The account's failures are spent, and this address has failed: even the right
    // password waits now.
    const ServiceClient::Reply account =
        client.passwordGrant(QStringLiteral("rate@example.org"), "right password");
    QCOMPARE(account.status, 429);
    QCOMPARE(account.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("too_many_requests"));
    QVERIFY(account.header("Retry-After").toInt() >= 1);
    QVERIFY(!account.json().contains(QStringLiteral("access_token")));

    // The address has spent its attempts, for any account.
    const ServiceClient::Reply address =
        client.passwordGrant(QStringLiteral("third@example.org"), "pw");
    QCOMPARE(address.status, 429);
    QVERIFY(address.header("Retry-After").toInt() >= 1);
    // Nothing was registered by the refused attempt.
    QCOMPARE(
        client.get(client.request(QStringLiteral("/join/email/check.xml?email=third@example.org")))
            .body.contains("unknown"),
        true);
    // The rest of the service goes on.
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=still"))).status, 200);
}

void TestServerLimits::attackersDoNotLockAccountsOut()
{
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--login-rate"), QStringLiteral("4")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // One login from an address of its own; the status of the reply.
    const auto login = [&](int from, const QByteArray &email, const QByteArray &password) {
        auto socket = connectTls(server, client, sourceAddress(from * 10));
        if (!socket->waitForEncrypted(10000))
            return 0;
        const QByteArray body = loginBody(email, password);
        socket->write(loginHead(body.size(), ServiceClient::basicAuthorization()) + body);
        QByteArray answer;
        QDeadlineTimer deadline(20000);
        while (!answer.contains("}") && !deadline.hasExpired() &&
               socket->state() == QAbstractSocket::ConnectedState) {
            socket->waitForReadyRead(int(deadline.remainingTime()));
            answer += socket->readAll();
        }
        return answer.mid(9, 3).toInt();
    };
    const int owner = 0, attacker = 1, fresh = 2, other = 3;
    QCOMPARE(login(owner, "victim@example.org", "right password"), 200);
    QCOMPARE(login(owner, "second@example.org", "right password"), 200);

    // Wrong passwords until the attacker's address is over its rate: the account's failures
    // are spent, and the attacker waits.
    QCOMPARE(login(attacker, "victim@example.org", "wrong"), 400);
    QCOMPARE(login(attacker, "victim@example.org", "wrong"), 400);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(login(attacker, "victim@example.org", "wrong"), 429);
    // Attempts the address was refused for cost the other account nothing.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(login(attacker, "second@example.org", "wrong"), 429);
    QCOMPARE(login(owner, "second@example.org", "right password"), 200);

    // The owner of the attacked account, from an address in good standing, gets in.
    QCOMPARE(login(fresh, "victim@example.org", "right password"), 200);
    // An address that fails on an attacked account waits before its next try.
    QCOMPARE(login(other, "victim@example.org", "typo"), 400);
    QCOMPARE(login(other, "victim@example.org", "right password"), 429);
}

void TestServerLimits::hashingQueueIsBounded()
{
    ServerProcess server;
    // One hash at a time, four waiting; no rate limit in the way.
    QVERIFY2(server.start({QStringLiteral("--login-rate"), QStringLiteral("1000"),
                           QStringLiteral("--hashing-threads"), QStringLiteral("1")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    std::vector<std::unique_ptr<QSslSocket>> logins;
    for (int i = 0; i < 20; ++i)
        logins.push_back(connectTls(server, client, sourceAddress(i * 10)));
    for (auto &socket : logins)
        QVERIFY(socket->waitForEncrypted(10000));
    for (int i = 0; i < 20; ++i) {
        QByteArray body;
        const QList<QPair<QByteArray, QByteArray>> fields = {
            {"grant_type", "password"},
            {"username", "queue" + QByteArray::number(i) + "@example.org"},
            {"password", "pw-queued"}};
        for (const auto &field : fields)
            body += "--b\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" +
                    field.second + "\r\n";
        body += "--b--\r\n";
        logins[size_t(i)]->write("POST /oauth2/token HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Authorization: " +
                                 ServiceClient::basicAuthorization() +
                                 "\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                 "Content-Length: " +
                                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    std::vector<QByteArray> answers(20);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            int complete = 0;
            for (size_t i = 0; i < logins.size(); ++i) {
                answers[i] += logins[i]->readAll();
                complete += answers[i].contains("}") ? 1 : 0;
            }
            return complete == 20;
        }(),
        60000);
    int accepted = 0;
    int refused = 0;
    for (const QByteArray &answer : answers) {
        if (answer.startsWith("HTTP/1.1 200"))
            ++accepted;
        else if (answer.startsWith("HTTP/1.1 429") && answer.contains("too_many_requests"))
            ++refused;
        else
            QFAIL(answer.left(200).constData());
    }
    // Those that found the queue full were told so at once instead of piling up.
    QVERIFY2(accepted >= 1 && accepted <= 5, qPrintable(QString::number(accepted)));
    QCOMPARE(refused, 20 - accepted);
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_serverlimits.moc"
