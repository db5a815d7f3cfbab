// Uploads on a real zelto-server: the account reply, upload init, single and folder content,
// the public links that serve them, size limits, bearer tokens, and hostile ids and names.

#include "serverprocess.h"
#include "serviceclient.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {
// Small limits keep the size tests quick.
const qint64 maxUpload = 5000;
// Each account may hold 12000 bytes in all. That is two full 5000-byte items plus 2000 more, and
// quotaLimit and parallelUploadsStayWithinLimits build their cases on exactly that sum.
const qint64 quota = 12000;
// This limit applies to every request body on the server. sizeLimits sends one byte over it
// (20001) and chunkedBodiesAreLimited sends 21000 bytes without a declared length.
const qint64 maxBody = 20000;

// Builds predictable content where byte i is seed plus i mod 7, so bytes(9, 'a') is "abcdefgab".
// Different seeds give different bodies of the same size, which lets a test tell uploads apart by
// their content. A size of 0 yields an empty array.
QByteArray bytes(int size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(seed + i % 7);
    return data;
}

// Returns the extended filename parameter of a Content-Disposition value, percent-decoded as
// UTF-8, or an empty string when the marker is absent. The 17 skipped is the length of the marker.
// Everything after it, to the end of the header, is decoded as the name.
QString decodedDispositionName(const QByteArray &header)
{
    const int at = header.indexOf("filename*=UTF-8''");
    return at < 0 ? QString()
                  : QString::fromUtf8(QByteArray::fromPercentEncoding(header.mid(at + 17)));
}
} // namespace

// Drives one shared server, started with small limits, through its upload API. QTest runs the
// slots in declaration order, so the quota state of alice and bob carries from one slot to the
// next. storedFilesAreNamedByRandomIds also counts files that earlier slots stored.
class TestServerUploads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void bearerTokenRequired_data();
    void bearerTokenRequired();
    void accountReply();
    void initReply_data();
    void initReply();
    void initRefusesMalformedBodies_data();
    void initRefusesMalformedBodies();
    void singleUpload();
    void descriptionIsEscaped();
    void folderUpload();
    void wrongItemKinds_data();
    void wrongItemKinds();
    void sizeLimits();
    void quotaLimit();
    void parallelUploadsStayWithinLimits();
    void repeatedRequestsStoreOnce();
    void chunkedBodiesAreLimited();
    void hostileIds_data();
    void hostileIds();
    void hostileNames_data();
    void hostileNames();
    void storedFilesAreNamedByRandomIds();
    void answeredUploadsSurviveAKill();

private:
    // Turns a full link from a reply into its path, because request() takes paths relative to the
    // server's base URL.
    QString pathOf(const QString &link) const;
    // Reads an account's about reply. Tests take quotaBytesUsed from it as a decimal string.
    ServiceClient::Reply usage(const QString &token);

    // Every slot shares this server except answeredUploadsSurviveAKill, which starts its own so
    // that it can kill it.
    ServerProcess m_server;
    // Held by pointer because it can only be built in initTestCase, once the server's URL and CA
    // file are known.
    std::unique_ptr<ServiceClient> m_client;
    // Bearer token for alice, created once and used by most slots.
    QString m_alice;
    // Bearer token for bob, the second account. It is used to show that one account cannot reach
    // another's items.
    QString m_bob;
    // Alice's single item, which no slot ever fills. bearerTokenRequired relies on its direct link
    // staying 404 after every refused request.
    QString m_aliceItem;
    // Alice's folder, used as the parent in the data functions of bearerTokenRequired and
    // hostileIds.
    QString m_aliceFolder;
};

// The data functions read m_aliceItem and m_aliceFolder when their rows are built, which happens
// after this slot. That is why both must be created here, and why an empty id fails the whole run.
void TestServerUploads::initTestCase()
{
    // The limits are passed on the server's command line. On failure, the server's own error text
    // is shown.
    QVERIFY2(m_server.start({QStringLiteral("--max-upload"), QString::number(maxUpload),
                             QStringLiteral("--quota"), QString::number(quota),
                             QStringLiteral("--max-body"), QString::number(maxBody)}),
             qPrintable(m_server.errorString()));
    // The client trusts the server's CA file so that it can speak HTTPS to the test server.
    m_client = std::make_unique<ServiceClient>(m_server.baseUrl(), m_server.caFile());
    m_alice = m_client->token(QStringLiteral("alice@example.org"), "alice's password");
    m_bob = m_client->token(QStringLiteral("bob@example.org"), "bob's password");
    QVERIFY(!m_alice.isEmpty() && !m_bob.isEmpty());
    // The second item is created with the folder MIME type; the first uses the default kind.
    m_aliceItem = m_client->initUpload(m_alice);
    m_aliceFolder =
        m_client->initUpload(m_alice, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QVERIFY(!m_aliceItem.isEmpty() && !m_aliceFolder.isEmpty());
}

void TestServerUploads::cleanupTestCase()
{
    // Client connections are closed before the server is stopped, and the server must exit with
    // status 0.
    m_client->closeConnections();
    QCOMPARE(m_server.stop(), 0);
    // After the stop, the log is searched for any value the client reports as secret. A non-empty
    // result names the value that leaked.
    const QString leaked = m_server.secretInLog(m_client->secrets());
    QVERIFY2(leaked.isEmpty(), qPrintable(QStringLiteral("secret in the log: ") + leaked));
}

// QUrl::path() drops the scheme, host and port and keeps the path of links such as alternateLink.
QString TestServerUploads::pathOf(const QString &link) const
{
    QUrl url(link);
    return url.path();
}

// GET on /drive/v1/about, authenticated with the given token.
ServiceClient::Reply TestServerUploads::usage(const QString &token)
{
    return m_client->get(m_client->request(QStringLiteral("/drive/v1/about"), token));
}

// Builds the cross product of 6 endpoints and 7 Authorization values, which gives 42 rows. Each
// row is named by its method, its path without the query, and its header case.
void TestServerUploads::bearerTokenRequired_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");

    // The list covers the about reply, upload init, selfLink, PUT into an item, POST into a folder
    // and the support endpoint. Every one of them must demand a bearer token.
    const QList<QPair<QByteArray, QString>> endpoints = {
        {"GET", QStringLiteral("/drive/v1/about")},
        {"POST", QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink")},
        {"GET", QStringLiteral("/drive/v1/files/") + m_aliceItem},
        {"PUT",
         QStringLiteral("/upload/drive/v1/files/") + m_aliceItem + QStringLiteral("?fields=id")},
        {"POST", QStringLiteral("/upload/drive/v1/files?fields=id&parent=") + m_aliceFolder},
        {"POST", QStringLiteral("/support/tickets/")},
    };
    // Each value is close to a valid one but is not valid. The cases are: the wrong scheme, the
    // scheme alone, an unknown token, alice's token with one extra character, her token cut to its
    // first 63 characters, and her token without the scheme.
    const QList<QPair<const char *, QByteArray>> headers = {
        {"no header", QByteArray()},
        {"basic scheme", "Basic " + QByteArray("alice@example.org:alice's password").toBase64()},
        {"scheme only", "Bearer"},
        {"unknown token", "Bearer " + QByteArray(64, 'a')},
        {"token with a tail", "Bearer " + m_alice.toLatin1() + "0"},
        {"token cut short", "Bearer " + m_alice.toLatin1().left(63)},
        {"token without scheme", m_alice.toLatin1()},
    };
    for (const auto &endpoint : endpoints) {
        // section('?', 0, 0) keeps the text before the first '?'. So "/drive/v1/files?fields=id"
        // names its row "/drive/v1/files".
        for (const auto &header : headers)
            QTest::addRow("%s %s, %s", endpoint.first.constData(),
                          qPrintable(endpoint.second.section(QLatin1Char('?'), 0, 0)), header.first)
                << endpoint.first << endpoint.second << header.second;
    }
}

void TestServerUploads::bearerTokenRequired()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);

    // No token is passed here. The only Authorization header is the row's own, and the "no header"
    // row sends none at all.
    QNetworkRequest request = m_client->request(path);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    // Methods other than GET carry a body, so the refusal must happen even with content on the
    // wire.
    const QByteArray body = method == "GET" ? QByteArray() : QByteArray("content");
    const ServiceClient::Reply reply = m_client->send(method, request, body);
    // A refused token gets 401 with a Bearer challenge and the error invalid_token, as RFC 6750
    // bearer token usage describes.
    QCOMPARE(reply.status, 401);
    QVERIFY(reply.header("WWW-Authenticate").startsWith("Bearer"));
    QCOMPARE(reply.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("invalid_token"));
    // Nothing arrived in alice's items.
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/d/") + m_aliceItem)).status, 404);
}

// A fresh account is used so that usage starts at exactly 0 and no earlier slot affects the
// totals.
void TestServerUploads::accountReply()
{
    const QString token =
        m_client->token(QStringLiteral("carol.about@example.org"), "carol password");
    const ServiceClient::Reply before = usage(token);
    QCOMPARE(before.status, 200);
    QVERIFY(before.header("Content-Type").startsWith("application/json"));
    QCOMPARE(before.header("Cache-Control"), QByteArray("no-store"));
    const QJsonObject about = before.json();
    // Both quota figures are JSON strings, not numbers, and the total equals the --quota value
    // given at start.
    QCOMPARE(about.value(QStringLiteral("quotaBytesTotal")).toString(), QString::number(quota));
    QCOMPARE(about.value(QStringLiteral("quotaBytesUsed")).toString(), QStringLiteral("0"));
    // The upload limit must be a JSON string: the program reads nothing else.
    const QJsonValue size = about.value(QStringLiteral("maxUploadSizes"))
                                .toArray()
                                .first()
                                .toObject()
                                .value(QStringLiteral("size"));
    QVERIFY(size.isString());
    QCOMPARE(size.toString(), QString::number(maxUpload));
    const QJsonObject user = about.value(QStringLiteral("user")).toObject();
    // The display name is the part of the address before the '@', here "carol.about".
    QCOMPARE(user.value(QStringLiteral("displayName")).toString(), QStringLiteral("carol.about"));
    QCOMPARE(user.value(QStringLiteral("emailAddress")).toString(),
             QStringLiteral("carol.about@example.org"));
    // isAuthenticatedUser is the string "true", not a JSON boolean.
    QCOMPARE(user.value(QStringLiteral("isAuthenticatedUser")).toString(), QStringLiteral("true"));
    QVERIFY(user.value(QStringLiteral("picture")).toObject().contains(QStringLiteral("url")));

    // One single item of 1234 bytes and one folder file of 100 bytes are stored. Both kinds count
    // toward usage: 1234 + 100 = 1334.
    const QString item = m_client->initUpload(token);
    QCOMPARE(m_client->putFile(token, item, QStringLiteral("a.png"), bytes(1234, 'a')).status, 200);
    const QString folder =
        m_client->initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QCOMPARE(m_client->postFile(token, folder, QStringLiteral("b.txt"), bytes(100, 'b')).status,
             200);
    QCOMPARE(usage(token).json().value(QStringLiteral("quotaBytesUsed")).toString(),
             QStringLiteral("1334"));
}

// The field names are listed alphabetically because QJsonObject::keys() returns keys sorted, and
// the reply's keys are compared to this list exactly. An empty linkPath marks rows that ask only
// for the id, so no links are checked. The "owner" row shows that an unknown field is dropped, not
// refused.
void TestServerUploads::initReply_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("linkPath");

    const QStringList clientFields{QStringLiteral("alternateLink"), QStringLiteral("id"),
                                   QStringLiteral("selfLink")};
    // Without direct=1 the alternateLink points to the /s/ page. With it, the link points to the
    // /d/ direct content.
    QTest::newRow("page link") << "?fields=id,alternateLink,selfLink" << clientFields << "/s/";
    QTest::newRow("direct link") << "?fields=id,alternateLink,selfLink&direct=1" << clientFields
                                 << "/d/";
    QTest::newRow("only the id") << "?fields=id" << QStringList{QStringLiteral("id")} << QString();
    QTest::newRow("unknown field ignored")
        << "?fields=id,owner" << QStringList{QStringLiteral("id")} << QString();
}

void TestServerUploads::initReply()
{
    QFETCH(QString, query);
    QFETCH(QStringList, keys);
    QFETCH(QString, linkPath);

    // The init is a POST with an empty body and a JSON content type; the query chooses which
    // fields come back.
    QNetworkRequest init = m_client->request(QStringLiteral("/drive/v1/files") + query, m_alice);
    init.setRawHeader("Content-Type", "application/json");
    const ServiceClient::Reply reply = m_client->post(init, QByteArray());
    QCOMPARE(reply.status, 200);
    const QJsonObject object = reply.json();
    // A row asking only for id must get no link fields, and an unknown field adds no key.
    QCOMPARE(object.keys(), keys);
    const QString id = object.value(QStringLiteral("id")).toString();
    // Ids are exactly 32 lowercase hex characters. Upper case or any other length fails.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
    if (linkPath.isEmpty())
        return;
    const QString base = m_server.baseUrl().toString();
    // The expected link is the base URL, then the row's link path, then the id, for example base +
    // "/s/" + id.
    QCOMPARE(object.value(QStringLiteral("alternateLink")).toString(), base + linkPath + id);
    QCOMPARE(object.value(QStringLiteral("selfLink")).toString(),
             base + QStringLiteral("/drive/v1/files/") + id);
    // The owner can read the selfLink right after init, before any content has arrived.
    const ServiceClient::Reply self =
        m_client->get(m_client->request(QStringLiteral("/drive/v1/files/") + id, m_alice));
    QCOMPARE(self.status, 200);
    QCOMPARE(self.json().value(QStringLiteral("id")).toString(), id);
}

// The rows cover cut-off JSON, the wrong top-level type, wrong field types, an over-long
// description, and a body of 70 KiB (71680 bytes) that exceeds the init body limit. Only the last
// row expects 413.
void TestServerUploads::initRefusesMalformedBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("cut short") << QByteArray("{\"mimeType\":") << 400;
    QTest::newRow("array") << QByteArray("[]") << 400;
    QTest::newRow("string") << QByteArray("\"text\"") << 400;
    QTest::newRow("not JSON") << QByteArray("mimeType=folder") << 400;
    QTest::newRow("mimeType a number") << QByteArray("{\"mimeType\":5}") << 400;
    QTest::newRow("description an array") << QByteArray("{\"description\":[]}") << 400;
    QTest::newRow("description too long")
        << "{\"description\":\"" + QByteArray(5000, 'd') + "\"}" << 400;
    QTest::newRow("body over the init limit")
        << "{\"description\":\"" + QByteArray(70 * 1024, 'd') + "\"}" << 413;
}

void TestServerUploads::initRefusesMalformedBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // Bob's token is used, so no refusal here can touch alice's items.
    QNetworkRequest init = m_client->request(QStringLiteral("/drive/v1/files?fields=id"), m_bob);
    init.setRawHeader("Content-Type", "application/json");
    const ServiceClient::Reply reply = m_client->post(init, body);
    // A body over the limit is answered from its head and the connection closed; a client
    // still sending may see the close before the answer. Either way nothing is accepted.
    if (status == 413 && reply.status == 0)
        return;
    QCOMPARE(reply.status, status);
    // A refusal carries an error member and never an id, so no item was created.
    QVERIFY(!reply.json().contains(QStringLiteral("id")));
    QVERIFY(reply.json().contains(QStringLiteral("error")));
}

void TestServerUploads::singleUpload()
{
    QNetworkRequest init = m_client->request(
        QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink"), m_alice);
    init.setRawHeader("Content-Type", "application/json");
    // Links are requested so that the page link can be fetched before and after the content
    // arrives.
    const QJsonObject created = m_client->post(init, QByteArray()).json();
    const QString id = created.value(QStringLiteral("id")).toString();
    const QString link = created.value(QStringLiteral("alternateLink")).toString();

    // Not there before its content arrives.
    QCOMPARE(m_client->get(m_client->request(pathOf(link))).status, 404);

    // The name mixes Cyrillic letters, spaces and parentheses. It must survive the PUT, the HTML
    // page and the Content-Disposition header unchanged.
    const QString name = QStringLiteral("отчёт 1 (final).png");
    const QByteArray content = bytes(3000, 'x');
    const ServiceClient::Reply put = m_client->putFile(m_alice, id, name, content);
    QCOMPARE(put.status, 200);
    // The PUT reply is compared byte for byte with a JSON object holding only the id.
    QCOMPARE(put.body, "{\"id\":\"" + id.toLatin1() + "\"}");

    // Once content exists, the page link serves HTML with the name in the heading and an image
    // element.
    const ServiceClient::Reply page = m_client->get(m_client->request(pathOf(link)));
    QCOMPARE(page.status, 200);
    QVERIFY(page.header("Content-Type").startsWith("text/html"));
    QVERIFY(page.body.contains("<h1>" + name.toUtf8() + "</h1>"));
    QVERIFY(page.body.contains("<img src=\""));

    // The direct link returns the exact bytes as image/png, inline, with the name in the extended
    // parameter. It also sends a sandboxing content security policy and nosniff.
    const ServiceClient::Reply direct =
        m_client->get(m_client->request(QStringLiteral("/d/") + id));
    QCOMPARE(direct.status, 200);
    QCOMPARE(direct.body, content);
    QCOMPARE(direct.header("Content-Type"), QByteArray("image/png"));
    QVERIFY(direct.header("Content-Disposition").startsWith("inline; "));
    QCOMPARE(decodedDispositionName(direct.header("Content-Disposition")), name);
    QVERIFY(direct.header("Content-Security-Policy").contains("sandbox"));
    QCOMPARE(direct.header("X-Content-Type-Options"), QByteArray("nosniff"));

    // One PUT per item.
    const ServiceClient::Reply second = m_client->putFile(m_alice, id, name, bytes(10, 'y'));
    // A second PUT to a filled item is refused with 409, and the first content stays in place.
    QCOMPARE(second.status, 409);
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/d/") + id)).body, content);

    // The owner sees the item through its selfLink; others do not.
    const ServiceClient::Reply self =
        m_client->get(m_client->request(QStringLiteral("/drive/v1/files/") + id, m_alice));
    QCOMPARE(self.status, 200);
    // The selfLink reply holds the item's details inside a files array. Its first entry gives the
    // title and a fileSize of "3000", as a string.
    const QJsonObject file =
        self.json().value(QStringLiteral("files")).toArray().first().toObject();
    QCOMPARE(file.value(QStringLiteral("title")).toString(), name);
    QCOMPARE(file.value(QStringLiteral("fileSize")).toString(), QStringLiteral("3000"));
    // Bob gets 404, the same status as for an item that does not exist.
    QCOMPARE(
        m_client->get(m_client->request(QStringLiteral("/drive/v1/files/") + id, m_bob)).status,
        404);
}

void TestServerUploads::descriptionIsEscaped()
{
    // In source this literal is say \"hi\" <b>bold</b> & 'so'. Inside the JSON string the
    // backslash escapes decode to plain quotes.
    const QByteArray description = "say \\\"hi\\\" <b>bold</b> & 'so'";
    const QString id =
        m_client->initUpload(m_alice, "{\"description\":\"" + description +
                                          "\",\"mimeType\":\"image/vnd.zelto.screenshot\"}");
    QVERIFY(!id.isEmpty());
    QCOMPARE(m_client->putFile(m_alice, id, QStringLiteral("shot.jpg"), bytes(50, 's')).status,
             200);
    const ServiceClient::Reply page = m_client->get(m_client->request(QStringLiteral("/s/") + id));
    QCOMPARE(page.status, 200);
    // Each of " < > & ' must appear on the page as its HTML entity, and the raw bold tag must not
    // appear.
    QVERIFY(page.body.contains("say &quot;hi&quot; &lt;b&gt;bold&lt;/b&gt; &amp; &#39;so&#39;"));
    QVERIFY(!page.body.contains("<b>bold"));
}

void TestServerUploads::folderUpload()
{
    QNetworkRequest init = m_client->request(
        QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink&direct=1"), m_alice);
    init.setRawHeader("Content-Type", "application/json");
    // direct=1 makes the folder's alternateLink point to /d/, which the listing check below
    // fetches.
    const QJsonObject created =
        m_client->post(init, "{\"mimeType\":\"application/vnd.zelto.folder\"}").json();
    const QString folder = created.value(QStringLiteral("id")).toString();
    QVERIFY(!folder.isEmpty());

    // The three names are a plain one, one with a space and a semicolon (which would break a plain
    // header parameter), and one with markup, quotes and a non-ASCII letter.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("a.txt"), bytes(10, 'a')},
        {QStringLiteral("b c; d.png"), bytes(20, 'b')},
        {QStringLiteral("<b onclick=\"x\">&y ü.txt"), bytes(30, 'c')}};
    QStringList ids;
    for (const auto &file : files) {
        const ServiceClient::Reply reply =
            m_client->postFile(m_alice, folder, file.first, file.second);
        QCOMPARE(reply.status, 200);
        const QString id = reply.json().value(QStringLiteral("id")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
        // Each file gets a new id, unlike the ids of its siblings and of its folder.
        QVERIFY(!ids.contains(id) && id != folder);
        ids.append(id);
    }

    // The direct link of a folder lists its files, each name escaped and linked.
    const ServiceClient::Reply list = m_client->get(
        m_client->request(pathOf(created.value(QStringLiteral("alternateLink")).toString())));
    QCOMPARE(list.status, 200);
    // The listing states the count ("3 files") and ends each escaped name with a closing link tag.
    QVERIFY(list.body.contains("3 files"));
    QVERIFY(list.body.contains("b c; d.png</a>"));
    QVERIFY2(list.body.contains("&lt;b onclick=&quot;x&quot;&gt;&amp;y ü.txt</a>"),
             list.body.constData());
    QVERIFY(!list.body.contains("<b "));
    // For a folder, the page link and the direct link serve the same listing, byte for byte.
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/s/") + folder)).body, list.body);
    for (int i = 0; i < files.size(); ++i) {
        const QString path = QStringLiteral("/d/") + folder + QLatin1Char('/') + ids.at(i);
        QVERIFY(list.body.contains(path.toUtf8()));
        const ServiceClient::Reply file = m_client->get(m_client->request(path));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, files.at(i).second);
        QCOMPARE(decodedDispositionName(file.header("Content-Disposition")), files.at(i).first);
    }
    // Markup-looking text is never served as markup.
    const ServiceClient::Reply text = m_client->get(
        m_client->request(QStringLiteral("/d/") + folder + QLatin1Char('/') + ids.at(2)));
    // The third file has a markup-looking name ending in .txt. It must be served as UTF-8 plain
    // text, so a browser shows the text instead of rendering it.
    QCOMPARE(text.header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
}

void TestServerUploads::wrongItemKinds_data()
{
    // Each row names which action and target to use, whose token to use, and the status it
    // expects.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("status");

    // Mixing up the kinds on one's own items gives 409. Another owner's item, a missing parent or
    // an unknown parent gives 404.
    QTest::newRow("PUT into a folder") << "put folder"
                                       << "alice" << 409;
    QTest::newRow("POST into a single item") << "post single"
                                             << "alice" << 409;
    QTest::newRow("PUT into someone else's item") << "put single"
                                                  << "bob" << 404;
    QTest::newRow("POST into someone else's folder") << "post folder"
                                                     << "bob" << 404;
    QTest::newRow("POST without parent") << "post none"
                                         << "alice" << 404;
    QTest::newRow("POST into an unknown folder") << "post unknown"
                                                 << "alice" << 404;
}

void TestServerUploads::wrongItemKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, owner);
    QFETCH(int, status);

    // The "bob" rows act on items that alice owns.
    const QString token = owner == QLatin1String("alice") ? m_alice : m_bob;
    // Each row creates a fresh single item and folder, so the check below sees only this row's
    // attempt.
    const QString single = m_client->initUpload(m_alice);
    const QString folder =
        m_client->initUpload(m_alice, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    ServiceClient::Reply reply;
    if (kind == QLatin1String("put folder"))
        reply = m_client->putFile(token, folder, QStringLiteral("a.png"), "x");
    else if (kind == QLatin1String("put single"))
        reply = m_client->putFile(token, single, QStringLiteral("a.png"), "x");
    else if (kind == QLatin1String("post single"))
        reply = m_client->postFile(token, single, QStringLiteral("a.png"), "x");
    else if (kind == QLatin1String("post folder"))
        reply = m_client->postFile(token, folder, QStringLiteral("a.png"), "x");
    else if (kind == QLatin1String("post none"))
        reply = m_client->postFile(token, QString(), QStringLiteral("a.png"), "x");
    else
        reply =
            m_client->postFile(token, QString(32, QLatin1Char('f')), QStringLiteral("a.png"), "x");
    // Every attempt sends the one-byte body "x" named a.png. The status alone tells which refusal
    // applied.
    QCOMPARE(reply.status, status);
    // Neither item received anything.
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/d/") + single)).status, 404);
    // The single item still has no content, and the folder's listing does not mention a.png.
    QVERIFY(
        !m_client->get(m_client->request(QStringLiteral("/d/") + folder)).body.contains("a.png"));
}

// A fresh account starts at zero usage, so the totals checked below come only from this slot.
void TestServerUploads::sizeLimits()
{
    const QString token =
        m_client->token(QStringLiteral("dave.limits@example.org"), "dave password");
    // One byte over the per-item limit is refused and leaves nothing behind.
    const QString over = m_client->initUpload(token);
    // 5001 bytes is one over the per-item limit. It is refused with file_too_large, the item stays
    // empty, and usage stays 0.
    const ServiceClient::Reply refused =
        m_client->putFile(token, over, QStringLiteral("big.png"), bytes(int(maxUpload) + 1, 'o'));
    QCOMPARE(refused.status, 413);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("file_too_large"));
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/d/") + over)).status, 404);
    // Usage is still 0. The same item then accepts exactly 5000 bytes, so a refused PUT does not
    // use up the item's single PUT.
    QCOMPARE(usage(token).json().value(QStringLiteral("quotaBytesUsed")).toString(),
             QStringLiteral("0"));
    // The limit itself fits, into the same item.
    QCOMPARE(m_client->putFile(token, over, QStringLiteral("big.png"), bytes(int(maxUpload), 'o'))
                 .status,
             200);

    // A folder's files share the limit, as the program's own check adds them up.
    const QString folder =
        m_client->initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    // 3000 bytes are stored. A further 2001 would make 5001 in the folder, over the 5000 limit,
    // while 2000 makes exactly 5000 and fits.
    QCOMPARE(m_client->postFile(token, folder, QStringLiteral("1.bin"), bytes(3000, '1')).status,
             200);
    const ServiceClient::Reply second =
        m_client->postFile(token, folder, QStringLiteral("2.bin"), bytes(2001, '2'));
    QCOMPARE(second.status, 413);
    QCOMPARE(m_client->postFile(token, folder, QStringLiteral("3.bin"), bytes(2000, '3')).status,
             200);
    const ServiceClient::Reply list =
        m_client->get(m_client->request(QStringLiteral("/s/") + folder));
    // The listing holds the two stored files and no trace of the refused one.
    QVERIFY(list.body.contains("2 files"));
    QVERIFY(!list.body.contains("2.bin"));

    // Over the server-wide body limit the declared length alone is enough to refuse.
    const QString huge = m_client->initUpload(token);
    // 20001 bytes is one over the body limit, and the PUT is refused with 413.
    QCOMPARE(
        m_client->putFile(token, huge, QStringLiteral("huge.png"), bytes(int(maxBody) + 1, 'h'))
            .status,
        413);
    // The single item holds 5000 and the folder holds 5000, so usage is 10000, still under the
    // 12000 quota. The refusals above came from the size limits, not the quota.
    QCOMPARE(usage(token).json().value(QStringLiteral("quotaBytesUsed")).toString(),
             QString::number(maxUpload + 5000));
}

// Each file stays under the 5000-byte item limit, so only the quota can refuse here. Two items of
// 5000 use 10000, 2001 more would make 12001 and is refused as quota_exceeded, and 2000 brings
// usage to exactly 12000.
void TestServerUploads::quotaLimit()
{
    const QString token =
        m_client->token(QStringLiteral("erin.quota@example.org"), "erin password");
    for (int i = 0; i < 2; ++i) {
        const QString item = m_client->initUpload(token);
        QCOMPARE(
            m_client->putFile(token, item, QStringLiteral("full.png"), bytes(5000, 'q')).status,
            200);
    }
    const QString item = m_client->initUpload(token);
    const ServiceClient::Reply refused =
        m_client->putFile(token, item, QStringLiteral("one more.png"), bytes(2001, 'q'));
    QCOMPARE(refused.status, 413);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("quota_exceeded"));
    QCOMPARE(m_client->putFile(token, item, QStringLiteral("fits.png"), bytes(2000, 'q')).status,
             200);
    QCOMPARE(usage(token).json().value(QStringLiteral("quotaBytesUsed")).toString(),
             QString::number(quota));
}

void TestServerUploads::parallelUploadsStayWithinLimits()
{
    // Uploads that arrive together are checked against each other, not only against what
    // was stored before they began.
    const QString token =
        m_client->token(QStringLiteral("frank.parallel@example.org"), "frank password");
    // 5000 bytes are stored first, which leaves 7000 of the 12000 quota.
    const QString first = m_client->initUpload(token);
    QCOMPARE(m_client->putFile(token, first, QStringLiteral("1.png"), bytes(5000, '1')).status,
             200);
    const QStringList items{m_client->initUpload(token), m_client->initUpload(token)};
    // Both PUTs are started before either is waited on, so the server has them in flight together.
    QList<QNetworkReply *> started;
    for (const QString &item : items)
        started.append(
            m_client->startPutFile(token, item, QStringLiteral("p.png"), bytes(4000, 'p')));
    QList<int> statuses;
    for (QNetworkReply *reply : qAsConst(started))
        statuses.append(m_client->wait(reply).status);
    // The replies can finish in any order, so the statuses are sorted first. 5000 + 4000 + 4000 =
    // 13000 exceeds the quota but 9000 fits, so exactly one 200 and one 413 are expected.
    std::sort(statuses.begin(), statuses.end());
    QCOMPARE(statuses, (QList<int>{200, 413}));
    QCOMPARE(usage(token).json().value(QStringLiteral("quotaBytesUsed")).toString(),
             QStringLiteral("9000"));

    // Three 2000-byte posts into one folder total 6000, over the 5000 item limit. Only two fit
    // (4000), so one post must be refused.
    const QString folder =
        m_client->initUpload(m_bob, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    started.clear();
    for (int i = 0; i < 3; ++i)
        started.append(m_client->startPostFile(m_bob, folder, QStringLiteral("part%1.bin").arg(i),
                                               bytes(2000, 'f')));
    statuses.clear();
    for (QNetworkReply *reply : qAsConst(started))
        statuses.append(m_client->wait(reply).status);
    std::sort(statuses.begin(), statuses.end());
    QCOMPARE(statuses, (QList<int>{200, 200, 413}));
    QVERIFY(
        m_client->get(m_client->request(QStringLiteral("/s/") + folder)).body.contains("2 files"));
}

void TestServerUploads::repeatedRequestsStoreOnce()
{
    // A request sent again under its Idempotency-Key (a balancer resending it after the
    // instance that took it died) answers as the first one did and creates or stores nothing
    // more.
    const QString token =
        m_client->token(QStringLiteral("gail.repeat@example.org"), "gail password");
    // Reads the account's usage as a number after each step.
    const auto used = [&] {
        return usage(token).json().value(QStringLiteral("quotaBytesUsed")).toString().toLongLong();
    };
    // An init sent again gets the item the first one created; a key is the account's own.
    const QString item = m_client->initUpload(token, QByteArray(), "init-1");
    QVERIFY(!item.isEmpty());
    QCOMPARE(m_client->initUpload(token, QByteArray(), "init-1"), item);
    const QString otherItem = m_client->initUpload(token, QByteArray(), "init-2");
    QVERIFY(!otherItem.isEmpty() && otherItem != item);
    // Bob's init with the same key gets a new item of his own, so keys do not cross accounts.
    const QString bobs = m_client->initUpload(m_bob, QByteArray(), "init-1");
    QVERIFY(!bobs.isEmpty() && bobs != item);
    // A key containing a slash is refused with 400.
    QNetworkRequest badInit = m_client->request(QStringLiteral("/drive/v1/files"), token);
    badInit.setRawHeader("Idempotency-Key", "no/slashes");
    QCOMPARE(m_client->post(badInit, QByteArray()).status, 400);

    const ServiceClient::Reply first =
        m_client->putFile(token, item, QStringLiteral("once.png"), bytes(1000, 'o'), "put-1");
    QCOMPARE(first.status, 200);
    // Resending under the same key answers 200 with the first body, not 409 as a new PUT would
    // get.
    const ServiceClient::Reply again =
        m_client->putFile(token, item, QStringLiteral("once.png"), bytes(1000, 'o'), "put-1");
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, first.body);
    // Another request to the full item is still refused, with or without a key of its own.
    QCOMPARE(m_client->putFile(token, item, QStringLiteral("once.png"), bytes(1000, 'o')).status,
             409);
    QCOMPARE(m_client->putFile(token, item, QStringLiteral("once.png"), bytes(1000, 'o'), "put-2")
                 .status,
             409);
    // The two PUTs under key put-1 count 1000 bytes once.
    QCOMPARE(used(), 1000);

    // Two attempts of one request racing into a folder store one file; another key stores
    // another.
    const QString folder =
        m_client->initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    // Two posts under the same key, "post-1", are in flight at the same time.
    QList<QNetworkReply *> started;
    for (int i = 0; i < 2; ++i)
        started.append(m_client->startPostFile(token, folder, QStringLiteral("twice.bin"),
                                               bytes(1000, 't'), "post-1"));
    const ServiceClient::Reply racer1 = m_client->wait(started[0]);
    const ServiceClient::Reply racer2 = m_client->wait(started[1]);
    QCOMPARE(racer1.status, 200);
    QCOMPARE(racer2.status, 200);
    const QString fileId = racer1.json().value(QStringLiteral("id")).toString();
    QVERIFY(!fileId.isEmpty());
    // Both racers get the same file id, so only one file was stored.
    QCOMPARE(racer2.json().value(QStringLiteral("id")).toString(), fileId);
    const ServiceClient::Reply other =
        m_client->postFile(token, folder, QStringLiteral("twice.bin"), bytes(1000, 't'), "post-2");
    QCOMPARE(other.status, 200);
    QVERIFY(other.json().value(QStringLiteral("id")).toString() != fileId);
    QVERIFY(
        m_client->get(m_client->request(QStringLiteral("/s/") + folder)).body.contains("2 files"));
    // The item's 1000, plus one twice.bin at 1000, plus the post-2 file at 1000, gives 3000.
    QCOMPARE(used(), 3000);

    // A key is a request's within its item: the same key elsewhere is a new upload.
    const QString next = m_client->initUpload(token);
    // The key put-1 already served the first item, but here it stores a new upload in another
    // item. Usage rises by 500 to 3500.
    QCOMPARE(
        m_client->putFile(token, next, QStringLiteral("n.png"), bytes(500, 'n'), "put-1").status,
        200);
    QCOMPARE(m_client->get(m_client->request(QStringLiteral("/d/") + next)).body, bytes(500, 'n'));
    QCOMPARE(used(), 3500);

    // Keys that are not short plain words are refused, and nothing is stored.
    for (const QByteArray &bad : {QByteArray("two words"), QByteArray(65, 'k')}) {
        const ServiceClient::Reply refused =
            m_client->postFile(token, folder, QStringLiteral("bad.bin"), bytes(10, 'b'), bad);
        QCOMPARE(refused.status, 400);
    }
    QCOMPARE(used(), 3500);
}

void TestServerUploads::chunkedBodiesAreLimited()
{
    // Bodies without a length are counted as they arrive: over the item limit, and over the
    // server-wide limit.
    const QList<int> sizes = {int(maxUpload) + 1000, int(maxBody) + 1000};
    for (const int size : sizes) {
        const QString item = m_client->initUpload(m_bob);
        // The request is written by hand and sent through raw(), so it carries chunked encoding
        // and no Content-Length. Connection: close asks the server to end the connection after
        // answering.
        QByteArray request = "PUT /upload/drive/v1/files/" + item.toLatin1() +
                             "?fields=id HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                             m_bob.toLatin1() +
                             "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // Each chunk is its size in hex ("3e8" is 1000), a CRLF, 1000 bytes and a CRLF. A size of
        // 6000 sends 6 chunks and 21000 sends 21.
        for (int sent = 0; sent < size; sent += 1000)
            request += "3e8\r\n" + QByteArray(1000, 'c') + "\r\n";
        // The chunk of size zero, followed by an empty trailer, ends the chunked body.
        request += "0\r\n\r\n";
        const QByteArray answer = m_client->raw(request);
        // The status line must be 413. On failure, the first 200 bytes of the answer are shown.
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(200).constData());
        QCOMPARE(m_client->get(m_client->request(QStringLiteral("/d/") + item)).status, 404);
    }
    // Nothing half-written is left in the temporary folder.
    QVERIFY(QDir(m_server.dataDir() + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
}

// Each path tries to escape its id with encoded dots, slashes, an absolute path or a NUL, or gives
// an upper-case id. Every row must get 404, so ids are matched as lowercase hex only.
void TestServerUploads::hostileIds_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");

    const QString item = m_aliceItem;
    QTest::newRow("page, encoded dots and slashes")
        << QByteArray("GET") << "/s/..%2F..%2Fzelto.sqlite";
    QTest::newRow("direct, encoded dots") << QByteArray("GET") << "/d/%2e%2e";
    QTest::newRow("direct, encoded slash") << QByteArray("GET") << "/d/..%2Fzelto.sqlite";
    QTest::newRow("direct, upper-case id") << QByteArray("GET") << "/d/" + item.toUpper();
    QTest::newRow("folder file, dots")
        << QByteArray("GET") << "/d/" + m_aliceFolder + "/..%2F..%2Fzelto.sqlite";
    QTest::newRow("folder file, NUL") << QByteArray("GET") << "/d/" + m_aliceFolder + "/%00";
    QTest::newRow("update package, dots") << QByteArray("GET") << "/update/..%2Fzelto.sqlite";
    QTest::newRow("update package, two levels")
        << QByteArray("GET") << "/update/..%2F..%2Fdata%2Fzelto.sqlite";
    QTest::newRow("self link, dots")
        << QByteArray("GET") << "/drive/v1/files/..%2F..%2Fzelto.sqlite";
    QTest::newRow("PUT, dots") << QByteArray("PUT")
                               << "/upload/drive/v1/files/..%2F..%2Fevil?fields=id";
    QTest::newRow("PUT, absolute path")
        << QByteArray("PUT") << "/upload/drive/v1/files/%2Ftmp%2Fevil?fields=id";
    QTest::newRow("POST, dots as parent")
        << QByteArray("POST") << "/upload/drive/v1/files?fields=id&parent=..%2F..%2Fevil";
}

void TestServerUploads::hostileIds()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);

    QNetworkRequest request = m_client->request(path, m_alice);
    // Every request names a file "evil.txt", so a PUT or POST that got through would carry a name
    // as well as the body "evil".
    request.setRawHeader("Content-Disposition", "attachment; filename=evil.txt");
    const ServiceClient::Reply reply =
        m_client->send(method, request, method == "GET" ? QByteArray() : QByteArray("evil"));
    QCOMPARE(reply.status, 404);
    // Every SQLite database file begins with the text "SQLite format", so its absence shows the
    // database was not served.
    QVERIFY(!reply.body.contains("SQLite format"));
    // No file named evil appeared, either in the data folder or in /tmp.
    QVERIFY(!QFileInfo::exists(m_server.dataDir() + QStringLiteral("/evil")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil")));
}

// Each row maps a Content-Disposition value to the title expected back. Folder parts are dropped
// and the last segment is kept, backslashes stay literal, names of only dots or a missing header
// become "file", and control and bidirectional characters are removed.
void TestServerUploads::hostileNames_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("stored");

    QTest::newRow("parent folders")
        << QByteArray("attachment; filename=../../evil1.txt") << "evil1.txt";
    QTest::newRow("absolute path") << QByteArray("attachment; filename=/etc/passwd") << "passwd";
    QTest::newRow("backslashes stay a name")
        << QByteArray("attachment; filename=..\\..\\evil2.txt") << "..\\..\\evil2.txt";
    QTest::newRow("only dots") << QByteArray("attachment; filename=..") << "file";
    QTest::newRow("control characters") << QByteArray("attachment; filename=a\x01"
                                                      "b\x7f"
                                                      "c.txt")
                                        << "abc.txt";
    QTest::newRow("encoded parent folders")
        << QByteArray("attachment; filename*=UTF-8''..%2F..%2Fevil3.txt") << "evil3.txt";
    // The encoded CR LF is removed, so the text after it stays part of the name. The 'ru' language
    // tag is accepted.
    QTest::newRow("encoded line break")
        << QByteArray("attachment; filename*=UTF-8'ru'a%0D%0AX-Evil: 1.txt") << "aX-Evil: 1.txt";
    QTest::newRow("no name") << QByteArray() << "file";
    QTest::newRow("quoted name") << QByteArray("attachment; filename=\"q u.txt\"") << "q u.txt";
    // "photo\u202Egnp.exe" would show as "photoexe.png".
    QTest::newRow("right-to-left override")
        << QByteArray("attachment; filename*=UTF-8''photo%E2%80%AEgnp.exe") << "photognp.exe";
    QTest::newRow("bidirectional controls, plain")
        << QByteArray("attachment; filename=a\xe2\x80\xae"
                      "b\xe2\x81\xa6"
                      "c\xe2\x80\x8f"
                      ".txt")
        << "abc.txt";
    // The encoded NUL is removed and the rest of the name is kept.
    QTest::newRow("encoded NUL") << QByteArray("attachment; filename*=UTF-8''report%00.exe.txt")
                                 << "report.exe.txt";
    // Names are cut to 255 UTF-16 units between characters, keeping their extension.
    const QByteArray smiley = "%F0%9F%98%80";
    // The four-byte character counts as a pair of two UTF-16 units. 250 + 2 + 4 = 256 is over 255,
    // so the pair is dropped whole, giving 250 + ".png" = 254.
    QTest::newRow("long name, pair before the extension")
        << "attachment; filename*=UTF-8''" + QByteArray(250, 'a') + smiley + ".png"
        << QString(250, QLatin1Char('a')) + QStringLiteral(".png");
    // 254 + 2 + 2 = 258 units. Keeping a 255th unit would split the first pair, so the name is cut
    // to 254.
    QTest::newRow("long name, pair at the cut")
        << "attachment; filename*=UTF-8''" + QByteArray(254, 'a') + smiley + smiley
        << QString(254, QLatin1Char('a'));
    // 300 + ".jpeg" is 305 units. The stem is trimmed to 250, so the name with its extension is
    // exactly 255.
    QTest::newRow("long name keeps its extension")
        << "attachment; filename=" + QByteArray(300, 'b') + ".jpeg"
        << QString(250, QLatin1Char('b')) + QStringLiteral(".jpeg");
    // A 300-character extension cannot be kept, so the name is cut plainly: "c." plus 253
    // characters makes 255.
    QTest::newRow("long name, long extension")
        << "attachment; filename=c." + QByteArray(300, 'c')
        << QStringLiteral("c.") + QString(253, QLatin1Char('c'));
    // With the ISO-8859-1 charset, %E9 decodes as the Latin-1 letter é and the NUL is dropped.
    QTest::newRow("encoded NUL in Latin-1")
        << QByteArray("attachment; filename*=ISO-8859-1''a%00%E9.txt")
        << QString::fromUtf8("aé.txt");
}

void TestServerUploads::hostileNames()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QString, stored);

    // Each row posts into a fresh folder of bob's, so earlier rows' names cannot affect this one.
    const QString folder =
        m_client->initUpload(m_bob, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    // Asking for title in the fields returns the name the server stored.
    QNetworkRequest request = m_client->request(
        QStringLiteral("/upload/drive/v1/files?fields=id,title&parent=") + folder, m_bob);
    // The "no name" row sends no Content-Disposition at all.
    if (!disposition.isEmpty())
        request.setRawHeader("Content-Disposition", disposition);
    request.setRawHeader("Content-Type", "application/octet-stream");
    const ServiceClient::Reply reply = m_client->post(request, "content");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value(QStringLiteral("title")).toString(), stored);
    const QString id = reply.json().value(QStringLiteral("id")).toString();
    const ServiceClient::Reply file =
        m_client->get(m_client->request(QStringLiteral("/d/") + folder + QLatin1Char('/') + id));
    QCOMPARE(file.body, QByteArray("content"));
    const QByteArray header = file.header("Content-Disposition");
    // The name in the served header decodes back to the stored title.
    QCOMPARE(decodedDispositionName(header), stored);
    // The plain fallback name holds nothing that could end the header value early.
    const QByteArray fallback = header.mid(header.indexOf("filename=\"") + 10);
    QVERIFY(!fallback.left(fallback.indexOf('"')).contains('\\'));
}

void TestServerUploads::storedFilesAreNamedByRandomIds()
{
    // Same 32-character lowercase hex pattern that ids match.
    const QRegularExpression id(QStringLiteral("^[0-9a-f]{32}$"));
    int count = 0;
    // Every stored file under files/ must be named by such an id.
    QDirIterator files(m_server.dataDir() + QStringLiteral("/files"), QDir::Files);
    while (files.hasNext()) {
        files.next();
        QVERIFY2(id.match(files.fileName()).hasMatch(), qPrintable(files.fileName()));
        ++count;
    }
    // At least 10 files must have been counted, all stored by earlier slots on this server.
    QVERIFY(count >= 10);
    // No client-given name reached the disk anywhere under the data folder's parent.
    QDirIterator all(QFileInfo(m_server.dataDir()).path(),
                     QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    // Client names in earlier slots contain "evil" or end in ".png". Any such text in an entry
    // under the data folder's parent would mean a client name reached the disk.
    while (all.hasNext()) {
        all.next();
        QVERIFY2(!all.fileName().contains(QLatin1String("evil")) &&
                     !all.fileName().contains(QLatin1String(".png")),
                 qPrintable(all.filePath()));
    }
}

void TestServerUploads::answeredUploadsSurviveAKill()
{
    // A 200 stands for content and row on disk: a burst of uploads from several connections
    // at once (so their commits share transactions), the server killed the moment the
    // 200th answer arrives, and after a restart every answered file is there, whole.
    ServerProcess server;
    // This server is started with no arguments, not with the small limits of the shared one.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    std::vector<std::unique_ptr<ServiceClient>> clients;
    // Three clients spread the uploads over separate connections.
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<ServiceClient>(server.baseUrl(), server.caFile()));
    const QString token =
        clients.front()->token(QStringLiteral("grace.kill@example.org"), "grace password");
    const QString folder =
        clients.front()->initUpload(token, "{\"mimeType\":\"application/vnd.zelto.folder\"}");
    QVERIFY(!token.isEmpty() && !folder.isEmpty());

    const int wanted = 200;
    // 260 uploads are sent, so more are still in flight when the 200th answer arrives.
    const int sent = 260;
    // Each body is 4096 bytes seeded with 'A' + i mod 50, followed by the decimal i. For i = 53
    // the seed is 'D' and the body ends "53", so every body is unique.
    const auto contentOf = [](int i) {
        return bytes(4096, char('A' + i % 50)) + QByteArray::number(i);
    };
    QMap<QString, int> answered; // file id -> upload number
    QList<QNetworkReply *> replies;
    QEventLoop loop;
    for (int i = 0; i < sent; ++i) {
        QNetworkReply *reply = clients[size_t(i) % clients.size()]->startPostFile(
            token, folder, QStringLiteral("burst%1.bin").arg(i), contentOf(i));
        // The handler ignores non-200 replies and any reply after the 200th. On the 200th it sends
        // SIGKILL, so the server gets no chance to shut down cleanly.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
            if (answered.size() >= wanted ||
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                return;
            const QString id = QJsonDocument::fromJson(reply->readAll())
                                   .object()
                                   .value(QStringLiteral("id"))
                                   .toString();
            answered.insert(id, i);
            if (answered.size() == wanted) {
                server.stop(SIGKILL);
                loop.quit();
            }
        });
        replies.append(reply);
    }
    // The loop ends after 60 s if 200 answers never arrive. The count check below then fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(answered.size(), wanted);
    QVERIFY(!server.isRunning());
    // Replies still open are aborted and deleted before their clients are destroyed.
    for (QNetworkReply *reply : qAsConst(replies)) {
        reply->abort();
        delete reply;
    }
    clients.clear();

    // The server restarts on the same data after the kill.
    QVERIFY2(server.restart(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // Every answered id must be served with exactly the content that was sent under its upload
    // number.
    for (auto answer = answered.constBegin(); answer != answered.constEnd(); ++answer) {
        const ServiceClient::Reply file = client.get(
            client.request(QStringLiteral("/d/") + folder + QLatin1Char('/') + answer.key()));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, contentOf(answer.value()));
    }
    // Uploads the server committed without answering them are whole too: no row lacks its
    // content.
    const QByteArray list = client.get(client.request(QStringLiteral("/s/") + folder)).body;
    // Collects every file id that the restarted listing links to under this folder.
    const QRegularExpression link(QStringLiteral("/d/%1/([0-9a-f]{32})").arg(folder));
    QSet<QString> listed;
    for (auto match = link.globalMatch(QString::fromUtf8(list)); match.hasNext();)
        listed.insert(match.next().captured(1));
    // At least the 200 answered files are listed. More may appear if the server committed uploads
    // without answering them.
    QVERIFY2(listed.size() >= wanted, list.constData());
    for (const QString &id : qAsConst(listed)) {
        const ServiceClient::Reply file =
            client.get(client.request(QStringLiteral("/d/") + folder + QLatin1Char('/') + id));
        QCOMPARE(file.status, 200);
        const QString name = decodedDispositionName(file.header("Content-Disposition"));
        QVERIFY2(name.startsWith(QLatin1String("burst")), qPrintable(name));
        // A title such as "burst53.bin" loses "burst" to mid(5) and ".bin" to section(), giving
        // 53, so the body must equal contentOf(53).
        QCOMPARE(file.body, contentOf(name.mid(5).section(QLatin1Char('.'), 0, 0).toInt()));
    }
    client.closeConnections();
    QCOMPARE(server.stop(), 0);
}

// Runs the tests with a QCoreApplication and no GUI. The event loops and network replies above
// depend on that application object.
QTEST_GUILESS_MAIN(TestServerUploads)
#include "tst_serveruploads.moc"
