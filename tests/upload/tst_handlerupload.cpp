// Uploads through the dispatcher to a real zelto-server on loopback: single files, folders,
// zip orders, captures, every error class and cancelling at each stage.

#include "settings/setting.h"
#include "upload/handlerupload.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"

#include "serverprocess.h"
#include "serviceclient.h"
#include "support/httpsserver.h"
#include "support/testfile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Tells when a request goes out through it; libcurl's requests pass it by.
class RecordingManager : public QNetworkAccessManager
{
public:
    // Takes the callback to run each time this manager creates a request; the parent passed in
    // owns the manager.
    RecordingManager(std::function<void()> started, QObject *parent)
        : QNetworkAccessManager(parent), m_started(std::move(started))
    {
    }

protected:
    // Every request this manager issues passes through here before the base class builds its
    // reply, so each one adds exactly one 's' to the test's record. Requests sent through libcurl
    // never reach this override and leave the record unchanged.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *body) override
    {
        m_started();
        return QNetworkAccessManager::createRequest(operation, request, body);
    }

private:
    std::function<void()> m_started;
};

// Sends everything directly, as no proxy at all would; with a factory set, requests go through
// the toolkit instead of libcurl.
class DirectProxies : public QNetworkProxyFactory
{
public:
    // Answers every query, whatever its host or scheme, with a single no-proxy entry. The manager
    // takes ownership of the factory once it is set.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

// Both servers' accounts share it, so Peer::start can fetch a token with it for either email.
const QByteArray kPassword = "s3cret-Passw0rd";

// The same size and seed always give the same bytes, so a case can compare a download with what it
// wrote byte for byte. For example, noise(5000, 9) fills 1250 32-bit words from a generator seeded
// with 9.
QByteArray noise(qint64 size, quint32 seed)
{
    QByteArray data(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));
    return data;
}

QString itemIdOf(const QString &link)
{
    return QUrl(link).path().section(QLatin1Char('/'), -1);
}

// A service on one server, with its own trust and token.
struct Peer
{
    std::unique_ptr<ServerProcess> server = std::make_unique<ServerProcess>();
    std::unique_ptr<ServiceClient> client;
    QString token;
    QUrl base;
    QString caFile;

    // Launches the server with the given arguments, then builds a client from its URL and CA file
    // and logs in with the email. It returns false when the server does not start or no token
    // comes back; initTestCase then reports the server's error string.
    bool start(const QStringList &arguments, const QString &email)
    {
        if (!server->start(arguments))
            return false;
        base = server->baseUrl();
        caFile = server->caFile();
        client = std::make_unique<ServiceClient>(base, caFile);
        token = client->token(email, kPassword);
        return !token.isEmpty();
    }
};

} // namespace

// Every case runs against one NetworkExchange and one model made in initTestCase. init swaps in
// the service for the peer a case needs and resets the counters; cleanup waits until every order
// and handler is gone before the next case runs.
class TestHandlerUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void destinationFromSettings_data();
    void destinationFromSettings();
    void sizeCheck_data();
    void sizeCheck();

    void sharePages_data();
    void sharePages();
    void singleFile();
    void sevenFiles_data();
    void sevenFiles();
    void partsGoFiveAtOnce();
    void sevenFilesZipped();
    void managersThatWaitInAnEventLoop();
    void screenshotDescriptionWithQuote();
    void shortLink();
    void errors_data();
    void errors();
    void folderWithFailedParts();
    void destinationErrorFallsBack_data();
    void destinationErrorFallsBack();
    void cancelWhileTheItemIsMade();
    void cancelDuringPacking();
    void cancelDuringContentUpload();
    void cancelTwice();
    void largeFolderSteadyThenCancelled();
    void folderPartsCarryThePlainName();

private:
    UploadService service(const Peer &peer, const QString &token) const;
    void use(const Peer &peer, const QString &token = QString());
    QString writeFile(const QString &name, const QByteArray &content);
    QJsonObject describe(const QString &link);
    QByteArray download(const QString &downloadUrl);

    // The server with high limits that most cases upload to and read back from.
    Peer m_main;
    // The server whose upload limit is 1000 bytes, for the content-too-large cases.
    Peer m_tiny;
    // The URL of a server that was started and then stopped, so connections to it are refused.
    QUrl m_downUrl;
    // Holds every file the cases write and is removed with the test object.
    QTemporaryDir m_dir;
    Setting *m_settings = nullptr;
    UploadModel *m_model = nullptr;
    NetworkExchange *m_exchange = nullptr;
    // 's' when a request starts, 'f' when it finishes, in order.
    QString m_requests;
    // Requests started through a RecordingManager that have not yet finished.
    int m_inFlight = 0;
    // The highest value m_inFlight has reached since init.
    int m_maxInFlight = 0;
    // Makes each new manager and each stamped request wait in a nested event loop, as a
    // settings read may.
    bool m_nestedWait = false;
    // Managers get a proxy factory, so requests go through them rather than libcurl.
    bool m_throughToolkit = false;
};

// Builds the callbacks the exchange uses for one peer. The const_cast lets these callbacks, which
// outlive the call, update the test's counters and read its flags.
UploadService TestHandlerUpload::service(const Peer &peer, const QString &token) const
{
    UploadService service;
    const QString base = peer.base.toString();
    service.initUrl = [base] {
        return base + QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink");
    };
    service.uploadUrl = [base] { return base + QStringLiteral("/upload/drive/v1/files"); };
    // The default configuration with the peer's CA certificates, so the loopback server's
    // certificate is checked against the peer's CA file.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(peer.caFile));
    auto *self = const_cast<TestHandlerUpload *>(this);
    // When m_nestedWait is set, spins a nested event loop for 20 ms. Replies can then finish and
    // queued signals arrive while the exchange is still making a manager or stamping a request.
    const auto waitNested = [self] {
        if (self->m_nestedWait) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    };
    // ssl and token are captured by value, so a service already handed over keeps them. The
    // transfer timeout aborts any request that moves no data for 20 s, so it fails instead of
    // hanging the case.
    service.stampRequest = [waitNested, ssl, token](QNetworkRequest &request) {
        waitNested();
        request.setSslConfiguration(ssl);
        request.setTransferTimeout(20000);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    };
    // Each manager records starts through its override and finishes through its finished signal.
    // The connection uses the test object as context, so it is dropped if the test object goes
    // first.
    service.createManager = [self, waitNested](QObject *parent) {
        waitNested();
        auto *manager = new RecordingManager(
            [self] {
                self->m_requests += QLatin1Char('s');
                self->m_maxInFlight = qMax(self->m_maxInFlight, ++self->m_inFlight);
            },
            parent);
        connect(manager, &QNetworkAccessManager::finished, self, [self] {
            self->m_requests += QLatin1Char('f');
            --self->m_inFlight;
        });
        // init clears this flag, so only the cases that set it get managers with the factory.
        if (self->m_throughToolkit)
            manager->setProxyFactory(new DirectProxies);
        return manager;
    };
    // Gives only the numeric code, so errors_data expects "error 1" for a refused connection.
    service.errorText = [](QNetworkReply::NetworkError code) {
        return QStringLiteral("error %1").arg(int(code));
    };
    return service;
}

void TestHandlerUpload::use(const Peer &peer, const QString &token)
{
    m_exchange->setService(service(peer, token.isEmpty() ? peer.token : token));
}

void TestHandlerUpload::initTestCase()
{
    m_settings = Setting::instance();
    // The upload, body and quota limits are far above the largest file any case writes (160 MiB),
    // so only the cases meant to fail do so on size.
    QVERIFY2(m_main.start({QStringLiteral("--max-upload"), QStringLiteral("200000000"),
                           QStringLiteral("--max-body"), QStringLiteral("200000000"),
                           QStringLiteral("--quota"), QStringLiteral("2000000000")},
                          QStringLiteral("ann@example.org")),
             qPrintable(m_main.server->errorString()));
    // Only the upload limit is lowered, to 1000 bytes: the 10-byte parts pass, and the 4000- and
    // 5000-byte files are refused.
    QVERIFY2(m_tiny.start({QStringLiteral("--max-upload"), QStringLiteral("1000")},
                          QStringLiteral("bob@example.org")),
             qPrintable(m_tiny.server->errorString()));
    // A port where nobody listens any more.
    ServerProcess gone;
    // Stopping it before any case runs means every connection to m_downUrl is refused at once
    // rather than timing out.
    QVERIFY(gone.start());
    m_downUrl = gone.baseUrl();
    gone.stop();

    // One model and one exchange serve every case; the checks in cleanup keep one case's orders
    // from spilling into the next.
    m_model = new UploadModel(this);
    m_exchange = new NetworkExchange(m_model, service(m_main, m_main.token), this);
}

void TestHandlerUpload::init()
{
    use(m_main);
    m_requests.clear();
    m_inFlight = 0;
    m_maxInFlight = 0;
    m_nestedWait = false;
    m_throughToolkit = false;
    m_settings->setValue(QStringLiteral("shortLink"), false);
    m_settings->setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
    // 0 means no local limit, the row "the service decides" in sizeCheck, so no order is refused
    // before it starts.
    m_settings->setValue(QStringLiteral("max_post_size"), 0);
}

void TestHandlerUpload::cleanup()
{
    // Every order leaves the window and the dispatcher, and its handler goes.
    QTRY_COMPARE(m_model->countItem(), 0);
    QVERIFY(m_exchange->handlers().isEmpty());
    // A handler can leave the list well before it is deleted, for example while a thread or a
    // packing task ends, so this waits rather than checking once.
    QTRY_COMPARE(m_exchange->findChildren<HandlerUpload *>().size(), 0);
}

QString TestHandlerUpload::writeFile(const QString &name, const QByteArray &content)
{
    return writeTestFile(m_dir.path(), name, content);
}

QJsonObject TestHandlerUpload::describe(const QString &link)
{
    // Looks up the item by the id at the end of the link, using the main token, so only items on
    // the main server can be described.
    const ServiceClient::Reply reply = m_main.client->get(
        m_main.client->request(QStringLiteral("/drive/v1/files/") + itemIdOf(link), m_main.token));
    return reply.json();
}

QByteArray TestHandlerUpload::download(const QString &downloadUrl)
{
    const QUrl url(downloadUrl);
    // Only the path is kept and sent to the main server without a token, so the host named in the
    // URL plays no part.
    return m_main.client->get(m_main.client->request(url.path())).body;
}

void TestHandlerUpload::destinationFromSettings_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("sftp");
    QTest::addColumn<int>("target");
    QTest::newRow("service") << "zelto" << true << int(HandlerUpload::TargetService);
    QTest::newRow("ftp") << "ftp" << false << int(HandlerUpload::TargetFtp);
    // The sftp flag only changes the result with "ftp": the service row sets it too and still gets
    // TargetService.
    QTest::newRow("sftp") << "ftp" << true << int(HandlerUpload::TargetSftp);
    QTest::newRow("dropbox") << "dropbox" << false << int(HandlerUpload::TargetDropbox);
    QTest::newRow("google") << "google" << false << int(HandlerUpload::TargetGoogle);
    // The type is matched case by case, so "FTP" falls through to the service even with sftp set.
    QTest::newRow("upper case is not ftp") << "FTP" << true << int(HandlerUpload::TargetService);
    QTest::newRow("unset") << "" << false << int(HandlerUpload::TargetService);
}

void TestHandlerUpload::destinationFromSettings()
{
    QFETCH(QString, type);
    QFETCH(bool, sftp);
    QFETCH(int, target);
    m_settings->setValue(QStringLiteral("type_upload"), type);
    m_settings->setValue(QStringLiteral("is_sftp"), sftp);
    // typeUpload is static and reads the settings directly, so it can be checked without making
    // any order.
    QCOMPARE(int(NetworkExchange::typeUpload()), target);
}

void TestHandlerUpload::sizeCheck_data()
{
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<bool>("passes");
    QTest::newRow("unknown limit: the service decides") << 0ull << true;
    QTest::newRow("below the sum") << 29ull << false;
    QTest::newRow("well above") << 1000000ull << true;
}

void TestHandlerUpload::sizeCheck()
{
    QFETCH(qulonglong, limit);
    QFETCH(bool, passes);
    QStringList files;
    // Three 10-byte files, one of them in a subfolder, add up to 30 bytes, so a limit of 29 is one
    // byte short.
    for (const char *name : {"sized/a", "sized/b", "sized/sub/c"})
        files << writeFile(QLatin1String(name), QByteArray(10, 'x'));
    m_settings->setValue(QStringLiteral("max_post_size"), limit);
    QString message;
    // checkSize is given the folder rather than the files, so the file in the subfolder must be
    // counted for the 29 row to fail.
    QCOMPARE(NetworkExchange::checkSize({m_dir.filePath(QStringLiteral("sized"))}, &message),
             passes);
    if (!passes)
        QCOMPARE(message, QStringLiteral("Max upload total size 0mb"));

    // A refused order creates nothing and says why.
    QSignalSpy refused(m_exchange, &NetworkExchange::sizeLimitExceeded);
    m_exchange->uploadData(files);
    // A refused order emits sizeLimitExceeded once and makes no handler; a passing one makes
    // exactly one handler.
    QCOMPARE(refused.count(), passes ? 0 : 1);
    QCOMPARE(m_exchange->handlers().size(), passes ? 1 : 0);
    if (passes) {
        QSignalSpy complete(m_model, &UploadModel::uploadComplete);
        // Waits for the passing order to finish, so cleanup finds nothing left.
        QVERIFY(complete.wait(20000));
    }
}

void TestHandlerUpload::sharePages_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("key");
    QTest::newRow("facebook") << int(HandlerUpload::PostFacebook)
                              << "https://www.facebook.com/sharer/sharer.php"
                              << "u";
    QTest::newRow("odnoklassniki")
        << int(HandlerUpload::PostOdnoklassniki) << "https://connect.ok.ru/dk"
        << "st._surl";
    QTest::newRow("vk") << int(HandlerUpload::PostVK) << "https://vk.com/share.php"
                        << "url";
    QTest::newRow("twitter") << int(HandlerUpload::PostTwitter)
                             << "https://twitter.com/intent/tweet"
                             << "url";
    QTest::newRow("mail") << int(HandlerUpload::PostMail) << "mailto:"
                          << "body";
}

void TestHandlerUpload::sharePages()
{
    QFETCH(int, action);
    QFETCH(QString, prefix);
    QFETCH(QString, key);
    // "&", "#", "+" and spaces would cut or change a link put in as it is.
    const QString link = QStringLiteral("https://127.0.0.1:8443/s/ab12?x=1&y=a+b c#part");
    const QUrl url = HandlerUpload::socialUrl(HandlerUpload::TypeAfterAction(action), link);
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::RemoveQuery), prefix);
    // The query is fully decoded, so the last item must equal the link as given, with its "&",
    // "+", space and "#" restored. Other items may come before it.
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    QVERIFY(!items.isEmpty());
    QCOMPARE(items.last().first, key);
    QCOMPARE(items.last().second, link);
    // A fragment on the share URL would mean the link's "#part" had been left unencoded and cut
    // off.
    QVERIFY(url.fragment().isEmpty());
    // UploadOnly has no share page, so an empty URL comes back.
    QVERIFY(HandlerUpload::socialUrl(HandlerUpload::UploadOnly, link).isEmpty());
}

void TestHandlerUpload::singleFile()
{
    // Quotes, parentheses, spaces and Cyrillic letters in one name; the stored title must match
    // exactly.
    const QString name = QStringLiteral("my \"report\" (1) отчёт.txt");
    const QByteArray content = noise(300000, 11);
    const QString path = writeFile(name, content);

    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    // uploadData adds the row and the handler before returning, so both can be checked before the
    // event loop runs.
    QCOMPARE(m_model->countItem(), 1);
    HandlerUpload *handler = m_exchange->handlers().value(0);
    QVERIFY(handler);
    QSignalSpy progress(handler, &HandlerUpload::uploadProgress);
    QVERIFY(complete.wait(20000));

    QCOMPARE(errors.count(), 0);
    QCOMPARE(links.count(), 1);
    // The item's creation and a single file's content go out through libcurl rather than the
    // managers made for them.
    QCOMPARE(m_requests, QString());
    QVERIFY(!progress.isEmpty());
    // The final report has both sent and total equal to the file's size: 300000 of 300000.
    QCOMPARE(progress.last().at(0).toLongLong(), content.size());
    QCOMPARE(progress.last().at(1).toLongLong(), content.size());

    const QJsonObject item = describe(links.first().at(0).toString());
    const QJsonArray files = item.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).toObject().value(QStringLiteral("title")).toString(), name);
    // The file is fetched back and compared with what was written, byte for byte.
    QCOMPARE(download(files.at(0).toObject().value(QStringLiteral("downloadUrl")).toString()),
             content);
}

void TestHandlerUpload::sevenFiles_data()
{
    QTest::addColumn<bool>("throughToolkit");
    QTest::newRow("libcurl") << false;
    // As with a proxy, which libcurl is not told about.
    QTest::newRow("toolkit") << true;
}

void TestHandlerUpload::sevenFiles()
{
    QFETCH(bool, throughToolkit);
    m_throughToolkit = throughToolkit;
    QStringList paths;
    QMap<QString, QByteArray> contents;
    // Names that would break a header written as it is.
    const QStringList names{"one.txt",        "two \"quoted\".txt", "line\r\nbreak.txt",
                            "four, five.txt", "пять.txt",           "six.txt",
                            "seven.txt"};
    for (int i = 0; i < names.size(); ++i) {
        // The sizes run 40000, 40004, ... 40024, each with its own seed, so a part stored under
        // another part's name fails the comparison.
        const QByteArray content = noise(40000 + i * 4, quint32(i));
        paths << writeFile(QStringLiteral("seven/") + names.at(i), content);
        // CR and LF are dropped from the key because the stored title is expected without them:
        // "line\r\nbreak.txt" comes back as "linebreak.txt".
        contents.insert(QString(names.at(i)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')),
                        content);
    }

    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(paths);
    QVERIFY(complete.wait(20000));
    QCOMPARE(errors.count(), 0);

    if (throughToolkit) {
        // The init, five at once, then one more for each of the first two that finish.
        QCOMPARE(m_requests.left(7), QStringLiteral("sfsssss"));
        QCOMPARE(m_requests.mid(7), QStringLiteral("fsfsfffff"));
        QCOMPARE(m_maxInFlight, HandlerUpload::kParallelPosts);
    } else {
        // How many go at once is seen by a stand-in (partsGoFiveAtOnce).
        QCOMPARE(m_requests, QString());
    }

    const QJsonObject item = describe(links.first().at(0).toString());
    // Several files give one item of the folder type holding them all.
    QCOMPARE(item.value(QStringLiteral("mimeType")).toString(),
             QStringLiteral("application/vnd.zelto.folder"));
    QMap<QString, QByteArray> stored;
    for (const QJsonValue &file : item.value(QStringLiteral("files")).toArray())
        stored.insert(file.toObject().value(QStringLiteral("title")).toString(),
                      download(file.toObject().value(QStringLiteral("downloadUrl")).toString()));
    // Comparing keys first makes a missing or renamed file show up as a name mismatch before the
    // contents are compared.
    QCOMPARE(stored.keys(), contents.keys());
    QCOMPARE(stored, contents);
}

void TestHandlerUpload::sevenFilesZipped()
{
    QStringList paths;
    QMap<QString, QByteArray> contents;
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("file %1.bin").arg(i);
        // File 3 is 2.5 MB of random bytes, which barely compress, so packing lasts long enough to
        // report percentages before the archive goes out.
        const QByteArray content = noise(i == 3 ? 2500000 : 5000, quint32(100 + i));
        paths << writeFile(QStringLiteral("zipped/") + name, content);
        contents.insert(name, content);
    }

    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadDataZip(paths);
    HandlerUpload *handler = m_exchange->handlers().value(0);
    QSignalSpy progress(handler, &HandlerUpload::uploadProgress);
    QVERIFY(complete.wait(30000));
    QCOMPARE(errors.count(), 0);
    // Neither the item nor the single archive goes through the managers.
    QCOMPARE(m_requests, QString());

    const QJsonObject item = describe(links.first().at(0).toString());
    // An empty mimeType shows the zip order made a plain item rather than a folder.
    QVERIFY(item.value(QStringLiteral("mimeType")).toString().isEmpty());
    const QJsonArray files = item.value(QStringLiteral("files")).toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject archive = files.at(0).toObject();
    // The archive's title begins with the folder's name followed by a space.
    QVERIFY(archive.value(QStringLiteral("title")).toString().startsWith(QLatin1String("zipped ")));
    const QByteArray zipBytes = download(archive.value(QStringLiteral("downloadUrl")).toString());
    // The archive is written to disk because QuaZip opens it here by path.
    const QString copy = writeFile(QStringLiteral("downloaded.zip"), zipBytes);

    QMap<QString, QByteArray> entries;
    QuaZip zip(copy);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    // Walks every entry and maps its name to its content, so the map must equal what was written,
    // name for name.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        entries.insert(entry.getActualFileName(), entry.readAll());
    }
    QCOMPARE(entries, contents);

    // Percent while packing, then bytes of the archive: the bar ends full, not short of it.
    bool sawPercent = false;
    for (const QList<QVariant> &report : qAsConst(progress))
        sawPercent |= report.at(1).toLongLong() == 100 && report.at(0).toLongLong() > 0 &&
                      report.at(0).toLongLong() < 100;
    QVERIFY(sawPercent);
    // After packing, the reports switch to the archive's own byte count and end at its full size.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(zipBytes.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(zipBytes.size()));
}

void TestHandlerUpload::managersThatWaitInAnEventLoop()
{
    // Replies finish while the next request is being prepared: none may be taken for the last.
    m_throughToolkit = true;
    QStringList paths;
    // Twelve files are more than kParallelPosts, so later parts start while earlier replies are
    // finishing.
    for (int i = 0; i < 12; ++i)
        paths << writeFile(QStringLiteral("nested/%1.txt").arg(i), QByteArray(64, char('a' + i)));
    // Set only once the files are written, so every manager made and every request stamped during
    // this order spins for 20 ms.
    m_nestedWait = true;
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(paths);
    QVERIFY(complete.wait(30000));
    m_nestedWait = false;
    // Zero means every request that started through a manager also finished.
    QCOMPARE(m_inFlight, 0);
    QVERIFY(m_maxInFlight <= HandlerUpload::kParallelPosts);
    QCOMPARE(
        describe(links.first().at(0).toString()).value(QStringLiteral("files")).toArray().size(),
        12);
}

void TestHandlerUpload::screenshotDescriptionWithQuote()
{
    // A numeric name ending in ".png", like a capture's.
    const QString path = writeFile(QStringLiteral("1700000000000.png"), noise(2000, 5));
    // A quote and a backslash would break a string written as it is; the description must come
    // back unchanged.
    const QString description = QStringLiteral("say \"hi\" \\ now");
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy uploaded(m_exchange, &NetworkExchange::captureUploaded);
    m_exchange->uploadScreen(path, description, HandlerUpload::UploadOnly);
    QVERIFY(uploaded.wait(20000));
    // captureUploaded carries the path of the capture that went up.
    QCOMPARE(uploaded.first().at(0).toString(), path);
    const QJsonObject item = describe(links.first().at(0).toString());
    QCOMPARE(item.value(QStringLiteral("description")).toString(), description);
    QCOMPARE(item.value(QStringLiteral("mimeType")).toString(),
             QStringLiteral("image/vnd.zelto.screenshot"));
}

void TestHandlerUpload::shortLink()
{
    const QString path = writeFile(QStringLiteral("short.txt"), "short");
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    // Switched between the two calls, so the first order is expected to give a direct link and the
    // second a short one.
    m_settings->setValue(QStringLiteral("shortLink"), true);
    m_exchange->uploadData(path);
    // Both orders run at once. The case waits for a single uploadComplete and then expects both
    // links to be there.
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, 20000);
    QCOMPARE(links.count(), 2);
    // The replies may come in either order.
    QStringList paths{QUrl(links.at(0).at(0).toString()).path(),
                      QUrl(links.at(1).at(0).toString()).path()};
    // Sorting puts "/d/" before "/s/", so the order in which the replies came does not matter.
    paths.sort();
    QVERIFY2(paths.at(0).startsWith(QLatin1String("/d/")), qPrintable(paths.at(0)));
    QVERIFY2(paths.at(1).startsWith(QLatin1String("/s/")), qPrintable(paths.at(1)));
    // The direct link serves the file itself.
    const QString direct = paths.at(0);
    // Fetched without a token: the direct link alone is enough to read the file.
    QCOMPARE(m_main.client->get(m_main.client->request(direct)).body, QByteArray("short"));
}

void TestHandlerUpload::errors_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("screen");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("linkHandedOut");

    // Qt's codes: 1 refused, 204 content access denied (401/403).
    const QString tooLarge = HandlerUpload::tr("The file is larger than your account allows.");
    // A refused login says what to do about it rather than naming the transfer error.
    const QString logIn =
        HandlerUpload::tr("You are not logged in to Zelto: log in and try again.");
    // A refused connection: file orders report internetNotAvailable, and captures report
    // captureNotUploaded with no text.
    QTest::newRow("server down, file") << "down" << false << true << "error 1" << false;
    QTest::newRow("server down, capture") << "down" << true << true << "error 1" << false;
    QTest::newRow("token refused, file") << "badToken" << false << false << logIn << false;
    QTest::newRow("token refused, capture") << "badToken" << true << false << logIn << false;
    // The tiny server refuses the 5000-byte file only after the item and its link exist, so the
    // link goes out and is then taken back.
    QTest::newRow("content too large, file") << "tiny" << false << false << tooLarge << true;
    QTest::newRow("content too large, capture") << "tiny" << true << false << tooLarge << true;
}

void TestHandlerUpload::errors()
{
    QFETCH(QString, peer);
    QFETCH(bool, screen);
    QFETCH(bool, network);
    QFETCH(QString, text);
    QFETCH(bool, linkHandedOut);

    if (peer == QLatin1String("down")) {
        Peer down;
        // A peer with no server behind it: only its URL and CA file are set.
        down.base = m_downUrl;
        down.caFile = m_main.caFile;
        // A non-empty token is passed because an empty one would fall back to this peer's own
        // token, which is empty.
        use(down, QStringLiteral("unused"));
    } else if (peer == QLatin1String("badToken")) {
        use(m_main, QStringLiteral("not-a-token"));
    } else {
        use(m_tiny);
    }
    const QString path = writeFile(QStringLiteral("1700000000001.png"), noise(5000, 9));

    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy offline(m_exchange, &NetworkExchange::internetNotAvailable);
    QSignalSpy notUploaded(m_exchange, &NetworkExchange::captureNotUploaded);
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy failedLinks(m_exchange, &NetworkExchange::linkFailed);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    QSignalSpy loginRefused(m_exchange, &NetworkExchange::loginRefused);
    if (screen)
        m_exchange->uploadScreen(path, QStringLiteral("t"), HandlerUpload::UploadOnly);
    else
        m_exchange->uploadData(path);
    // Every row ends in uploadComplete, the failing ones included.
    QVERIFY(complete.wait(20000));

    if (screen) {
        // One report, with the file the user can still save.
        QCOMPARE(errors.count() + offline.count(), 0);
        QCOMPARE(notUploaded.count(), 1);
        QCOMPARE(notUploaded.first().at(0).toString(), path);
        // Network failures leave the capture's report without text; refusals by the service carry
        // the same text the error signal would.
        QCOMPARE(notUploaded.first().at(1).toString(), network ? QString() : text);
    } else {
        QCOMPARE(offline.count(), network ? 1 : 0);
        QCOMPARE(errors.count(), network ? 0 : 1);
        if (!network)
            QCOMPARE(errors.first().at(0).toString(), text);
    }
    // The file stays on disk after any failure.
    QVERIFY(QFile::exists(path));
    // Only the refused token emits loginRefused; the other failures must not.
    QCOMPARE(loginRefused.count(), peer == QLatin1String("badToken") ? 1 : 0);
    QCOMPARE(links.count(), linkHandedOut ? 1 : 0);
    // A link handed out before the content failed is taken back.
    QCOMPARE(failedLinks.count(), linkHandedOut ? 1 : 0);
    if (linkHandedOut)
        QCOMPARE(failedLinks.first().at(0).toString(), links.first().at(0).toString());
}

void TestHandlerUpload::folderWithFailedParts()
{
    use(m_tiny);
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << writeFile(QStringLiteral("parts/small%1.txt").arg(i), QByteArray(10, 'a' + i));
    // Inserted at index 2, so the failing part is neither first nor last: small0, small1, too
    // large.bin, small2, and so on.
    paths.insert(2, writeFile(QStringLiteral("parts/too large.bin"), noise(4000, 1)));

    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy failedLinks(m_exchange, &NetworkExchange::linkFailed);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(paths);
    QVERIFY(complete.wait(20000));
    QCOMPARE(errors.count(), 1);
    // One error for the whole folder, naming the failed file by its plain name rather than its
    // path.
    QCOMPARE(errors.first().at(0).toString(),
             QStringLiteral("These files were not uploaded: too large.bin"));
    // The other six are there: the link stays.
    QCOMPARE(failedLinks.count(), 0);
}

void TestHandlerUpload::destinationErrorFallsBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("sftp");
    QTest::addColumn<QString>("fallbackSetting");
    QTest::addColumn<bool>("fallsBack");
    QTest::newRow("ftp, fallback on") << "ftp" << false << "is_ftp_error_upload_zelto" << true;
    QTest::newRow("ftp, fallback off") << "ftp" << false << "is_ftp_error_upload_zelto" << false;
    QTest::newRow("dropbox, fallback on")
        << "dropbox" << false << "is_dropbox_error_upload_zelto" << true;
    // FTP and SFTP fail here for want of a host. SFTP never falls back, whatever the FTP
    // setting says.
    QTest::newRow("sftp") << "ftp" << true << "is_ftp_error_upload_zelto" << false;
}

void TestHandlerUpload::destinationErrorFallsBack()
{
    QFETCH(QString, type);
    QFETCH(bool, sftp);
    QFETCH(QString, fallbackSetting);
    QFETCH(bool, fallsBack);
    m_settings->setValue(QStringLiteral("type_upload"), type);
    m_settings->setValue(QStringLiteral("is_sftp"), sftp);
    // For SFTP the fallback is switched on, so no service link in that row shows the setting is
    // ignored.
    m_settings->setValue(fallbackSetting, sftp ? true : fallsBack);
    const QString path = writeFile(QStringLiteral("elsewhere.txt"), "elsewhere");

    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    QVERIFY(complete.wait(20000));
    // The user hears why, then gets a service link when the setting allows it.
    QCOMPARE(errors.count(), 1);
    // The user gets one error in every row; a link follows only when the destination falls back.
    QCOMPARE(links.count(), fallsBack ? 1 : 0);
    if (fallsBack) {
        const QJsonArray files =
            describe(links.first().at(0).toString()).value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 1);
    }
    // init does not reset these fallback settings, so the case switches the setting off for later
    // cases.
    m_settings->setValue(fallbackSetting, false);
}

void TestHandlerUpload::cancelWhileTheItemIsMade()
{
    const QString path = writeFile(QStringLiteral("early.bin"), noise(5000, 12));
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    m_exchange->uploadData(path);
    // QPointer turns null once the handler is deleted, so the case can watch it go after the
    // cancel.
    QPointer<HandlerUpload> handler = m_exchange->handlers().value(0);
    QVERIFY(handler);
    QSignalSpy finished(handler.data(), &HandlerUpload::workersFinished);

    m_exchange->cancelUpload();
    // cancelUpload takes the handler off the list at once, even though the object lives on.
    QVERIFY(m_exchange->handlers().isEmpty());
    // The item's request runs on a thread: alive until that has ended, then gone.
    QVERIFY(handler);
    QTRY_VERIFY_WITH_TIMEOUT(!handler, 20000);
    // workersFinished comes once, before the handler is deleted.
    QCOMPARE(finished.count(), 1);
    // A pause long enough for any late reply to emit a link or an error.
    QTest::qWait(200);
    QCOMPARE(links.count(), 0);
    QCOMPARE(errors.count(), 0);
}

void TestHandlerUpload::cancelDuringPacking()
{
    // 48 MiB, so packing lasts long enough for the cancel to come in the middle of it.
    const QString path = writeFile(QStringLiteral("pack/large.bin"), noise(48 * 1048576, 3));
    m_exchange->uploadDataZip(path);
    QPointer<HandlerUpload> handler = m_exchange->handlers().value(0);
    QVERIFY(handler);
    QSignalSpy stopped(handler.data(), &HandlerUpload::uploadStoped);
    QSignalSpy sent(handler.data(), &HandlerUpload::sendedFile);
    QSignalSpy finished(handler.data(), &HandlerUpload::workersFinished);
    // Waits until the handler says it is archiving and has counted some progress.
    QTRY_VERIFY_WITH_TIMEOUT(handler->archiveChange() && handler->upload() > 0, 20000);

    m_exchange->cancelUpload();
    // uploadStoped is emitted and the row removed before cancelUpload returns.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(m_model->countItem(), 0);
    QVERIFY(m_exchange->handlers().isEmpty());
    // Alive until its packing task has ended, then gone.
    QVERIFY(handler);
    QTRY_VERIFY_WITH_TIMEOUT(!handler, 20000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(sent.count(), 0);
    // Nothing was sent: no sendedFile signal, and no request went through the managers.
    QCOMPARE(m_requests, QString());
    // No partial archive is left behind.
    QVERIFY(QDir(QFileInfo(path).absolutePath()).entryList({"*.zip"}, QDir::Files).isEmpty());
}

void TestHandlerUpload::cancelDuringContentUpload()
{
    // Large enough that the cancel, made as soon as the first bytes are counted, comes well
    // before the last ones leave at loopback speed.
    const QString path = writeFile(QStringLiteral("large.bin"), noise(160 * 1048576, 4));
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy failedLinks(m_exchange, &NetworkExchange::linkFailed);
    m_exchange->uploadData(path);
    QPointer<HandlerUpload> handler = m_exchange->handlers().value(0);
    // Stops waiting when the first bytes are counted or the handler is gone; the next check tells
    // which of the two happened.
    QVERIFY(QTest::qWaitFor([&handler] { return !handler || handler->upload() > 0; }, 20000));
    QVERIFY(handler);
    // Sent must still be short of the total, or the cancel would not have come during the content
    // upload.
    QVERIFY(handler->upload() < handler->total());

    m_exchange->cancelUpload();
    QCOMPARE(m_model->countItem(), 0);
    QTRY_VERIFY(!handler);
    // The link went out when the item was made, so the cancel takes it back once.
    QCOMPARE(failedLinks.count(), 1);
    // The server dropped the partial body: the item holds no file.
    QTest::qWait(300);
    const QJsonObject item = describe(links.first().at(0).toString());
    // The item itself is still there under the id from its link.
    QCOMPARE(item.value(QStringLiteral("id")).toString(), itemIdOf(links.first().at(0).toString()));
    QVERIFY(item.value(QStringLiteral("files")).toArray().isEmpty());
}

void TestHandlerUpload::cancelTwice()
{
    // 128 MiB, so the first order is still sending when it is stopped; the second, zipped, is
    // still running then.
    const QString first = writeFile(QStringLiteral("twice/a.bin"), noise(128 * 1048576, 5));
    const QString second = writeFile(QStringLiteral("twice/b.bin"), noise(32 * 1048576, 6));
    m_exchange->uploadData(first);
    m_exchange->uploadDataZip(second);
    QCOMPARE(m_model->countItem(), 2);
    QPointer<HandlerUpload> one = m_exchange->handlers().value(0);
    QPointer<HandlerUpload> two = m_exchange->handlers().value(1);
    QSignalSpy stoppedOne(one.data(), &HandlerUpload::uploadStoped);
    // Waits until the first order has counted bytes, or is gone.
    QVERIFY(QTest::qWaitFor([&one] { return !one || one->upload() > 0; }, 20000));
    QVERIFY(one);

    // The row's own button, then cancel of everything, then once more.
    one->stopUpload();
    // The row's stop removes only its own handler; the second stays listed and its row stays.
    QCOMPARE(m_exchange->handlers(), QList<HandlerUpload *>{two.data()});
    QCOMPARE(m_model->countItem(), 1);
    m_exchange->cancelUpload();
    // A second cancel with nothing left must do nothing.
    m_exchange->cancelUpload();
    // The handler may already be deleted by now, so the stop is made only through a live pointer.
    if (one)
        one->stopUpload();
    // Stopping again and again still gives a single uploadStoped.
    QCOMPARE(stoppedOne.count(), 1);
    QCOMPARE(m_model->countItem(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!one && !two, 20000);
}

void TestHandlerUpload::largeFolderSteadyThenCancelled()
{
    const QString folder = m_dir.filePath(QStringLiteral("five hundred"));
    for (int i = 0; i < 500; ++i)
        writeFile(QStringLiteral("five hundred/%1.txt").arg(i), noise(2048, quint32(i)));
    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    m_exchange->uploadData(folder);
    QPointer<HandlerUpload> handler = m_exchange->handlers().value(0);
    QList<qint64> done;
    connect(handler.data(), &HandlerUpload::uploadProgress, this,
            [&done](qint64 sent, qint64 total) {
                QCOMPARE(total, qint64(500 * 2048));
                done << sent;
            });
    // 200 * 2048 = 409,600 bytes, about 40% of the total, so many parts are done and many remain
    // when the cancel comes.
    QTRY_VERIFY_WITH_TIMEOUT(handler->upload() > 200 * 2048, 30000);
    m_exchange->cancelUpload();
    QTRY_VERIFY(!handler);
    // Nothing more arrives once it has gone.
    const QString link = links.first().at(0).toString();
    const int stored = describe(link).value(QStringLiteral("files")).toArray().size();
    // Fewer than 500 stored shows the cancel came before the folder was complete.
    QVERIFY(stored < 500);
    QTest::qWait(300);
    // Counted again after 300 ms: the same count means no part landed after the handler was
    // deleted.
    QCOMPARE(describe(link).value(QStringLiteral("files")).toArray().size(), stored);
    // Progress only ever grew.
    QVERIFY(done.size() > 100);
    // Each report is no lower than the one before it.
    QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
}

// The class is declared in this .cpp file with Q_OBJECT, so its moc output is included here; the
// two slots defined below are still members and run with the others.
QTEST_GUILESS_MAIN(TestHandlerUpload)
#include "tst_handlerupload.moc"

// What a folder's parts say their names are, as recorded by a stand-in for the service: the
// plain "filename=" form with the UTF-8 bytes as they are; a single file keeps "filename*=".
void TestHandlerUpload::folderPartsCarryThePlainName()
{
    HttpsTestServer standIn;
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    // All three routes answer with the same item "item1": a folder's parts are POSTed, and a
    // single file's content is PUT to the item's own path.
    const auto item = [](const httplib::Request &, httplib::Response &response) {
        response.set_content(R"({"id":"item1","alternateLink":"https://example.test/s/item1"})",
                             "application/json");
    };
    standIn.handle(QStringLiteral("POST"), QStringLiteral("/drive/v1/files"), item);
    standIn.handle(QStringLiteral("POST"), QStringLiteral("/upload/drive/v1/files"), item);
    standIn.handle(QStringLiteral("PUT"), QStringLiteral("/upload/drive/v1/files/item1"), item);
    Peer peer;
    peer.base = standIn.baseUrl();
    peer.caFile = standIn.caFile();
    use(peer, QStringLiteral("token"));

    // A semicolon with Cyrillic letters, and a line break, alongside a plain name.
    const QStringList names{QStringLiteral("plain.txt"), QStringLiteral("отчёт; v2.txt"),
                            QStringLiteral("line\nbreak.txt")};
    QStringList paths;
    for (const QString &name : names)
        paths << writeFile(QStringLiteral("parts/") + name, "content");
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(paths);
    QVERIFY(complete.wait(20000));

    // A set, because the parts go out in parallel and in no fixed order.
    QSet<QByteArray> parts;
    for (const HttpsTestServer::Request &request : standIn.requests())
        if (request.path.startsWith(QLatin1String("/upload/")))
            parts << request.header("Content-Disposition");
    // The folder form carries the raw UTF-8 bytes after "filename=", keeps the semicolon and drops
    // the line break.
    QCOMPARE(parts, (QSet<QByteArray>{"attachment; filename=plain.txt",
                                      QByteArray("attachment; filename=") +
                                          QStringLiteral("отчёт; v2.txt").toUtf8(),
                                      "attachment; filename=linebreak.txt"}));

    // Cleared, so the next scan sees only the single file's requests.
    standIn.clearRequests();
    // One file on its own takes the single-file path, a PUT to the item.
    m_exchange->uploadData({paths.at(1)});
    QVERIFY(complete.wait(20000));
    QByteArray single;
    for (const HttpsTestServer::Request &request : standIn.requests())
        if (request.method == QLatin1String("PUT"))
            single = request.header("Content-Disposition");
    // The stand-in's library decodes percent signs in header values as it reads them.
    QCOMPARE(single, QByteArray("attachment; filename*=UTF-8'ru'") +
                         QStringLiteral("отчёт; v2.txt").toUtf8());
}

// A stand-in that holds every part for a moment sees at most five at once, and all of them.
void TestHandlerUpload::partsGoFiveAtOnce()
{
    HttpsTestServer standIn;
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    std::atomic_int inFlight{0};
    std::atomic_int mostAtOnce{0};
    standIn.handle(QStringLiteral("POST"), QStringLiteral("/drive/v1/files"),
                   [](const httplib::Request &, httplib::Response &response) {
                       response.set_content(
                           R"({"id":"item1","alternateLink":"https://example.test/s/item1"})",
                           "application/json");
                   });
    standIn.handle(QStringLiteral("POST"), QStringLiteral("/upload/drive/v1/files"),
                   [&](const httplib::Request &, httplib::Response &response) {
                       const int now = ++inFlight;
                       int most = mostAtOnce;
                       // On failure compare_exchange_weak reloads most. The loop ends once most is
                       // at least now, or this thread has stored now: with now 5 and most 4 it
                       // stores 5.
                       while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
                       }
                       // Holding each part for 300 ms keeps the parts overlapping, so the peak is
                       // actually reached.
                       std::this_thread::sleep_for(std::chrono::milliseconds(300));
                       --inFlight;
                       response.set_content(R"({"id":"part"})", "application/json");
                   });
    Peer peer;
    peer.base = standIn.baseUrl();
    peer.caFile = standIn.caFile();
    use(peer, QStringLiteral("token"));

    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << writeFile(QStringLiteral("five/%1.txt").arg(i), noise(1000, quint32(i)));
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy complete(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(paths);
    QVERIFY(complete.wait(20000));
    QCOMPARE(errors.count(), 0);
    // The peak must equal kParallelPosts exactly: never more, and reached at least once.
    QCOMPARE(mostAtOnce.load(), HandlerUpload::kParallelPosts);
    int parts = 0;
    QSet<int> connections;
    for (const HttpsTestServer::Request &request : standIn.requests()) {
        parts += request.path.startsWith(QLatin1String("/upload/")) ? 1 : 0;
        // Each distinct remote port is a distinct connection.
        connections.insert(request.remotePort);
    }
    // All 12 parts arrived, besides the item's own request.
    QCOMPARE(parts, 12);
    // The item and the parts went over the five connections kept alive, not one each (13).
    // One more is allowed: a busy machine may leave a connection idle past the stand-in's 1 s.
    QVERIFY2(connections.size() <= HandlerUpload::kParallelPosts + 1,
             qPrintable(QString::number(connections.size())));
}
