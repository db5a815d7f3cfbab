// The rest of a real zelto-server: the connectivity probe, feedback, the web history page,
// the update check and package, and the server itself (command line, certificates, shutdown,
// its log).

#include "serverprocess.h"
#include "serviceclient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {
// Result of readVersionReply. The defaults are ok false and every string empty. ok only reports
// that the XML parsed; whether a release was offered is carried by error.
struct VersionReply
{
    bool ok = false;
    // The error attribute of the update element, kept as text. The tests expect "0" when a release
    // is offered, "1" when the release file has no section for the platform, and "2" when the
    // named package file is missing.
    QString error;
    QString version;
    // The critical and license attributes of the version element, kept verbatim; in the replies
    // checked here they read "1" or "0".
    QString critical;
    QString license;
    QString link;
    QString md5;
};

// Reads the update reply the way the program expects it laid out: server > update >
// version, link, md5.
VersionReply readVersionReply(const QByteArray &body)
{
    // All fields start empty, so a reply that lacks an element leaves that field empty rather than
    // failing.
    VersionReply reply;
    QXmlStreamReader xml(body);
    // Names of the open elements that the loop has entered, outermost first; joined with '/' they
    // locate the current start tag, for example "server/update" for a child of update.
    QStringList path;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // The end of every pushed element pops it again. version, link and md5 are never pushed,
        // and readElementText consumes their end tags, so the stack stays balanced.
        if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
            continue;
        }
        // Characters, comments and the document start carry nothing read here. Text of
        // unrecognised elements such as signature is skipped this way.
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        const QString at = path.join(QLatin1Char('/'));
        // Read when the update element opens. It is then pushed below, so its children are seen at
        // "server/update".
        if (at == QLatin1String("server") && name == QLatin1String("update"))
            reply.error = xml.attributes().value(QStringLiteral("error")).toString();
        // Only direct children of server/update count. A version or link element anywhere else is
        // pushed like any other element and ignored.
        if (at == QLatin1String("server/update")) {
            if (name == QLatin1String("version")) {
                reply.critical = xml.attributes().value(QStringLiteral("critical")).toString();
                reply.license = xml.attributes().value(QStringLiteral("license")).toString();
                reply.version = xml.readElementText();
                continue;
            }
            if (name == QLatin1String("link")) {
                reply.link = xml.readElementText();
                continue;
            }
            if (name == QLatin1String("md5")) {
                reply.md5 = xml.readElementText();
                continue;
            }
        }
        // Reached for every start tag not consumed above, including unknown children such as
        // signature, so that their end tags pop a matching entry.
        path.append(name);
    }
    // False on malformed or truncated XML. Fields read before the error keep their values.
    reply.ok = !xml.hasError();
    return reply;
}

// toHex gives lower-case digits. The history test relies on this, since an upper-cased digest must
// be refused.
QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Truncate makes a rewrite replace the whole file, which is how the update tests swap one release
// file for another. A failed open or a short write yields false.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// The form is allocated with no parent object. A null log omits the log part entirely; that is
// distinct from an empty log.
QHttpMultiPart *feedbackForm(const QByteArray *log, const QByteArray &email, const QByteArray &body)
{
    // As the program builds it: the log first (when there is one), then e-mail and text.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Without this part the server keeps no .log file and stores a NULL log_size, as
    // feedbackStored checks.
    if (log) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"log\"");
        part.setBody(*log);
        form->append(part);
    }
    // e-mail and body go without a Content-Type header. An empty QByteArray still sends the field,
    // with an empty value, which is what the "no email" refusal sends.
    for (const auto &field :
         {qMakePair(QByteArray("email"), email), qMakePair(QByteArray("body"), body)}) {
        QHttpPart part;
        // The field name is placed between the quotes of the disposition header, giving for
        // example form-data; name="email".
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"" + field.first + '"');
        part.setBody(field.second);
        form->append(part);
    }
    return form;
}
} // namespace

// Most slots share one server and one account, both set up in initTestCase. Qt runs private slots
// in the order declared, and several tests depend on that order: the update tests build on each
// other's files, and logKeepsNoSecrets inspects traffic from the tests before it. Tests that need
// their own command line start their own ServerProcess.
class TestServerPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ping_data();
    void ping();
    void feedbackStored();
    void feedbackRefusals_data();
    void feedbackRefusals();
    void feedbackLogsHaveAnAllowance();
    void history_data();
    void history();
    void historyShowsOnlyTheOwnersUploads();
    void historyIsPaged();
    void historyCodeIsSingleUseAndShortLived();
    void historyCodeNeedsToken();
    void idleTokensExpire();
    // Must run before updateRelease, which writes update.ini and the 3.0.45 package;
    // updateFollowsTheReleaseFile then builds on those files.
    void updateWithoutRelease();
    void updateRelease();
    void updateFollowsTheReleaseFile();
    void updateDoesNotServeOtherFiles_data();
    void updateDoesNotServeOtherFiles();

    void generatedCertificate();
    void untrustedClientIsRefused();
    void restartKeepsCertificateAndAccounts();
    void ownCertificate();
    void publicUrlShapesLinks();
    void badCommandLines_data();
    void badCommandLines();
    void busyPortIsReported();
    void help();
    void shutdownSignals_data();
    void shutdownSignals();
    void logKeepsNoSecrets();

private:
    // Builds /login/code/digest/seconds, where digest is md5 of code followed by the decimal
    // seconds. For code "abc" and seconds 100 it hashes "abc100".
    QString historyPath(const QString &code, qint64 seconds) const;
    // A fresh one-time history code of the account of `token`; empty on failure.
    QString historyCode(const QString &token);
    // Opens the history as a browser does: the link, then the page it redirects to.
    ServiceClient::Reply openHistory(const QString &token);
    // Edits the running server's database directly, to age codes and tokens. A failing QVERIFY
    // here returns only from this helper; the calling test is marked failed but keeps running.
    void execSql(const QString &statement);

    // Shared by every slot that does not start its own server; its data folder and log persist
    // across all of them.
    ServerProcess m_server;
    // Held by pointer because the base URL and CA file exist only once the server has started.
    std::unique_ptr<ServiceClient> m_client;
    // Bearer token of the shared account, used by the feedback, history and log tests.
    QString m_token;
};

// Any failure here stops the whole test case, since every shared slot needs this server, client
// and token.
void TestServerPages::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<ServiceClient>(m_server.baseUrl(), m_server.caFile());
    m_token = m_client->token(QStringLiteral("pages@example.org"), "pages password");
    QVERIFY(!m_token.isEmpty());
}

void TestServerPages::cleanupTestCase()
{
    // Connections are closed before stopping, and a stop result of 0 is required as the server's
    // exit code.
    m_client->closeConnections();
    QCOMPARE(m_server.stop(), 0);
}

// The rows mark the accepted shape of q: 1 to 64 characters are accepted and 65 are refused;
// markup, spaces, an empty value and a missing parameter are all refused with 400.
void TestServerPages::ping_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");

    // The probe value is used exactly as written.
    QTest::newRow("the program's probe") << "?q=Ab3dEf7hIj0lMn4pQr8tUv2xYz6AbCdE" << 200;
    QTest::newRow("one character") << "?q=x" << 200;
    QTest::newRow("64 characters") << "?q=" + QString(64, QLatin1Char('a')) << 200;
    QTest::newRow("65 characters") << "?q=" + QString(65, QLatin1Char('a')) << 400;
    QTest::newRow("markup") << "?q=%3Cscript%3E" << 400;
    QTest::newRow("space") << "?q=a%20b" << 400;
    QTest::newRow("empty") << "?q=" << 400;
    QTest::newRow("missing") << "" << 400;
}

void TestServerPages::ping()
{
    QFETCH(QString, query);
    QFETCH(int, status);

    // The probe goes out without token or User-agent, like the program's.
    const ServiceClient::Reply reply =
        m_client->get(m_client->request(QStringLiteral("/ping") + query));
    // The request carries no token, so this status shows the probe needs no authorization.
    QCOMPARE(reply.status, status);
    if (status == 200) {
        // mid(3) strips "?q=", so a 200 reply must echo the value byte for byte; for the
        // 64-character row that is 64 'a's.
        QCOMPARE(reply.body, query.mid(3).toLatin1());
        QVERIFY(reply.header("Content-Type").startsWith("text/plain"));
    }
}

void TestServerPages::feedbackStored()
{
    // A 100000-byte tail makes the stored copy's length matter, and the non-ASCII text checks that
    // the body survives as UTF-8.
    const QByteArray log =
        "------------ Autorization ERROR ------------\nUrl: ***\n" + QByteArray(100000, 'l');
    // Two rounds: first with a log, then with none.
    const QList<const QByteArray *> logs = {&log, nullptr};
    for (const QByteArray *attached : logs) {
        const QByteArray text = attached ? "It crashed. Ünïcode too." : "Only words.";
        const ServiceClient::Reply reply =
            m_client->post(m_client->request(QStringLiteral("/support/tickets/"), m_token),
                           feedbackForm(attached, "reporter@example.org", text));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.error, QNetworkReply::NoError);
        const QString id = reply.json().value(QStringLiteral("id")).toString();
        QVERIFY(!id.isEmpty());

        // A ticket's log is expected at tickets/<id>.log in the data folder, and only when a log
        // was sent.
        QFile stored(m_server.dataDir() + QStringLiteral("/tickets/") + id +
                     QStringLiteral(".log"));
        QCOMPARE(stored.exists(), attached != nullptr);
        if (attached) {
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), *attached);
        }
        {
            // This connection is read-only, so it cannot alter the running server's file. The
            // scope block destroys the handle before removeDatabase, otherwise Qt warns that the
            // connection is still in use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tickets"));
            db.setDatabaseName(m_server.dataDir() + QStringLiteral("/zelto.sqlite"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT email, body, log_size FROM tickets WHERE id = ?"));
            query.addBindValue(id);
            QVERIFY(query.exec() && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("reporter@example.org"));
            QCOMPARE(query.value(1).toString(), QString::fromUtf8(text));
            // log_size must be NULL exactly when no log part was sent.
            QCOMPARE(query.value(2).isNull(), attached == nullptr);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tickets"));
    }
}

void TestServerPages::feedbackRefusals_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("status");

    QTest::newRow("no token") << "no token" << 401;
    QTest::newRow("unknown token") << "unknown token" << 401;
    QTest::newRow("no e-mail") << "no email" << 400;
    QTest::newRow("e-mail not valid") << "bad email" << 400;
    QTest::newRow("empty text") << "empty body" << 400;
    QTest::newRow("not multipart") << "json" << 400;
    QTest::newRow("multipart cut short") << "cut" << 400;
    QTest::newRow("log over the limit") << "huge log" << 413;
}

void TestServerPages::feedbackRefusals()
{
    QFETCH(QString, variant);
    QFETCH(int, status);

    // An empty token and a made-up 64-character token both expect 401. Every other variant uses
    // the real token, so the refusal must come from the form itself.
    const QString token = variant == QLatin1String("no token") ? QString()
                          : variant == QLatin1String("unknown token")
                              ? QString(64, QLatin1Char('e'))
                              : m_token;
    QNetworkRequest request = m_client->request(QStringLiteral("/support/tickets/"), token);
    // Counted before and compared after, so any file left by a refused request would show.
    // QDir::count also counts "." and "..", which cancels out in the comparison.
    const int before = QDir(m_server.dataDir() + QStringLiteral("/tickets")).count();
    ServiceClient::Reply reply;
    if (variant == QLatin1String("json")) {
        request.setRawHeader("Content-Type", "application/json");
        reply = m_client->post(request, "{\"email\":\"a@example.org\",\"body\":\"x\"}");
    } else if (variant == QLatin1String("cut")) {
        // The closing delimiter is cut to "--xy", so the multipart body never ends.
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=xyz");
        reply = m_client->post(request, "--xyz\r\ncontent-disposition: form-data; name=\"email\""
                                        "\r\n\r\na@example.org\r\n--xy");
    } else {
        // A 17 MiB log for the over-limit row. Every other variant attaches a three-byte log, so
        // its refusal cannot come from the log.
        const QByteArray huge(17 * 1024 * 1024, 'h');
        const QByteArray small = "log";
        const QByteArray email = variant == QLatin1String("no email") ? QByteArray()
                                 : variant == QLatin1String("bad email")
                                     ? QByteArray("reporter@")
                                     : QByteArray("r@example.org");
        // A body of only whitespace must count as empty text.
        const QByteArray body = variant == QLatin1String("empty body") ? QByteArray(" \n") : "text";
        reply = m_client->post(
            request,
            feedbackForm(variant == QLatin1String("huge log") ? &huge : &small, email, body));
    }
    QCOMPARE(reply.status, status);
    // No refusal may hand out a ticket id.
    QVERIFY(!reply.json().contains(QStringLiteral("id")));
    // uint because QDir::count returns an unsigned count.
    QCOMPARE(QDir(m_server.dataDir() + QStringLiteral("/tickets")).count(), uint(before));
}

void TestServerPages::feedbackLogsHaveAnAllowance()
{
    // A server of its own, so the allowance of 1048576 bytes (1 MiB) per account does not affect
    // the shared server.
    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--ticket-logs"), QStringLiteral("1048576")}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QString token = client.token(QStringLiteral("logs@example.org"), "logs password");
    const QString other = client.token(QStringLiteral("other.logs@example.org"), "other password");
    QVERIFY(!token.isEmpty() && !other.isEmpty());
    // Worked numbers: one log of 600 KiB fits in the 1024 KiB allowance; a second makes 1200 KiB
    // and must be refused.
    const QByteArray log(600 * 1024, 'l');
    const auto send = [&](const QString &as, const QByteArray *attached) {
        return client.post(client.request(QStringLiteral("/support/tickets/"), as),
                           feedbackForm(attached, "reporter@example.org", "text"));
    };
    QCOMPARE(send(token, &log).status, 200);
    // A second log within the hour would pass the account's allowance of 1 MiB.
    const ServiceClient::Reply refused = send(token, &log);
    // A log over the allowance gets 413 with the error quota_exceeded.
    QCOMPARE(refused.status, 413);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("quota_exceeded"));
    // QDir::Files leaves out "." and "..", so exactly one stored log is expected.
    QCOMPARE(QDir(server.dataDir() + QStringLiteral("/tickets")).entryList(QDir::Files).size(), 1);
    // Feedback without a log, and other accounts' logs, still arrive.
    QCOMPARE(send(token, nullptr).status, 200);
    // The allowance is per account: the second account's first log still fits.
    QCOMPARE(send(other, &log).status, 200);
}

QString TestServerPages::historyPath(const QString &code, qint64 seconds) const
{
    // The seconds are used once as text, so the digest and the path use the same string.
    const QString time = QString::number(seconds);
    return QStringLiteral("/login/%1/%2/%3").arg(code, md5((code + time).toUtf8()), time);
}

QString TestServerPages::historyCode(const QString &token)
{
    const ServiceClient::Reply reply = m_client->post(
        m_client->request(QStringLiteral("/drive/v1/history_code"), token), QByteArray());
    // Read before the checks; on any failure the function still returns an empty string.
    const QString code = reply.json().value(QStringLiteral("code")).toString();
    // The lifetime must be exactly 60 seconds. historyCodeIsSingleUseAndShortLived ages codes by
    // 61 on that basis.
    if (reply.status != 200 || reply.json().value(QStringLiteral("expires_in")).toInt() != 60)
        return QString();
    // Registered with the client so that logKeepsNoSecrets also searches the server log for this
    // code.
    m_client->addSecret(code);
    return code;
}

ServiceClient::Reply TestServerPages::openHistory(const QString &token)
{
    // Each call spends a fresh code, since a code works only once.
    const QString code = historyCode(token);
    const ServiceClient::Reply login =
        m_client->get(m_client->request(historyPath(code, QDateTime::currentSecsSinceEpoch())));
    // Any status other than the redirect is handed back as it is, so the caller sees why the login
    // failed.
    if (login.status != 303)
        return login;
    // Only the path of Location is used, so the follow-up goes to this client's own server. The
    // page opens only with the session cookie set by the redirect reply, so this relies on the
    // client sending that cookie back.
    return m_client->get(
        m_client->request(QUrl(QString::fromLatin1(login.header("Location"))).path()));
}

void TestServerPages::execSql(const QString &statement)
{
    {
        // A separate connection name, so this does not collide with other helpers' connections.
        // The scope block closes it before removeDatabase.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(m_server.dataDir() + QStringLiteral("/zelto.sqlite"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    // Runs after the handle's scope has ended, which Qt requires.
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
}

void TestServerPages::history_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("status");

    QTest::newRow("now") << "good" << qint64(0) << 303;
    QTest::newRow("five minutes ago") << "good" << qint64(-300) << 303;
    QTest::newRow("half a minute ahead") << "good" << qint64(30) << 303;
    // Together the rows bound the accepted window: -300 and +30 seconds pass, while -660 and +3600
    // fail.
    QTest::newRow("eleven minutes ago") << "good" << qint64(-660) << 403;
    QTest::newRow("an hour ahead") << "good" << qint64(3600) << 403;
    // Each remaining row breaks exactly one part of an otherwise correct link.
    QTest::newRow("digest of another time") << "other time" << qint64(0) << 403;
    QTest::newRow("upper-case digest") << "upper" << qint64(0) << 403;
    QTest::newRow("digest cut short") << "short" << qint64(0) << 403;
    QTest::newRow("digest of the code alone") << "code only" << qint64(0) << 403;
    QTest::newRow("seconds not a number") << "letters" << qint64(0) << 403;
    QTest::newRow("negative seconds") << "negative" << qint64(0) << 403;
    QTest::newRow("unknown code") << "unknown" << qint64(0) << 403;
    QTest::newRow("bearer token in place of the code") << "token" << qint64(0) << 403;
}

// Each row uploads its own file and spends its own code. The angle brackets in the name test the
// page's escaping.
void TestServerPages::history()
{
    QFETCH(QString, variant);
    QFETCH(qint64, offset);
    QFETCH(int, status);

    const QString item = m_client->initUpload(m_token);
    QCOMPARE(m_client->putFile(m_token, item, QStringLiteral("<history> shot.png"), "png").status,
             200);

    // The offset shifts both the digest and the seconds alike, so the good rows differ only in the
    // time checked.
    const qint64 now = QDateTime::currentSecsSinceEpoch() + offset;
    const QString time = QString::number(now);
    // Empty means historyCode failed, and the test stops here.
    QString code = historyCode(m_token);
    QVERIFY(!code.isEmpty());
    QString digest = md5((code + time).toUtf8());
    QString seconds = time;
    // The "letters" and "negative" variants recompute the digest over the altered seconds, and the
    // "unknown" and "token" variants over the altered code, so in each row only the named part is
    // wrong.
    if (variant == QLatin1String("other time"))
        digest = md5((code + QString::number(now - 1)).toUtf8());
    else if (variant == QLatin1String("upper"))
        digest = digest.toUpper();
    else if (variant == QLatin1String("short"))
        digest.chop(1);
    else if (variant == QLatin1String("code only"))
        digest = md5(code.toUtf8());
    else if (variant == QLatin1String("letters"))
        seconds = time + QStringLiteral("a"), digest = md5((code + seconds).toUtf8());
    else if (variant == QLatin1String("negative"))
        seconds = QStringLiteral("-5"), digest = md5((code + seconds).toUtf8());
    else if (variant == QLatin1String("unknown"))
        code = QString(64, QLatin1Char('c')), digest = md5((code + time).toUtf8());
    else if (variant == QLatin1String("token"))
        code = m_token, digest = md5((code + time).toUtf8());

    // Built by hand, not through historyPath, so that each broken part is sent exactly as made.
    const ServiceClient::Reply reply = m_client->get(
        m_client->request(QStringLiteral("/login/%1/%2/%3").arg(code, digest, seconds)));
    QCOMPARE(reply.status, status);
    // The code is in the address: it must not leak through referrers or caches.
    QCOMPARE(reply.header("Referrer-Policy"), QByteArray("no-referrer"));
    // Required on refusals as well as on the redirect.
    QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
    // A refusal must show an HTML page, must not list the upload, and must not set a cookie.
    if (status != 303) {
        QVERIFY(reply.header("Content-Type").startsWith("text/html"));
        QVERIFY(!reply.body.contains("shot.png"));
        QVERIFY(reply.header("Set-Cookie").isEmpty());
        return;
    }
    // The browser lands on an address without the code, holding a session cookie only this
    // server and only the history page get.
    const QUrl target(QString::fromLatin1(reply.header("Location")));
    // Location must be absolute: the server's base URL followed by /history, without the code.
    QCOMPARE(target.toString(), m_server.baseUrl().toString() + QStringLiteral("/history"));
    const QByteArray cookie = reply.header("Set-Cookie");
    // Each attribute is matched with its leading "; ", so their order in the header does not
    // matter, but their spelling does.
    for (const char *attribute : {"; Path=/history", "; Secure", "; HttpOnly", "; SameSite=Lax"})
        QVERIFY2(cookie.contains(attribute), cookie.constData());
    // The session value must differ from both the one-time code and the bearer token.
    QVERIFY(!cookie.contains(code.toLatin1()) && !cookie.contains(m_token.toLatin1()));

    const ServiceClient::Reply page = m_client->get(m_client->request(target.path()));
    QCOMPARE(page.status, 200);
    QVERIFY(page.header("Content-Type").startsWith("text/html"));
    QCOMPARE(page.header("Cache-Control"), QByteArray("no-store"));
    // The name must appear escaped; the raw "<history>" must appear nowhere on the page.
    QVERIFY(page.body.contains("&lt;history&gt; shot.png"));
    QVERIFY(!page.body.contains("<history>"));
    // Each entry links to /s/<item id>.
    QVERIFY(page.body.contains(("/s/" + item).toLatin1()));
}

void TestServerPages::historyShowsOnlyTheOwnersUploads()
{
    // A second account with one upload of its own. "shot.png" was uploaded by the shared account
    // in the history rows.
    const QString other =
        m_client->token(QStringLiteral("other.history@example.org"), "other password");
    const QString item = m_client->initUpload(other);
    QCOMPARE(m_client->putFile(other, item, QStringLiteral("theirs.png"), "x").status, 200);

    const ServiceClient::Reply mine = openHistory(m_token);
    QCOMPARE(mine.status, 200);
    QVERIFY(!mine.body.contains("theirs.png"));
    const ServiceClient::Reply theirs = openHistory(other);
    QCOMPARE(theirs.status, 200);
    QVERIFY(theirs.body.contains("theirs.png"));
    // Each account's page shows only that account's uploads, in both directions.
    QVERIFY(!theirs.body.contains("shot.png"));
}

void TestServerPages::historyIsPaged()
{
    const QString token =
        m_client->token(QStringLiteral("paged.history@example.org"), "pages password");
    QVERIFY(!token.isEmpty());
    // Creates 55 items, with descriptions "upload 0." to "upload 54.", through the metadata call
    // alone.
    for (int i = 0; i < 55; ++i) {
        QNetworkRequest init =
            m_client->request(QStringLiteral("/drive/v1/files?fields=id"), token);
        init.setRawHeader("Content-Type", "application/json");
        const ServiceClient::Reply item =
            m_client->post(init, "{\"description\":\"upload " + QByteArray::number(i) + ".\"}");
        QVERIFY2(item.status == 200, item.body.constData());
    }
    // The newest 50 on the first page, with a link to the older ones.
    const ServiceClient::Reply first = openHistory(token);
    QCOMPARE(first.status, 200);
    // Counts literal "<li>", so each entry must be exactly one such tag. The newest 50 are uploads
    // 54 down to 5.
    QCOMPARE(first.body.count("<li>"), 50);
    QVERIFY(first.body.contains("upload 54."));
    // The trailing dot keeps "upload 4." from matching inside "upload 45." and the like.
    QVERIFY(!first.body.contains("upload 4."));
    QVERIFY(first.body.contains("/history?page=2\">Older</a>"));
    QVERIFY(!first.body.contains("Newer"));
    // No new code is spent; the session cookie from openHistory carries these page requests.
    const ServiceClient::Reply second =
        m_client->get(m_client->request(QStringLiteral("/history?page=2")));
    QCOMPARE(second.status, 200);
    QCOMPARE(second.body.count("<li>"), 5);
    QVERIFY(second.body.contains("upload 0."));
    QVERIFY(second.body.contains("/history?page=1\">Newer</a>"));
    QVERIFY(!second.body.contains("Older"));
    // A page past the end is answered with no entries at all.
    QCOMPARE(
        m_client->get(m_client->request(QStringLiteral("/history?page=999999"))).body.count("<li>"),
        0);
}

void TestServerPages::historyCodeIsSingleUseAndShortLived()
{
    // Taken once and reused for both links, so the second link is identical to the first.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString code = historyCode(m_token);
    // The first use redirects.
    QCOMPARE(m_client->get(m_client->request(historyPath(code, now))).status, 303);
    // The identical link used again is refused, so the code was spent by its first use.
    QCOMPARE(m_client->get(m_client->request(historyPath(code, now))).status, 403);

    // A code older than its minute, with a link made just now.
    const QString stale = historyCode(m_token);
    // Moves the expiry of every stored code 61 seconds back, past the 60-second lifetime. The
    // link's time is still fresh, so only the code's age can cause the refusal.
    execSql(QStringLiteral("UPDATE history_codes SET expires = expires - 61"));
    QCOMPARE(m_client->get(m_client->request(historyPath(stale, now))).status, 403);

    // Without the cookie, or with a made-up one, the page stays closed.
    QNetworkRequest bare = m_client->request(QStringLiteral("/history"));
    // Manual cookie control keeps any stored session cookie off this request, so it arrives with
    // none.
    bare.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    bare.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QCOMPARE(m_client->get(bare).status, 403);
    // A well-formed but unknown value in the cookie name the page uses must also be refused.
    bare.setRawHeader("Cookie", "zelto_history=" + QByteArray(64, 'a'));
    QCOMPARE(m_client->get(bare).status, 403);
}

void TestServerPages::historyCodeNeedsToken()
{
    // An empty token and an unknown 64-character one must both get 401 and no code.
    for (const QString &token : {QString(), QString(64, QLatin1Char('d'))}) {
        const ServiceClient::Reply reply = m_client->post(
            m_client->request(QStringLiteral("/drive/v1/history_code"), token), QByteArray());
        QCOMPARE(reply.status, 401);
        QVERIFY(!reply.json().contains(QStringLiteral("code")));
    }
}

void TestServerPages::idleTokensExpire()
{
    const QString idle = m_client->token(QStringLiteral("idle@example.org"), "idle password");
    const QString busy = m_client->token(QStringLiteral("busy@example.org"), "busy password");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The ages are set in whole days: both tokens were created 400 days ago; busy was last used 89
    // days ago and idle 91 days ago.
    const qint64 day = 24 * 3600;
    // Both made long ago; one used 89 days ago, the other last used 91 days ago.
    execSql(QStringLiteral("UPDATE tokens SET created = %1, last_used = %2 WHERE account_id = "
                           "(SELECT id FROM accounts WHERE email = 'busy@example.org')")
                .arg(now - 400 * day)
                .arg(now - 89 * day));
    // The 89 and 91 days sit on either side of the 90-day idle limit.
    execSql(QStringLiteral("UPDATE tokens SET created = %1, last_used = %2 WHERE account_id = "
                           "(SELECT id FROM accounts WHERE email = 'idle@example.org')")
                .arg(now - 400 * day)
                .arg(now - 91 * day));
    const auto about = [this](const QString &token) {
        return m_client->get(m_client->request(QStringLiteral("/drive/v1/about"), token)).status;
    };
    // The idle token is refused even though its age since creation is the same as busy's.
    QCOMPARE(about(idle), 401);
    QCOMPARE(about(busy), 200);
    // Using it counted as a use: it is good for another 90 days.
    execSql(QStringLiteral("UPDATE tokens SET created = 0"));
    // After creation was set to 0 for every token, busy still works, so validity follows last use
    // and not creation time.
    QCOMPARE(about(busy), 200);
    // A token refused for idleness stays refused; the refused call did not count as a use.
    QCOMPARE(about(idle), 401);
}

void TestServerPages::updateWithoutRelease()
{
    // No update.ini exists in the shared data folder yet.
    const ServiceClient::Reply reply =
        m_client->get(m_client->request(QStringLiteral("/update/current_version_linux")));
    QCOMPARE(reply.status, 200);
    const VersionReply version = readVersionReply(reply.body);
    QVERIFY(version.ok);
    // Any error but 0 makes the program offer nothing.
    QCOMPARE(version.error, QStringLiteral("1"));
    // With no release, no version is named.
    QVERIFY(version.version.isEmpty());
}

void TestServerPages::updateRelease()
{
    // Arbitrary bytes; the server is only expected to serve them back and report their md5.
    const QByteArray package = "PK\x03\x04 not really a zip, but bytes all the same";
    QVERIFY(writeFile(m_server.dataDir() + QStringLiteral("/zelto-3.0.45.zip"), package));
    // One section per platform. The true and false values come back in the reply as "1" and "0".
    QVERIFY(writeFile(m_server.dataDir() + QStringLiteral("/update.ini"),
                      "# releases\n[linux]\nversion = 3.0.45\npackage = zelto-3.0.45.zip\n"
                      "critical = true\nlicense = false\n"));

    const ServiceClient::Reply reply =
        m_client->get(m_client->request(QStringLiteral("/update/current_version_linux")));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.header("Content-Type").startsWith("application/xml"));
    const VersionReply version = readVersionReply(reply.body);
    QVERIFY(version.ok);
    QCOMPARE(version.error, QStringLiteral("0"));
    QCOMPARE(version.version, QStringLiteral("3.0.45"));
    QCOMPARE(version.critical, QStringLiteral("1"));
    QCOMPARE(version.license, QStringLiteral("0"));
    QCOMPARE(version.md5, md5(package));
    // The link lies under /update/ and is named after the package file.
    QCOMPARE(version.link,
             m_server.baseUrl().toString() + QStringLiteral("/update/zelto-3.0.45.zip"));

    // Only the path is requested, on this client's own server.
    const ServiceClient::Reply download =
        m_client->get(m_client->request(QUrl(version.link).path()));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, package);
    QCOMPARE(md5(download.body), version.md5);

    // Unsigned, the reply names no signature; with one beside the package it names and
    // serves it, after the fields the program reads.
    QVERIFY(!reply.body.contains("<signature>"));
    // The signature's bytes are arbitrary; only the file's presence beside the package and its
    // contents served back are checked.
    const QByteArray signature(64, '\x5a');
    QVERIFY(writeFile(m_server.dataDir() + QStringLiteral("/zelto-3.0.45.zip.sig"), signature));
    const ServiceClient::Reply signedReply =
        m_client->get(m_client->request(QStringLiteral("/update/current_version_linux")));
    // The signature element comes right after md5, and its text is the package link with ".sig"
    // appended.
    QVERIFY(signedReply.body.contains("<md5>" + version.md5.toLatin1() + "</md5><signature>" +
                                      version.link.toLatin1() + ".sig</signature>"));
    // The parser skips the extra element, so the fields it reads are unchanged.
    QCOMPARE(readVersionReply(signedReply.body).link, version.link);
    const ServiceClient::Reply signatureDownload =
        m_client->get(m_client->request(QUrl(version.link).path() + QStringLiteral(".sig")));
    QCOMPARE(signatureDownload.status, 200);
    QCOMPARE(signatureDownload.body, signature);

    // Another platform has no release in this file.
    const VersionReply mac = readVersionReply(
        m_client->get(m_client->request(QStringLiteral("/update/current_version_mac"))).body);
    // A platform with no section in the file gets error "1".
    QCOMPARE(mac.error, QStringLiteral("1"));
}

void TestServerPages::updateFollowsTheReleaseFile()
{
    // A new release is published by editing the file; a missing package is no release.
    QVERIFY(writeFile(m_server.dataDir() + QStringLiteral("/update.ini"),
                      "[linux]\nversion = 3.0.46\npackage = zelto-3.0.46.zip\n"));
    // The rewrite dropped the 3.0.45 section, and the named 3.0.46 package does not exist yet, so
    // the reply is error "2".
    VersionReply version = readVersionReply(
        m_client->get(m_client->request(QStringLiteral("/update/current_version_linux"))).body);
    QCOMPARE(version.error, QStringLiteral("2"));

    // Once the package exists the release is offered. critical, absent from the section, reads
    // "0".
    const QByteArray package(300000, 'z');
    QVERIFY(writeFile(m_server.dataDir() + QStringLiteral("/zelto-3.0.46.zip"), package));
    version = readVersionReply(
        m_client->get(m_client->request(QStringLiteral("/update/current_version_linux"))).body);
    QCOMPARE(version.error, QStringLiteral("0"));
    QCOMPARE(version.version, QStringLiteral("3.0.46"));
    QCOMPARE(version.critical, QStringLiteral("0"));
    QCOMPARE(version.md5, md5(package));
    // The 3.0.45 package file is still in the data folder, but only the package of the current
    // release is served.
    QCOMPARE(m_client->get(m_client->request(QUrl(version.link).path())).body, package);
    // The old package is no longer offered.
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/update/zelto-3.0.45.zip"))).status,
             404);
}

// Every row must get 404, whether it names a real file in the data folder, an encoded path step, a
// wrongly cased platform, or a stray signature.
void TestServerPages::updateDoesNotServeOtherFiles_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("the release file") << "/update/update.ini";
    QTest::newRow("the database") << "/update/zelto.sqlite";
    QTest::newRow("the server key") << "/update/server-key.pem";
    // %2F is an encoded slash, so the path would step out of /update/ if decoded into a file name.
    QTest::newRow("a parent folder") << "/update/..%2Fupdate.ini";
    QTest::newRow("upper-case platform") << "/update/current_version_LINUX";
    // The ".sig" of a version that update.ini does not name.
    QTest::newRow("a signature without its release") << "/update/zelto-3.0.40.zip.sig";
}

void TestServerPages::updateDoesNotServeOtherFiles()
{
    QFETCH(QString, path);
    const ServiceClient::Reply reply = m_client->get(m_client->request(path));
    QCOMPARE(reply.status, 404);
    // The body must not carry key material or the release file's contents.
    QVERIFY(!reply.body.contains("PRIVATE KEY"));
    QVERIFY(!reply.body.contains("[linux]"));
}

// Reads the certificates that the shared server generated in its data folder.
void TestServerPages::generatedCertificate()
{
    const QString dir = m_server.dataDir();
    const QList<QSslCertificate> server =
        QSslCertificate::fromPath(dir + QStringLiteral("/server-cert.pem"));
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(dir + QStringLiteral("/ca.pem"));
    QCOMPARE(server.size(), 1);
    QCOMPARE(ca.size(), 1);
    // Qt checks the address against the subjectAltName.
    const auto names = server.first().subjectAlternativeNames();
    // Both the host name and the loopback address must be listed, so either form of the URL
    // verifies.
    QVERIFY(names.values(QSsl::DnsEntry).contains(QStringLiteral("localhost")));
    QVERIFY(names.values(QSsl::IpAddressEntry).contains(QStringLiteral("127.0.0.1")));
    // The issuer's common name must equal the CA's subject common name: the server certificate is
    // issued by this CA and is not self-signed.
    QCOMPARE(server.first().issuerInfo(QSslCertificate::CommonName),
             ca.first().subjectInfo(QSslCertificate::CommonName));
    QVERIFY(ca.first().isSelfSigned());
    QVERIFY(!server.first().isSelfSigned());
    // Must stay valid for more than a year from now.
    QVERIFY(server.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(365));
    // The key is for the server's user only.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The owner may read the key, and no group or other permission bit may be set.
    const QFileDevice::Permissions key =
        QFile::permissions(dir + QStringLiteral("/server-key.pem"));
    QVERIFY(key.testFlag(QFileDevice::ReadOwner));
    QCOMPARE(key & others, QFileDevice::Permissions());
    // Clients are asked to trust the CA, and the CA's own key was never kept.
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        // Only files directly in the data folder are checked; subfolders such as tickets are not
        // scanned.
        QFile file(dir + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "PRIVATE KEY-----" ends both the BEGIN and the END line of a PEM key, so server-key.pem
        // must hold exactly one key and every other file none.
        QCOMPARE(file.readAll().count("PRIVATE KEY-----"),
                 name == QLatin1String("server-key.pem") ? 2 : 0);
    }
}

void TestServerPages::untrustedClientIsRefused()
{
    // Peer verification stays on: without the CA the handshake fails.
    QNetworkAccessManager manager;
    // A plain manager that is not given the test CA.
    QNetworkRequest request(QUrl(m_server.baseUrl().toString() + QStringLiteral("/ping?q=a")));
    QNetworkReply *reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits up to 20 seconds for the handshake to end.
    QVERIFY(finished.wait(20000));
    // The failure must be the TLS handshake itself, not a later HTTP error.
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    // Deleted here because nothing else frees it.
    delete reply;
}

// The same ServerProcess object is restarted, so the second run reuses the first run's data
// folder.
void TestServerPages::restartKeepsCertificateAndAccounts()
{
    ServerProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    std::unique_ptr<ServiceClient> client =
        std::make_unique<ServiceClient>(first.baseUrl(), first.caFile());
    // The token, the upload and the password are all checked again after the restart.
    const QString token = client->token(QStringLiteral("persist@example.org"), "persist password");
    QVERIFY(!token.isEmpty());
    const QString item = client->initUpload(token);
    QCOMPARE(client->putFile(token, item, QStringLiteral("kept.txt"), "kept").status, 200);
    QFile ca(first.caFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    const QByteArray caBefore = ca.readAll();
    ca.close();
    client->closeConnections();
    // A clean exit first, so the second run starts from a stopped server's files.
    QCOMPARE(first.stop(), 0);

    // The same data folder again, on a new port.
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    // A new client, because the restart changes the base URL.
    client = std::make_unique<ServiceClient>(first.baseUrl(), first.caFile());
    // The CA file must be byte-for-byte the same, so existing clients keep trusting the server.
    QVERIFY(ca.open(QIODevice::ReadOnly));
    QCOMPARE(ca.readAll(), caBefore);
    // The old token still works, and the upload is still downloadable by its id.
    QCOMPARE(client->get(client->request(QStringLiteral("/drive/v1/about"), token)).status, 200);
    QCOMPARE(client->get(client->request(QStringLiteral("/d/") + item)).body, QByteArray("kept"));
    QCOMPARE(
        client->passwordGrant(QStringLiteral("persist@example.org"), "persist password").status,
        200);
    client->closeConnections();
    QCOMPARE(first.stop(), 0);
}

// Needs an openssl binary on the PATH.
void TestServerPages::ownCertificate()
{
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem"))});
    // Key generation may take a while; up to 60 seconds are allowed.
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);

    ServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--cert"), dir.filePath(QStringLiteral("cert.pem")),
                           QStringLiteral("--key"), dir.filePath(QStringLiteral("key.pem"))}),
             qPrintable(server.errorString()));
    // With a certificate of its own, the server writes no CA file.
    QVERIFY(!QFileInfo::exists(server.caFile()));
    // The client trusts the self-signed certificate directly.
    ServiceClient client(server.baseUrl(), dir.filePath(QStringLiteral("cert.pem")));
    const ServiceClient::Reply reply = client.get(client.request(QStringLiteral("/ping?q=own")));
    QCOMPARE(reply.body, QByteArray("own"));
    client.closeConnections();
    QCOMPARE(server.stop(), 0);
}

void TestServerPages::publicUrlShapesLinks()
{
    ServerProcess server;
    // Given below with a trailing slash; the links must come out with a single slash before /d/
    // and /drive/.
    const QString publicUrl = QStringLiteral("https://files.example.test/zelto");
    QVERIFY2(server.start({QStringLiteral("--public-url"), publicUrl + QLatin1Char('/')}),
             qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    const QString token = client.token(QStringLiteral("public@example.org"), "public password");
    QNetworkRequest init = client.request(
        QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink&direct=1"), token);
    init.setRawHeader("Content-Type", "application/json");
    // An empty JSON body with direct=1 still creates an item and returns the requested fields.
    const QJsonObject created = client.post(init, QByteArray()).json();
    const QString id = created.value(QStringLiteral("id")).toString();
    // Both links are built on the public URL, not on the local address.
    QCOMPARE(created.value(QStringLiteral("alternateLink")).toString(),
             publicUrl + QStringLiteral("/d/") + id);
    QCOMPARE(created.value(QStringLiteral("selfLink")).toString(),
             publicUrl + QStringLiteral("/drive/v1/files/") + id);
    // The certificate also names the public host.
    const auto names =
        QSslCertificate::fromPath(server.dataDir() + QStringLiteral("/server-cert.pem"))
            .first()
            .subjectAlternativeNames();
    // The generated certificate must also name the public host.
    QVERIFY(names.values(QSsl::DnsEntry).contains(QStringLiteral("files.example.test")));
    client.closeConnections();
    QCOMPARE(server.stop(), 0);
}

// For each row the output must contain the message: usually the option at fault, or the offending
// word for unknown input.
void TestServerPages::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("port out of range") << QStringList{"--port", "70000"} << "--port";
    QTest::newRow("port not a number") << QStringList{"--port", "https"} << "--port";
    QTest::newRow("host name as address") << QStringList{"--address", "localhost"} << "--address";
    // A certificate without a key must be reported by naming the missing --key.
    QTest::newRow("certificate without key")
        << QStringList{"--cert", "/nonexistent.pem"} << "--key";
    // Both files are given but missing, which is reported differently from a missing option.
    QTest::newRow("missing certificate files")
        << QStringList{"--cert", "/nonexistent.pem", "--key", "/nonexistent.key"}
        << "cannot be used";
    // A body limit below the upload limit is refused.
    QTest::newRow("body limit below upload limit")
        << QStringList{"--max-body", "10", "--max-upload", "20"} << "--max-body";
    QTest::newRow("size not a number") << QStringList{"--quota", "lots"} << "--quota";
    QTest::newRow("plain http public url")
        << QStringList{"--public-url", "http://example.test"} << "--public-url";
    // An unknown option must be named in the output.
    QTest::newRow("unknown option") << QStringList{"--verbose"} << "verbose";
    QTest::newRow("stray argument") << QStringList{"stray"} << "stray";
}

// Runs the binary directly, on port 0 with an empty temporary data folder, so that only the row's
// arguments can be at fault.
void TestServerPages::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QProcess process;
    // Merged channels, so the message is found whichever stream it is written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ServerProcess::binary(),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--data"), dir.path()} +
                      arguments);
    // The process must exit within 20 seconds with a non-zero code.
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(process.exitCode() != 0);
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(output.contains(message), qPrintable(output));
    // The server must not have started listening before rejecting its arguments.
    QVERIFY(!output.contains(QLatin1String("listening on")));
}

void TestServerPages::busyPortIsReported()
{
    QTemporaryDir dir;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The shared server already holds this port.
    process.start(ServerProcess::binary(),
                  {QStringLiteral("--port"), QString::number(m_server.port()),
                   QStringLiteral("--data"), dir.path()});
    QVERIFY(process.waitForFinished(20000));
    // The exit code must be exactly 1.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAll().contains("cannot listen on 127.0.0.1 port"));
}

void TestServerPages::help()
{
    // No data folder or port is needed for --help.
    QProcess process;
    process.start(ServerProcess::binary(), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    // The options must be listed on standard output.
    const QByteArray output = process.readAllStandardOutput();
    for (const char *option : {"--address", "--port", "--data", "--cert", "--key", "--public-url",
                               "--max-upload", "--quota", "--max-body", "--update-config"})
        QVERIFY2(output.contains(option), option);
}

void TestServerPages::shutdownSignals_data()
{
    // Signal numbers as plain integers: 15 is SIGTERM and 2 is SIGINT.
    QTest::addColumn<int>("signal");
    // Each row sends its signal to a fresh server.
    QTest::newRow("SIGTERM") << 15;
    QTest::newRow("SIGINT") << 2;
}

// The ping proves the server was serving before the signal was sent.
void TestServerPages::shutdownSignals()
{
    QFETCH(int, signal);

    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    QCOMPARE(client.get(client.request(QStringLiteral("/ping?q=up"))).status, 200);
    client.closeConnections();
    QElapsedTimer timer;
    timer.start();
    // stop sends the given signal, and the server must exit with code 0.
    QCOMPARE(server.stop(signal), 0);
    // Shutdown must take under 5 seconds.
    QVERIFY(timer.elapsed() < 5000);
    // The log's last line must end with "stopped".
    QVERIFY(server.log().trimmed().endsWith("stopped"));
}

// Must run last: it inspects the shared server's log from all the earlier tests, including the
// feedback posts and the history logins.
void TestServerPages::logKeepsNoSecrets()
{
    // Every secret of this run (passwords, tokens, the client secret), and the history
    // link's token, which the log shows as ***.
    QCOMPARE(openHistory(m_token).status, 200);
    // The log so far, including the request made just above.
    const QByteArray log = m_server.log();
    // The login path is logged as *** in place of code, digest and time, while the status is kept.
    QVERIFY(log.contains("GET /login/*** 303"));
    QVERIFY(log.contains("GET /history 200"));
    QVERIFY(log.contains("POST /support/tickets/ 200"));
    // Searches the log for every secret this client recorded, including each history code; a
    // non-empty result names the one found.
    const QString leaked = m_server.secretInLog(m_client->secrets());
    QVERIFY2(leaked.isEmpty(), qPrintable(QStringLiteral("secret in the log: ") + leaked));
    // The reporter's e-mail address from the feedback forms must not appear in the log.
    QVERIFY(!log.contains("reporter@example.org"));
}

QTEST_GUILESS_MAIN(TestServerPages)
#include "tst_serverpages.moc"
