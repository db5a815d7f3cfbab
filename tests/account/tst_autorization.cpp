/*
 * Tests Autorization against a local ServerProcess reached over TLS, using the server's own CA
 * file. initTestCase starts the server once and creates one Autorization that every case shares.
 * init restores the CA file and the server address before each case. Cases run in the order they
 * are declared, and later ones rely on earlier ones. The address registered in
 * registerLogOutAndLogIn is used to log in again by the feedback and reply cases.
 * historyCodeOpensTheHistoryOnce uses the login made by browserLogin. Outcomes are observed
 * through QSignalSpy on the account's signals, the Setting values, the error log file and the
 * files the server stores.
 */
#include "account/autorization.h"
#include "account/networkaccessmanager.h"
#include "account/serverlistener.h"
#include "account/serviceendpoints.h"
#include "common/apppaths.h"
#include "common/tlstrust.h"
#include "settings/setting.h"

#include "serverprocess.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

#include "support/storedsetting.h"
#include "support/urlcatcher.h"

namespace {

// Long, unusual strings, so a plain substring search of the log or the stored tickets finds any
// leak.
const QString kPassword = QStringLiteral("s3cret-Passw0rd");
const QString kWrongPassword = QStringLiteral("Wr0ng-Guess-77");

QByteArray fileText(const QString &path)
{
    QFile file(path);
    // Returns empty text when the file cannot be opened, so checks that a log contains a text fail
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file the server stored under `folder`, concatenated.
QByteArray folderText(const QString &folder)
{
    QByteArray text;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        text += fileText(it.next());
    return text;
}

} // namespace

class TestAutorization : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void invalidEmailNeverReachesTheNetwork_data();
    void invalidEmailNeverReachesTheNetwork();
    void registrationInputChecks_data();
    void registrationInputChecks();
    void registerLogOutAndLogIn();
    void plusInEmailIsEncoded();
    void feedbackCarriesTheLogWithoutSecrets();
    void repliesAreReadByTheirRequest();
    void browserLogin();
    void historyCodeOpensTheHistoryOnce();
    void failedCodeExchangeKeepsSecretsOut();
    void untrustedCertificateFails();
    void stalledServerTimesOut();

private:
    // Gives the StatusAutorization key name through QMetaEnum, for readable comparisons and
    // warnings.
    QString stateName() const;
    // Registers `email` from the e-mail step on; true when the account information arrived.
    bool registerAccount(const QString &email);

    ServerProcess m_server;
    // Autorization is given a pointer to this object, so a case that changes the server URL here
    // changes where the account sends its requests.
    ServiceEndpoints m_endpoints;
    Setting *m_settings = nullptr;
    Autorization *m_account = nullptr;
};

void TestAutorization::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0.44"));
    // The server must be running before its CA file and address are handed to TlsTrust and the
    // endpoints.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_settings = Setting::instance();
    TlsTrust::setCaFile(m_server.caFile());
    m_endpoints.setServerUrl(m_server.baseUrl());
    m_account = new Autorization(&m_endpoints, this);
    m_account->listen();
}

void TestAutorization::init()
{
    // Undoes any CA or address change made by a previous case, such as untrustedCertificateFails.
    TlsTrust::setCaFile(m_server.caFile());
    m_endpoints.setServerUrl(m_server.baseUrl());
    m_account->resetAutorization();
}

QString TestAutorization::stateName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Autorization::StatusAutorization>().valueToKey(
        m_account->statusAutorization()));
}

void TestAutorization::invalidEmailNeverReachesTheNetwork_data()
{
    QTest::addColumn<QString>("email");
    QTest::newRow("one letter after the dot") << "ann@example.o";
    QTest::newRow("no at sign") << "ann.example.org";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing text") << "ann@example.org and more";
}

void TestAutorization::invalidEmailNeverReachesTheNetwork()
{
    QFETCH(QString, email);
    QSignalSpy errors(m_account, &Autorization::authError);
    QSignalSpy status(m_account, &Autorization::statusAutorizationChanged);
    // All four rows must fail locally: exactly one "email" error, and the state stays NoneAuth.
    m_account->checkEmail(email);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("email"));
    QCOMPARE(errors.first().at(1).toString(), Autorization::tr("E-mail is not valid"));
    QCOMPARE(m_account->statusAutorization(), Autorization::NoneAuth);
    // No status change within 300 ms shows that no request went out.
    QVERIFY(!status.wait(300));
}

void TestAutorization::registrationInputChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("no password") << ""
                                 << "x"
                                 << "password"
                                 << "Password is empty";
    QTest::newRow("no confirmation") << "x"
                                     << ""
                                     << "confirm"
                                     << "Confirm password is empty";
    QTest::newRow("different") << "abc"
                               << "abd"
                               << "confirm"
                               << "Passwords do not match";
}

void TestAutorization::registrationInputChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QSignalSpy errors(m_account, &Autorization::authError);
    QSignalSpy done(m_account, &Autorization::registrationFinished);
    m_account->checkRegistration(QStringLiteral("input@example.org"), password, confirm);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), field);
    // The expected message is passed through tr with its source text, so the comparison also holds
    // in a translated build.
    QCOMPARE(errors.first().at(1).toString(), Autorization::tr(message.toUtf8().constData()));
    // Each bad input gives exactly one error naming its field. Registration never finishes, and no
    // token is stored.
    QVERIFY(!done.wait(500));
    QVERIFY(m_account->token().isEmpty());
}

bool TestAutorization::registerAccount(const QString &email)
{
    QSignalSpy status(m_account, &Autorization::statusAutorizationChanged);
    m_account->checkEmail(email);
    // An address the service does not know yet must lead to CheckRegistration. Any other state is
    // reported by name and counts as a failure.
    if (!status.wait(10000) || m_account->statusAutorization() != Autorization::CheckRegistration) {
        qWarning() << "e-mail check ended in" << stateName();
        return false;
    }
    QSignalSpy registered(m_account, &Autorization::registrationFinished);
    QSignalSpy finished(m_account, &Autorization::authFinished);
    m_account->checkRegistration(email, kPassword, kPassword);
    // authFinished may already have fired while waiting for registrationFinished, so its count is
    // checked before waiting again.
    return registered.wait(10000) && (finished.count() > 0 || finished.wait(10000));
}

void TestAutorization::registerLogOutAndLogIn()
{
    const QString email = QStringLiteral("ann@example.org");
    QSignalSpy auth(m_account, &Autorization::authChanged);
    QVERIFY(registerAccount(email));

    // The account information is in the settings.
    const QString firstToken = m_account->token();
    QVERIFY(!firstToken.isEmpty());
    QVERIFY(m_account->isAuth());
    QCOMPARE(m_settings->getValue("usermail").toString(), email);
    QVERIFY(!m_settings->getValue("username").toString().isEmpty());
    QVERIFY(m_settings->getValue("quota").toULongLong() > 0);
    QVERIFY(m_settings->getValue("max_post_size").toULongLong() > 0);
    QVERIFY(!auth.isEmpty());
    QCOMPARE(auth.last().at(0).toBool(), true);

    // Logout clears the account and the FTP and SFTP credentials.
    for (const char *name : {"ftp_host", "ftp_user", "ftp_password", "sftp_host", "sftp_password"})
        m_settings->setValue(QLatin1String(name), QStringLiteral("kept"));
    m_account->exit();
    QCOMPARE(auth.last().at(0).toBool(), false);
    QCOMPARE(m_account->statusAutorization(), Autorization::NoneAuth);
    for (const char *name : {"token", "usermail", "username", "ftp_host", "ftp_user",
                             "ftp_password", "sftp_host", "sftp_password"})
        QVERIFY2(m_settings->getValue(QLatin1String(name)).toString().isEmpty(), name);
    // In the file each is the empty text, not NULL.
    m_settings->sync();
    for (const char *name : {"token", "usermail", "ftp_host", "sftp_password"})
        QVERIFY2(storedSettingIsEmptyText(QLatin1String(name)), name);

    // The address is known now: the password step, then a wrong and a right password.
    QSignalSpy status(m_account, &Autorization::statusAutorizationChanged);
    // The address is now registered, so checking it again must lead to the password step.
    m_account->checkEmail(email);
    QVERIFY(status.wait(10000));
    QCOMPARE(stateName(), QStringLiteral("CheckPassword"));

    QSignalSpy errors(m_account, &Autorization::authError);
    m_account->checkPassword(email, kWrongPassword);
    QVERIFY(errors.wait(10000));
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("password"));
    QCOMPARE(errors.last().at(1).toString(), Autorization::tr("Wrong password"));
    // A wrong password reports on the "password" field, keeps the password step and sets no token.
    QCOMPARE(m_account->statusAutorization(), Autorization::CheckPassword);
    QVERIFY(m_account->token().isEmpty());

    QSignalSpy finished(m_account, &Autorization::authFinished);
    m_account->checkPassword(email, kPassword);
    QVERIFY(finished.wait(10000));
    QVERIFY(!m_account->token().isEmpty());
    // A new login gives a token different from the one registration gave.
    QVERIFY(m_account->token() != firstToken);
    // The account information follows the token.
    QTRY_COMPARE_WITH_TIMEOUT(m_settings->getValue("usermail").toString(), email, 10000);

    // The failed login went to the error log, and no secret with it.
    const QByteArray log = fileText(appErrorLogPath);
    QVERIFY(log.contains("Autorization ERROR"));
    QVERIFY(log.contains("Error string:server replied: 400"));
    QVERIFY(log.contains("invalid_grant"));
    QVERIFY(log.contains("Authorization: ***"));
    // Also searches for the Base64 of clientId:clientSecret, the form the HTTP Basic credential
    // takes in a header.
    for (const QString &secret :
         {kPassword, kWrongPassword, m_account->token(), firstToken, Autorization::clientSecret(),
          QString::fromLatin1(
              (Autorization::clientId() + ':' + Autorization::clientSecret()).toUtf8().toBase64())})
        QVERIFY2(!log.contains(secret.toUtf8()), qPrintable(secret));
}

void TestAutorization::plusInEmailIsEncoded()
{
    // Sent as typed, "+" would reach the service as a space.
    const QString email = QStringLiteral("bob+shots@example.org");
    QVERIFY(registerAccount(email));
    QCOMPARE(m_settings->getValue("usermail").toString(), email);
    m_account->exit();

    QSignalSpy status(m_account, &Autorization::statusAutorizationChanged);
    // After logout, checking the same address reaches CheckPassword only if the service stored it
    // with the "+".
    m_account->checkEmail(email);
    QVERIFY(status.wait(10000));
    QCOMPARE(stateName(), QStringLiteral("CheckPassword"));
}

void TestAutorization::feedbackCarriesTheLogWithoutSecrets()
{
    // The service takes feedback from its users only.
    QSignalSpy finished(m_account, &Autorization::authFinished);
    // Logs in with the account registered by registerLogOutAndLogIn.
    m_account->checkPassword(QStringLiteral("ann@example.org"), kPassword);
    QVERIFY(finished.wait(10000));
    // A failed login, so the log holds a request that carried credentials.
    QSignalSpy errors(m_account, &Autorization::authError);
    m_account->checkPassword(QStringLiteral("ann@example.org"), kWrongPassword);
    QVERIFY(errors.wait(10000));
    QVERIFY(QFile::exists(appErrorLogPath));

    QSignalSpy answer(m_account, &Autorization::feedBackResponse);
    m_account->sendFeedback(QStringLiteral("ann@example.org"), QStringLiteral("Nice tool"));
    // Only one answer is awaited; its text is the service's acceptance message.
    QVERIFY(answer.wait(10000));
    QCOMPARE(answer.last().at(0).toString(), Autorization::tr("Your review posted!"));

    // The ticket files the server stored must contain the log lines but none of the secrets.
    const QByteArray stored = folderText(m_server.dataDir() + QStringLiteral("/tickets"));
    QVERIFY(stored.contains("Autorization ERROR"));
    QVERIFY(!stored.contains(kWrongPassword.toUtf8()));
    QVERIFY(!stored.contains(kPassword.toUtf8()));
    QVERIFY(!stored.contains(Autorization::clientSecret().toUtf8()));
    QVERIFY(!stored.contains(m_account->token().toUtf8()));
}

void TestAutorization::repliesAreReadByTheirRequest()
{
    QSignalSpy loggedIn(m_account, &Autorization::emailChanged);
    m_account->checkPassword(QStringLiteral("ann@example.org"), kPassword);
    QVERIFY(loggedIn.wait(10000)); // the account information that follows the login
    // Cleared so that only a newly arrived account reply can set it again.
    m_settings->setValue(QStringLiteral("usermail"), QString());

    // The account reply arrives while the status already says feedback.
    QSignalSpy answers(m_account, &Autorization::feedBackResponse);
    QSignalSpy emails(m_account, &Autorization::emailChanged);
    m_account->getUserInfo();
    // Both requests are in flight at once; each reply must be handled by its own request, not by
    // the status the account has at that moment.
    m_account->sendFeedback(QStringLiteral("ann@example.org"), QStringLiteral("Two at once"));
    QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 1 && emails.count() >= 1, 10000);
    // Extra time to catch a second feedback answer if the account reply were also taken for
    // feedback.
    QTest::qWait(300);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).toString(), Autorization::tr("Your review posted!"));
    QCOMPARE(m_settings->getValue("usermail").toString(), QStringLiteral("ann@example.org"));
}

void TestAutorization::browserLogin()
{
    m_account->exit();
    UrlCatcher browser;
    // The https URL that openVkUrl opens goes to the UrlCatcher, so no real browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    m_account->openVkUrl();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.urls.size(), 1);

    const QUrl page = browser.urls.first();
    QCOMPARE(page.path(), QStringLiteral("/connect/vkontakte"));
    const QUrl back(
        QUrlQuery(page).queryItemValue(QStringLiteral("continue_uri"), QUrl::FullyDecoded));
    QCOMPARE(back.path(), QStringLiteral("/oauth2/auth"));
    const QUrlQuery backQuery(back);
    QCOMPARE(backQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded),
             QStringLiteral("http://localhost:%1").arg(m_account->listenerPort()));
    // The state sent to the service must be the account's loginState, at least 16 characters long.
    QCOMPARE(backQuery.queryItemValue("state"), m_account->loginState());
    QVERIFY(m_account->loginState().size() >= 16);

    // The user signs in on the service's page, which sends the browser to the listener.
    QNetworkAccessManager network;
    // The test plays the user: it posts the sign-in form to the page path, trusts the test CA and
    // does not follow redirects, so the Location header can be read.
    QNetworkRequest form(page.adjusted(QUrl::RemoveQuery));
    form.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    QSslConfiguration tls = form.sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(m_server.caFile()));
    form.setSslConfiguration(tls);
    form.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    form.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery fields;
    fields.addQueryItem("continue_uri", QString::fromLatin1(QUrl::toPercentEncoding(
                                            back.toString(QUrl::FullyEncoded))));
    // Every value is added already percent-encoded, the e-mail included.
    fields.addQueryItem("email", "ann%40example.org");
    fields.addQueryItem("password", QString::fromLatin1(QUrl::toPercentEncoding(kPassword)));
    QNetworkReply *signIn = network.post(form, fields.query(QUrl::FullyEncoded).toUtf8());
    QSignalSpy signedIn(signIn, &QNetworkReply::finished);
    QVERIFY(signedIn.wait(10000));
    const QUrl listener = signIn->header(QNetworkRequest::LocationHeader).toUrl();
    QVERIFY2(listener.isValid(), signIn->readAll().constData());
    delete signIn;

    QSignalSpy auth(m_account, &Autorization::authChanged);
    QNetworkRequest redirect(QUrl(listener.toString().replace("localhost", "127.0.0.1")));
    redirect.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *answer = network.get(redirect);
    QSignalSpy answered(answer, &QNetworkReply::finished);
    QVERIFY(answered.wait(10000));
    // The listener answers the browser with 303 and stops listening. The login then finishes in
    // the background, so the checks below wait for it.
    QCOMPARE(answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
    delete answer;
    QVERIFY(!m_account->listener()->isListening());
    QTRY_VERIFY_WITH_TIMEOUT(m_account->isAuth(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_settings->getValue("usermail").toString(),
                              QStringLiteral("ann@example.org"), 10000);
    QVERIFY(!auth.isEmpty());
    QCOMPARE(auth.last().at(0).toBool(), true);
}

void TestAutorization::historyCodeOpensTheHistoryOnce()
{
    // Logged in by the previous case.
    QVERIFY(m_account->isAuth());
    QSignalSpy ready(m_account, &Autorization::historyCodeReady);
    m_account->requestHistoryCode();
    QVERIFY(ready.wait(10000));
    const QString code = ready.first().at(0).toString();
    QVERIFY(!code.isEmpty());
    QVERIFY(!code.contains(m_account->token()));

    // The link is serverHistory, then code/MD5-hex(code + seconds)/seconds, with seconds being the
    // current Unix time.
    const QString seconds = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash((code + seconds).toUtf8(), QCryptographicHash::Md5).toHex());
    QNetworkAccessManager network;
    const auto open = [&] {
        QNetworkRequest request(QUrl(m_endpoints.serverHistory() + code + QLatin1Char('/') +
                                     digest + QLatin1Char('/') + seconds));
        request.setSslConfiguration(TlsTrust::sslConfiguration());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        // deleteLater waits for the event loop, so each reply can still be read before the next
        // open() call waits.
        reply->deleteLater();
        return reply;
    };
    // The service turns the code into a session and sends the browser to an address
    // without it; the same link a second time is refused.
    QNetworkReply *first = open();
    QCOMPARE(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
    QVERIFY(!first->rawHeader("Location").contains(code.toUtf8()));
    // The first visit answers 303, gives a session cookie and sends the browser to an address that
    // no longer holds the code.
    QVERIFY(first->rawHeader("Set-Cookie").startsWith("zelto_history="));
    QNetworkReply *second = open();
    // The same link used a second time is refused with 403.
    QCOMPARE(second->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
}

void TestAutorization::failedCodeExchangeKeepsSecretsOut()
{
    m_account->exit();
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    // Sets up a new login state and the listener. The page it would open is caught and not used.
    m_account->openTwitterUrl();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.urls.size(), 1);

    // A code the service never issued, with the right state: the exchange fails.
    const QString code = QStringLiteral("forged+c0de&x=1");
    QNetworkAccessManager network;
    QUrl listener(QStringLiteral("http://127.0.0.1:%1/").arg(m_account->listenerPort()));
    // The forged code contains "+" and "&", so it is percent-encoded. StrictMode keeps the query
    // as written.
    listener.setQuery(QStringLiteral("code=") + QUrl::toPercentEncoding(code) +
                          QStringLiteral("&state=") + m_account->loginState(),
                      QUrl::StrictMode);
    QSignalSpy errors(m_account, &Autorization::authError);
    QNetworkReply *answer = network.get(QNetworkRequest(listener));
    QVERIFY(errors.wait(10000));
    delete answer;
    // A refused code exchange is reported as an "internet" error, and the account stays logged
    // out.
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("internet"));
    QVERIFY(!m_account->isAuth());

    const QByteArray log = fileText(appErrorLogPath);
    QVERIFY(log.contains("/oauth2/token"));
    // The log names the token endpoint but holds neither the forged code nor the client secret.
    QVERIFY(!log.contains("forged"));
    QVERIFY(!log.contains(Autorization::clientSecret().toUtf8()));
}

void TestAutorization::untrustedCertificateFails()
{
    // With no CA file, the test server's certificate is not trusted.
    TlsTrust::setCaFile(QString());
    // Another host name, so no connection verified earlier is reused.
    m_endpoints.setServerUrl(QUrl(QStringLiteral("https://localhost:%1").arg(m_server.port())));
    QSignalSpy errors(m_account, &Autorization::authError);
    m_account->checkEmail(QStringLiteral("carol@example.org"));
    QVERIFY(errors.wait(10000));
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("internet"));
    QCOMPARE(m_account->statusAutorization(), Autorization::InternetError);
}

void TestAutorization::stalledServerTimesOut()
{
    // Accepts the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_endpoints.setServerUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort())));
    // A 1-second transfer limit, so the silent server makes the request fail well within the
    // 8-second check.
    NetworkAccessManager::setTransferTimeoutMs(1000);
    QSignalSpy errors(m_account, &Autorization::authError);
    QElapsedTimer clock;
    clock.start();
    m_account->checkEmail(QStringLiteral("dave@example.org"));
    QVERIFY(errors.wait(10000));
    QVERIFY(clock.elapsed() < 8000);
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("internet"));
    QCOMPARE(m_account->statusAutorization(), Autorization::InternetError);
    // Puts back the default limit for later cases.
    NetworkAccessManager::setTransferTimeoutMs(NetworkAccessManager::kTransferTimeoutMs);
}

QTEST_MAIN(TestAutorization)
#include "tst_autorization.moc"
