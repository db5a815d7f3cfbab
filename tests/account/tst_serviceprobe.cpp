// The settings window's service check against a real zelto-server on loopback: each way it
// can fail is named for what it is.

#include "account/serviceprobe.h"

#include "serverprocess.h"
#include "serviceclient.h"
#include "support/httpsserver.h"

#include <QSignalSpy>
#include <QtTest>

// Checks that ServiceProbe turns each kind of failure into its own Outcome and message.
// initTestCase starts the server process and a second HTTPS test server, gets a token for a known
// account through ServiceClient, and records the address of a server that was started and then
// stopped. Each outcomes_data row names a peer, whether the CA file is given, a token and the
// expected outcome with a fragment of its message. outcomes turns the peer name into a URL and CA
// file, runs one probe and reads the single finished signal it expects.
Q_DECLARE_METATYPE(ServiceProbe::Outcome)

class TestServiceProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();

private:
    ServerProcess m_server;
    HttpsTestServer m_other;
    QString m_token;
    // The address of a server that was started and then stopped, so nothing listens there any
    // more; the "down" rows use it.
    QUrl m_downUrl;
};

void TestServiceProbe::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants, so Outcome must be registered before a spy
    // can hold and convert it.
    qRegisterMetaType<ServiceProbe::Outcome>();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_other.start(), qPrintable(m_other.errorString()));
    m_token = ServiceClient(m_server.baseUrl(), m_server.caFile())
                  .token(QStringLiteral("probe@example.org"), "probe password");
    QVERIFY(!m_token.isEmpty());
    // A local instance is started only to learn a free address; it is stopped at the end of this
    // function.
    ServerProcess gone;
    QVERIFY(gone.start());
    m_downUrl = gone.baseUrl();
    gone.stop();
}

void TestServiceProbe::outcomes_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("token");
    QTest::addColumn<ServiceProbe::Outcome>("outcome");
    QTest::addColumn<QString>("says");

    // The peer column is matched by name in outcomes(), and anything but "down", "other" or
    // "plain" means the server started here. The token "good" becomes the token from initTestCase,
    // while any other token text is sent as written.
    QTest::newRow("accepted") << "server" << true << "good" << ServiceProbe::Accepted
                              << "accepts your account";
    QTest::newRow("not logged in")
        << "server" << true << "" << ServiceProbe::NotLoggedIn << "Log in";
    QTest::newRow("account refused") << "server" << true << "forgotten"
                                     << ServiceProbe::AccountRefused << "refuses your account";
    QTest::newRow("certificate not trusted")
        << "server" << false << "good" << ServiceProbe::Untrusted << "not trusted";
    QTest::newRow("nobody there") << "down" << true << "good" << ServiceProbe::Unreachable
                                  << "cannot be reached";
    QTest::newRow("something else answers")
        << "other" << true << "good" << ServiceProbe::NotTheService << "HTTP 404";
    QTest::newRow("no https address")
        << "plain" << true << "good" << ServiceProbe::BadAddress << "https://";
}

void TestServiceProbe::outcomes()
{
    QFETCH(QString, peer);
    QFETCH(bool, trusted);
    QFETCH(QString, token);
    QFETCH(ServiceProbe::Outcome, outcome);
    QFETCH(QString, says);

    QUrl url = m_server.baseUrl();
    QString caFile = m_server.caFile();
    if (peer == QLatin1String("down")) {
        url = m_downUrl;
    } else if (peer == QLatin1String("other")) {
        url = m_other.baseUrl();
        caFile = m_other.caFile();
    } else if (peer == QLatin1String("plain")) {
        url = QUrl(QStringLiteral("http://127.0.0.1:1"));
    }
    ServiceProbe probe;
    QSignalSpy finished(&probe, &ServiceProbe::finished);
    // An empty CA file string is what makes the "certificate not trusted" row fail with Untrusted.
    probe.probe(url, trusted ? caFile : QString(),
                token == QLatin1String("good") ? m_token : token);
    // Checking the count first covers a finished signal sent during probe() itself; otherwise the
    // spy waits up to 15 seconds.
    QVERIFY(finished.count() == 1 || finished.wait(15000));
    QCOMPARE(finished.first().at(0).value<ServiceProbe::Outcome>(), outcome);
    // On failure the message actually received is printed, so a changed wording is easy to see.
    QVERIFY2(finished.first().at(1).toString().contains(says),
             qPrintable(finished.first().at(1).toString()));
}

QTEST_MAIN(TestServiceProbe)
#include "tst_serviceprobe.moc"
