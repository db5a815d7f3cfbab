// The first-start offer of a personal zelto-server, against the real server on loopback: asked
// only on a first start, and "Yes" points Zelto at the service and trusts its CA.

#include "app/localserviceoffer.h"

#include "serverprocess.h"
#include "settings/setting.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Returns the first visible QMessageBox among the top-level widgets, or nullptr; polled while the
// offer's question comes up.
QMessageBox *openQuestion()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Blanks the keys the firstStart rows set, plus ssl_ca_file, which answers() checks after a "No".
void clearSettings()
{
    for (const char *name : {"host_auth", "token", "local_service_offered", "ssl_ca_file"})
        Setting::instance()->setValue(QLatin1String(name), QString());
}
} // namespace

class TestLocalServiceOffer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs init before every test function and every data row, so no row sees settings left
    // by another.
    void init() { clearSettings(); }
    void firstStart_data();
    void firstStart();
    void answers_data();
    void answers();
    void nothingFoundAsksNothing();

private:
    ServerProcess m_server;
};

void TestLocalServiceOffer::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestLocalServiceOffer::firstStart_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("first");

    // With an empty setting name nothing is written; only this row expects a first start.
    QTest::newRow("nothing stored") << ""
                                    << "" << true;
    QTest::newRow("a service address stored") << "host_auth"
                                              << "zelto.example.org" << false;
    QTest::newRow("logged in") << "token"
                               << "abc" << false;
    QTest::newRow("asked before") << "local_service_offered"
                                  << "true" << false;
}

void TestLocalServiceOffer::firstStart()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(bool, first);
    if (!setting.isEmpty())
        Setting::instance()->setValue(setting, value);
    QCOMPARE(LocalServiceOffer::isFirstStart(), first);
}

void TestLocalServiceOffer::answers_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestLocalServiceOffer::answers()
{
    QFETCH(bool, yes);

    LocalServiceOffer offer;
    // Counts useServer emissions; it fires only on "Yes".
    QSignalSpy used(&offer, &LocalServiceOffer::useServer);
    offer.start(m_server.baseUrl(), m_server.caFile());
    QTRY_VERIFY_WITH_TIMEOUT(openQuestion(), 15000);
    QMessageBox *box = openQuestion();
    // The question must name the server's base URL.
    QVERIFY(box->text().contains(m_server.baseUrl().toString()));
    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();

    // local_service_offered is stored for either answer, so the question is not asked again; the
    // wait covers its storing after the click.
    QTRY_VERIFY(Setting::instance()->getValue(QStringLiteral("local_service_offered")).toBool());
    QVERIFY(!LocalServiceOffer::isFirstStart());
    QCOMPARE(used.count(), yes ? 1 : 0);
    // The CA file is stored only on "Yes"; after "No" the value blanked by init stays empty.
    QCOMPARE(Setting::instance()->getValue(QStringLiteral("ssl_ca_file")).toString(),
             yes ? m_server.caFile() : QString());
    if (yes)
        QCOMPARE(used.first().first().toUrl(), m_server.baseUrl());
}

void TestLocalServiceOffer::nothingFoundAsksNothing()
{
    // The server's address, but without its CA: nothing to offer.
    LocalServiceOffer offer;
    // The CA path does not exist. After a second of waiting no question has come up, and
    // local_service_offered is still unset, so it is still a first start.
    offer.start(m_server.baseUrl(), m_server.dataDir() + QStringLiteral("/missing-ca.pem"));
    QTest::qWait(1000);
    QVERIFY(!openQuestion());
    QVERIFY(LocalServiceOffer::isFirstStart());
}

QTEST_MAIN(TestLocalServiceOffer)
#include "tst_localserviceoffer.moc"
