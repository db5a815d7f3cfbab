// Finding a personal zelto-server on this computer, against the real server on loopback: only a
// Zelto service that answers and is signed by the CA in its data folder is offered.

#include "account/localservicefinder.h"

#include "serverprocess.h"
#include "support/httpsserver.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// Each finds() row pairs an address (the real service, a closed port or another HTTPS server) with
// a CA file and expects found or notFound.
class TestLocalServiceFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultsAreThoseOfTheUserService();
    void finds_data();
    void finds();

private:
    // A real server process on loopback, the only peer that should ever be found.
    ServerProcess m_server;
    // A separate HTTPS server with its own CA. It serves both as a foreign answering service and
    // as the source of a wrong CA file.
    HttpsTestServer m_other;
    QUrl m_downUrl;
};

void TestLocalServiceFinder::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_other.start(), qPrintable(m_other.errorString()));
    // A second server is started only to learn a working URL, then stopped, so m_downUrl points
    // where nothing listens any more.
    ServerProcess gone;
    QVERIFY(gone.start());
    m_downUrl = gone.baseUrl();
    gone.stop();
}

void TestLocalServiceFinder::defaultsAreThoseOfTheUserService()
{
    // The user unit's address, and the data folder zelto-server uses without --data.
    QCOMPARE(LocalServiceFinder::defaultAddress(), QUrl(QStringLiteral("https://127.0.0.1:8443")));
    // The expected path is built from XDG_DATA_HOME as the test process sees it.
    QCOMPARE(LocalServiceFinder::defaultCaFile(),
             qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/zelto-server/ca.pem"));
}

void TestLocalServiceFinder::finds_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<bool>("found");

    // Only the service with its own CA is found; every other pairing must end in notFound.
    QTest::newRow("the service with its CA") << "server"
                                             << "own" << true;
    QTest::newRow("no CA file") << "server"
                                << "missing" << false;
    QTest::newRow("another CA") << "server"
                                << "other" << false;
    QTest::newRow("nobody there") << "down"
                                  << "own" << false;
    QTest::newRow("something else answers") << "other"
                                            << "other" << false;
}

void TestLocalServiceFinder::finds()
{
    QFETCH(QString, peer);
    QFETCH(QString, ca);
    QFETCH(bool, found);

    const QUrl url = peer == QLatin1String("server") ? m_server.baseUrl()
                     : peer == QLatin1String("down") ? m_downUrl
                                                     : m_other.baseUrl();
    const QString caFile = ca == QLatin1String("own")     ? m_server.caFile()
                           : ca == QLatin1String("other") ? m_other.caFile()
                                                          : QStringLiteral("/nonexistent/ca.pem");
    LocalServiceFinder finder;
    QSignalSpy yes(&finder, &LocalServiceFinder::found);
    QSignalSpy no(&finder, &LocalServiceFinder::notFound);
    finder.find(url, caFile);
    // Waits up to 15 s until exactly one of found or notFound has fired in total.
    QTRY_COMPARE_WITH_TIMEOUT(yes.count() + no.count(), 1, 15000);
    QCOMPARE(yes.count(), found ? 1 : 0);
    if (found)
        QCOMPARE(yes.first(), (QVariantList{url, caFile}));
}

QTEST_MAIN(TestLocalServiceFinder)
#include "tst_localservicefinder.moc"
