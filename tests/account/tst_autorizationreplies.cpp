/*
 * Tests how Autorization reads each kind of reply from a local HTTPS peer whose status, body and
 * content type are scripted per data row. Each row picks the request the account makes (e-mail
 * check, login, registration or account information), what the peer answers, and the expected end
 * status, error field and token. initTestCase installs handlers that read m_status, m_body and
 * m_type when each request arrives, so replies() only sets those members before it triggers the
 * request. The account-information handler serves the scripted reply only to the "about-row"
 * token. Any other caller gets a fixed reply with quota 9, which login rows use to prove that
 * account information follows a token.
 */
#include "account/autorization.h"
#include "account/serviceendpoints.h"
#include "common/tlstrust.h"
#include "settings/setting.h"

#include "support/httpsserver.h"

#include <QSignalSpy>
#include <QtTest>

// The account's reading of every kind of reply, against a peer that answers what each row says.
class TestAutorizationReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replies_data();
    void replies();

private:
    HttpsTestServer m_peer;
    ServiceEndpoints m_endpoints;
    // Created in initTestCase with this test object as parent, so Qt deletes it; it stays null
    // until then.
    Autorization *m_account = nullptr;
    // What the peer answers next on the path under test.
    int m_status = 200;
    // Both are read inside the handler lambdas when a request arrives, not when the handlers are
    // installed, so values set in replies() apply to that row's request.
    std::string m_body;
    std::string m_type;
};

void TestAutorizationReplies::initTestCase()
{
    QVERIFY2(m_peer.start(), qPrintable(m_peer.errorString()));
    // Trust and server address are set before the account is built and starts listening, so no
    // request goes out before the peer's CA and URL are in place.
    TlsTrust::setCaFile(m_peer.caFile());
    m_endpoints.setServerUrl(m_peer.baseUrl());
    m_account = new Autorization(&m_endpoints, this);
    m_account->listen();

    // The e-mail check and the token endpoint share this lambda, since each row has only one
    // scripted request in flight.
    const auto scripted = [this](const httplib::Request &, httplib::Response &response) {
        response.status = m_status;
        response.set_content(m_body, m_type);
    };
    m_peer.handle("GET", "/join/email/check.xml", scripted);
    m_peer.handle("POST", "/oauth2/token", scripted);
    m_peer.handle("GET", "/drive/v1/about",
                  [this](const httplib::Request &request, httplib::Response &response) {
                      // After a login the account information follows; its own rows script it.
                      if (request.get_header_value("Authorization") == "Bearer about-row") {
                          // Only "about" rows preset the token "about-row" in replies(), so the
                          // follow-up request after a login row falls through to the fixed reply
                          // below.
                          response.status = m_status;
                          response.set_content(m_body, m_type);
                          return;
                      }
                      // The quota of 9 is what replies() waits for after a token arrives, proving
                      // the follow-up account request ran and was stored.
                      response.set_content(
                          R"({"quotaBytesTotal":"9","user":{"emailAddress":"me@example.org"}})",
                          "application/json");
                  });
}

void TestAutorizationReplies::replies_data()
{
    QTest::addColumn<QString>("request"); // email, login, register, about
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Compared with the key name of the StatusAutorization enum value, e.g. "CheckPassword", not
    // with its number.
    QTest::addColumn<QString>("endStatus");
    QTest::addColumn<QString>("signal"); // the signal that ends the row
    QTest::addColumn<QString>("errorField");
    // Expected Autorization::token() after the row; "about-row" rows keep the token preset in
    // settings.
    QTest::addColumn<QString>("token");

    QTest::newRow("e-mail unknown")
        << "email" << 200 << QByteArray("<response><state>unknown</state></response>")
        << "CheckRegistration"
        << "status"
        << ""
        << "";
    QTest::newRow("e-mail registered")
        << "email" << 200 << QByteArray("<response><state>registered</state></response>")
        << "CheckPassword"
        << "status"
        << ""
        << "";
    // The body starts with '<', so it is served as text/xml, but it has no state element and ends
    // as an internet error, not as a status.
    QTest::newRow("e-mail reply without a state")
        << "email" << 200 << QByteArray("<html>proxy page</html>") << "InternetError"
        << "error"
        << "internet"
        << "";
    QTest::newRow("e-mail refused by the service")
        << "email" << 400 << QByteArray("<response><error>invalid_email</error></response>")
        << "NoneAuth"
        << "error"
        << "email"
        << "";
    QTest::newRow("login token first")
        << "login" << 200 << QByteArray(R"({"access_token":"T1","token_type":"bearer"})")
        << "GetUserInfo"
        << "authFinished"
        << ""
        << "T1";
    // The same token placed last without a trailing comma shows that member order does not matter
    // to the reader.
    QTest::newRow("login token last, no comma")
        << "login" << 200 << QByteArray(R"({"token_type":"bearer","access_token":"T2"})")
        << "GetUserInfo"
        << "authFinished"
        << ""
        << "T2";
    QTest::newRow("registration token")
        << "register" << 200 << QByteArray(R"({ "access_token" : "T3" })") << "GetUserInfo"
        << "registrationFinished"
        << ""
        << "T3";
    QTest::newRow("wrong password")
        << "login" << 400 << QByteArray(R"({"error":"invalid_grant"})") << "CheckPassword"
        << "error"
        << "password"
        << "";
    // A 500 ends in InternetError with field "internet", while a 400 on the same request names the
    // password field.
    QTest::newRow("server error") << "login" << 500 << QByteArray(R"({"error":"server_error"})")
                                  << "InternetError"
                                  << "error"
                                  << "internet"
                                  << "";
    QTest::newRow("login reply without a token")
        << "login" << 200 << QByteArray("{}") << "InternetError"
        << "error"
        << "internet"
        << "";
    // A refused token is the end of the session, not a connection problem: no proxy form.
    QTest::newRow("account information refused: logged out")
        << "about" << 401 << QByteArray(R"({"error":"invalid_token"})") << "NoneAuth"
        << "status"
        << ""
        << "";
    // The quota comes as the string "100" and the usage as the number 5; both must end as integers
    // in settings. The first maxUploadSizes entry gives the post size 70.
    QTest::newRow("account information stored")
        << "about" << 200
        << QByteArray(R"({"quotaBytesTotal":"100","quotaBytesUsed":5,)"
                      R"("maxUploadSizes":[{"size":"70"}],"user":{"displayName":"Me",)"
                      R"("emailAddress":"me@example.org","picture":{"url":""}}})")
        << "GetUserInfo"
        << "authFinished"
        << ""
        << "about-row";
}

void TestAutorizationReplies::replies()
{
    QFETCH(QString, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, endStatus);
    QFETCH(QString, signal);
    QFETCH(QString, errorField);
    QFETCH(QString, token);

    // Settings are a shared singleton, so token and quota are reset each row; a quota of "9" left
    // over from an earlier row would end the final wait at once.
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("token"),
                       request == QLatin1String("about") ? QStringLiteral("about-row") : QString());
    settings->setValue(QStringLiteral("quota"), QString());
    m_account->resetAutorization();
    m_status = status;
    m_body = body.toStdString();
    // The content type is chosen from the first byte: "<response>…" is served as text/xml, "{}" as
    // application/json.
    m_type = body.startsWith('<') ? "text/xml" : "application/json";

    QSignalSpy statusSpy(m_account, &Autorization::statusAutorizationChanged);
    QSignalSpy errors(m_account, &Autorization::authError);
    QSignalSpy finished(m_account, &Autorization::authFinished);
    QSignalSpy registered(m_account, &Autorization::registrationFinished);
    QSignalSpy auth(m_account, &Autorization::authChanged);
    // Leaves the status spy empty before the request starts, so the wait below counts only signals
    // caused by this row.
    statusSpy.clear();

    if (request == QLatin1String("email"))
        m_account->checkEmail(QStringLiteral("me@example.org"));
    else if (request == QLatin1String("login"))
        m_account->checkPassword(QStringLiteral("me@example.org"), QStringLiteral("pw"));
    else if (request == QLatin1String("register"))
        m_account->checkRegistration(QStringLiteral("me@example.org"), QStringLiteral("pw"),
                                     QStringLiteral("pw"));
    else
        m_account->getUserInfo();

    // A signal name that is not "status", "error" or "authFinished" falls through to the
    // registrationFinished spy.
    QSignalSpy *ending = signal == QLatin1String("status")         ? &statusSpy
                         : signal == QLatin1String("error")        ? &errors
                         : signal == QLatin1String("authFinished") ? &finished
                                                                   : &registered;
    // Fails the row unless the chosen signal fires within 10 s.
    QVERIFY(ending->wait(10000));
    // QMetaEnum turns the current status value into its key name, so rows can state readable
    // names.
    QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<Autorization::StatusAutorization>().valueToKey(
                 m_account->statusAutorization())),
             endStatus);
    // The first argument of the last authError is the field name. Rows without a field demand that
    // no authError fired at all.
    if (!errorField.isEmpty())
        QCOMPARE(errors.last().at(0).toString(), errorField);
    else
        QCOMPARE(errors.count(), 0);
    QCOMPARE(m_account->token(), token);

    // The stored values come from the row's body: string "100" gives 100, number 5 gives 5, and
    // the first upload size "70" gives 70.
    if (request == QLatin1String("about") && status == 200) {
        QCOMPARE(settings->getValue("quota").toULongLong(), 100ULL);
        QCOMPARE(settings->getValue("usage").toULongLong(), 5ULL);
        QCOMPARE(settings->getValue("max_post_size").toULongLong(), 70ULL);
        QCOMPARE(settings->getValue("username").toString(), QStringLiteral("Me"));
        QCOMPARE(auth.last().at(0).toBool(), true);
    }
    // A 401 on account information must report the account as logged out through
    // authChanged(false).
    if (request == QLatin1String("about") && status == 401)
        QCOMPARE(auth.last().at(0).toBool(), false);
    // A token that arrived is followed by the account information.
    if (!token.isEmpty() && request != QLatin1String("about"))
        QTRY_COMPARE_WITH_TIMEOUT(settings->getValue("quota").toString(), QStringLiteral("9"),
                                  10000);
}

QTEST_MAIN(TestAutorizationReplies)
#include "tst_autorizationreplies.moc"
