// The configuration file of zelto-server and the plain-HTTP mode behind a reverse proxy, tried
// on the real binary on 127.0.0.1.

#include "serverprocess.h"
#include "serviceclient.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns true only if the file opened and the whole content was written; an empty content still
// succeeds with a zero-length file.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The link an upload init hands out, which the public URL shapes.
QString uploadLink(ServiceClient &client, const QString &token)
{
    // The empty POST asks only for id and alternateLink, and an absent link comes back as an empty
    // string, so a prefix check on it fails instead of crashing.
    QNetworkRequest init =
        client.request(QStringLiteral("/drive/v1/files?fields=id,alternateLink&direct=1"), token);
    init.setRawHeader("Content-Type", "application/json");
    return client.post(init, QByteArray()).json().value(QStringLiteral("alternateLink")).toString();
}
} // namespace

// Each slot runs its own zelto-server and stops it before returning; only m_dir is shared between
// slots.
class TestServerConfig : public QObject
{
    Q_OBJECT

private slots:
    void fileSetsOptionsAndCommandLineWins();
    void badFiles_data();
    void badFiles();
    void behindProxyServesPlainHttp();
    void behindProxyRefusals_data();
    void behindProxyRefusals();

private:
    // Holds the configuration files of the good-file and proxy tests and is removed with the test
    // object.
    QTemporaryDir m_dir;
};

void TestServerConfig::fileSetsOptionsAndCommandLineWins()
{
    // Keys are the long options; the file's port and address lose to ServerProcess's own.
    const QString config = m_dir.filePath(QStringLiteral("good.conf"));
    // The comment line, the blank line and the spaces around "max-upload=16" check that the parser
    // skips and trims them.
    QVERIFY(writeFile(config, "# a comment\n\n"
                              "public-url = https://conf.example.test/z/\n"
                              "port = 8443\n"
                              "  max-upload=16  \n"
                              "behind-proxy = false\n"));
    {
        ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--config"), config}),
                 qPrintable(server.errorString()));
        QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));
        ServiceClient client(server.baseUrl(), server.caFile());
        const QString token =
            client.token(QStringLiteral("file@example.org"), "configured password");
        // The public URL's path and its trailing slash are kept, so "/z/" is followed directly by
        // "d/".
        QVERIFY(
            uploadLink(client, token).startsWith(QStringLiteral("https://conf.example.test/z/d/")));
        // max-upload from the file: 16 bytes pass, 17 do not.
        QCOMPARE(client
                     .putFile(token, client.initUpload(token), QStringLiteral("a.txt"),
                              QByteArray(16, 'a'))
                     .status,
                 200);
        // 17 bytes is one over the file's max-upload of 16; any status of 400 or above counts,
        // since the exact refusal code is not pinned.
        QVERIFY(client
                    .putFile(token, client.initUpload(token), QStringLiteral("b.txt"),
                             QByteArray(17, 'b'))
                    .status >= 400);
        // The log names the file that was read, which ties the behaviour above to this
        // configuration.
        QVERIFY(server.log().contains("configuration from " + config.toUtf8()));
        // The client's open connections are closed before the stop, whose exit code must be 0.
        client.closeConnections();
        QCOMPARE(server.stop(), 0);
    }
    {
        ServerProcess server;
        // The same file with --public-url on the command line: the line's URL wins, so the links
        // lose the file's "/z" path.
        QVERIFY2(server.start({QStringLiteral("--config"), config, QStringLiteral("--public-url"),
                               QStringLiteral("https://line.example.test")}),
                 qPrintable(server.errorString()));
        ServiceClient client(server.baseUrl(), server.caFile());
        QVERIFY(
            uploadLink(client, client.token(QStringLiteral("line@example.org"), "line password"))
                .startsWith(QStringLiteral("https://line.example.test/d/")));
        client.closeConnections();
        QCOMPARE(server.stop(), 0);
    }
}

// Each row pairs a file content with a fragment the failing server must print; an empty content
// means the file is never written.
void TestServerConfig::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown key") << QByteArray("port = 1\ncolour = blue\n")
                                 << "line 2: unknown key";
    QTest::newRow("no equals sign") << QByteArray("public-url\n") << "line 1: wants key = value";
    // A config key is refused inside the file itself, so one configuration cannot name another.
    QTest::newRow("the file naming another") << QByteArray("config = /x\n") << "unknown key config";
    QTest::newRow("switch with a word") << QByteArray("behind-proxy = maybe\n") << "true or false";
    // A value that does not parse is reported under the option's command-line name.
    QTest::newRow("wrong value") << QByteArray("max-connections = many\n") << "--max-connections";
    QTest::newRow("missing file") << QByteArray() << "cannot read the configuration file";
}

void TestServerConfig::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("zelto-server.conf"));
    // For the "missing file" row nothing is written, so --config names a path that does not exist.
    if (!content.isEmpty())
        QVERIFY(writeFile(config, content));
    // Stdout and stderr are merged so the message is found on either channel.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ServerProcess::binary(),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                   dir.filePath(QStringLiteral("data")), QStringLiteral("--config"), config});
    // The process must exit within 20 s with code 1 and never report that it is listening.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 1);
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(output.contains(message), qPrintable(output));
    QVERIFY(!output.contains(QLatin1String("listening on")));
}

void TestServerConfig::behindProxyServesPlainHttp()
{
    const QString config = m_dir.filePath(QStringLiteral("proxy.conf"));
    // A public URL is given because --behind-proxy is refused without one, as behindProxyRefusals
    // checks.
    QVERIFY(writeFile(config, "behind-proxy = true\npublic-url = https://team.example.test\n"));
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--config"), config}), qPrintable(server.errorString()));
    // Behind a proxy the server speaks plain HTTP, so the base URL's scheme is http.
    QCOMPARE(server.baseUrl().scheme(), QStringLiteral("http"));
    // No certificate is made: the proxy holds it.
    QVERIFY(!QFileInfo::exists(server.caFile()));
    QVERIFY(!QFileInfo::exists(server.dataDir() + QStringLiteral("/server-key.pem")));

    // An empty CA file, as there is no certificate for the client to trust.
    ServiceClient client(server.baseUrl(), QString());
    // /ping echoes its q parameter as the body.
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=plain"))).body, QByteArray("plain"));
    const QString token = client.token(QStringLiteral("proxied@example.org"), "proxied password");
    QVERIFY(!token.isEmpty());
    const QString item = client.initUpload(token);
    QCOMPARE(client.putFile(token, item, QStringLiteral("p.txt"), "proxied").status, 200);
    // The file is read back over the plain connection, while the link handed out below uses the
    // https public URL.
    QCOMPARE(client.get(client.request(QStringLiteral("/d/") + item)).body, QByteArray("proxied"));
    QVERIFY(uploadLink(client, token).startsWith(QStringLiteral("https://team.example.test/d/")));
    client.closeConnections();
    QCOMPARE(server.stop(), 0);
}

// Each row gives one setting that --behind-proxy cannot run with: an address that is not loopback,
// no public URL, or a certificate of the server's own.
void TestServerConfig::behindProxyRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("all addresses")
        << QStringList{"--address", "0.0.0.0", "--public-url", "https://a.example.test"};
    QTest::newRow("a public address")
        << QStringList{"--address", "192.0.2.1", "--public-url", "https://a.example.test"};
    QTest::newRow("no public url") << QStringList{"--address", "127.0.0.1"};
    QTest::newRow("own certificate") << QStringList{
        "--public-url", "https://a.example.test", "--cert", "/c.pem", "--key", "/k.pem"};
}

void TestServerConfig::behindProxyRefusals()
{
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The empty --config=, port 0, a fresh data directory and --behind-proxy are the same for
    // every row, so rows differ only in their own arguments.
    process.start(ServerProcess::binary(),
                  QStringList{QStringLiteral("--config="), QStringLiteral("--port"),
                              QStringLiteral("0"), QStringLiteral("--data"), dir.path(),
                              QStringLiteral("--behind-proxy")} +
                      arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 1);
    const QString output = QString::fromUtf8(process.readAll());
    // Every row fails with the same message, so the check matches only its common start.
    QVERIFY2(output.contains(QLatin1String("--behind-proxy wants a loopback")), qPrintable(output));
}

// The slots run without a GUI application object; the moc include supplies the meta-object code
// for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_serverconfig.moc"
