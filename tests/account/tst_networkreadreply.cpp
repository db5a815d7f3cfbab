/*
 * Tests reply parsing and request setup with no network traffic. It covers NetworkReadReply's XML
 * reader (update offers, history links, account data written into the Setting singleton, malformed
 * input), its static JSON readers readInit and readUserInfo, the networkErrorText table,
 * getAuthRequest's headers and TLS settings, and the proxy setup that NetworkAccessManager logs to
 * a file. Settings are one shared singleton, so tests that change the token or the proxy values
 * set them back before returning. initTestCase fixes the application name and version that the
 * User-agent header is built from.
 */
#include "account/networkaccessmanager.h"
#include "account/networkerrortext.h"
#include "account/networkreadreply.h"
#include "account/session.h"
#include "common/apppaths.h"
#include "settings/setting.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QSslSocket>
#include <QtTest>

using StringMap = QMap<QString, QString>;

class TestNetworkReadReply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updateReply_data();
    void updateReply();
    void historyStartsEmptyEachCall();
    void accountReply();
    void malformedXml_data();
    void malformedXml();
    void json_data();
    void json();
    void errorText_data();
    void errorText();
    void authRequest();
    void proxyFile_data();
    void proxyFile();

private:
    // The Setting singleton, which this test does not own.
    Setting *m_settings = nullptr;
};

void TestNetworkReadReply::initTestCase()
{
    m_settings = Setting::instance();
    QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
    // getAuthRequest builds the User-agent from these as name, a space and the version.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0.44"));
}

void TestNetworkReadReply::updateReply_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<bool>("license");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("md5");

    // The placeholders %e, %c and %l are filled per row by reply() below.
    const QByteArray shape = "<server version=\"7\" session=\"s1\"><update error=\"%e\">"
                             "<version critical=\"%c\" license=\"%l\">3.0.45</version>"
                             "<link>https://u/z.zip</link><md5>abc</md5></update></server>";
    auto reply = [&](const char *error, const char *critical, const char *license) {
        return QByteArray(shape)
            .replace("%e", error)
            .replace("%c", critical)
            .replace("%l", license);
    };
    // Both "true" and "1" read as true.
    QTest::newRow("error 0, flags true and 1")
        << reply("0", "true", "1") << true << "3.0.45" << true << true << "https://u/z.zip"
        << "abc";
    // An empty attribute and "FALSE" both read as false.
    QTest::newRow("flags empty and false")
        << reply("0", "", "FALSE") << true << "3.0.45" << false << false << "https://u/z.zip"
        << "abc";
    // A nonzero error attribute suppresses the offer entirely, but readReady still fires once.
    QTest::newRow("error 2: no offer")
        << reply("2", "1", "1") << false << "" << false << false << ""
        << "";
    // A missing error attribute counts as 0. Missing link, md5 and license give empty text and
    // false.
    QTest::newRow("no error attribute counts as 0")
        << QByteArray("<server><update><version critical=\"0\">9</version></update></server>")
        << true << "9" << false << false << ""
        << "";
}

void TestNetworkReadReply::updateReply()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, offered);
    QFETCH(QString, version);
    QFETCH(bool, critical);
    QFETCH(bool, license);
    QFETCH(QString, link);
    QFETCH(QString, md5);
    NetworkReadReply reader;
    QSignalSpy ready(&reader, &NetworkReadReply::readReady);
    QSignalSpy update(&reader, &NetworkReadReply::updateVersionReady);
    reader.readReply(xml);
    // readReady fires exactly once per readReply, whatever the content.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(update.count(), offered ? 1 : 0);
    if (update.isEmpty())
        return;
    // The argument order is version, critical, license, link, md5.
    const QList<QVariant> args = update.first();
    QCOMPARE(args.at(0).toString(), version);
    QCOMPARE(args.at(1).toBool(), critical);
    QCOMPARE(args.at(2).toBool(), license);
    QCOMPARE(args.at(3).toString(), link);
    QCOMPARE(args.at(4).toString(), md5);
}

// Each readReply starts a fresh url list: the second call reports only "d", not a, b, c and d.
void TestNetworkReadReply::historyStartsEmptyEachCall()
{
    NetworkReadReply reader;
    QSignalSpy history(&reader, &NetworkReadReply::historyLinkReady);
    reader.readReply("<server version=\"1\" session=\"abc\"><getHistory><url>a</url><url>b</url>"
                     "<url>c</url></getHistory></server>");
    reader.readReply("<server><getHistory><url>d</url></getHistory></server>");
    QCOMPARE(history.count(), 2);
    QCOMPARE(history.at(0).at(0).value<QList<QString>>(), QList<QString>({"a", "b", "c"}));
    QCOMPARE(history.at(1).at(0).value<QList<QString>>(), QList<QString>({"d"}));
    // Expects Session's id to stay empty after both replies, even though the first one carries a
    // session attribute.
    QCOMPARE(Session::instance()->getSessionId(), QString());
}

void TestNetworkReadReply::accountReply()
{
    NetworkReadReply reader;
    // User fields and the disk attributes are written straight into settings under the keys
    // checked below.
    reader.readReply("<response><user><name>Ann</name><email>ann@example.org</email>"
                     "<avatar>https://a/p.png</avatar></user>"
                     "<disk quota=\"100\" usage=\"7\" max_post_size=\"50\"/></response>");
    QCOMPARE(m_settings->getValue("username").toString(), QStringLiteral("Ann"));
    QCOMPARE(m_settings->getValue("usermail").toString(), QStringLiteral("ann@example.org"));
    QCOMPARE(m_settings->getValue("useravatar").toString(), QStringLiteral("https://a/p.png"));
    QCOMPARE(m_settings->getValue("quota").toString(), QStringLiteral("100"));
    QCOMPARE(m_settings->getValue("usage").toString(), QStringLiteral("7"));
    QCOMPARE(m_settings->getValue("max_post_size").toString(), QStringLiteral("50"));
}

void TestNetworkReadReply::malformedXml_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not xml") << QByteArray("{\"a\":1}");
    // The version and critical flag are already read before the cut, yet no offer may be emitted.
    QTest::newRow("truncated update") << QByteArray(
        "<server><update error=\"0\"><version critical=\"1\">3.0.45</version><link>x");
    QTest::newRow("truncated history") << QByteArray("<server><getHistory><url>a</url><url>");
    // An 8 MiB text node and 20000 '<' characters must still give one readReady and no other
    // signal.
    QTest::newRow("huge text") << QByteArray("<server><update><version>") +
                                      QByteArray(8 * 1024 * 1024, 'x');
    QTest::newRow("deep nesting") << QByteArray(20000, '<');
}

void TestNetworkReadReply::malformedXml()
{
    QFETCH(QByteArray, xml);
    NetworkReadReply reader;
    QSignalSpy ready(&reader, &NetworkReadReply::readReady);
    QSignalSpy update(&reader, &NetworkReadReply::updateVersionReady);
    QSignalSpy history(&reader, &NetworkReadReply::historyLinkReady);
    reader.readReply(xml);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(update.count(), 0);
    QCOMPARE(history.count(), 0);
}

void TestNetworkReadReply::json_data()
{
    QTest::addColumn<bool>("userInfo");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<StringMap>("expected");

    // readInit always returns the three keys id, alternateLink and selfLink; absent members come
    // back as empty strings.
    QTest::newRow("init")
        << false << QByteArray(R"({"id":"F1","alternateLink":"https://l/F1","selfLink":"s"})")
        << StringMap{{"id", "F1"}, {"alternateLink", "https://l/F1"}, {"selfLink", "s"}};
    // The old substring rules kept the closing brace of a last member.
    QTest::newRow("init, link last")
        << false << QByteArray(R"({"id":"F1","alternateLink":"https://l/F1"})")
        << StringMap{{"id", "F1"}, {"alternateLink", "https://l/F1"}, {"selfLink", ""}};
    // Non-string values (a number, null) give empty strings, not their text.
    QTest::newRow("init, non-string id")
        << false << QByteArray(R"({"id":12,"alternateLink":null})")
        << StringMap{{"id", ""}, {"alternateLink", ""}, {"selfLink", ""}};
    QTest::newRow("init, array") << false << QByteArray("[1,2]")
                                 << StringMap{{"id", ""}, {"alternateLink", ""}, {"selfLink", ""}};
    QTest::newRow("init, truncated")
        << false << QByteArray(R"({"id":"F1","alternateLi)")
        << StringMap{{"id", ""}, {"alternateLink", ""}, {"selfLink", ""}};

    // Counts may be numbers or strings ("1000" from 1000), maxUploadSizes gives the size of its
    // first entry, picture gives its url, and the escaped quotes and comma in the name survive.
    const QByteArray about = R"({"quotaBytesTotal":1000,"quotaBytesUsed":"20",
        "maxUploadSizes":[{"type":"*","size":"500"}],
        "user":{"displayName":"Ann \"A\", B","emailAddress":"ann@example.org",
                "isAuthenticatedUser":"true","picture":{"url":"https://a/p.png"}}})";
    QTest::newRow("about") << true << about << StringMap{{"quotaBytesTotal", "1000"},
                                                         {"quotaBytesUsed", "20"},
                                                         {"maxUploadSizes", "500"},
                                                         {"displayName", "Ann \"A\", B"},
                                                         {"emailAddress", "ann@example.org"},
                                                         {"isAuthenticatedUser", "true"},
                                                         {"picture", "https://a/p.png"}};
    const StringMap empty{{"quotaBytesTotal", ""}, {"quotaBytesUsed", ""},
                          {"maxUploadSizes", ""},  {"displayName", ""},
                          {"emailAddress", ""},    {"isAuthenticatedUser", ""},
                          {"picture", ""}};
    // A numeric quotaBytesTotal of 5 is kept as "5", but a numeric size inside maxUploadSizes
    // gives "".
    StringMap numberSizes = empty;
    numberSizes["quotaBytesTotal"] = "5";
    QTest::newRow("about, sizes as numbers")
        << true << QByteArray(R"({"quotaBytesTotal":5,"maxUploadSizes":[{"size":500}]})")
        << numberSizes;
    // Numbers far outside any integer range give empty strings.
    QTest::newRow("about, counts beyond any size")
        << true << QByteArray(R"({"quotaBytesTotal":4.1e99,"quotaBytesUsed":-1e300})") << empty;
    QTest::newRow("about, not an object") << true << QByteArray("\"text\"") << empty;
    // 4 MiB of '{' still yields all seven keys empty.
    QTest::newRow("about, huge garbage") << true << QByteArray(4 * 1024 * 1024, '{') << empty;
}

void TestNetworkReadReply::json()
{
    QFETCH(bool, userInfo);
    QFETCH(QByteArray, json);
    // Both readers are static and return maps, so no reader object is needed.
    const StringMap actual =
        userInfo ? NetworkReadReply::readUserInfo(json) : NetworkReadReply::readInit(json);
    QFETCH(StringMap, expected);
    QCOMPARE(actual, expected);
}

void TestNetworkReadReply::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "No error";
    QTest::newRow("4") << 4 << "Timeout";
    QTest::newRow("5") << 5 << "Operation canceled";
    QTest::newRow("6") << 6 << "Ssl handshake failed";
    QTest::newRow("105") << 105 << "Proxy authentication required";
    QTest::newRow("204") << 204 << "Authentication required";
    // Codes without a table entry get the fallback text.
    QTest::newRow("206 is not in the table") << 206 << "Uncknown error";
    QTest::newRow("399") << 399 << "ProtocolFailure";
}

void TestNetworkReadReply::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(networkErrorText(QNetworkReply::NetworkError(code)), text);
}

void TestNetworkReadReply::authRequest()
{
    m_settings->setValue("token", QString());
    QNetworkRequest anonymous(QUrl("https://127.0.0.1/"));
    // getAuthRequest changes the request in place.
    NetworkAccessManager::getAuthRequest(anonymous);
    QCOMPARE(anonymous.rawHeader("User-agent"), QByteArray("Zelto 3.0.44"));
    // With an empty token, no Authorization header is added at all.
    QVERIFY(!anonymous.hasRawHeader("Authorization"));
    // Peer verification is required and a nonzero transfer timeout is set, even without a token.
    QCOMPARE(anonymous.sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    QVERIFY(anonymous.transferTimeout() > 0);

    m_settings->setValue("token", QStringLiteral("T0K"));
    QNetworkRequest stamped(QUrl("https://127.0.0.1/"));
    NetworkAccessManager::getAuthRequest(stamped);
    QCOMPARE(stamped.rawHeader("Authorization"), QByteArray("Bearer T0K"));
    // Cleared again so later tests start without a token.
    m_settings->setValue("token", QString());
}

void TestNetworkReadReply::proxyFile_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("installed");
    // A proxy is installed only with a non-empty host and a nonzero port.
    QTest::newRow("complete") << "127.0.0.1"
                              << "3128" << true;
    QTest::newRow("port 0") << "127.0.0.1"
                            << "0" << false;
    QTest::newRow("no host") << ""
                             << "3128" << false;
}

void TestNetworkReadReply::proxyFile()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, installed);
    const QString path = appDataPath + QStringLiteral("/proxy_connect.log");
    // The log is removed first, so the checks below see only what this constructor writes.
    QFile::remove(path);
    m_settings->setValue("useProxy", true);
    m_settings->setValue("proxy_host", host);
    m_settings->setValue("proxy_port", port);
    m_settings->setValue("proxy_user", QStringLiteral("proxyman"));
    m_settings->setValue("proxy_password", QStringLiteral("pr0xy-s3cret"));

    // The constructor reads the proxy settings and writes the log.
    NetworkAccessManager manager;
    QCOMPARE(manager.proxy().type() == QNetworkProxy::HttpProxy, installed);
    if (installed) {
        QCOMPARE(manager.proxy().hostName(), host);
        QCOMPARE(manager.proxy().port(), quint16(port.toInt()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The host line is logged in every case, the marker line only when a proxy is installed, and
    // the proxy user and password are never logged.
    QVERIFY(text.contains("proxy_host = " + host.toUtf8() + "\n"));
    QCOMPARE(text.contains("*** set proxy settings ***"), installed);
    QVERIFY(!text.contains("pr0xy-s3cret"));
    QVERIFY(!text.contains("proxyman"));
    // Turned off again so other tests build managers without a proxy.
    m_settings->setValue("useProxy", false);
}

QTEST_MAIN(TestNetworkReadReply)
#include "tst_networkreadreply.moc"
