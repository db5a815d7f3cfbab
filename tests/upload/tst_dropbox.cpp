// Dropbox against a stand-in on loopback: connecting an account in a stand-in browser,
// restoring it, renewing tokens, uploads with their shared link, the service fallback,
// cancelling and logging out.

#include "common/tlstrust.h"
#include "settings/setting.h"
#include "upload/dropbox/dropboxauth.h"
#include "upload/dropbox/dropboxconfig.h"
#include "upload/dropbox/dropboxnetwork.h"
#include "upload/dropbox/qdropboxfile.h"
#include "upload/handlerupload.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"

#include "serverprocess.h"
#include "serviceclient.h"
#include "support/dropboxstandin.h"
#include "support/standinbrowser.h"
#include "support/urlcatcher.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

#include <memory>

// Qt Test case for the Dropbox upload code. initTestCase builds the shared fixtures once: the
// server, the browser URL handler, the model and the exchange. init clears the server's state and
// the stored account before each test and makes a fresh DropboxAuth. cleanup waits until every
// upload worker has gone, so no late signal reaches the next test's spies.
class TestDropbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void argumentText_data();
    void argumentText();
    void connectFlow_data();
    void connectFlow();
    void restoredWithoutRequest();
    void portTakenIsReported();
    void listenerGivesUpAfterItsTimeOut();
    void uploads_data();
    void uploads();
    void expiredTokenRenewed_data();
    void expiredTokenRenewed();
    void refusedUploadFallsBackToTheService();
    void cancelMidUpload();
    void stalledAnswerTimesOut_data();
    void stalledAnswerTimesOut();
    void logoutDuringUploadLeavesItsToken();
    void logoutKeepsFtpSettings();

private:
    // Connects an account through the stand-in browser; the account object stays alive.
    bool connectAccount();
    // Creates any missing parent folders, so names such as "up/second.txt" work. Returns an empty
    // string if the file cannot be opened or not every byte was written.
    QString writeFile(const QString &name, const QByteArray &content);
    // Counts the server's logged requests whose path equals the given one exactly. The const_cast
    // is there only because server() is called on a const member.
    int requestsTo(const QString &path) const;

    // Serves the auth, API and content hosts and logs each request it gets. init resets its files,
    // denial flag, token lifetime, answer delay and log.
    DropboxStandIn m_dropbox;
    StandInBrowser m_browser;
    // Replaced in every init, after the stored account is cleared, and destroyed in cleanup.
    std::unique_ptr<DropboxAuth> m_account;
    // One folder for the whole case, so files from earlier tests stay on disk.
    QTemporaryDir m_dir;
    // Process-wide settings instance; the test never deletes it.
    Setting *m_settings = nullptr;
    UploadModel *m_model = nullptr;
    // Parented to the test object and reused by every upload test; only its service is swapped, in
    // the fallback test.
    NetworkExchange *m_exchange = nullptr;
};

// Runs once before all tests; a server that fails to start stops the case, because every test
// needs its host.
void TestDropbox::initTestCase()
{
    m_settings = Setting::instance();
    QVERIFY2(m_dropbox.start(), qPrintable(m_dropbox.server().errorString()));
    // The CA goes both to TlsTrust and to the ssl_ca_file setting, so code that reads either one
    // accepts the server's certificate.
    TlsTrust::setCaFile(m_dropbox.caFile());
    m_settings->setValue(QStringLiteral("ssl_ca_file"), m_dropbox.caFile());
    // Stored secrets are encrypted under the service account's token.
    m_settings->setValue(QStringLiteral("token"), QStringLiteral("service-account-token"));
    // All three Dropbox host keys point at one server, so every request lands in one log that
    // requestsTo can count.
    for (const char *key : {"dropbox_host_auth", "dropbox_host_api", "dropbox_host_content"})
        m_settings->setValue(QLatin1String(key), m_dropbox.host());
    m_settings->setValue(QStringLiteral("dropbox_app_key"), QLatin1String(DropboxStandIn::kAppKey));
    m_settings->setValue(QStringLiteral("dropbox_app_secret"),
                         QLatin1String(DropboxStandIn::kAppSecret));
    // Qt now hands https URLs passed to QDesktopServices::openUrl to m_browser's open slot instead
    // of a system browser. cleanupTestCase removes the handler again.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    m_model = new UploadModel(this);
    // Starts with a default UploadService; the fallback test swaps in a real one and puts the
    // default back.
    m_exchange = new NetworkExchange(m_model, UploadService(), this);
}

void TestDropbox::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestDropbox::init()
{
    m_dropbox.clearFiles();
    // Clears the stored tokens and profile first, so the DropboxAuth made below starts
    // disconnected.
    DropboxConfig::clearAccount();
    m_dropbox.setDenyAccess(false);
    m_dropbox.setTokenLifetime(14400);
    m_dropbox.setUploadAnswerDelay(0);
    m_dropbox.server().clearRequests();
    m_browser.wrongStateFirst = false;
    m_browser.opened.clear();
    m_browser.listenerStatus.clear();
    m_browser.listenerBody.clear();
    m_settings->setValue(QStringLiteral("type_upload"), QStringLiteral("dropbox"));
    // Fallback to the other service is off by default; refusedUploadFallsBackToTheService is the
    // only test that turns it on.
    m_settings->setValue(QStringLiteral("is_dropbox_error_upload_zelto"), false);
    m_account.reset(new DropboxAuth);
}

void TestDropbox::cleanup()
{
    // Cancels any upload still running and waits until no HandlerUpload child is left, so a worker
    // from one test cannot emit into the next test's spies.
    m_exchange->cancelUpload();
    QTRY_COMPARE(m_exchange->findChildren<HandlerUpload *>().size(), 0);
    m_account.reset();
    // Puts back the timeouts that stalledAnswerTimesOut shortens.
    DropboxNetwork::setTimeouts(15000, 60000);
}

QString TestDropbox::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

int TestDropbox::requestsTo(const QString &path) const
{
    int count = 0;
    for (const HttpsTestServer::Request &request :
         const_cast<DropboxStandIn &>(m_dropbox).server().requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// Returns false if the account is still connecting after 10000 ms, or if it finished without being
// authorized.
bool TestDropbox::connectAccount()
{
    m_account->authorization();
    return QTest::qWaitFor([&] { return !m_account->isConnecting(); }, 10000) &&
           m_account->isAuth();
}

// Rows cover JSON escaping of quotes and backslashes, non-ASCII text, a character outside the BMP
// (a surrogate pair in UTF-16), and URL syntax that must pass through unchanged.
void TestDropbox::argumentText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "report.pdf"
                           << "/report.pdf";
    QTest::newRow("quote and backslash") << "say \"hi\"\\.txt"
                                         << "/say \"hi\"\\.txt";
    QTest::newRow("cyrillic") << "отчёт.png"
                              << "/отчёт.png";
    QTest::newRow("outside the BMP") << "\U0001F600.png"
                                     << "/\U0001F600.png";
    // A name is a name, not a URL: nothing ends it or is decoded.
    QTest::newRow("url-like") << "a#b?c%41.txt"
                              << "/a#b?c%41.txt";
}

void TestDropbox::argumentText()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    const QByteArray text = QDropboxFile::argumentText(name);
    for (const char c : text)
        QVERIFY2(uchar(c) >= 0x20 && uchar(c) < 0x7f, text.constData());
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value(QLatin1String("path")).toString(), path);
    // The tail is compared as text, so its spacing and key order matter, not only its JSON value.
    QVERIFY(text.endsWith(", \"mode\": \"add\", \"autorename\": true, \"mute\": true}"));
}

void TestDropbox::connectFlow_data()
{
    QTest::addColumn<bool>("wrongStateFirst");
    QTest::addColumn<bool>("deny");
    QTest::newRow("right state") << false << false;
    QTest::newRow("forged state, then the right one") << true << false;
    QTest::newRow("access denied") << false << true;
}

// Covers the local redirect listener: it must refuse a wrong path and a forged state, and a denial
// must stop the flow before any token exchange.
void TestDropbox::connectFlow()
{
    QFETCH(bool, wrongStateFirst);
    QFETCH(bool, deny);
    m_browser.wrongStateFirst = wrongStateFirst;
    m_dropbox.setDenyAccess(deny);
    QSignalSpy failed(m_account.get(), &DropboxAuth::authorizationFailed);

    m_account->authorization();
    QVERIFY(m_account->isConnecting());
    QTRY_VERIFY_WITH_TIMEOUT(!m_account->isConnecting(), 10000);
    // With wrongStateFirst, m_browser calls the listener three times (wrong path, forged state,
    // right request), so three bodies are expected. Otherwise there is one.
    QTRY_COMPARE(m_browser.listenerBody.size(), wrongStateFirst ? 3 : 1);

    // The page asked for PKCE with a state, and offline access.
    const QUrlQuery asked(m_browser.opened.value(0));
    QCOMPARE(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    QCOMPARE(asked.queryItemValue(QStringLiteral("token_access_type")), QStringLiteral("offline"));
    if (wrongStateFirst) {
        // Another path and a forged state are refused and exchange nothing.
        QCOMPARE(m_browser.listenerStatus.mid(0, 2), (QList<int>{404, 400}));
        QVERIFY(!m_browser.listenerBody.first().contains("complete"));
        QVERIFY(!m_browser.listenerBody.at(1).contains("complete"));
    }
    QCOMPARE(m_browser.listenerBody.last(), QByteArray("drpbox auth complete"));
    // The listener is gone after its answer.
    QTcpServer probe;
    // Binding port 6609 works only after the listener has closed it.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 6609));
    probe.close();

    if (deny) {
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().at(0).toString().contains(QStringLiteral("chose not to")));
        // No call to the token endpoint shows that a denial never turns into a code exchange.
        QCOMPARE(requestsTo(QStringLiteral("/oauth2/token/")), 0);
        QVERIFY(!m_account->isAuth());
        QVERIFY(m_settings->getValue(QStringLiteral("drop_box_token_apiv2")).toString().isEmpty());
        return;
    }
    QCOMPARE(failed.count(), 0);
    QCOMPARE(requestsTo(QStringLiteral("/oauth2/token/")), 1);
    // Expects the token exchange to be the second request in the server's log, and reads its form
    // body from there.
    const QUrlQuery tokenForm(QString::fromUtf8(m_dropbox.server().requests().value(1).body));
    QCOMPARE(tokenForm.queryItemValue(QStringLiteral("grant_type")),
             QStringLiteral("authorization_code"));
    QVERIFY(m_account->isAuth());
    QCOMPARE(m_account->name(), QStringLiteral("Mira Holt"));
    QCOMPARE(m_account->email(), QStringLiteral("mira@example.org"));
    QCOMPARE(m_account->total(), Q_INT64_C(2199023255552));
    QCOMPARE(m_account->usage(), Q_INT64_C(3221225472));
    QCOMPARE(m_settings->getValue(QStringLiteral("drop_box_display_name")).toString(),
             QStringLiteral("Mira Holt"));
    QCOMPARE(m_settings->getValue(QStringLiteral("drop_box_total")).toLongLong(),
             Q_INT64_C(2199023255552));
    // Both tokens are stored, encrypted.
    const DropboxConfig stored = DropboxConfig::load();
    QVERIFY(stored.accessToken.startsWith(QLatin1String("sl.")));
    QVERIFY(stored.refreshToken.startsWith(QLatin1String("refresh")));
    QVERIFY(stored.expiresAtMs > QDateTime::currentMSecsSinceEpoch());
    // The stored values are checked only for not holding the plain tokens; decryption is left to
    // DropboxConfig::load.
    for (const char *key : {"drop_box_token_apiv2", "drop_box_refresh_token"}) {
        const QString raw = m_settings->getValue(QLatin1String(key)).toString();
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains(stored.accessToken) && !raw.contains(stored.refreshToken));
    }
}

// A DropboxAuth built after a connection takes its profile from the settings. The request count
// stays the same across a 200 ms wait, so neither construction nor the following event-loop turns
// contact the server.
void TestDropbox::restoredWithoutRequest()
{
    QVERIFY(connectAccount());
    const int before = m_dropbox.server().requestCount();
    DropboxAuth restored;
    QVERIFY(restored.isAuth());
    QCOMPARE(restored.name(), QStringLiteral("Mira Holt"));
    QCOMPARE(restored.email(), QStringLiteral("mira@example.org"));
    QCOMPARE(restored.total(), Q_INT64_C(2199023255552));
    QTest::qWait(200);
    QCOMPARE(m_dropbox.server().requestCount(), before);
}

void TestDropbox::portTakenIsReported()
{
    // Holds port 6609 so the listener cannot bind it; the failure message must name the port.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, 6609));
    QSignalSpy failed(m_account.get(), &DropboxAuth::authorizationFailed);
    m_account->authorization();
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.first().at(0).toString().contains(QStringLiteral("6609")));
    QVERIFY(!m_account->isConnecting());
    // The browser is not sent to a page whose answer nobody would hear.
    QVERIFY(m_browser.opened.isEmpty());
}

void TestDropbox::listenerGivesUpAfterItsTimeOut()
{
    // A browser that never comes back.
    UrlCatcher silent;
    // UrlCatcher records the URL and never calls the listener back, so only the 300 ms listen
    // timeout can end the attempt.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &silent, "open");
    m_account->setListenTimeout(300);
    QSignalSpy failed(m_account.get(), &DropboxAuth::authorizationFailed);
    m_account->authorization();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(silent.urls.size(), 1);
    QTcpServer probe;
    // After the timeout the listener must have released the port.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 6609));
    // Points https back at m_browser so later tests get an answering browser. This must happen
    // while silent is still alive.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void TestDropbox::uploads_data()
{
    QTest::addColumn<bool>("zip");
    QTest::newRow("one file") << false;
    QTest::newRow("packed folder") << true;
}

void TestDropbox::uploads()
{
    QFETCH(bool, zip);
    QVERIFY(connectAccount());
    // 300000 bytes of a multiply-and-shift pattern, so a dropped, repeated or reordered chunk
    // changes the content.
    QByteArray content(300000, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char((quint32(i) * 7919u) >> 3);
    // A Cyrillic capital and quotes in the name. The stored path checked below comes back
    // lower-cased.
    const QString first = writeFile(QStringLiteral("up/Отчёт \"1\".bin"), content);
    const QString second = writeFile(QStringLiteral("up/second.txt"), "second");

    QSignalSpy after(m_exchange, &NetworkExchange::readyLinkAfterUpload);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    if (zip)
        m_exchange->uploadDataZip(QStringList{QFileInfo(first).absolutePath()});
    else
        m_exchange->uploadData(first);
    QVERIFY(complete.wait(20000));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(after.count(), 1);
    // The shared link is the last link handed out, and it names what was stored.
    QCOMPARE(after.last().at(0).toString(), m_dropbox.lastSharedLink());
    const QStringList stored = m_dropbox.files();
    QCOMPARE(stored.size(), 1);
    if (!zip) {
        QCOMPARE(stored.first(), QStringLiteral("/отчёт \"1\".bin"));
        QCOMPARE(m_dropbox.file(stored.first()), content);
        return;
    }
    QVERIFY(stored.first().endsWith(QLatin1String(".zip")));
    // QuaZip opens archives by file name, so the stored bytes are written to a temporary file
    // first.
    QTemporaryFile archive;
    QVERIFY(archive.open());
    archive.write(m_dropbox.file(stored.first()));
    archive.close();
    QuaZip unzip(archive.fileName());
    QVERIFY(unzip.open(QuaZip::mdUnzip));
    QHash<QString, QByteArray> entries;
    for (bool more = unzip.goToFirstFile(); more; more = unzip.goToNextFile()) {
        QuaZipFile entry(&unzip);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Entries are keyed by bare file name, so any folder prefix inside the archive is ignored.
        entries.insert(QFileInfo(entry.getActualFileName()).fileName(), entry.readAll());
    }
    QCOMPARE(entries.value(QFileInfo(first).fileName()), content);
    QCOMPARE(entries.value(QStringLiteral("second.txt")), QByteArray("second"));
    // The second file exists only to make the packed folder hold two entries.
    Q_UNUSED(second)
}

void TestDropbox::expiredTokenRenewed_data()
{
    QTest::addColumn<bool>("beforeExpiry");
    // The stored expiry is near: renewed before the upload asks.
    QTest::newRow("due to expire") << true;
    // Dropbox says the token has expired: renewed, and the upload goes again.
    QTest::newRow("refused as expired") << false;
}

// In both rows the server has already stopped accepting the old access token. They differ in
// whether the client learns this from its stored expiry or from a refused upload.
void TestDropbox::expiredTokenRenewed()
{
    QFETCH(bool, beforeExpiry);
    QVERIFY(connectAccount());
    const QString oldToken = DropboxConfig::load().accessToken;
    m_dropbox.expireAccessTokens();
    if (beforeExpiry)
        m_settings->setValue(QStringLiteral("drop_box_token_expires"),
                             QDateTime::currentMSecsSinceEpoch() + 60000);
    // Clearing the log here makes the counts below cover only the upload and its renewal.
    m_dropbox.server().clearRequests();
    const QString path = writeFile(QStringLiteral("later.txt"), "a day later");

    QSignalSpy after(m_exchange, &NetworkExchange::readyLinkAfterUpload);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    QVERIFY(complete.wait(20000));
    QCOMPARE(after.count(), 1);
    QCOMPARE(m_dropbox.file(QStringLiteral("/later.txt")), QByteArray("a day later"));
    QCOMPARE(requestsTo(QStringLiteral("/oauth2/token/")), 1);
    // One upload request when renewal comes first. Two when the first upload is refused as expired
    // and then sent again with the new token.
    QCOMPARE(requestsTo(QStringLiteral("/2/files/upload")), beforeExpiry ? 1 : 2);
    // The renewed token is kept for the next upload.
    const QString renewed = DropboxConfig::load().accessToken;
    QVERIFY(!renewed.isEmpty());
    QVERIFY(renewed != oldToken);
}

// Runs a real upload service in its own process. It is reached through initUrl, uploadUrl and
// stampRequest, which add the server's CA and a bearer token to each request.
void TestDropbox::refusedUploadFallsBackToTheService()
{
    ServerProcess service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    ServiceClient client(service.baseUrl(), service.caFile());
    const QString serviceToken = client.token(QStringLiteral("ann@example.org"), "s3cret-Passw0rd");
    QVERIFY(!serviceToken.isEmpty());
    UploadService upload;
    const QString base = service.baseUrl().toString();
    upload.initUrl = [base] {
        return base + QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink");
    };
    upload.uploadUrl = [base] { return base + QStringLiteral("/upload/drive/v1/files"); };
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(service.caFile()));
    upload.stampRequest = [ssl, serviceToken](QNetworkRequest &request) {
        request.setSslConfiguration(ssl);
        request.setRawHeader("Authorization", "Bearer " + serviceToken.toUtf8());
    };
    m_exchange->setService(upload);

    // A token Dropbox does not know, and no way to renew it.
    DropboxConfig::storeTokens(QStringLiteral("sl.unknown"), QString(), 0);
    m_settings->setValue(QStringLiteral("is_dropbox_error_upload_zelto"), true);
    QByteArray content(2 * 1048576, 'z');
    const QString path = writeFile(QStringLiteral("fallback.bin"), content);

    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    QVERIFY(complete.wait(20000));
    // The Dropbox failure is still reported once as an error, and the service upload then hands
    // out one link.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(links.count(), 1);
    // The order ends with the service upload, so its content is there by now.
    const QString id = QUrl(links.first().at(0).toString()).path().section(QLatin1Char('/'), -1);
    const ServiceClient::Reply item =
        client.get(client.request(QStringLiteral("/drive/v1/files/") + id, serviceToken));
    const QString downloadUrl = item.json()
                                    .value(QStringLiteral("files"))
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value(QStringLiteral("downloadUrl"))
                                    .toString();
    QVERIFY2(!downloadUrl.isEmpty(), item.body.constData());
    // Downloading from the item's downloadUrl must give back the 2 MiB payload unchanged.
    QCOMPARE(client.get(client.request(QUrl(downloadUrl).path())).body, content);
    // Puts the default service back so later tests use Dropbox only.
    m_exchange->setService(UploadService());
}

void TestDropbox::cancelMidUpload()
{
    QVERIFY(connectAccount());
    // Holds each upload answer back by 3000, so the cancel lands while the request is still
    // waiting.
    m_dropbox.setUploadAnswerDelay(3000);
    const QString path = writeFile(QStringLiteral("cancel.bin"), QByteArray(1048576, 'c'));
    QSignalSpy after(m_exchange, &NetworkExchange::readyLinkAfterUpload);
    m_exchange->uploadData(path);
    // QPointer turns null when the worker is deleted, which is what the timed wait below watches.
    QPointer<HandlerUpload> handler = m_exchange->handlers().value(0);
    QVERIFY(handler);
    QSignalSpy stopped(handler.data(), &HandlerUpload::uploadStoped);
    QSignalSpy complete(handler.data(), &HandlerUpload::uploadComplete);
    // Waits until the server has logged five requests, so the upload is already running when it is
    // cancelled.
    QVERIFY(m_dropbox.server().waitForRequests(5, 10000));
    QElapsedTimer clock;
    clock.start();
    m_exchange->cancelUpload();
    // uploadStoped must already have fired by the time cancelUpload returns.
    QCOMPARE(stopped.count(), 1);
    // The worker ends without waiting for Dropbox's answer.
    QTRY_VERIFY_WITH_TIMEOUT(!handler, 2500);
    // Ending within 2500 ms, before the 3000 ms answer delay runs out, shows the worker did not
    // wait for that answer.
    QVERIFY(clock.elapsed() < 2500);
    // Waits past the delayed answer, so a late answer would still have time to produce a link or a
    // sharing call.
    QTest::qWait(3500);
    QCOMPARE(after.count(), 0);
    QCOMPARE(requestsTo(QStringLiteral("/2/sharing/create_shared_link")), 0);
    QCOMPARE(complete.count(), 0);
}

void TestDropbox::stalledAnswerTimesOut_data()
{
    QTest::addColumn<bool>("silentPeer");
    // The content host accepts the connection and never speaks TLS.
    QTest::newRow("connection never set up") << true;
    // The request is sent, and the answer does not come.
    QTest::newRow("answer stalls") << false;
}

// The two rows shorten different limits. The first setTimeouts argument ends a connection that
// never completes its handshake; the second ends an answer that waits longer than the server's
// 2000 ms delay allows.
void TestDropbox::stalledAnswerTimesOut()
{
    QFETCH(bool, silentPeer);
    QVERIFY(connectAccount());
    QTcpServer silent;
    if (silentPeer) {
        // Accepts TCP connections on a free port and never answers, so the TLS handshake never
        // finishes.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        m_settings->setValue(QStringLiteral("dropbox_host_content"),
                             QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        DropboxNetwork::setTimeouts(500, 60000);
    } else {
        DropboxNetwork::setTimeouts(5000, 500);
        m_dropbox.setUploadAnswerDelay(2000);
    }
    const QString path = writeFile(QStringLiteral("stall.txt"), "stall");
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    QVERIFY(complete.wait(10000));
    // Points the content host back at the server before the checks, so a failing comparison does
    // not leave it on the closed port.
    m_settings->setValue(QStringLiteral("dropbox_host_content"), m_dropbox.host());
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.first().at(0).toString().contains(QStringLiteral("in time")),
             qPrintable(errors.first().at(0).toString()));
}

void TestDropbox::logoutDuringUploadLeavesItsToken()
{
    QVERIFY(connectAccount());
    m_dropbox.setUploadAnswerDelay(800);
    const QString path = writeFile(QStringLiteral("meanwhile.txt"), "meanwhile");
    QSignalSpy after(m_exchange, &NetworkExchange::readyLinkAfterUpload);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    // Waits until the upload request is in flight before logging out.
    QVERIFY(m_dropbox.server().waitForRequests(5, 10000));
    // The running upload keeps the token it started with; a new connection starts meanwhile.
    m_account->logout();
    m_account->authorization();
    QVERIFY(complete.wait(10000));
    QCOMPARE(after.count(), 1);
    QCOMPARE(m_dropbox.file(QStringLiteral("/meanwhile.txt")), QByteArray("meanwhile"));
}

// Logging out must clear only the Dropbox tokens and profile. The FTP and SFTP keys seeded here
// must come through unchanged.
void TestDropbox::logoutKeepsFtpSettings()
{
    QVERIFY(connectAccount());
    const QStringList ftpKeys{QStringLiteral("ftp_host"),      QStringLiteral("ftp_user"),
                              QStringLiteral("ftp_password"),  QStringLiteral("sftp_host"),
                              QStringLiteral("sftp_password"), QStringLiteral("ftp_base_url")};
    for (const QString &key : ftpKeys)
        m_settings->setValue(key, key + QStringLiteral("-value"));
    QSignalSpy changed(m_account.get(), &DropboxAuth::isAuthChanged);
    m_account->logout();
    // isAuthChanged must fire exactly once for the logout.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!m_account->isAuth());
    QVERIFY(m_account->name().isEmpty());
    for (const QString &key : ftpKeys)
        QCOMPARE(m_settings->getValue(key).toString(), key + QStringLiteral("-value"));
    const DropboxConfig config = DropboxConfig::load();
    QVERIFY(config.accessToken.isEmpty() && config.refreshToken.isEmpty());
    QVERIFY(m_settings->getValue(QStringLiteral("drop_box_display_name")).toString().isEmpty());
    // A new DropboxAuth finds nothing stored, so it cannot restore the logged-out account.
    QVERIFY(!DropboxAuth().isAuth());
}

QTEST_MAIN(TestDropbox)
#include "tst_dropbox.moc"
