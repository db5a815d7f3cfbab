// The service as a team runs it: three zelto-server instances on one PostgreSQL database and
// one storage folder behind nginx (scripts/cluster). Whatever one instance stored, another
// serves; limits hold across instances; a killed instance loses nothing that was confirmed
// and serves nothing half-stored; a single SQLite server moves onto PostgreSQL whole.

#include "clusterprocess.h"
#include "serverprocess.h"
#include "serviceclient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {
const int instanceCount = 3;
const qint64 quota = 100000;
const int racerSize = 9000;
const int checksPerMinute = 6;

QByteArray bytes(int size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(seed + i % 13);
    return data;
}

QString quotaUsed(ServiceClient &client, const QString &token)
{
    return client.get(client.request(QStringLiteral("/drive/v1/about"), token))
        .json()
        .value(QStringLiteral("quotaBytesUsed"))
        .toString();
}

// The web history of the account of `token` as a browser opens it: the one-time code handed
// out by `issuer`, redeemed at `redeemer`, the page (with the session cookie) from `viewer`.
// Empty when any step fails.
QByteArray historyPage(ServiceClient &issuer, ServiceClient &redeemer, ServiceClient &viewer,
                       const QString &token)
{
    const QString code =
        issuer.post(issuer.request(QStringLiteral("/drive/v1/history_code"), token), QByteArray())
            .json()
            .value(QStringLiteral("code"))
            .toString();
    const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString check = QString::fromLatin1(
        QCryptographicHash::hash((code + time).toUtf8(), QCryptographicHash::Md5).toHex());
    const ServiceClient::Reply login =
        redeemer.get(redeemer.request(QStringLiteral("/login/%1/%2/%3").arg(code, check, time)));
    if (code.isEmpty() || login.status != 303)
        return QByteArray();
    QNetworkRequest page = viewer.request(QStringLiteral("/history"));
    page.setRawHeader("Cookie", login.header("Set-Cookie").split(';').first());
    const ServiceClient::Reply reply = viewer.get(page);
    return reply.status == 200 ? reply.body : QByteArray();
}

// A session of the test's own on the cluster's database, as the instances' role.
using Session = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Session session(const ClusterProcess &cluster)
{
    qputenv("PGPASSFILE", cluster.passwordFile().toLocal8Bit());
    return Session(PQconnectdb(cluster.databaseUrl().toUtf8().constData()), &PQfinish);
}

// The first value of the first row of `sql` (with `parameter` as $1); "" on failure.
QByteArray query(PGconn *connection, const char *sql, const QByteArray &parameter = QByteArray())
{
    const char *values[] = {parameter.constData()};
    // Without a parameter, several statements may go at once (the last one answers).
    PGresult *result = parameter.isNull()
                           ? PQexec(connection, sql)
                           : PQexecParams(connection, sql, 1, nullptr, values, nullptr, nullptr, 0);
    const QByteArray value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                                 ? QByteArray(PQgetvalue(result, 0, 0))
                                 : QByteArray();
    PQclear(result);
    return value;
}

// How each instance names its database sessions.
QByteArray sessionName(const ClusterProcess &cluster, int instance)
{
    return "zelto-server " + QByteArray::number(cluster.instancePid(instance));
}

// Files in the storage folder (no partial copies, no strays).
QStringList storedFiles(const QString &storage)
{
    return QDir(storage + QStringLiteral("/files"))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class TestCluster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void accountsWorkOnEveryInstance();
    void uploadsAreServedByEveryInstance();
    void quotaHoldsAcrossInstances();
    void ratesHoldAcrossInstances();
    void sqliteDataMovesToPostgresql();
    void requestsOfOneInstanceRunSideBySide();
    void connectionsEndedByTheDatabaseAreReplaced();
    // Last: they kill instances.
    void killedInstanceMidUpload();
    void uploadsThroughBalancerSurviveAKill();

private:
    ServiceClient &client(int instance) { return *m_clients[instance - 1]; }
    // The status of `request` sent through the balancer from `localAddress` (a loopback one).
    int statusFrom(const QString &localAddress, const QByteArray &request);

    ClusterProcess m_cluster;
    std::unique_ptr<ServiceClient> m_balancer;
    std::vector<std::unique_ptr<ServiceClient>> m_clients;
};

void TestCluster::initTestCase()
{
    // Every client comes from 127.0.0.1: the per-address limits are raised so that the racers
    // below meet the quota, not the rate limits.
    QVERIFY2(m_cluster.start(instanceCount,
                             {QStringLiteral("--quota"), QString::number(quota),
                              QStringLiteral("--uploads-per-address"), QStringLiteral("100"),
                              QStringLiteral("--uploads-per-account"), QStringLiteral("100"),
                              QStringLiteral("--items-per-minute"), QStringLiteral("1000"),
                              QStringLiteral("--login-rate"), QStringLiteral("1000"),
                              QStringLiteral("--check-rate"), QString::number(checksPerMinute)}),
             qPrintable(m_cluster.errorString()));
    QCOMPARE(m_cluster.address().host(), QStringLiteral("127.0.0.1"));
    QVERIFY(QFile::exists(m_cluster.caFile()));
    m_balancer = std::make_unique<ServiceClient>(m_cluster.address(), m_cluster.caFile());
    for (int n = 1; n <= instanceCount; ++n)
        m_clients.push_back(
            std::make_unique<ServiceClient>(m_cluster.instance(n), m_cluster.caFile()));
}

void TestCluster::cleanupTestCase()
{
    m_balancer.reset();
    m_clients.clear();
    m_cluster.stop();
}

void TestCluster::accountsWorkOnEveryInstance()
{
    const QString email = QStringLiteral("Ada.Cluster@example.org");
    const QString token = client(1).token(email, "ada password");
    QVERIFY2(!token.isEmpty(), m_cluster.logs().constData());

    // The login of another instance knows the account (e-mail without regard to case), and
    // refuses a wrong password.
    const ServiceClient::Reply login =
        client(2).passwordGrant(QStringLiteral("ada.cluster@EXAMPLE.org"), "ada password");
    QCOMPARE(login.status, 200);
    QVERIFY(!login.json().value(QStringLiteral("access_token")).toString().isEmpty());
    QVERIFY(client(3).passwordGrant(email, "wrong password").status >= 400);

    // A token handed out by one instance is good on each of them and through the balancer.
    for (int n = 1; n <= instanceCount; ++n)
        QCOMPARE(client(n).get(client(n).request(QStringLiteral("/drive/v1/about"), token)).status,
                 200);
    QCOMPARE(m_balancer->get(m_balancer->request(QStringLiteral("/drive/v1/about"), token)).status,
             200);

    // A one-time history code from instance 1 opens the history at instance 2 once; the
    // session it gives is good on instance 3.
    const QString item = client(1).initUpload(token);
    QCOMPARE(client(1).putFile(token, item, QStringLiteral("ada-shot.png"), "png").status, 200);
    QVERIFY(historyPage(client(1), client(2), client(3), token).contains("ada-shot.png"));
    const QString code =
        client(1)
            .post(client(1).request(QStringLiteral("/drive/v1/history_code"), token), QByteArray())
            .json()
            .value(QStringLiteral("code"))
            .toString();
    const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString path =
        QStringLiteral("/login/%1/%2/%3")
            .arg(code,
                 QString::fromLatin1(
                     QCryptographicHash::hash((code + time).toUtf8(), QCryptographicHash::Md5)
                         .toHex()),
                 time);
    QCOMPARE(client(2).get(client(2).request(path)).status, 303);
    QVERIFY(client(3).get(client(3).request(path)).status != 303);
}

void TestCluster::uploadsAreServedByEveryInstance()
{
    const QString token = client(1).token(QStringLiteral("bo.cluster@example.org"), "bo password");
    const QByteArray content = bytes(20000, 'u');
    const QString item = client(1).initUpload(token);
    QVERIFY(!item.isEmpty());
    QCOMPARE(client(1).putFile(token, item, QStringLiteral("shot.png"), content).status, 200);

    for (int n = 2; n <= instanceCount; ++n) {
        const ServiceClient::Reply direct =
            client(n).get(client(n).request(QStringLiteral("/d/") + item));
        QCOMPARE(direct.status, 200);
        QCOMPARE(direct.body, content);
    }
    // Through the balancer, whichever instance answers, links point at the balancer.
    const ServiceClient::Reply page =
        m_balancer->get(m_balancer->request(QStringLiteral("/s/") + item));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains(m_cluster.address().toString().toUtf8()));

    // A folder filled through two instances holds both files.
    const QString folder =
        client(2).initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QCOMPARE(client(2).postFile(token, folder, QStringLiteral("a.txt"), "first").status, 200);
    QCOMPARE(client(3).postFile(token, folder, QStringLiteral("b.txt"), "second").status, 200);
    QVERIFY(
        client(1).get(client(1).request(QStringLiteral("/s/") + folder)).body.contains("2 files"));
    QCOMPARE(quotaUsed(client(3), token), QString::number(content.size() + 11));
}

void TestCluster::quotaHoldsAcrossInstances()
{
    // Twenty uploads of one account race through three instances for a quota that takes
    // eleven of them: exactly eleven are stored, whatever instance each one reached.
    const QString token = client(1).token(QStringLiteral("cy.cluster@example.org"), "cy password");
    const int racers = 20;
    const int fitting = int(quota / racerSize);
    QStringList items;
    for (int i = 0; i < racers; ++i)
        items.append(client(1 + i % instanceCount).initUpload(token));
    QVERIFY(!items.contains(QString()));

    QList<QNetworkReply *> started;
    for (int i = 0; i < racers; ++i)
        started.append(client(1 + i % instanceCount)
                           .startPutFile(token, items[i], QStringLiteral("race.png"),
                                         bytes(racerSize, char('a' + i))));
    QList<int> statuses;
    for (int i = 0; i < racers; ++i)
        statuses.append(client(1 + i % instanceCount).wait(started[i]).status);
    std::sort(statuses.begin(), statuses.end());
    QList<int> expected;
    for (int i = 0; i < racers; ++i)
        expected.append(i < fitting ? 200 : 413);
    QCOMPARE(statuses, expected);
    QCOMPARE(quotaUsed(client(2), token), QString::number(qint64(fitting) * racerSize));

    // Each stored item is served whole by another instance than the one it reached.
    int served = 0;
    for (int i = 0; i < racers; ++i) {
        ServiceClient &other = client(1 + (i + 1) % instanceCount);
        const ServiceClient::Reply reply =
            other.get(other.request(QStringLiteral("/d/") + items[i]));
        if (reply.status == 200) {
            QCOMPARE(reply.body, bytes(racerSize, char('a' + i)));
            ++served;
        } else {
            QCOMPARE(reply.status, 404);
        }
    }
    QCOMPARE(served, fitting);
}

void TestCluster::ratesHoldAcrossInstances()
{
    // One address asks every instance in turn whether e-mails have accounts: it gets its
    // rate once in all, not once per instance.
    const QString path = QStringLiteral("/join/email/check.xml?email=nobody%1@example.org");
    for (int i = 0; i < checksPerMinute; ++i) {
        ServiceClient &next = client(1 + i % instanceCount);
        QVERIFY(next.get(next.request(path.arg(i))).status != 429);
    }
    for (int n = 1; n <= instanceCount; ++n) {
        const ServiceClient::Reply refused = client(n).get(client(n).request(path.arg(n)));
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.header("Retry-After").toInt() >= 1);
    }

    // Through the balancer, the instances see each client's own address: another address
    // still has its rate, and a forwarded-for header a client forges changes nothing.
    const QByteArray check =
        "GET " + path.arg(99).toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    QCOMPARE(statusFrom(QStringLiteral("127.0.0.2"), check + "\r\n"), 200);
    QCOMPARE(statusFrom(QStringLiteral("127.0.0.1"), check + "X-Forwarded-For: 127.0.0.3\r\n\r\n"),
             429);
}

int TestCluster::statusFrom(const QString &localAddress, const QByteArray &request)
{
    QSslSocket socket;
    socket.setSslConfiguration(m_balancer->sslConfiguration());
    socket.setPeerVerifyName(QStringLiteral("127.0.0.1"));
    if (!socket.bind(QHostAddress(localAddress)))
        return -1;
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_cluster.address().port()));
    if (!socket.waitForEncrypted(10000))
        return -2;
    socket.write(request);
    QByteArray reply;
    while (!reply.contains("\r\n") && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    const QList<QByteArray> words = reply.split(' ');
    return words.size() > 1 ? words[1].toInt() : 0;
}

void TestCluster::sqliteDataMovesToPostgresql()
{
    // A single server with its SQLite file: accounts, a token, uploads and a folder.
    ServerProcess single;
    QVERIFY2(single.start(), qPrintable(single.errorString()));
    ServiceClient old(single.baseUrl(), single.caFile());
    const QString ann = old.token(QStringLiteral("ann.single@example.org"), "ann password");
    const QString ben = old.token(QStringLiteral("ben.single@example.org"), "ben password");
    QVERIFY(!ann.isEmpty() && !ben.isEmpty());
    QStringList items;
    for (int i = 0; i < 3; ++i) {
        items.append(old.initUpload(i == 2 ? ben : ann));
        QCOMPARE(old.putFile(i == 2 ? ben : ann, items.last(), QStringLiteral("f%1.png").arg(i),
                             bytes(1000 + i, char('m' + i)))
                     .status,
                 200);
    }
    const QString folder = old.initUpload(ann, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QCOMPARE(old.postFile(ann, folder, QStringLiteral("one.txt"), "one").status, 200);
    QCOMPARE(old.postFile(ann, folder, QStringLiteral("two.txt"), "two!").status, 200);
    const QString annUsage = quotaUsed(old, ann);
    const QByteArray annHistory = historyPage(old, old, old, ann);
    QVERIFY2(annHistory.contains("f0.png") && annHistory.contains("2 files"),
             annHistory.constData());
    old.closeConnections();
    QCOMPARE(single.stop(), 0);

    const QString url = m_cluster.createDatabase(QStringLiteral("imported"));
    QVERIFY2(!url.isEmpty(), qPrintable(m_cluster.errorString()));
    qputenv("PGPASSFILE", m_cluster.passwordFile().toLocal8Bit());
    QTemporaryDir target;
    const QString storage = target.filePath(QStringLiteral("storage"));
    const QStringList postgres{QStringLiteral("--database"),     QStringLiteral("postgresql"),
                               QStringLiteral("--database-url"), url,
                               QStringLiteral("--storage"),      storage};
    QProcess migrate;
    migrate.start(ServerProcess::binary(),
                  QStringList{QStringLiteral("--data"), target.filePath(QStringLiteral("data")),
                              QStringLiteral("--migrate-from"), single.dataDir()} +
                      postgres);
    QVERIFY(migrate.waitForFinished(60000));
    const QByteArray migrateLog = migrate.readAllStandardError();
    QVERIFY2(migrate.exitCode() == 0, migrateLog.constData());
    QVERIFY2(migrateLog.contains("2 accounts"), migrateLog.constData());

    // A second import into the same database is refused: it would mix two services.
    QProcess again;
    again.start(ServerProcess::binary(),
                QStringList{QStringLiteral("--data"), target.filePath(QStringLiteral("data")),
                            QStringLiteral("--migrate-from"), single.dataDir()} +
                    postgres);
    QVERIFY(again.waitForFinished(60000));
    QVERIFY(again.exitCode() != 0);

    ServerProcess moved;
    QVERIFY2(moved.start(postgres), qPrintable(moved.errorString()));
    ServiceClient now(moved.baseUrl(), moved.caFile());
    // The old token, the old passwords, every link and the listing in the same order.
    QCOMPARE(quotaUsed(now, ann), annUsage);
    QCOMPARE(historyPage(now, now, now, ann).replace(moved.baseUrl().toString().toUtf8(), "BASE"),
             QByteArray(annHistory).replace(single.baseUrl().toString().toUtf8(), "BASE"));
    QCOMPARE(now.passwordGrant(QStringLiteral("BEN.single@example.org"), "ben password").status,
             200);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(now.get(now.request(QStringLiteral("/d/") + items[i])).body,
                 bytes(1000 + i, char('m' + i)));
    QVERIFY(now.get(now.request(QStringLiteral("/s/") + folder)).body.contains("2 files"));
    QCOMPARE(storedFiles(storage).size(), 5);
    // New accounts and uploads continue after the copied ids.
    const QString cid = now.token(QStringLiteral("cid.after@example.org"), "cid password");
    const QString next = now.initUpload(cid);
    QCOMPARE(now.putFile(cid, next, QStringLiteral("n.png"), "new").status, 200);
    now.closeConnections();
    QCOMPARE(moved.stop(), 0);
}

void TestCluster::requestsOfOneInstanceRunSideBySide()
{
    // Someone holds the row of account A: A's upload through instance 1 waits for it in its
    // commit. Meanwhile instance 1 still answers B's requests, reads and writes alike.
    const QString a = client(1).token(QStringLiteral("lock.a@example.org"), "a password");
    const QString b = client(1).token(QStringLiteral("lock.b@example.org"), "b password");
    const QString itemA = client(1).initUpload(a);
    const QString itemB = client(1).initUpload(b);
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !itemA.isEmpty() && !itemB.isEmpty());
    const Session holder = session(m_cluster);
    const Session observer = session(m_cluster);
    QCOMPARE(PQstatus(holder.get()), CONNECTION_OK);
    QCOMPARE(query(holder.get(), "BEGIN; SELECT 1"), QByteArray("1"));
    QCOMPARE(query(holder.get(), "SELECT id FROM accounts WHERE email = $1 FOR UPDATE",
                   "lock.a@example.org")
                 .isEmpty(),
             false);

    QNetworkReply *blocked =
        client(1).startPutFile(a, itemA, QStringLiteral("a.png"), bytes(3000, 'a'));
    const char *waiting = "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = $1 "
                          "AND wait_event_type = 'Lock'";
    QTRY_COMPARE_WITH_TIMEOUT(query(observer.get(), waiting, sessionName(m_cluster, 1)),
                              QByteArray("1"), 20000);

    // Were B's requests queued behind A's, they would end by this time-out, not with 200.
    ServiceClient other(m_cluster.instance(1), m_cluster.caFile());
    QNetworkRequest about = other.request(QStringLiteral("/drive/v1/about"), b);
    about.setTransferTimeout(20000);
    QCOMPARE(other.get(about).status, 200);
    QCOMPARE(other.putFile(b, itemB, QStringLiteral("b.png"), bytes(2000, 'b')).status, 200);
    QCOMPARE(quotaUsed(other, b), QStringLiteral("2000"));
    QVERIFY(!blocked->isFinished());
    QCOMPARE(query(observer.get(), waiting, sessionName(m_cluster, 1)), QByteArray("1"));

    PQclear(PQexec(holder.get(), "COMMIT"));
    QCOMPARE(client(1).wait(blocked).status, 200);
    QCOMPARE(client(2).get(client(2).request(QStringLiteral("/d/") + itemA)).body,
             bytes(3000, 'a'));
}

void TestCluster::connectionsEndedByTheDatabaseAreReplaced()
{
    // The database ends every session of instance 1 while they sit idle (an administrator,
    // a failover): the next requests find new ones, and none fails.
    const QString token = client(1).token(QStringLiteral("ended@example.org"), "ended password");
    QVERIFY(!token.isEmpty());
    QCOMPARE(quotaUsed(client(1), token), QStringLiteral("0"));
    const Session admin = session(m_cluster);
    const QByteArray name = sessionName(m_cluster, 1);
    const char *sessions = "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = $1";
    QVERIFY(query(admin.get(), sessions, name).toInt() >= 1);
    const QByteArray before = query(admin.get(),
                                    "SELECT string_agg(pid::text, ',') FROM pg_stat_activity "
                                    "WHERE application_name = $1",
                                    name);
    QVERIFY(query(admin.get(),
                  "SELECT bool_and(pg_terminate_backend(pid)) FROM pg_stat_activity "
                  "WHERE application_name = $1",
                  name) == "t");
    QTRY_COMPARE_WITH_TIMEOUT(query(admin.get(), sessions, name), QByteArray("0"), 20000);

    for (int i = 0; i < 4; ++i) {
        const ServiceClient::Reply about =
            client(1).get(client(1).request(QStringLiteral("/drive/v1/about"), token));
        QVERIFY2(about.status == 200, about.body + m_cluster.logs());
    }
    const QString item = client(1).initUpload(token);
    QCOMPARE(client(1).putFile(token, item, QStringLiteral("after.png"), "after").status, 200);
    QCOMPARE(client(2).get(client(2).request(QStringLiteral("/d/") + item)).body,
             QByteArray("after"));
    const QByteArray after = query(admin.get(),
                                   "SELECT string_agg(pid::text, ',') FROM pg_stat_activity "
                                   "WHERE application_name = $1",
                                   name);
    QVERIFY(!after.isEmpty());
    for (const QByteArray &pid : before.split(','))
        QVERIFY(!after.split(',').contains(pid));
    QVERIFY(m_cluster.logs().contains("closed by the server"));
}

void TestCluster::killedInstanceMidUpload()
{
    const QString token =
        client(1).token(QStringLiteral("dee.cluster@example.org"), "dee password");
    QVERIFY(!token.isEmpty());
    const QString item = client(1).initUpload(token);
    const QByteArray content = bytes(80000, 'k');
    const QStringList before = storedFiles(m_cluster.storageDir());

    // Half of the body reaches instance 1, which then dies.
    QSslSocket socket;
    socket.setSslConfiguration(client(1).sslConfiguration());
    socket.setPeerVerifyName(QStringLiteral("127.0.0.1"));
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"),
                                  quint16(m_cluster.instance(1).port()));
    QVERIFY(socket.waitForEncrypted(10000));
    socket.write(
        "PUT /upload/drive/v1/files/" + item.toLatin1() +
        "?fields=id HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toLatin1() +
        "\r\nContent-Disposition: " + ServiceClient::extendedDisposition(QStringLiteral("k.png")) +
        "\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n\r\n" +
        content.left(content.size() / 2));
    while (socket.bytesToWrite() > 0)
        QVERIFY(socket.waitForBytesWritten(10000));
    QTest::qWait(300);
    QCOMPARE(::kill(pid_t(m_cluster.instancePid(1)), SIGKILL), 0);
    QVERIFY(socket.waitForDisconnected(10000) ||
            socket.state() == QAbstractSocket::UnconnectedState);

    // Nothing of it is served, through the balancer or another instance.
    QCOMPARE(m_balancer->get(m_balancer->request(QStringLiteral("/d/") + item)).status, 404);
    QCOMPARE(client(2).get(client(2).request(QStringLiteral("/d/") + item)).status, 404);
    QCOMPARE(storedFiles(m_cluster.storageDir()), before);

    // The client tries again through the balancer, which passes the dead instance by.
    const ServiceClient::Reply retry =
        m_balancer->putFile(token, item, QStringLiteral("k.png"), content);
    QVERIFY2(retry.status == 200, retry.body + m_cluster.logs());
    for (int i = 0; i < 2 * instanceCount; ++i) {
        const ServiceClient::Reply reply =
            m_balancer->get(m_balancer->request(QStringLiteral("/d/") + item));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, content);
    }

    // Back again, the instance serves what the others stored meanwhile.
    QVERIFY2(m_cluster.restartInstance(1), qPrintable(m_cluster.errorString()));
    QCOMPARE(client(1).get(client(1).request(QStringLiteral("/d/") + item)).body, content);
}

void TestCluster::uploadsThroughBalancerSurviveAKill()
{
    // Uploads go through the balancer from several clients, a few dozen at once (an init and
    // a PUT for a single file, a POST into a folder), and instance 2 is killed while they
    // run: every request is answered 200, each link serves its bytes, and nothing is created
    // or stored twice.
    const int accounts = 6, singlesPerAccount = 8, postsPerAccount = 2, size = 9000;
    struct Upload
    {
        QString token;
        QString item;
        bool post = false;
        QByteArray content;
        ServiceClient::Reply reply;
    };
    QList<Upload> uploads;
    QStringList tokens, folders;
    for (int a = 0; a < accounts; ++a) {
        const QString token =
            client(1 + a % instanceCount)
                .token(QStringLiteral("kill%1.cluster@example.org").arg(a), "kill password");
        QVERIFY(!token.isEmpty());
        ServiceClient &creator = client(1 + (a + 1) % instanceCount);
        const QString folder =
            creator.initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
        QVERIFY(!folder.isEmpty());
        tokens.append(token);
        folders.append(folder);
        for (int i = 0; i < singlesPerAccount + postsPerAccount; ++i) {
            Upload upload;
            upload.token = token;
            upload.post = i >= singlesPerAccount;
            if (upload.post)
                upload.item = folder;
            upload.content = bytes(size, char('A' + uploads.size()));
            uploads.append(upload);
        }
    }
    // Qt opens six connections to one address per client: three clients keep up to 18
    // uploads in flight, a new one starting as each ends.
    std::vector<std::unique_ptr<ServiceClient>> senders;
    for (int i = 0; i < 3; ++i)
        senders.push_back(std::make_unique<ServiceClient>(m_cluster.address(), m_cluster.caFile()));
    const qint64 victim = m_cluster.instancePid(2);
    QEventLoop loop;
    int next = 0, finished = 0;
    bool killed = false;
    std::function<void(int, int)> send;
    const auto start = [&](int sender) {
        if (next < uploads.size())
            send(next++, sender);
    };
    send = [&](int index, int sender) {
        Upload &upload = uploads[index];
        ServiceClient &through = *senders[size_t(sender)];
        const bool init = upload.item.isEmpty();
        QNetworkReply *reply = init ? through.startInitUpload(upload.token)
                               : upload.post
                                   ? through.startPostFile(upload.token, upload.item,
                                                           QStringLiteral("p.bin"), upload.content)
                                   : through.startPutFile(upload.token, upload.item,
                                                          QStringLiteral("s.png"), upload.content);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, index, sender, reply, init] {
            uploads[index].reply = senders[size_t(sender)]->wait(reply);
            if (init && uploads[index].reply.status == 200) {
                uploads[index].item =
                    uploads[index].reply.json().value(QStringLiteral("id")).toString();
                send(index, sender);
                return;
            }
            if (++finished == uploads.size() / 4 && !killed)
                killed = ::kill(pid_t(victim), SIGKILL) == 0;
            if (finished == uploads.size())
                loop.quit();
            else
                start(sender);
        });
    };
    for (int i = 0; i < 18; ++i)
        start(i % 3);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(killed);
    QFile nginxLog(m_cluster.dir() + QStringLiteral("/logs/nginx-error.log"));
    QVERIFY(nginxLog.open(QIODevice::ReadOnly));
    const QByteArray balancerLog = nginxLog.readAll();
    QCOMPARE(finished, uploads.size());

    for (const Upload &upload : qAsConst(uploads)) {
        QVERIFY2(upload.reply.status == 200, upload.reply.body + balancerLog);
        // The link the item lists for this file (a single item's only file, or the folder's
        // file of the id the reply named) serves exactly the bytes sent.
        const QString id = upload.reply.json().value(QStringLiteral("id")).toString();
        QCOMPARE(id.isEmpty(), false);
        const QJsonArray files =
            m_balancer
                ->get(m_balancer->request(QStringLiteral("/drive/v1/files/") + upload.item,
                                          upload.token))
                .json()
                .value(QStringLiteral("files"))
                .toArray();
        QString link;
        for (const QJsonValue &file : files)
            if (!upload.post || file.toObject().value(QStringLiteral("id")).toString() == id)
                link = file.toObject().value(QStringLiteral("downloadUrl")).toString();
        QVERIFY2(link.startsWith(m_cluster.address().toString()), qPrintable(link));
        const ServiceClient::Reply download =
            m_balancer->get(m_balancer->request(QUrl(link).path()));
        QCOMPARE(download.status, 200);
        QCOMPARE(download.body, upload.content);
    }
    // One item per init and one file per upload, whatever the balancer resent.
    const Session database = session(m_cluster);
    QCOMPARE(query(database.get(),
                   "SELECT COUNT(*) FROM items i JOIN accounts a ON a.id = i.account_id "
                   "WHERE a.email LIKE 'kill%.cluster@example.org'"),
             QByteArray::number(accounts * (singlesPerAccount + 1)));
    QCOMPARE(query(database.get(), "SELECT COUNT(*) FROM files f JOIN items i ON i.id = f.item_id "
                                   "JOIN accounts a ON a.id = i.account_id "
                                   "WHERE a.email LIKE 'kill%.cluster@example.org'"),
             QByteArray::number(uploads.size()));
    for (int a = 0; a < accounts; ++a) {
        QCOMPARE(quotaUsed(*m_balancer, tokens[a]),
                 QString::number((singlesPerAccount + postsPerAccount) * size));
        const ServiceClient::Reply folder = m_balancer->get(
            m_balancer->request(QStringLiteral("/drive/v1/files/") + folders[a], tokens[a]));
        QCOMPARE(folder.json().value(QStringLiteral("files")).toArray().size(), postsPerAccount);
    }
    // The kill met requests in flight: instance 2 took uploads or inits and died before
    // answering, and the balancer sent them on (the answers above came from the others).
    const QByteArray victimAddress = "https://" + m_cluster.instance(2).authority().toUtf8();
    int cutShort = 0;
    for (const QByteArray &line : balancerLog.split('\n'))
        if (line.contains("while reading response header") &&
            (line.contains(victimAddress + "/upload/drive/v1/files") ||
             line.contains(victimAddress + "/drive/v1/files?")))
            ++cutShort;
    QVERIFY2(cutShort > 0, balancerLog.constData());

    QVERIFY2(m_cluster.restartInstance(2), qPrintable(m_cluster.errorString()));
}

QTEST_GUILESS_MAIN(TestCluster)
#include "tst_cluster.moc"
