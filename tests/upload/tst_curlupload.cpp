// FTP and SFTP uploads against real servers on loopback (an FTP server and OpenSSH's sshd
// started by the fixtures): what arrives and where, the links, every failure class, the
// server-key check, cancelling, parallel uploads and the connection probes.

#include "common/secretfilter.h"
#include "settings/setting.h"
#include "upload/handleftpupload.h"
#include "upload/handlerupload.h"
#include "upload/handlesftpupload.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"

#include "support/ftptestserver.h"
#include "support/sftptestserver.h"
#include "support/testfile.h"

#include <QDirIterator>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

#include <memory>

namespace {

// Returns size bytes of pseudo-random data. The same seed always fills the same words, so each
// row's content can be reproduced. fillRange writes size / 4 32-bit values into the buffer.
QByteArray noise(qint64 size, quint32 seed)
{
    QByteArray data(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));
    return data;
}

// A loopback port nobody listens on.
int closedPort()
{
    // Port 0 lets the system pick a free port. The QTcpServer is destroyed on return, which closes
    // it, so the returned port has no listener and connections to it are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// traceLock guards traces because the message handler may run on upload threads while the test
// thread reads and clears the list.
QMutex traceLock;
QStringList traces;

// Installed as the message handler in initTestCase, it keeps the text of every message of any
// type. passwordNotTraced and portBelowOneMeansDefault search this list.
void keepTrace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&traceLock);
    traces << message;
}

std::unique_ptr<HandleCurlUpload> makeWorker(const QString &kind)
{
    // Any kind other than "sftp" gives an FTP worker.
    if (kind == QLatin1String("sftp"))
        return std::make_unique<HandleSFTPUpload>();
    return std::make_unique<HandleFTPUpload>();
}

} // namespace

// Runs each upload path against the loopback servers. One UploadModel and one NetworkExchange
// serve every test function, so cleanup must see both idle before the next function starts.
class TestCurlUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void addresses_data();
    void addresses();
    void arrives_data();
    void arrives();
    void failures_data();
    void failures();
    void unknownHostKey_data();
    void unknownHostKey();
    void dispatcherAsksAboutHostKey_data();
    void dispatcherAsksAboutHostKey();
    void changedHostKeyRefused();
    void cancelMidTransfer_data();
    void cancelMidTransfer();
    void connectionLostMidTransfer();
    void cancelThroughDispatcher();
    void twoUploadsAtOnce();
    void probe_data();
    void probe();
    void passwordNotTraced();
    void portBelowOneMeansDefault_data();
    void portBelowOneMeansDefault();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    // Server kind, host, port, user, password and a folder the user may write to.
    struct Account
    {
        QString host;
        int port;
        QString user;
        QString password;
        QString path;
        // Where that folder lies on this machine.
        QString local;
    };
    Account account(const QString &kind, const QString &folder);
    void useSettings(const QString &kind, const Account &account, const QString &baseUrl);

    FtpTestServer m_ftp;
    SftpTestServer m_sftp;
    QTemporaryDir m_dir;
    UploadModel *m_model = nullptr;
    NetworkExchange *m_exchange = nullptr;
};

void TestCurlUpload::initTestCase()
{
    QVERIFY2(m_ftp.start(), qPrintable(m_ftp.errorString()));
    QVERIFY2(m_sftp.start(), qPrintable(m_sftp.errorString()));
    // The server is known from the start, as OpenSSH's own tools record it.
    QProcess scan;
    scan.start(QStringLiteral("ssh-keyscan"),
               {QStringLiteral("-p"), QString::number(m_sftp.port()), QStringLiteral("-t"),
                QStringLiteral("ed25519"), QStringLiteral("127.0.0.1")});
    // A scan that finds no key prints no ssh-keyscan line, and the next check then fails and shows
    // the output.
    QVERIFY(scan.waitForFinished(20000));
    const QByteArray line = scan.readAllStandardOutput();
    QVERIFY2(line.contains("ssh-ed25519"), line.constData());
    // The scanned line becomes the whole home known_hosts file, replacing any earlier content
    // because WriteOnly truncates. dispatcherAsksAboutHostKey removes this file and writes it
    // back.
    QFile knownHosts(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
    QVERIFY(knownHosts.open(QIODevice::WriteOnly));
    knownHosts.write(line);
    knownHosts.close();

    // The stored FTP credentials are encrypted with the account's token.
    Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("curl-test-token"));
    // The handler must be in place before any worker runs, or the trace checks would find no
    // lines.
    qInstallMessageHandler(keepTrace);
    SecretFilter::install();
    // Both live for the whole run as children of the test object.
    m_model = new UploadModel(this);
    m_exchange = new NetworkExchange(m_model, UploadService(), this);
}

void TestCurlUpload::cleanup()
{
    // Runs after each test function. Waiting until the model has no item and no HandlerUpload
    // child is left stops an order left behind by one test from reaching the next test's spies.
    QTRY_COMPARE(m_model->countItem(), 0);
    QTRY_COMPARE(m_exchange->findChildren<HandlerUpload *>().size(), 0);
}

QString TestCurlUpload::writeFile(const QString &name, const QByteArray &content)
{
    return writeTestFile(m_dir.path(), name, content);
}

// For SFTP the path is the absolute local folder, since sshd runs on this machine. For FTP it is
// relative to the FTP root, for example "probe" with local "<ftp root>/probe". mkpath makes sure
// the folder exists.
TestCurlUpload::Account TestCurlUpload::account(const QString &kind, const QString &folder)
{
    if (kind == QLatin1String("sftp")) {
        const QString local = m_sftp.root() + QLatin1Char('/') + folder;
        QDir().mkpath(local);
        // sshd logs in by the fixture's key; the password plays no part there.
        return {QStringLiteral("127.0.0.1"), m_sftp.port(), m_sftp.user(),
                QStringLiteral("unused"),    local,         local};
    }
    const QString local = m_ftp.root() + QLatin1Char('/') + folder;
    QDir().mkpath(local);
    return {
        QStringLiteral("127.0.0.1"), m_ftp.port(), m_ftp.user(), m_ftp.password(), folder, local};
}

void TestCurlUpload::useSettings(const QString &kind, const Account &account,
                                 const QString &baseUrl)
{
    Setting *settings = Setting::instance();
    // Keys are kept per kind, for example "sftp_host". type_upload stays "ftp" for both kinds, and
    // is_sftp picks the protocol.
    const QString prefix = kind + QLatin1Char('_');
    settings->setValue(QStringLiteral("type_upload"), QStringLiteral("ftp"));
    settings->setValue(QStringLiteral("is_sftp"), kind == QLatin1String("sftp"));
    settings->setValue(prefix + QStringLiteral("host"), account.host);
    settings->setValue(prefix + QStringLiteral("port"), account.port);
    settings->setValue(prefix + QStringLiteral("user"), account.user);
    settings->setValue(prefix + QStringLiteral("password"), account.password);
    settings->setValue(prefix + QStringLiteral("path"), account.path);
    settings->setValue(prefix + QStringLiteral("base_url"), baseUrl);
    settings->setValue(QStringLiteral("max_post_size"), 0);
}

void TestCurlUpload::addresses_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("link");
    const QString name = QStringLiteral("shot 1#?.png");
    // The file name is expected to be encoded as follows: space becomes %20, "#" becomes %23 and
    // "?" becomes %3F. The link is built from the base URL and the name only, so "pub" appears in
    // it here only because the base URL contains it.
    QTest::newRow("plain folder, base URL with one slash")
        << "ftp"
        << "example.org"
        << "pub"
        << "https://files.example.org/pub/"
        << "ftp://example.org/pub/shot%201%23%3F.png"
        << "https://files.example.org/pub/shot%201%23%3F.png";
    // When the base URL has no trailing slash, one is added before the name.
    QTest::newRow("base URL without slash") << "ftp"
                                            << "example.org"
                                            << "pub"
                                            << "https://files.example.org"
                                            << "ftp://example.org/pub/shot%201%23%3F.png"
                                            << "https://files.example.org/shot%201%23%3F.png";
    // Only one "/" is taken off.
    QTest::newRow("base URL ending in two slashes")
        << "ftp"
        << "example.org"
        << "pub"
        << "https://files.example.org//"
        << "ftp://example.org/pub/shot%201%23%3F.png"
        << "https://files.example.org//shot%201%23%3F.png";
    // An absolute path keeps its leading slash after the host's, giving "//srv". The link repeats
    // the remote URL, which carries no user or password.
    QTest::newRow("no base URL: the remote URL, without credentials")
        << "sftp"
        << "example.org"
        << "/srv/my shots"
        << ""
        << "sftp://example.org//srv/my%20shots/shot%201%23%3F.png"
        << "sftp://example.org//srv/my%20shots/shot%201%23%3F.png";
    QTest::newRow("empty path: the login folder") << "ftp"
                                                  << "example.org"
                                                  << ""
                                                  << ""
                                                  << "ftp://example.org/shot%201%23%3F.png"
                                                  << "ftp://example.org/shot%201%23%3F.png";
    // Empty segments are dropped, so "a//b/" becomes "a/b".
    QTest::newRow("trailing and doubled slashes in the path")
        << "ftp"
        << "example.org"
        << "a//b/"
        << ""
        << "ftp://example.org/a/b/shot%201%23%3F.png"
        << "ftp://example.org/a/b/shot%201%23%3F.png";
    // Each segment is encoded on its own. "?" becomes %3F and "%" becomes %25, so "%41" stays as
    // three literal characters. "~" and ".." pass through unchanged.
    QTest::newRow("segments that would break the URL")
        << "sftp"
        << "example.org"
        << "~/up?x/../%41"
        << ""
        << "sftp://example.org/~/up%3Fx/../%2541/shot%201%23%3F.png"
        << "sftp://example.org/~/up%3Fx/../%2541/shot%201%23%3F.png";
    // An IPv6 host is put in brackets.
    QTest::newRow("IPv6 address") << "sftp"
                                  << "::1"
                                  << "up"
                                  << ""
                                  << "sftp://[::1]/up/shot%201%23%3F.png"
                                  << "sftp://[::1]/up/shot%201%23%3F.png";
}

void TestCurlUpload::addresses()
{
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, baseUrl);
    QFETCH(QString, remote);
    QFETCH(QString, link);
    const QString name = QStringLiteral("shot 1#?.png");
    // Both helpers are static, so this needs no worker or server. linkFor receives the built
    // remote URL, which it falls back on when the base URL is empty.
    const QString built = HandleCurlUpload::remoteUrlFor(scheme, host, path, name);
    QCOMPARE(built, remote);
    QCOMPARE(HandleCurlUpload::linkFor(baseUrl, built, name), link);
}

void TestCurlUpload::arrives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("zip");
    QTest::addColumn<QString>("baseUrl");
    // Each shape runs once for FTP and once for SFTP.
    for (const char *kind : {"ftp", "sftp"}) {
        QTest::addRow("%s: one file", kind) << kind << 1 << false << "https://shots.example/";
        QTest::addRow("%s: one file zipped", kind) << kind << 1 << true << "";
        QTest::addRow("%s: two files, one archive", kind)
            << kind << 2 << false << "https://shots.example";
    }
}

void TestCurlUpload::arrives()
{
    QFETCH(QString, kind);
    QFETCH(int, files);
    QFETCH(bool, zip);
    QFETCH(QString, baseUrl);
    // Each row gets its own folder from its data tag; for example, "ftp: one file zipped" becomes
    // "ftp one file zipped". This way files from earlier rows never count towards the one-file
    // check below.
    const QString folder = QStringLiteral("%1 %2").arg(QTest::currentDataTag()).remove(':');
    const Account target = account(kind, folder + QStringLiteral("/my shots"));
    useSettings(kind, target, baseUrl);

    QHash<QString, QByteArray> contents;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("shot %1.bin").arg(i + 1);
        // Sizes are 3 MiB + 7 * i, that is 3145728 and 3145735 bytes, each with its own seed, so
        // the two files differ in both size and content.
        contents.insert(name, noise(3 * 1048576 + 7 * i, quint32(i + 1)));
        paths << writeFile(folder + QLatin1Char('/') + name, contents.value(name));
    }

    QSignalSpy links(m_exchange, &NetworkExchange::readyLink);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy done(m_model, &UploadModel::uploadComplete);
    if (zip)
        m_exchange->uploadDataZip(paths);
    else
        m_exchange->uploadData(paths);
    // The count is checked first because the signal may have fired before wait starts.
    QVERIFY(done.count() > 0 || done.wait(30000));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));

    // Exactly one file arrives in the folder: the original or the archive.
    const QStringList arrived = QDir(target.local).entryList(QDir::Files);
    QCOMPARE(arrived.size(), 1);
    const QString name = arrived.first();
    const QByteArray sent = readFile(target.local + QLatin1Char('/') + name);
    // Only a single file sent without zip arrives as itself. Two files are packed even when zip is
    // false.
    if (files == 1 && !zip) {
        QCOMPARE(name, QStringLiteral("shot 1.bin"));
        QVERIFY(sent == contents.value(name));
    } else {
        QVERIFY(name.endsWith(QLatin1String(".zip")));
        QBuffer buffer;
        buffer.setData(sent);
        QuaZip archive(&buffer);
        QVERIFY(archive.open(QuaZip::mdUnzip));
        QHash<QString, QByteArray> entries;
        // Every entry is read back by name, so the archive is compared with contents as a whole,
        // and missing or extra entries also fail the check.
        for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
            QuaZipFile entry(&archive);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            entries.insert(entry.getActualFileName(), entry.readAll());
        }
        QVERIFY(entries == contents);
    }

    QCOMPARE(links.count(), 1);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    const QString link = links.first().at(0).toString();
    // With no base URL, the link is the remote file's address. With a base URL, the link is the
    // base URL plus the encoded name, whether or not the base URL ended in a slash.
    if (baseUrl.isEmpty()) {
        // The address of the file itself, every part encoded, no credentials.
        const QUrl url(link, QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), kind);
        QCOMPARE(url.host(), target.host);
        QVERIFY(url.userInfo().isEmpty());
        QVERIFY2(link.endsWith(QLatin1Char('/') + encoded) &&
                     link.contains(QLatin1String("my%20shots")),
                 qPrintable(link));
        // target.path is relative for FTP and absolute for SFTP; either way, the decoded URL path
        // ends with it.
        QVERIFY(url.path(QUrl::FullyDecoded).endsWith(target.path + QLatin1Char('/') + name));
    } else {
        QCOMPARE(link, QStringLiteral("https://shots.example/") + encoded);
    }
}

void TestCurlUpload::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    // linkGiven: every fault except an empty host still yields one readyLink, even though the
    // upload then fails.
    QTest::addColumn<bool>("linkGiven");
    for (const char *kind : {"ftp", "sftp"}) {
        QTest::addRow("%s: wrong login", kind) << kind << "login" << true;
        QTest::addRow("%s: missing folder", kind) << kind << "folder" << true;
        QTest::addRow("%s: server gone", kind) << kind << "gone" << true;
        QTest::addRow("%s: empty host", kind) << kind << "host" << false;
        QTest::addRow("%s: file vanished after the order", kind) << kind << "vanished" << true;
        QTest::addRow("%s: a file to pack is missing", kind) << kind << "packing" << true;
    }
}

void TestCurlUpload::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    QFETCH(bool, linkGiven);
    Account target = account(kind, QStringLiteral("failures"));
    if (fault == QLatin1String("login")) {
        // The SFTP login does not use the password, so a login fault there takes the form of an
        // unknown user.
        if (kind == QLatin1String("ftp"))
            target.password = QStringLiteral("wrong-password");
        else
            target.user = QStringLiteral("zelto-nobody");
    } else if (fault == QLatin1String("folder")) {
        target.path += QStringLiteral("/no/such/folder");
    } else if (fault == QLatin1String("gone")) {
        // This port has no listener, so the connection is refused.
        target.port = closedPort();
    } else if (fault == QLatin1String("host")) {
        target.host.clear();
    }
    QStringList paths = {writeFile(QStringLiteral("failures/file.txt"), "not to arrive")};
    const QString missing = m_dir.filePath(QStringLiteral("failures/missing.txt"));
    // "vanished" uploads only a file that does not exist. "packing" adds that file next to a real
    // one, so the two must be zipped, and packing fails.
    if (fault == QLatin1String("vanished"))
        paths = QStringList{missing};
    else if (fault == QLatin1String("packing"))
        paths << missing;

    // The worker is driven directly, without the exchange. It runs as a QThread, which is why the
    // finished spy is used.
    std::unique_ptr<HandleCurlUpload> worker = makeWorker(kind);
    QSignalSpy errors(worker.get(), &HandleCurlUpload::error);
    QSignalSpy completes(worker.get(), &HandleCurlUpload::complete);
    QSignalSpy links(worker.get(), &HandleCurlUpload::readyLink);
    QSignalSpy finished(worker.get(), &QThread::finished);
    worker->upload(paths, target.user, target.password, target.host, target.path, target.port,
                   QString(), false);
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    // Lets queued signals from the worker thread reach the spies before they are counted.
    QCoreApplication::processEvents();
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors.first().at(0).toString().isEmpty());
    QCOMPARE(completes.count(), 0);
    QCOMPARE(links.count(), linkGiven ? 1 : 0);
    // Whatever the fault, nothing may be left in the target folder.
    QVERIFY(QDir(target.local).entryList(QDir::Files).isEmpty());
}

void TestCurlUpload::unknownHostKey_data()
{
    // There is no row for a rejected probe.
    QTest::addColumn<bool>("probe");
    QTest::addColumn<bool>("accept");
    QTest::newRow("upload, accepted") << false << true;
    QTest::newRow("upload, rejected") << false << false;
    QTest::newRow("probe, accepted") << true << true;
}

void TestCurlUpload::unknownHostKey()
{
    QFETCH(bool, probe);
    QFETCH(bool, accept);
    // A separate known_hosts file that starts absent, so the server is unknown to this worker
    // whatever the home file holds.
    const QString knownHosts = m_dir.filePath(QStringLiteral("unknown/known_hosts"));
    QFile::remove(knownHosts);
    const Account target =
        account(QStringLiteral("sftp"), QStringLiteral("unknown/") + QTest::currentDataTag());
    const QString path = writeFile(QStringLiteral("unknown/first.txt"), "first contact");

    HandleSFTPUpload worker;
    worker.setKnownHostsFile(knownHosts);
    QSignalSpy asked(&worker, &HandleSFTPUpload::unknownHostKey);
    QSignalSpy errors(&worker, &HandleCurlUpload::error);
    QSignalSpy completes(&worker, &HandleCurlUpload::complete);
    QSignalSpy checked(&worker, &HandleCurlUpload::connectionChecked);
    if (probe)
        worker.checkConnect(target.user, target.password, target.host, target.path, target.port);
    else
        worker.upload({path}, target.user, target.password, target.host, target.path, target.port,
                      QString(), false);
    // The worker stops at the question: asked fires with host, port and fingerprint before any
    // transfer or check result.
    QVERIFY(asked.count() > 0 || asked.wait(20000));
    // The user sees the key's fingerprint as OpenSSH shows it; nothing went through yet.
    QCOMPARE(asked.first().at(0).toString(), target.host);
    QCOMPARE(asked.first().at(1).toInt(), target.port);
    QCOMPARE(asked.first().at(2).toString(), m_sftp.fingerprint());
    QVERIFY(errors.isEmpty());
    QVERIFY(checked.isEmpty());
    QVERIFY(!QFile::exists(target.local + QStringLiteral("/first.txt")));

    if (!accept) {
        // Rejecting reports the error at once, with no waiting, and writes nothing to the
        // known_hosts file.
        worker.rejectHostKey();
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFile::exists(knownHosts));
        return;
    }
    // Accepting resumes the same upload or probe, which then finishes on its own.
    worker.acceptHostKey();
    if (probe) {
        QVERIFY(checked.count() > 0 || checked.wait(20000));
        QCOMPARE(checked.first().at(0).toBool(), true);
    } else {
        QVERIFY(completes.count() > 0 || completes.wait(20000));
        QCOMPARE(readFile(target.local + QStringLiteral("/first.txt")),
                 QByteArray("first contact"));
    }
    QVERIFY(errors.isEmpty());
    QCOMPARE(asked.count(), 1);
    // Stored the way OpenSSH stores it: ssh-keygen finds the server under its name.
    QProcess keygen;
    // A server on a port other than 22 is looked up as "[host]:port", the form OpenSSH writes.
    // Exit code 0 means the entry was found.
    keygen.start(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-F"), QStringLiteral("[127.0.0.1]:%1").arg(m_sftp.port()),
                  QStringLiteral("-f"), knownHosts});
    QVERIFY(keygen.waitForFinished(10000));
    QCOMPARE(keygen.exitCode(), 0);

    // Known from now on: the next upload goes through without a question.
    HandleSFTPUpload again;
    // A fresh worker reads the same file, so the saved key alone must let it through without a
    // question.
    again.setKnownHostsFile(knownHosts);
    QSignalSpy askedAgain(&again, &HandleSFTPUpload::unknownHostKey);
    QSignalSpy completesAgain(&again, &HandleCurlUpload::complete);
    again.upload({path}, target.user, target.password, target.host, target.path + "/again",
                 target.port, QString(), false);
    QDir().mkpath(target.local + QStringLiteral("/again"));
    QVERIFY(completesAgain.count() > 0 || completesAgain.wait(20000));
    QCOMPARE(askedAgain.count(), 0);
}

void TestCurlUpload::dispatcherAsksAboutHostKey_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("accepted") << "accept";
    QTest::newRow("rejected") << "reject";
    QTest::newRow("cancelled while asking") << "cancel";
}

void TestCurlUpload::dispatcherAsksAboutHostKey()
{
    QFETCH(QString, answer);
    // The user's own known-hosts file, without this server for the moment.
    const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
    const QByteArray saved = readFile(knownHosts);
    QVERIFY(QFile::remove(knownHosts));
    const Account target =
        account(QStringLiteral("sftp"), QStringLiteral("dispatcher/") + QTest::currentDataTag());
    useSettings(QStringLiteral("sftp"), target, QString());
    const QString path = writeFile(QStringLiteral("dispatcher/asked.txt"), "asked first");

    QSignalSpy asked(m_exchange, &NetworkExchange::hostKeyUnknown);
    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    QSignalSpy done(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    QVERIFY(asked.count() > 0 || asked.wait(20000));
    QCOMPARE(asked.first().at(3).toString(), m_sftp.fingerprint());
    // The first argument of hostKeyUnknown is the handler. QPointer becomes null once the handler
    // is deleted, which the end of the test waits for.
    QPointer<HandlerUpload> handler = asked.first().at(0).value<HandlerUpload *>();
    QVERIFY(handler);
    // The order waits for the answer, in the window, with no thread running.
    QCOMPARE(m_model->countItem(), 1);
    QVERIFY(!handler->hasRunningWorker());

    // Accepting and rejecting go to the handler; the third answer cancels through the exchange
    // instead.
    if (answer == QLatin1String("accept"))
        handler->acceptHostKey();
    else if (answer == QLatin1String("reject"))
        handler->rejectHostKey();
    else
        m_exchange->cancelUpload();
    QTRY_COMPARE_WITH_TIMEOUT(m_model->countItem(), 0, 20000);
    QTRY_VERIFY(handler.isNull());
    // Only rejection counts as an error; cancelling while the question is open reports none.
    QCOMPARE(errors.count(), answer == QLatin1String("reject") ? 1 : 0);
    QCOMPARE(QFile::exists(target.local + QStringLiteral("/asked.txt")),
             answer == QLatin1String("accept"));
    // Only an accepted key is stored, so the file stays empty or missing for the other two
    // answers.
    QCOMPARE(readFile(knownHosts).isEmpty(), answer != QLatin1String("accept"));

    QFile restore(knownHosts);
    QVERIFY(restore.open(QIODevice::WriteOnly));
    restore.write(saved);
}

// known_hosts holds a different key line for this server, so the check sees a changed key. The
// upload must fail with an error naming the change and the server's real fingerprint, without
// asking, and the file must stay as it was.
void TestCurlUpload::changedHostKeyRefused()
{
    const QString knownHosts = m_dir.filePath(QStringLiteral("changed/known_hosts"));
    QDir().mkpath(QFileInfo(knownHosts).absolutePath());
    QFile file(knownHosts);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_sftp.otherKeyLine());
    file.close();
    const QByteArray before = readFile(knownHosts);
    const Account target = account(QStringLiteral("sftp"), QStringLiteral("changed"));
    const QString path = writeFile(QStringLiteral("changed/secret.txt"), "for the real server");

    HandleSFTPUpload worker;
    worker.setKnownHostsFile(knownHosts);
    QSignalSpy asked(&worker, &HandleSFTPUpload::unknownHostKey);
    QSignalSpy errors(&worker, &HandleCurlUpload::error);
    QSignalSpy completes(&worker, &HandleCurlUpload::complete);
    QSignalSpy finished(&worker, &QThread::finished);
    worker.upload({path}, target.user, target.password, target.host, target.path, target.port,
                  QString(), false);
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    QCoreApplication::processEvents();
    QCOMPARE(errors.count(), 1);
    const QString text = errors.first().at(0).toString();
    QVERIFY2(text.contains(QLatin1String("changed")) && text.contains(m_sftp.fingerprint()),
             qPrintable(text));
    QCOMPARE(asked.count(), 0);
    QCOMPARE(completes.count(), 0);
    QVERIFY(!QFile::exists(target.local + QStringLiteral("/secret.txt")));
    QCOMPARE(readFile(knownHosts), before);
}

void TestCurlUpload::cancelMidTransfer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("sftp") << "sftp";
}

void TestCurlUpload::cancelMidTransfer()
{
    QFETCH(QString, kind);
    const Account target = account(kind, QStringLiteral("cancel"));
    // 16 MiB at the 2 MiB/s cap set below takes about 8 s, so a cancel after the first progress
    // report lands mid-transfer.
    const qint64 size = 16 * 1048576;
    const QString path = writeFile(QStringLiteral("cancel/large.bin"), noise(size, 5));

    std::unique_ptr<HandleCurlUpload> worker = makeWorker(kind);
    worker->setMaxSendSpeed(2 * 1048576);
    QSignalSpy progress(worker.get(), &HandleCurlUpload::uploadProgress);
    QSignalSpy errors(worker.get(), &HandleCurlUpload::error);
    QSignalSpy completes(worker.get(), &HandleCurlUpload::complete);
    QSignalSpy finished(worker.get(), &QThread::finished);
    worker->upload({path}, target.user, target.password, target.host, target.path, target.port,
                   QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0, 20000);
    worker->cancel();
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    // It stopped where it was: the capped speed would have needed seconds more for the rest.
    QVERIFY(worker->sentBytes() < size);
    QCoreApplication::processEvents();
    // A cancel ends the thread with neither an error nor a completion.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(completes.count(), 0);
}

void TestCurlUpload::connectionLostMidTransfer()
{
    // This test uses a server of its own, so stopping it leaves m_ftp running for the other tests.
    // The empty path sends the file to the login folder.
    FtpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString path = writeFile(QStringLiteral("lost/large.bin"), noise(16 * 1048576, 6));
    HandleFTPUpload worker;
    worker.setMaxSendSpeed(2 * 1048576);
    QSignalSpy progress(&worker, &HandleCurlUpload::uploadProgress);
    QSignalSpy errors(&worker, &HandleCurlUpload::error);
    QSignalSpy completes(&worker, &HandleCurlUpload::complete);
    QSignalSpy finished(&worker, &QThread::finished);
    worker.upload({path}, server.user(), server.password(), QStringLiteral("127.0.0.1"), QString(),
                  server.port(), QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0, 20000);
    // Stopping the server while the capped transfer runs must end in exactly one error.
    server.stop();
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    QCoreApplication::processEvents();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(completes.count(), 0);
}

void TestCurlUpload::cancelThroughDispatcher()
{
    // The upload window's cancel: the handler goes only once its worker has stopped.
    FtpTestServer slow;
    QVERIFY2(slow.start(0, 1048576), qPrintable(slow.errorString()));
    // The shared FTP account's host and credentials are kept, while the port and the cleared path
    // point the upload at the slow server's login folder, where large.bin lands.
    Account target = account(QStringLiteral("ftp"), QString());
    target.port = slow.port();
    target.path.clear();
    useSettings(QStringLiteral("ftp"), target, QString());
    const qint64 size = 32 * 1048576;
    const QString path = writeFile(QStringLiteral("dispatcher-cancel/large.bin"), noise(size, 9));

    QSignalSpy errors(m_exchange, &NetworkExchange::error);
    m_exchange->uploadData(path);
    // value(0) is null if no handler was created, which the QVERIFY below catches.
    QPointer<HandlerUpload> handler = m_exchange->handlers().value(0);
    QVERIFY(handler);
    QSignalSpy stopped(handler.data(), &HandlerUpload::uploadStoped);
    QPointer<QThread> worker = handler->findChild<QThread *>();
    QVERIFY(worker);
    // Waits until the handler reports bytes sent, so the cancel hits a running transfer.
    QTRY_VERIFY_WITH_TIMEOUT(handler->upload() > 0, 20000);
    QVERIFY(worker->isRunning());

    // cancelUpload emits uploadStoped and empties the model before it returns. The handler and its
    // thread are deleted later, once the worker has stopped.
    m_exchange->cancelUpload();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(m_model->countItem(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(handler.isNull(), 10000);
    QVERIFY(worker.isNull());
    // The server got a part: at its capped speed the whole would take half a minute.
    QVERIFY(QFileInfo(slow.root() + QStringLiteral("/large.bin")).size() < size);
    QCOMPARE(errors.count(), 0);
}

void TestCurlUpload::twoUploadsAtOnce()
{
    const Account ftp = account(QStringLiteral("ftp"), QStringLiteral("parallel"));
    const Account sftp = account(QStringLiteral("sftp"), QStringLiteral("parallel"));
    // 5 MiB and 3 MiB + 11 bytes. At the 3 MiB/s cap each takes at least a second, long enough for
    // the two transfers to overlap.
    const qint64 sizes[] = {5 * 1048576, 3 * 1048576 + 11};
    const QString paths[] = {writeFile(QStringLiteral("parallel/a.bin"), noise(sizes[0], 7)),
                             writeFile(QStringLiteral("parallel/b.bin"), noise(sizes[1], 8))};
    HandleFTPUpload first;
    HandleSFTPUpload second;
    HandleCurlUpload *workers[] = {&first, &second};
    const Account *targets[] = {&ftp, &sftp};
    QList<QPair<qint64, qint64>> progress[2];
    QSignalSpy firstDone(&first, &HandleCurlUpload::complete);
    QSignalSpy secondDone(&second, &HandleCurlUpload::complete);
    // How many reports the other upload had made when this one completed.
    int otherReportsAtEnd[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        connect(
            workers[i], &HandleCurlUpload::uploadProgress, this,
            [&progress, i](qint64 done, qint64 total) { progress[i] << qMakePair(done, total); });
        connect(workers[i], &HandleCurlUpload::complete, this,
                [&, i] { otherReportsAtEnd[i] = progress[1 - i].size(); });
        workers[i]->setMaxSendSpeed(3 * 1048576);
    }
    for (int i = 0; i < 2; ++i)
        workers[i]->upload({paths[i]}, targets[i]->user, targets[i]->password, targets[i]->host,
                           targets[i]->path, targets[i]->port, QString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(firstDone.count() == 1 && secondDone.count() == 1, 30000);

    for (int i = 0; i < 2; ++i) {
        // Each reports its own bytes against its own size, never the other's.
        QVERIFY(progress[i].size() >= 2);
        qint64 previous = 0;
        for (const auto &report : qAsConst(progress[i])) {
            QCOMPARE(report.second, sizes[i]);
            // Bytes done never go down.
            QVERIFY(report.first >= previous);
            previous = report.first;
        }
        // The last report covers the whole file.
        QCOMPARE(progress[i].last().first, sizes[i]);
        // Both ran at the same time: the other had reported before this one ended.
        QVERIFY(otherReportsAtEnd[i] > 0);
        // The file that arrived matches the source byte for byte.
        QVERIFY(readFile(targets[i]->local + QLatin1Char('/') + QFileInfo(paths[i]).fileName()) ==
                readFile(paths[i]));
    }
}

void TestCurlUpload::probe_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    for (const char *kind : {"ftp", "sftp"}) {
        QTest::addRow("%s: reachable", kind) << kind << "";
        QTest::addRow("%s: wrong login", kind) << kind << "login";
        QTest::addRow("%s: missing folder", kind) << kind << "folder";
    }
}

void TestCurlUpload::probe()
{
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    Account target = account(kind, QStringLiteral("probe"));
    // Both kinds get a wrong password. SFTP also gets an unknown user, because its login does not
    // use the password.
    if (fault == QLatin1String("login")) {
        target.password = QStringLiteral("wrong-password");
        if (kind == QLatin1String("sftp"))
            target.user = QStringLiteral("zelto-nobody");
    } else if (fault == QLatin1String("folder")) {
        target.path += QStringLiteral("/no/such/folder");
    }
    // The free functions, as the pool runs them...
    const QString result =
        kind == QLatin1String("ftp")
            ? cCheckConnect(target.user, target.password, target.host, target.path, target.port)
            : cCheckSftpConnect(target.user, target.password, target.host, target.path,
                                target.port);
    // The free functions return an empty string on success and error text otherwise.
    QCOMPARE(result.isEmpty(), fault.isEmpty());

    // ...and through the handler the settings window's button uses.
    std::unique_ptr<HandleCurlUpload> worker = makeWorker(kind);
    QSignalSpy checked(worker.get(), &HandleCurlUpload::connectionChecked);
    QSignalSpy finished(worker.get(), &HandleCurlUpload::checkConnectFinished);
    // checkConnect returns an empty string straight away. The result arrives later through
    // connectionChecked, as a success flag, a title and a message.
    QVERIFY(
        worker->checkConnect(target.user, target.password, target.host, target.path, target.port)
            .isEmpty());
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.first().at(0).toBool(), fault.isEmpty());
    QCOMPARE(checked.first().at(1).toString(),
             fault.isEmpty() ? QStringLiteral("Well done") : QStringLiteral("Error"));
    // On failure, the message equals the free function's text for the same account.
    QCOMPARE(checked.first().at(2).toString(),
             fault.isEmpty() ? kind.toUpper() + QStringLiteral(" connection is avaliable")
                             : result);
}

void TestCurlUpload::passwordNotTraced()
{
    // The test runner turns every trace on, libcurl's protocol trace included.
    const Account target = account(QStringLiteral("ftp"), QStringLiteral("trace"));
    const QString path = writeFile(QStringLiteral("trace/file.txt"), "traced");
    {
        // Earlier traces are dropped, so only this upload's lines are searched.
        QMutexLocker locker(&traceLock);
        traces.clear();
    }
    HandleFTPUpload worker;
    QSignalSpy completes(&worker, &HandleCurlUpload::complete);
    worker.upload({path}, target.user, target.password, target.host, target.path, target.port,
                  QString(), false);
    QVERIFY(completes.count() > 0 || completes.wait(20000));
    // Waits for the thread to end, so its last traces are in the list before it is read.
    QVERIFY(worker.wait(10000));
    QMutexLocker locker(&traceLock);
    const QString all = traces.join(QLatin1Char('\n'));
    // The trace must show the PASS command masked, which proves the protocol trace is on, while
    // the password itself appears nowhere.
    QVERIFY2(all.contains(QLatin1String("PASS ***")), "no protocol trace");
    QVERIFY(!all.contains(target.password));
    // Nothing is sent after the file: no rename left half-done.
    QVERIFY(!all.contains(QLatin1String("RNFR")));
}

void TestCurlUpload::portBelowOneMeansDefault_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("port");
    QTest::newRow("ftp") << "ftp" << 21;
    QTest::newRow("sftp") << "sftp" << 22;
}

void TestCurlUpload::portBelowOneMeansDefault()
{
    QFETCH(QString, kind);
    QFETCH(int, port);
    Account target = account(kind, QStringLiteral("port"));
    // Port 0 goes into the settings, and libcurl's "Trying" line then shows 21 for FTP or 22 for
    // SFTP.
    target.port = 0;
    useSettings(kind, target, QString());
    const QString path = writeFile(QStringLiteral("port/file.txt"), "default port");
    {
        QMutexLocker locker(&traceLock);
        traces.clear();
    }
    QSignalSpy done(m_model, &UploadModel::uploadComplete);
    m_exchange->uploadData(path);
    const QString attempt = QStringLiteral("Trying 127.0.0.1:%1...").arg(port);
    // The lambda reads traces under the lock each time the macro polls it.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker locker(&traceLock);
            return traces.join(QLatin1Char('\n')).contains(attempt);
        }(),
        20000);
    // Whatever answers there (most likely nothing), the order ends.
    m_exchange->cancelUpload();
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCurlUpload)
#include "tst_curlupload.moc"
