// Accounts on a real zelto-server: e-mail check, password login and registration, the
// social-login pages and the code exchange, and how accounts and tokens are stored.

#include "serverprocess.h"
#include "serviceclient.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <memory>

namespace {
const QByteArray knownPassword = "correct horse battery";
const QString knownEmail = QStringLiteral("known@example.org");
const QString plusEmail = QStringLiteral("a+b@example.org");

// The text between the first <state> and </state>, as the program reads the check reply.
QString stateByText(const QByteArray &body)
{
    const int start = body.indexOf("<state>");
    const int end = body.indexOf("</state>");
    return start < 0 || end < start ? QString()
                                    : QString::fromUtf8(body.mid(start + 7, end - start - 7));
}

// The program's text rule for login replies: from "access_token" to two bytes before the
// first comma, without quotes, colons, commas and the member name.
QString tokenByLoginRule(const QByteArray &body)
{
    const int a = body.indexOf("access_token");
    const int c = body.indexOf(',');
    QString text = QString::fromLatin1(body.mid(a, c - 2));
    text.remove(QLatin1Char('"')).remove(QStringLiteral("access_token"));
    text.remove(QLatin1Char(':')).remove(QLatin1Char(','));
    return text;
}

// The program's text rule for code exchange replies.
QString tokenByExchangeRule(const QByteArray &body)
{
    const QByteArray marker = "access_token\":\"";
    const int start = body.indexOf(marker);
    if (start < 0)
        return QString();
    const int end = body.indexOf('"', start + marker.size());
    return QString::fromLatin1(body.mid(start + marker.size(), end - start - marker.size()));
}

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

// The return address the program builds for a social login on this listener port.
QString clientContinueUri(const QUrl &base, int port)
{
    return base.toString() +
           QStringLiteral("/oauth2/auth?client_id=1_win&response_type=code&redirect_uri="
                          "http://localhost:%1")
               .arg(port);
}
} // namespace

class TestServerAccounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void emailCheck_data();
    void emailCheck();
    void registrationThenLogin();
    void shortPasswordsAreRefusedAtRegistration_data();
    void shortPasswordsAreRefusedAtRegistration();
    void passwordGrantRefusals_data();
    void passwordGrantRefusals();
    void formOverServerLimit();
    void unreadBodiesEndTheConnection_data();
    void unreadBodiesEndTheConnection();
    void storedSecretsAreDigests();
    void registrationThatCannotBeStored();

    void connectPage_data();
    void connectPage();
    void socialLoginRedirects_data();
    void socialLoginRedirects();
    void socialLoginRefusesNonLoopbackTargets_data();
    void socialLoginRefusesNonLoopbackTargets();
    void socialLoginWrongCredentials();
    void codeExchangeRefusals_data();
    void codeExchangeRefusals();
    void expiredCodeIsRefused();

private:
    // Signs in through the page and returns the redirect's Location (empty when none).
    QUrl signIn(const QString &network, const QString &continueUri, const QString &state,
                const QString &email, const QByteArray &password, int *status = nullptr);
    ServiceClient::Reply
    exchange(const QString &code, int port,
             const QString &secret = QString::fromLatin1(ServiceClient::clientSecret));

    ServerProcess m_server;
    std::unique_ptr<ServiceClient> m_client;
};

void TestServerAccounts::initTestCase()
{
    // These cases sign the same account in many times within seconds; the rate limit has
    // its own test (tst_serverlimits).
    QVERIFY2(m_server.start({QStringLiteral("--login-rate"), QStringLiteral("1000")}),
             qPrintable(m_server.errorString()));
    m_client = std::make_unique<ServiceClient>(m_server.baseUrl(), m_server.caFile());
    QVERIFY(!m_client->token(knownEmail, knownPassword).isEmpty());
    QVERIFY(!m_client->token(plusEmail, knownPassword).isEmpty());
}

void TestServerAccounts::cleanupTestCase()
{
    m_client->closeConnections();
    QCOMPARE(m_server.stop(), 0);
    const QString leaked = m_server.secretInLog(m_client->secrets());
    QVERIFY2(leaked.isEmpty(), qPrintable(QStringLiteral("secret in the log: ") + leaked));
}

void TestServerAccounts::emailCheck_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("state");

    QTest::newRow("unknown") << "?email=new@example.org" << 200 << "unknown";
    QTest::newRow("registered") << "?email=known@example.org" << 200 << "registered";
    QTest::newRow("registered, other case") << "?email=KNOWN@Example.ORG" << 200 << "registered";
    QTest::newRow("plus percent-encoded") << "?email=a%2Bb@example.org" << 200 << "registered";
    QTest::newRow("at sign percent-encoded") << "?email=known%40example.org" << 200 << "registered";
    QTest::newRow("one letter after the dot") << "?email=user@example.o" << 400 << QString();
    QTest::newRow("no at sign") << "?email=example.org" << 400 << QString();
    QTest::newRow("markup") << "?email=%3Cb%3E@example.org" << 400 << QString();
    QTest::newRow("empty") << "?email=" << 400 << QString();
    QTest::newRow("missing") << "" << 400 << QString();
}

void TestServerAccounts::emailCheck()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, state);

    const ServiceClient::Reply reply =
        m_client->get(m_client->request(QStringLiteral("/join/email/check.xml") + query));
    QCOMPARE(reply.status, status);
    QVERIFY(reply.header("Content-Type").startsWith("application/xml"));

    // Well-formed XML whose state element says the same as the program's text rule.
    QXmlStreamReader xml(reply.body);
    QString parsedState;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("state"))
            parsedState = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(parsedState, state);
    QCOMPARE(stateByText(reply.body), state);
}

void TestServerAccounts::registrationThenLogin()
{
    const QString email = QStringLiteral("fresh.user@example.org");
    const QByteArray password = "pässwörd with spaces";

    const ServiceClient::Reply registration = m_client->passwordGrant(email, password);
    QCOMPARE(registration.status, 200);
    QVERIFY(registration.header("Content-Type").startsWith("application/json"));
    // The token comes first, so the program's text rule and a JSON reader agree.
    QVERIFY(registration.body.startsWith("{\"access_token\":\""));
    const QString first = registration.json().value(QStringLiteral("access_token")).toString();
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(first).hasMatch());
    QCOMPARE(tokenByLoginRule(registration.body), first);

    const ServiceClient::Reply check = m_client->get(
        m_client->request(QStringLiteral("/join/email/check.xml?email=fresh.user@example.org")));
    QCOMPARE(stateByText(check.body), QStringLiteral("registered"));

    // The same request again is a login now: a new token, the same account.
    const ServiceClient::Reply login = m_client->passwordGrant(email, password);
    QCOMPARE(login.status, 200);
    const QString second = login.json().value(QStringLiteral("access_token")).toString();
    QVERIFY(!second.isEmpty());
    QVERIFY(second != first);

    const ServiceClient::Reply wrong = m_client->passwordGrant(email, "pässwörd");
    QCOMPARE(wrong.status, 400);
    QCOMPARE(wrong.body, QByteArray("{\"error\":\"invalid_grant\"}"));

    for (const QString &token : {first, second}) {
        const ServiceClient::Reply about =
            m_client->get(m_client->request(QStringLiteral("/drive/v1/about"), token));
        QCOMPARE(about.status, 200);
        const QJsonObject user = about.json().value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("emailAddress")).toString(), email);
    }
}

void TestServerAccounts::shortPasswordsAreRefusedAtRegistration_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("registered");
    QTest::newRow("three letters") << QByteArray("abc") << false;
    QTest::newRow("seven letters") << QByteArray("abcdefg") << false;
    // Characters, not bytes: seven letters of two bytes each are still seven.
    QTest::newRow("seven letters, fourteen bytes")
        << QString::fromUtf8("ääääääé").toUtf8() << false;
    QTest::newRow("eight letters") << QByteArray("abcdefgh") << true;
}

void TestServerAccounts::shortPasswordsAreRefusedAtRegistration()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, registered);
    const QString email = QStringLiteral("short.%1@example.org")
                              .arg(QString::number(password.size()) + QString::number(registered));
    const ServiceClient::Reply reply = m_client->passwordGrant(email, password);
    QCOMPARE(reply.status, registered ? 200 : 400);
    if (!registered)
        QCOMPARE(reply.json().value(QStringLiteral("error")).toString(),
                 QStringLiteral("weak_password"));
    const ServiceClient::Reply check =
        m_client->get(m_client->request(QStringLiteral("/join/email/check.xml?email=") + email));
    QCOMPARE(stateByText(check.body),
             registered ? QStringLiteral("registered") : QStringLiteral("unknown"));
}

void TestServerAccounts::passwordGrantRefusals_data()
{
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QByteArray basic = ServiceClient::basicAuthorization();
    const QByteArray multipart = "multipart/form-data; boundary=\"b0undary\"";
    const auto form = [](const QList<QPair<QByteArray, QByteArray>> &parts) {
        QByteArray body;
        for (const auto &part : parts)
            body += "--b0undary\r\ncontent-disposition: form-data; name=\"" + part.first +
                    "\"\r\n\r\n" + part.second + "\r\n";
        return body + "--b0undary--\r\n";
    };
    const QByteArray good = form({{"grant_type", "password"},
                                  {"username", knownEmail.toUtf8()},
                                  {"password", knownPassword}});

    QTest::newRow("wrong password")
        << basic << multipart
        << form({{"grant_type", "password"}, {"username", knownEmail.toUtf8()}, {"password", "x"}})
        << 400 << "invalid_grant";
    QTest::newRow("no client credentials")
        << QByteArray() << multipart << good << 401 << "invalid_client";
    QTest::newRow("wrong client secret") << ServiceClient::basicAuthorization("1_win", "guess")
                                         << multipart << good << 401 << "invalid_client";
    QTest::newRow("wrong client id")
        << ServiceClient::basicAuthorization("2_mac", ServiceClient::clientSecret) << multipart
        << good << 401 << "invalid_client";
    QTest::newRow("credentials not base64")
        << QByteArray("Basic %%%") << multipart << good << 401 << "invalid_client";
    QTest::newRow("other grant type") << basic << multipart
                                      << form({{"grant_type", "client_credentials"},
                                               {"username", knownEmail.toUtf8()},
                                               {"password", knownPassword}})
                                      << 400 << "unsupported_grant_type";
    QTest::newRow("no password part")
        << basic << multipart
        << form({{"grant_type", "password"}, {"username", "someone@example.org"}}) << 400
        << "invalid_request";
    QTest::newRow("empty password")
        << basic << multipart
        << form({{"grant_type", "password"}, {"username", "someone@example.org"}, {"password", ""}})
        << 400 << "invalid_request";
    QTest::newRow("not an e-mail")
        << basic << multipart
        << form({{"grant_type", "password"}, {"username", "someone"}, {"password", "secret"}})
        << 400 << "invalid_request";
    QTest::newRow("url-encoded instead of multipart")
        << basic << QByteArray("application/x-www-form-urlencoded")
        << QByteArray("grant_type=password&username=known%40example.org&password=x") << 400
        << "invalid_request";
    QTest::newRow("multipart cut short")
        << basic << multipart << good.left(good.size() - 30) << 400 << "invalid_request";
    QTest::newRow("multipart without boundary")
        << basic << QByteArray("multipart/form-data") << good << 400 << "invalid_request";
    QTest::newRow("multipart with another boundary")
        << basic << QByteArray("multipart/form-data; boundary=other") << good << 400
        << "invalid_request";
    QTest::newRow("form over its limit") << basic << multipart
                                         << form({{"grant_type", "password"},
                                                  {"username", knownEmail.toUtf8()},
                                                  {"password", QByteArray(70 * 1024, 'p')}})
                                         << 413 << "request_too_large";
}

void TestServerAccounts::passwordGrantRefusals()
{
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);

    QNetworkRequest request = m_client->request(QStringLiteral("/oauth2/token"));
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    request.setRawHeader("Content-Type", contentType);
    const ServiceClient::Reply reply = m_client->post(request, body);
    // A form over its limit may meet a closed connection before its 413 reaches the client.
    if (!(status == 413 && reply.status == 0)) {
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(QStringLiteral("error")).toString(), error);
    }
    QVERIFY(!reply.body.contains("access_token"));
    // A refused form never creates the account it names.
    const ServiceClient::Reply check = m_client->get(
        m_client->request(QStringLiteral("/join/email/check.xml?email=someone@example.org")));
    QCOMPARE(stateByText(check.body), QStringLiteral("unknown"));
}

void TestServerAccounts::formOverServerLimit()
{
    // A server-wide body limit below the login form's own limit refuses the body by its
    // declared length, and the connection still answers the next request.
    ServerProcess small;
    QVERIFY2(small.start({QStringLiteral("--max-body"), QStringLiteral("4000"),
                          QStringLiteral("--max-upload"), QStringLiteral("1000")}),
             qPrintable(small.errorString()));
    ServiceClient client(small.baseUrl(), small.caFile());
    const ServiceClient::Reply tooLarge =
        client.passwordGrant(QStringLiteral("big@example.org"), QByteArray(5000, 'x'));
    QCOMPARE(tooLarge.status, 413);
    const ServiceClient::Reply fine =
        client.passwordGrant(QStringLiteral("big@example.org"), QByteArray(1000, 'x'));
    QCOMPARE(fine.status, 200);
    client.closeConnections();
    QCOMPARE(small.stop(), 0);
}

void TestServerAccounts::unreadBodiesEndTheConnection_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    const QByteArray filler(3000, 'f');
    QTest::newRow("multipart without boundary") << QByteArray("multipart/form-data") << filler;
    QTest::newRow("multipart framing broken")
        << QByteArray("multipart/form-data; boundary=xyz") << "garbage" + filler;
}

void TestServerAccounts::unreadBodiesEndTheConnection()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    // When the server stops reading a body part-way, what is left on the connection must not
    // be taken for the next request (here pipelined behind it, as a keep-alive client would
    // send it): the reply closes the connection.
    const QByteArray request =
        "POST /oauth2/token HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " +
        ServiceClient::basicAuthorization() + "\r\nContent-Type: " + contentType +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body +
        "GET /ping?q=next HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const QByteArray answer = m_client->raw(request);
    QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.constData());
    const QByteArray headers = answer.left(answer.indexOf("\r\n\r\n")).toLower();
    QVERIFY2(headers.contains("\r\nconnection: close"), answer.constData());
}

void TestServerAccounts::storedSecretsAreDigests()
{
    const QByteArray password = "unique-password-4711";
    const QString token = m_client->token(QStringLiteral("stored@example.org"), password);
    QVERIFY(!token.isEmpty());

    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(m_server.dataDir() + QStringLiteral("/zelto.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT password_hash FROM accounts WHERE email = "
                                          "'stored@example.org'")));
        QVERIFY(query.next());
        const QString hash = query.value(0).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$600000\\$[A-Za-z0-9+/=]{24}\\$"
                                                   "[A-Za-z0-9+/=]{44}$"))
                     .match(hash)
                     .hasMatch(),
                 qPrintable(hash));
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
        QVERIFY(query.exec(
            QStringLiteral("SELECT COUNT(*) FROM tokens WHERE token_hash = '%1'").arg(digest)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));

    // Neither the password nor the token is anywhere in the files the server keeps.
    for (const QString &name :
         {QStringLiteral("zelto.sqlite"), QStringLiteral("zelto.sqlite-wal")}) {
        QFile file(m_server.dataDir() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        QVERIFY(!content.contains(password));
        QVERIFY(!content.contains(token.toLatin1()));
    }
}

void TestServerAccounts::connectPage_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<int>("status");

    for (const char *network : {"facebook", "vkontakte", "twitter", "odnoklassniki"})
        QTest::newRow(network) << network << 200;
    QTest::newRow("unknown network") << "myspace" << 404;
    QTest::newRow("network with a path") << "facebook/../../zelto.sqlite" << 404;
}

void TestServerAccounts::connectPage()
{
    QFETCH(QString, network);
    QFETCH(int, status);

    const QString continueUri = clientContinueUri(m_server.baseUrl(), 62000);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("continue_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(continueUri)));
    query.addQueryItem(QStringLiteral("state"), QStringLiteral("s%22t"));
    const ServiceClient::Reply reply =
        m_client->get(m_client->request(QStringLiteral("/connect/") + network + QLatin1Char('?') +
                                        query.toString(QUrl::FullyEncoded)));
    QCOMPARE(reply.status, status);
    if (status != 200)
        return;
    QVERIFY(reply.header("Content-Type").startsWith("text/html"));
    QVERIFY(reply.body.contains("<form method=\"post\">"));
    QVERIFY(reply.body.contains("name=\"password\""));
    // Outside values come back escaped inside the hidden fields.
    QVERIFY(reply.body.contains("name=\"state\" value=\"s&quot;t\""));
    QVERIFY(reply.body.contains("name=\"continue_uri\" value=\"" +
                                continueUri.toHtmlEscaped().toUtf8() + "\""));
    QCOMPARE(reply.header("X-Frame-Options"), QByteArray("DENY"));
}

QUrl TestServerAccounts::signIn(const QString &network, const QString &continueUri,
                                const QString &state, const QString &email,
                                const QByteArray &password, int *status)
{
    QNetworkRequest request = m_client->request(QStringLiteral("/connect/") + network);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const ServiceClient::Reply reply = m_client->post(
        request, formBody({{QStringLiteral("continue_uri"), continueUri},
                           {QStringLiteral("state"), state},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("password"), QString::fromUtf8(password)}}));
    if (status)
        *status = reply.status;
    return QUrl(QString::fromUtf8(reply.header("Location")), QUrl::StrictMode);
}

ServiceClient::Reply TestServerAccounts::exchange(const QString &code, int port,
                                                  const QString &secret)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    query.addQueryItem(QStringLiteral("client_id"), QStringLiteral("1_win"));
    query.addQueryItem(QStringLiteral("code"), code);
    query.addQueryItem(QStringLiteral("client_secret"), secret);
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QStringLiteral("http://localhost:%1/").arg(port));
    QNetworkRequest request =
        m_client->request(QStringLiteral("/oauth2/token?") + query.toString(QUrl::FullyEncoded));
    request.setRawHeader("User-agent", "Zelto 3.0.44");
    return m_client->get(request);
}

void TestServerAccounts::socialLoginRedirects_data()
{
    QTest::addColumn<QString>("continueUri");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expectedHost");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("expectedState");

    const QUrl base = m_server.baseUrl();
    QTest::newRow("the program's return address, state beside it")
        << clientContinueUri(base, 62001) << "Zk3q9"
        << "localhost" << 62001 << "/"
        << "Zk3q9";
    QTest::newRow("state inside the return address")
        << clientContinueUri(base, 62002) + QStringLiteral("&state=inner") << QString()
        << "localhost" << 62002 << "/"
        << "inner";
    QTest::newRow("state inside the listener address")
        << base.toString() + QStringLiteral("/oauth2/auth?redirect_uri=http%3A%2F%2Flocalhost%3A"
                                            "62003%2F%3Fstate%3Dlistener")
        << QString() << "localhost" << 62003 << "/"
        << "listener";
    QTest::newRow("state with delimiters") << clientContinueUri(base, 62004) << "a b&c=d+e/%"
                                           << "localhost" << 62004 << "/"
                                           << "a b&c=d+e/%";
    QTest::newRow("loopback address given directly") << "http://127.0.0.1:63005/callback"
                                                     << "s"
                                                     << "127.0.0.1" << 63005 << "/callback"
                                                     << "s";
    QTest::newRow("IPv6 loopback") << "http://[::1]:64006/"
                                   << "s"
                                   << "::1" << 64006 << "/"
                                   << "s";
}

void TestServerAccounts::socialLoginRedirects()
{
    QFETCH(QString, continueUri);
    QFETCH(QString, state);
    QFETCH(QString, expectedHost);
    QFETCH(int, port);
    QFETCH(QString, expectedPath);
    QFETCH(QString, expectedState);

    // The password holds characters a form encodes specially.
    const QByteArray password = "p+w &=%-long";
    const QString email = QStringLiteral("social%1@example.org").arg(port);
    QVERIFY(!m_client->token(email, password).isEmpty());

    int status = 0;
    const QUrl location =
        signIn(QStringLiteral("vkontakte"), continueUri, state, email, password, &status);
    QCOMPARE(status, 303);
    QCOMPARE(location.scheme(), QStringLiteral("http"));
    QCOMPARE(location.host(), expectedHost);
    QCOMPARE(location.port(), port);
    QCOMPARE(location.path(), expectedPath);
    const QUrlQuery query(location);
    QCOMPARE(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), expectedState);
    const QString code = query.queryItemValue(QStringLiteral("code"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(code).hasMatch());
    m_client->addSecret(code);

    const ServiceClient::Reply granted = exchange(code, port);
    QCOMPARE(granted.status, 200);
    const QString token = tokenByExchangeRule(granted.body);
    QCOMPARE(token, granted.json().value(QStringLiteral("access_token")).toString());
    m_client->addSecret(token);
    const ServiceClient::Reply about =
        m_client->get(m_client->request(QStringLiteral("/drive/v1/about"), token));
    QCOMPARE(about.json()
                 .value(QStringLiteral("user"))
                 .toObject()
                 .value(QStringLiteral("emailAddress"))
                 .toString(),
             email);

    // A code works once.
    const ServiceClient::Reply again = exchange(code, port);
    QCOMPARE(again.status, 400);
    QCOMPARE(again.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("invalid_grant"));
}

void TestServerAccounts::socialLoginRefusesNonLoopbackTargets_data()
{
    QTest::addColumn<QString>("continueUri");

    const QString auth =
        m_server.baseUrl().toString() + QStringLiteral("/oauth2/auth?redirect_uri=");
    QTest::newRow("remote host") << "https://example.com/callback";
    QTest::newRow("remote host with a port") << "http://example.com:62000/";
    QTest::newRow("name starting with localhost") << "http://localhost.example.com:62000/";
    QTest::newRow("name starting with 127.0.0.1") << "http://127.0.0.1.example.com:62000/";
    QTest::newRow("loopback as user name") << "http://localhost:62000@example.com/";
    QTest::newRow("no port") << "http://localhost/";
    QTest::newRow("other scheme") << "ftp://127.0.0.1:62000/";
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("scheme-relative") << "//localhost:62000/";
    QTest::newRow("private network address") << "http://192.168.1.10:62000/";
    QTest::newRow("empty") << QString();
    QTest::newRow("return address naming a remote host")
        << auth + QStringLiteral("http://example.com:62000");
    QTest::newRow("return address without listener") << auth.left(auth.indexOf(QLatin1Char('?')));
    QTest::newRow("return address with an empty listener") << auth;
    QTest::newRow("remote page with a loopback item")
        << "https://zelto.example.com/other?redirect_uri=http://localhost:62000";
}

void TestServerAccounts::socialLoginRefusesNonLoopbackTargets()
{
    QFETCH(QString, continueUri);

    const ServiceClient::Reply page =
        m_client->get(m_client->request(QStringLiteral("/connect/facebook?continue_uri=") +
                                        QString::fromLatin1(QUrl::toPercentEncoding(continueUri))));
    QCOMPARE(page.status, 400);
    QVERIFY(!page.body.contains("<form"));

    // Right credentials do not help: no code leaves for a foreign address.
    int status = 0;
    const QUrl location = signIn(QStringLiteral("facebook"), continueUri, QStringLiteral("s"),
                                 knownEmail, knownPassword, &status);
    QCOMPARE(status, 400);
    QVERIFY(location.isEmpty());
}

void TestServerAccounts::socialLoginWrongCredentials()
{
    const QString continueUri = clientContinueUri(m_server.baseUrl(), 62010);
    const QList<QPair<QString, QByteArray>> attempts = {
        {knownEmail, "wrong password"}, {QStringLiteral("nobody@example.org"), knownPassword}};
    for (const auto &attempt : attempts) {
        QNetworkRequest request = m_client->request(QStringLiteral("/connect/twitter"));
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        const ServiceClient::Reply reply = m_client->post(
            request, formBody({{QStringLiteral("continue_uri"), continueUri},
                               {QStringLiteral("state"), QStringLiteral("s")},
                               {QStringLiteral("email"), attempt.first},
                               {QStringLiteral("password"), QString::fromUtf8(attempt.second)}}));
        QCOMPARE(reply.status, 401);
        QVERIFY(reply.header("Location").isEmpty());
        QVERIFY(reply.body.contains("The e-mail or the password is wrong."));
        QVERIFY(reply.body.contains("<form method=\"post\">"));
        // The form keeps the e-mail but never echoes the password.
        QVERIFY(!reply.body.contains(attempt.second));
    }
}

void TestServerAccounts::codeExchangeRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("wrong client secret") << "secret" << 401 << "invalid_client";
    QTest::newRow("wrong client id") << "client_id" << 401 << "invalid_client";
    QTest::newRow("other grant type") << "grant_type" << 400 << "unsupported_grant_type";
    QTest::newRow("unknown code") << "code" << 400 << "invalid_grant";
    QTest::newRow("no code") << "no code" << 400 << "invalid_grant";
    QTest::newRow("other listener port") << "port" << 400 << "invalid_grant";
    QTest::newRow("remote redirect address") << "redirect" << 400 << "invalid_grant";
}

void TestServerAccounts::codeExchangeRefusals()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, error);

    const int port = 62020;
    const QUrl location =
        signIn(QStringLiteral("odnoklassniki"), clientContinueUri(m_server.baseUrl(), port),
               QStringLiteral("s"), knownEmail, knownPassword);
    const QString code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
    QVERIFY(!code.isEmpty());
    m_client->addSecret(code);

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), change == QLatin1String("grant_type")
                                                         ? QStringLiteral("password")
                                                         : QStringLiteral("authorization_code"));
    query.addQueryItem(QStringLiteral("client_id"), change == QLatin1String("client_id")
                                                        ? QStringLiteral("2_mac")
                                                        : QStringLiteral("1_win"));
    if (change != QLatin1String("no code"))
        query.addQueryItem(QStringLiteral("code"),
                           change == QLatin1String("code") ? QString(64, QLatin1Char('0')) : code);
    query.addQueryItem(QStringLiteral("client_secret"),
                       change == QLatin1String("secret")
                           ? QStringLiteral("guess")
                           : QString::fromLatin1(ServiceClient::clientSecret));
    const QString redirect =
        change == QLatin1String("port")       ? QStringLiteral("http://localhost:62021/")
        : change == QLatin1String("redirect") ? QStringLiteral("http://example.com:62020/")
                                              : QStringLiteral("http://localhost:62020/");
    query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    const ServiceClient::Reply refused = m_client->get(
        m_client->request(QStringLiteral("/oauth2/token?") + query.toString(QUrl::FullyEncoded)));
    QCOMPARE(refused.status, status);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(), error);
    QVERIFY(!refused.body.contains("access_token"));

    // A code tried with the wrong listener port is spent; one refused before it was looked
    // at (bad client, bad grant type) still works.
    const bool spent = change == QLatin1String("port");
    const ServiceClient::Reply retry = exchange(code, port);
    QCOMPARE(retry.status, spent ? 400 : 200);
    m_client->addSecret(retry.json().value(QStringLiteral("access_token")).toString());
}

void TestServerAccounts::expiredCodeIsRefused()
{
    const int port = 62030;
    const QUrl location =
        signIn(QStringLiteral("facebook"), clientContinueUri(m_server.baseUrl(), port),
               QStringLiteral("s"), knownEmail, knownPassword);
    const QString code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
    QVERIFY(!code.isEmpty());
    m_client->addSecret(code);

    // Age the code in the database instead of waiting out its five minutes.
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("age"));
        db.setDatabaseName(m_server.dataDir() + QStringLiteral("/zelto.sqlite"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("UPDATE codes SET expires = expires - 301 WHERE code_hash = ?"));
        query.addBindValue(QString::fromLatin1(
            QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(query.exec());
        QCOMPARE(query.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("age"));

    const ServiceClient::Reply refused = exchange(code, port);
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("invalid_grant"));
}

void TestServerAccounts::registrationThatCannotBeStored()
{
    // Every insert into the accounts fails, as on a full disk.
    const auto run = [this](const QString &statement) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fail"));
        db.setDatabaseName(m_server.dataDir() + QStringLiteral("/zelto.sqlite"));
        const bool ok = db.open() && QSqlQuery(db).exec(statement);
        db.close();
        return ok;
    };
    QVERIFY(run(QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON accounts "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
    QSqlDatabase::removeDatabase(QStringLiteral("fail"));
    const QString email = QStringLiteral("unstored@example.org");
    const ServiceClient::Reply refused = m_client->passwordGrant(email, "unstored password");
    QVERIFY(run(QStringLiteral("DROP TRIGGER full_disk")));
    QSqlDatabase::removeDatabase(QStringLiteral("fail"));
    // A server error, not a wrong password: the client must not tell the user so.
    QCOMPARE(refused.status, 500);
    QCOMPARE(refused.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("server_error"));
    QCOMPARE(m_client->passwordGrant(email, "unstored password").status, 200);
}

QTEST_GUILESS_MAIN(TestServerAccounts)
#include "tst_serveraccounts.moc"
