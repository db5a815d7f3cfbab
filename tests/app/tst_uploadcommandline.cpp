// File uploads handed to a running zelto by a second launch ("zelto FILE... [-z]"), and the
// start-up cleaning of the temporary folder, on the real program against zelto-server.

#include "serverprocess.h"
#include "serviceclient.h"
#include "support/zeltoprocess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestUploadCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unsentCapturesSurviveStart();
    void filesInOneZip();
    void folder();

private:
    // Hands `arguments` to the running instance and returns the link of the upload it made.
    QString handOver(const QStringList &arguments);
    QJsonObject describe(const QString &link);

    ServerProcess m_server;
    std::unique_ptr<ServiceClient> m_client;
    QString m_token;
    QTemporaryDir m_dir;
    std::unique_ptr<ZeltoProcess> m_first;
    // Counts the hand-overs whose second launch exited with code 0. The first instance's trace
    // only grows, so this is how many "upload complete" lines it must hold before the newest link
    // can be read.
    int m_links = 0;
};

// The order matters here. The server is started and the token is obtained first, then the settings
// file and the leftover files are written. Only after that is the first instance started, so it
// begins logged in and meets the leftovers during start-up.
void TestUploadCommandLine::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<ServiceClient>(m_server.baseUrl(), m_server.caFile());
    m_token = m_client->token(QStringLiteral("cli@example.org"), "s3cret-Passw0rd");
    QVERIFY(!m_token.isEmpty());

    // A logged-in user: the settings file holds the token.
    const QString data = m_dir.filePath(QStringLiteral("data/Zelto/"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("tmp")));
    {
        // A named connection keeps the default connection free. removeDatabase waits until the
        // scope ends, when db and query no longer exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "prepare");
        db.setDatabaseName(data + QStringLiteral("setting"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral(
            R"(CREATE TABLE "Settings" ("name" VARCHAR PRIMARY KEY NOT NULL, "value" TEXT))")));
        QVERIFY(query.prepare(
            QStringLiteral(R"(INSERT INTO "Settings" ("name","value") VALUES ('token', ?))")));
        query.addBindValue(m_token);
        QVERIFY(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
    // What a previous run left: a capture that never reached the service, and an archive.
    writeFile(data + QStringLiteral("tmp/1700000000000.png"), "capture");
    writeFile(data + QStringLiteral("tmp/old 2021-01-01 at 10.00.00.zip"), "archive");

    m_first = std::make_unique<ZeltoProcess>(m_dir.path());
    m_first->start({QStringLiteral("-server"), m_server.baseUrl().toString(),
                    QStringLiteral("-ca-file"), m_server.caFile()});
    // The tests look at tmp and hand over files only after the first instance reports its main
    // event loop.
    QVERIFY2(m_first->waitForTrace(QStringLiteral("About to start main event loop")),
             qPrintable(m_first->trace()));
}

void TestUploadCommandLine::cleanupTestCase()
{
    m_first.reset();
}

void TestUploadCommandLine::unsentCapturesSurviveStart()
{
    const QDir tmp(m_first->dataFolder() + QStringLiteral("tmp"));
    QCOMPARE(tmp.entryList(QDir::Files), QStringList{QStringLiteral("1700000000000.png")});
}

// Starts a second process on the same root folder and waits for it to exit. It then polls the
// first instance's trace for up to 200 tries of about 100 ms until the trace holds m_links upload
// lines, and returns the last one. For example, when folder runs after filesInOneZip, m_links is 2
// and the second link is returned.
QString TestUploadCommandLine::handOver(const QStringList &arguments)
{
    ZeltoProcess second(m_dir.path());
    second.start(arguments);
    if (!second.waitForExit() || second.exitCode() != 0)
        return QString();
    ++m_links;
    static const QRegularExpression complete(QStringLiteral("upload complete \"([^\"]+)\""));
    QStringList links;
    for (int tries = 0; tries < 200 && links.size() < m_links; ++tries) {
        // Waits on a text the trace never holds, so each try is a pause of about 100 ms.
        m_first->waitForTrace(QStringLiteral("\x01never"), 100);
        // The list is rebuilt from the whole trace each time, so links from earlier hand-overs are
        // counted too.
        links.clear();
        auto it = complete.globalMatch(m_first->trace());
        while (it.hasNext())
            links << it.next().captured(1);
    }
    // If too few uploads completed, the result is an empty string. The caller then prints the last
    // 3000 characters of the trace.
    return links.size() == m_links ? links.last() : QString();
}

// The item id is the last path segment of the link. For example, a link ending in "/abc" is looked
// up at "/drive/v1/files/abc" with the user's token.
QJsonObject TestUploadCommandLine::describe(const QString &link)
{
    return m_client
        ->get(m_client->request(QStringLiteral("/drive/v1/files/") +
                                    QUrl(link).path().section(QLatin1Char('/'), -1),
                                m_token))
        .json();
}

void TestUploadCommandLine::filesInOneZip()
{
    // Relative names mean the launching shell's folder.
    const QString home = m_first->homeFolder();
    writeFile(home + QStringLiteral("/a.png"), "first image");
    writeFile(home + QStringLiteral("/b.png"), "second image");
    const QString link =
        handOver({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("-z")});
    QVERIFY2(!link.isEmpty(), qPrintable(m_first->trace().right(3000)));
    QVERIFY(link.startsWith(m_server.baseUrl().toString()));
    const QJsonArray files = describe(link).value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    QVERIFY(files.at(0).toObject().value(QStringLiteral("title")).toString().endsWith(".zip"));
}

void TestUploadCommandLine::folder()
{
    const QString folder = m_first->homeFolder() + QStringLiteral("/shots");
    // Seven images of 100 to 106 bytes, plus one file in a subfolder. The expected titles list
    // deep.txt alongside the shots, with no folder level.
    for (int i = 0; i < 7; ++i)
        writeFile(folder + QStringLiteral("/shot%1.png").arg(i), QByteArray(100 + i, 'x'));
    writeFile(folder + QStringLiteral("/inner/deep.txt"), "deep");
    // The trailing slash hands over the folder itself.
    const QString link = handOver({folder + QLatin1Char('/')});
    QVERIFY2(!link.isEmpty(), qPrintable(m_first->trace().right(3000)));
    const QJsonObject item = describe(link);
    QCOMPARE(item.value(QStringLiteral("mimeType")).toString(),
             QStringLiteral("application/vnd.zelto.folder"));
    QStringList titles;
    for (const QJsonValue &file : item.value(QStringLiteral("files")).toArray())
        titles << file.toObject().value(QStringLiteral("title")).toString();
    // Sorted, so the comparison does not depend on the order in which the service lists the files.
    titles.sort();
    QCOMPARE(titles, (QStringList{"deep.txt", "shot0.png", "shot1.png", "shot2.png", "shot3.png",
                                  "shot4.png", "shot5.png", "shot6.png"}));
}

QTEST_GUILESS_MAIN(TestUploadCommandLine)
#include "tst_uploadcommandline.moc"
