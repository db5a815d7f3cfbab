/*
 * Tests that AnalyticsEvent posts one form-encoded hit to its collector only when the address is
 * HTTPS and the server's certificate is trusted through TlsTrust, and that every event sent this
 * way deletes itself afterwards. initTestCase starts one HTTPS server whose POST handler answers
 * with a marker text and turns on debug output for the statistics category. init runs before each
 * test function and resets the collector address, the CA file and the server's request log, so a
 * test may change any of these freely. Events are watched through QPointer, which goes null once
 * the event has deleted itself. The last tests call TlsTrust::sslConfiguration directly to check
 * which CA certificates it trusts.
 */
#include "common/tlstrust.h"
#include "statistics/analyticsevent.h"
#include "support/httpsserver.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These feed setCollector and also build the expected "v=1&tid=...&cid=..." body prefix in
// postsTheHit, so both sides stay in step.
const QString trackingId = QStringLiteral("UA-4242-7");
const QString collectPath = QStringLiteral("/collect");
const QString clientId = QStringLiteral("5f0c6a1e-2b7d-4c39-9a51-0d8e3f7b6c24");

QStringList capturedTrace;
QtMessageHandler previousHandler = nullptr;
// Keeps every message and then forwards it, so normal test output still appears; previousHandler
// must already hold the handler returned by qInstallMessageHandler before any message arrives.
void captureTrace(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedTrace << message;
    previousHandler(type, context, message);
}

} // namespace

class TestAnalyticsEvent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void postsTheHit_data();
    void postsTheHit();
    void tracesTheAnswer();
    void sendsNothingWithoutAnHttpsAddress_data();
    void sendsNothingWithoutAnHttpsAddress();
    void untrustedServerGetsNoHit_data();
    void untrustedServerGetsNoHit();
    void unsentEventStaysUntilSent();

    void trustAddsTheCaFile();
    void trustIgnoresUnusableCaFile_data();
    void trustIgnoresUnusableCaFile();

private:
    // Sends one event; true once it has deleted itself.
    static bool sendAndWaitForDeletion(int category, int action, const QString &label);

    void setAddress(const QString &address);

    HttpsTestServer server;
};

void TestAnalyticsEvent::initTestCase()
{
    // The server must be running before init asks it for its url and CA file.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.handle(QStringLiteral("POST"), collectPath,
                  [](const httplib::Request &, httplib::Response &response) {
                      // The reply text is the marker that tracesTheAnswer looks for in the debug
                      // trace.
                      response.set_content("hit-ack-31337", "text/plain");
                  });
    // Without this rule the debug messages that tracesTheAnswer captures would be filtered out.
    QLoggingCategory::setFilterRules(QStringLiteral("zelto.statistics.debug=true"));
}

void TestAnalyticsEvent::init()
{
    // These three steps undo what setAddress, setCaFile and earlier posts in previous test
    // functions left behind.
    setAddress(server.url(collectPath).toString());
    TlsTrust::setCaFile(server.caFile());
    server.clearRequests();
}

void TestAnalyticsEvent::setAddress(const QString &address)
{
    AnalyticsEvent::setCollector(address, trackingId, clientId);
}

void TestAnalyticsEvent::cleanupTestCase()
{
    server.stop();
}

bool TestAnalyticsEvent::sendAndWaitForDeletion(int category, int action, const QString &label)
{
    // The integers are cast unchecked, so data rows can pass values outside the enums such as -1,
    // 6 or 99; the QPointer turns null on deletion, and qWaitFor returns false if the event is
    // still alive after 15000 ms.
    QPointer<AnalyticsEvent> event =
        new AnalyticsEvent(static_cast<AnalyticsEvent::AnalyticsEventCategory>(category),
                           static_cast<AnalyticsEvent::AnalyticsEventAction>(action), true, label);
    return QTest::qWaitFor([&] { return event.isNull(); }, 15000);
}

void TestAnalyticsEvent::postsTheHit_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("label");
    // What follows "v=1&tid=...&cid=...&t=event&".
    QTest::addColumn<QString>("tail");

    // Each row gives raw enum values and the expected tail; for example category 6 falls past the
    // end and yields "ec=undefined", and an empty label leaves out the "&el=" field entirely.
    QTest::newRow("line width 5") << 0 << 0 << "5"
                                  << "ec=size&ea=change&an=Zelto&el=5";
    QTest::newRow("colour name") << 1 << 0 << "#ff8000"
                                 << "ec=color&ea=change&an=Zelto&el=#ff8000";
    QTest::newRow("fragment hotkey") << 2 << 2 << "fragment"
                                     << "ec=capture&ea=hotkey&an=Zelto&el=fragment";
    QTest::newRow("logout: value 3 is auth, no label") << 3 << 3 << ""
                                                       << "ec=auth&ea=auth&an=Zelto";
    QTest::newRow("value 4 is signout") << 4 << 4 << ""
                                        << "ec=app&ea=signout&an=Zelto";
    QTest::newRow("tool click") << 5 << 1 << "rect"
                                << "ec=tool&ea=click&an=Zelto&el=rect";
    QTest::newRow("tool use") << 5 << 5 << "pen"
                              << "ec=tool&ea=use&an=Zelto&el=pen";
    // The label is expected verbatim, with its "&", "=", "%20" and "+" not percent-encoded.
    QTest::newRow("label sent unencoded") << 5 << 2 << "redo & undo=2 %20+"
                                          << "ec=tool&ea=hotkey&an=Zelto&el=redo & undo=2 %20+";
    QTest::newRow("label in UTF-8") << 5 << 5 << "стрелка"
                                    << "ec=tool&ea=use&an=Zelto&el=стрелка";
    QTest::newRow("category past the end") << 6 << 0 << ""
                                           << "ec=undefined&ea=change&an=Zelto";
    QTest::newRow("negative category") << -1 << 1 << "x"
                                       << "ec=undefined&ea=click&an=Zelto&el=x";
    QTest::newRow("action past the end") << 0 << 6 << ""
                                         << "ec=size&ea=undefined&an=Zelto";
    QTest::newRow("action far out") << 2 << 99 << ""
                                    << "ec=capture&ea=undefined&an=Zelto";
}

void TestAnalyticsEvent::postsTheHit()
{
    QFETCH(int, category);
    QFETCH(int, action);
    QFETCH(QString, label);
    QFETCH(QString, tail);

    QVERIFY(sendAndWaitForDeletion(category, action, label));

    // Exactly one hit, and it arrived before the event went away.
    const QList<HttpsTestServer::Request> requests = server.requests();
    // The wait only ends after deletion, so a count of one here also shows the hit was sent before
    // the event went away.
    QCOMPARE(requests.size(), 1);
    const HttpsTestServer::Request &hit = requests.first();
    QCOMPARE(hit.method, QStringLiteral("POST"));
    QCOMPARE(hit.path, collectPath);
    QCOMPARE(hit.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const QString expected = QStringLiteral("v=1&tid=") + trackingId + QStringLiteral("&cid=") +
                             clientId + QStringLiteral("&t=event&") + tail;
    QCOMPARE(QString::fromUtf8(hit.body), expected);
    // The text comparison gives a readable failure, while the byte comparison checks the exact
    // UTF-8 encoding of labels such as the Cyrillic one.
    QCOMPARE(hit.body, expected.toUtf8());
}

void TestAnalyticsEvent::tracesTheAnswer()
{
    capturedTrace.clear();
    // The handler is put back before QVERIFY runs, because a failing QVERIFY returns at once and
    // would leave captureTrace installed.
    previousHandler = qInstallMessageHandler(captureTrace);
    const bool gone =
        sendAndWaitForDeletion(AnalyticsEvent::CategoryApp, AnalyticsEvent::ActionUse, QString());
    qInstallMessageHandler(previousHandler);
    QVERIFY(gone);

    // Looks for a message that equals the handler's signature exactly, then requires the server's
    // marker text in some later message, so the reply body must be traced after finished is
    // entered.
    const int signature =
        capturedTrace.indexOf(QStringLiteral("void AnalyticsEvent::finished(QNetworkReply *)"));
    QVERIFY2(signature >= 0, qPrintable(capturedTrace.join(QLatin1Char('\n'))));
    const QStringList after = capturedTrace.mid(signature + 1);
    QVERIFY2(after.join(QLatin1Char('\n')).contains(QStringLiteral("hit-ack-31337")),
             qPrintable(capturedTrace.join(QLatin1Char('\n'))));
}

void TestAnalyticsEvent::sendsNothingWithoutAnHttpsAddress_data()
{
    QTest::addColumn<QString>("address");
    // %1 is the port of a plain listener that must see no connection.
    QTest::newRow("empty: sending off") << "";
    QTest::newRow("plain http") << "http://127.0.0.1:%1/collect";
    QTest::newRow("no scheme") << "127.0.0.1:%1/collect";
}

void TestAnalyticsEvent::sendsNothingWithoutAnHttpsAddress()
{
    QFETCH(QString, address);
    QTcpServer plain;
    // The plain listener catches any connection that falls back to an unencrypted address.
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    if (address.contains(QLatin1String("%1")))
        address = address.arg(plain.serverPort());
    setAddress(address);

    QVERIFY(sendAndWaitForDeletion(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey,
                                   QStringLiteral("screen")));

    // Waiting after deletion gives a late connection time to show up in either counter.
    QTest::qWait(300);
    QCOMPARE(server.requestCount(), 0);
    QVERIFY(!plain.hasPendingConnections());
}

void TestAnalyticsEvent::untrustedServerGetsNoHit_data()
{
    QTest::addColumn<bool>("otherCa");
    QTest::newRow("no CA file") << false;
    QTest::newRow("another server's CA") << true;
}

void TestAnalyticsEvent::untrustedServerGetsNoHit()
{
    QFETCH(bool, otherCa);
    HttpsTestServer other;
    QVERIFY2(other.start(), qPrintable(other.errorString()));
    // In both rows the event still targets the main server set in init; its certificate must not
    // verify against an empty CA file or against the other server's CA.
    TlsTrust::setCaFile(otherCa ? other.caFile() : QString());

    // The event still ends once the handshake has failed.
    QVERIFY(sendAndWaitForDeletion(AnalyticsEvent::CategoryTool, AnalyticsEvent::ActionClick,
                                   QStringLiteral("blur")));
    QCOMPARE(server.requestCount(), 0);
    QCOMPARE(other.requestCount(), 0);
}

void TestAnalyticsEvent::unsentEventStaysUntilSent()
{
    // Passing false as the third argument means the constructor must not post, and the
    // default-constructed event must not post either; both have to stay alive.
    QPointer<AnalyticsEvent> quiet = new AnalyticsEvent(
        AnalyticsEvent::CategorySize, AnalyticsEvent::ActionChange, false, QStringLiteral("3"));
    QPointer<AnalyticsEvent> empty = new AnalyticsEvent;
    QTest::qWait(300);
    QCOMPARE(server.requestCount(), 0);
    QVERIFY(!quiet.isNull());
    QVERIFY(!empty.isNull());

    // Sending later posts the stored values.
    quiet->sendEvent();
    QVERIFY(server.waitForRequests(1, 15000));
    QTRY_VERIFY_WITH_TIMEOUT(quiet.isNull(), 15000);
    QVERIFY(server.requests().first().body.endsWith("&ec=size&ea=change&an=Zelto&el=3"));
    // This event was never sent, so it never deletes itself and is freed here.
    delete empty;
}

void TestAnalyticsEvent::trustAddsTheCaFile()
{
    // value(0) yields a null certificate when the file holds none, which the next check catches.
    const QSslCertificate serverCert = QSslCertificate::fromPath(server.caFile()).value(0);
    QVERIFY(!serverCert.isNull());

    const QSslConfiguration trusted = TlsTrust::sslConfiguration();
    QCOMPARE(trusted.peerVerifyMode(), QSslSocket::VerifyPeer);
    QVERIFY(trusted.caCertificates().contains(serverCert));
    // The system's roots stay trusted next to the file's.
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    // Every system root must still be present alongside the file's certificate.
    for (const QSslCertificate &root : system)
        QVERIFY(trusted.caCertificates().contains(root));

    // A change of the CA file is seen by the next request.
    TlsTrust::setCaFile(QString());
    QVERIFY(!TlsTrust::sslConfiguration().caCertificates().contains(serverCert));
}

void TestAnalyticsEvent::trustIgnoresUnusableCaFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("warns");
    // An empty name names no CA file; a null content creates no file.
    QTest::newRow("no CA file") << "" << QByteArray() << false;
    QTest::newRow("missing file") << "missing.pem" << QByteArray() << true;
    QTest::newRow("a folder") << "folder" << QByteArray() << true;
    QTest::newRow("no certificate inside")
        << "junk.pem" << QByteArray("not a certificate\n") << true;
    QTest::newRow("truncated PEM")
        << "cut.pem" << QByteArray("-----BEGIN CERTIFICATE-----\nMIIB\n") << true;
}

void TestAnalyticsEvent::trustIgnoresUnusableCaFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, warns);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (name == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TlsTrust::setCaFile(path);
    // The expected warning has to name the escaped path and must come from the calls after this
    // point, because ignoreMessage is registered only after setCaFile.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path)));

    const QSslConfiguration config = TlsTrust::sslConfiguration();
    QCOMPARE(config.peerVerifyMode(), QSslSocket::VerifyPeer);
    // An unusable file adds nothing, so the trusted set equals the default configuration's.
    QCOMPARE(config.caCertificates(), QSslConfiguration::defaultConfiguration().caCertificates());

    // The default trust still refuses the test server's own certificate.
    QVERIFY(sendAndWaitForDeletion(AnalyticsEvent::CategoryApp, AnalyticsEvent::ActionClick,
                                   QString()));
    QCOMPARE(server.requestCount(), 0);
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestAnalyticsEvent)
#include "tst_analyticsevent.moc"
