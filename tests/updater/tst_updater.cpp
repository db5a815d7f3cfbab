// The updater against zelto-server on loopback, as the program runs it (UpdateSession): a
// package published with scripts/release-update is found, downloaded, checked and, at the
// next start, installed by zelto-updater into a user-local install, which then starts again;
// packages that fail a check leave nothing behind and run nothing; a package manager's
// install only hears of the new version; the second check comes three hours after the first.

#include "serverprocess.h"
#include "updatepackage.h"

#include "account/serviceendpoints.h"
#include "app/updatesession.h"
#include "common/tlstrust.h"
#include "updater/updateclock.h"
#include "updater/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registers the list type so addColumn and QFETCH can carry package entries in
// refusedPackages_data rows.
Q_DECLARE_METATYPE(QList<UpdatePackage::Entry>)

namespace {

// Runs what is due when the test moves time forward.
class ManualClock : public UpdateClock
{
public:
    struct Pending
    {
        qint64 due;
        std::function<void()> callback;
    };

    // Nothing runs here: the callback is stored with due = now + ms, and the context object is
    // ignored, so only advance ever calls it.
    void singleShot(qint64 ms, QObject *, std::function<void()> callback) override
    {
        pending->push_back({now + ms, std::move(callback)});
    }
    // Takes out every entry that has fallen due before calling any of them, so a callback that
    // schedules new work adds to pending without disturbing the loop. For example, with now 0 and
    // one entry due at 10800000, advance(10799999) runs nothing and a following advance(1) runs
    // it.
    void advance(qint64 ms)
    {
        now += ms;
        std::vector<Pending> due;
        for (auto it = pending->begin(); it != pending->end();) {
            if (it->due <= now) {
                due.push_back(*it);
                it = pending->erase(it);
            } else {
                ++it;
            }
        }
        for (const Pending &p : due)
            p.callback();
    }

    // Milliseconds since the clock was made; only advance changes it.
    qint64 now = 0;
    // Shared with the test, which keeps looking after the updater owns the clock.
    std::shared_ptr<std::vector<Pending>> pending = std::make_shared<std::vector<Pending>>();
};

// The old launcher: when run, it writes "3.0.44" and its arguments into the marker file. Tests
// compare the installed bin/zelto with this text to show it was left unchanged.
QByteArray oldProgram(const QString &marker)
{
    return "#!/bin/sh\necho \"3.0.44 $*\" > '" + marker.toUtf8() + "'\n";
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void goodPackageIsInstalledAtTheNextStart();
    void refusedPackages_data();
    void refusedPackages();
    void packageManagerInstallIsOnlyNotified();
    void secondCheckThreeHoursLater();

private:
    // A user-local install in ~/.local of version 3.0.44, with the real zelto-updater.
    QString makeUserLocalInstall();
    // Writes the zip, its .sig and update.ini into the server's data folder. An empty signature
    // means the correct signature of the packed entries. Non-empty servedBytes replace the zip on
    // disk while the signature stays the one for the entries.
    bool publish(const QString &version, const QList<UpdatePackage::Entry> &entries, bool critical,
                 const QByteArray &signature = QByteArray(),
                 const QByteArray &servedBytes = QByteArray());
    // The file the launcher scripts write when started; if it is absent, nothing was run.
    QString marker() const { return m_dir.filePath(QStringLiteral("started")); }
    QString updateFolder() const { return m_dir.filePath(QStringLiteral("data/update")); }

    ServerProcess m_server;
    QTemporaryDir m_dir;
    ServiceEndpoints m_endpoints;
};

void TestUpdater::initTestCase()
{
    // Every comparison in these tests is against this running version.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0.44"));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    TlsTrust::setCaFile(m_server.caFile());
    m_endpoints.setServerUrl(m_server.baseUrl());
}

void TestUpdater::init()
{
    // Each test starts with no waiting package, no user-local install and no marker, so leftovers
    // from an earlier test cannot make a later check pass.
    QDir(updateFolder()).removeRecursively();
    QDir(QDir::homePath() + QStringLiteral("/.local")).removeRecursively();
    QFile::remove(marker());
}

QString TestUpdater::makeUserLocalInstall()
{
    const QString prefix = QDir::homePath() + QStringLiteral("/.local");
    const QString programs = prefix + QStringLiteral("/libexec/zelto");
    if (!QDir().mkpath(programs) || !QDir().mkpath(prefix + QStringLiteral("/bin")))
        return QString();
    const QString zelto = prefix + QStringLiteral("/bin/zelto");
    UpdatePackage::writeFile(zelto, oldProgram(marker()));
    UpdatePackage::writeFile(programs + QStringLiteral("/zelto-app"), "old program\n");
    QFile::setPermissions(zelto,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::copy(QStringLiteral(ZELTO_UPDATER_BINARY), programs + QStringLiteral("/zelto-updater"));
    return programs;
}

bool TestUpdater::publish(const QString &version, const QList<UpdatePackage::Entry> &entries,
                          bool critical, const QByteArray &signature, const QByteArray &servedBytes)
{
    const QByteArray package = UpdatePackage::zip(entries);
    const QString name = QStringLiteral("zelto-%1-linux.zip").arg(version);
    // For example, 3.0.45 gives zelto-3.0.45-linux.zip, the name that update.ini's package key
    // holds and that tests search for in the server log.
    const QString path = m_server.dataDir() + QLatin1Char('/') + name;
    return UpdatePackage::writeFile(path, servedBytes.isEmpty() ? package : servedBytes) &&
           UpdatePackage::writeFile(path + QStringLiteral(".sig"),
                                    signature.isEmpty() ? UpdatePackage::sign(package)
                                                        : signature) &&
           UpdatePackage::writeFile(
               m_server.dataDir() + QStringLiteral("/update.ini"),
               QStringLiteral("[linux]\nversion = %1\npackage = %2\ncritical = %3\n")
                   .arg(version, name, critical ? QStringLiteral("true") : QStringLiteral("false"))
                   .toUtf8());
}

void TestUpdater::goodPackageIsInstalledAtTheNextStart()
{
    const QString programs = makeUserLocalInstall();
    QVERIFY(!programs.isEmpty());
    const QString prefix = QDir::homePath() + QStringLiteral("/.local");

    // Published the way a release is: the script packs a tree, signs it, writes update.ini.
    const QString tree = m_dir.filePath(QStringLiteral("tree"));
    QDir(tree).removeRecursively();
    for (const UpdatePackage::Entry &entry :
         UpdatePackage::program(QStringLiteral("3.0.45"), marker())) {
        // VERSION is kept out of the tree that the script packs; the test later checks that no
        // VERSION file lands in the prefix.
        if (entry.name == QLatin1String("VERSION"))
            continue;
        const QString path = tree + QLatin1Char('/') + entry.name;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(UpdatePackage::writeFile(path, entry.data));
        if (entry.executable)
            QVERIFY(
                QFile::setPermissions(path, QFileInfo(path).permissions() | QFileDevice::ExeOwner));
    }
    QProcess release;
    release.start(QStringLiteral(ZELTO_RELEASE_SCRIPT),
                  {QStringLiteral("--key"), UpdatePackage::keyPath(QStringLiteral("test")),
                   QStringLiteral("--version"), QStringLiteral("3.0.45"), QStringLiteral("--data"),
                   m_server.dataDir(), QStringLiteral("--tree"), tree});
    // If the script exits non-zero, its standard error becomes the failure message.
    QVERIFY(release.waitForFinished(30000));
    QVERIFY2(release.exitCode() == 0, release.readAllStandardError().constData());

    UpdateSession session(&m_endpoints, programs, updateFolder());
    QSignalSpy ready(session.updater(), &Updater::updateReady);
    QSignalSpy refused(session.updater(), &Updater::updateRefused);
    session.start();
    QVERIFY(ready.wait(20000));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(ready.first().at(0).toString(), QStringLiteral("3.0.45"));
    QCOMPARE(ready.first().at(1).toBool(), false);
    // Waiting in the private folder; nothing installed or started yet.
    QVERIFY(QFileInfo(updateFolder() + QStringLiteral("/update.zip")).isFile());
    // The mask 0x0077 keeps every group and other permission bit, so an empty result means only
    // the owner can reach the update folder.
    QCOMPARE(QFileInfo(updateFolder()).permissions() & 0x0077, QFileDevice::Permissions());
    QVERIFY(!QFileInfo::exists(marker()));
    QCOMPARE(UpdatePackage::readFile(prefix + QStringLiteral("/bin/zelto")), oldProgram(marker()));

    // The next start hands over to zelto-updater, which replaces the files and starts the
    // new program once the process it waits for has ended.
    QProcess old;
    // A short-lived process plays the running program, and its id goes to handOver.
    old.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    QVERIFY(old.waitForStarted());
    UpdateSession next(&m_endpoints, programs, updateFolder());
    QVERIFY(next.handOver(old.processId()));
    QVERIFY(old.waitForFinished());
    // Only the new launcher writes "3.0.45" into the marker, here with the -updcomp argument it
    // was started with.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker()), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(UpdatePackage::readFile(marker()), QByteArray("3.0.45 -updcomp\n"),
                              5000);
    QCOMPARE(UpdatePackage::readFile(programs + QStringLiteral("/zelto-app")),
             QByteArray("new program\n"));
    QCOMPARE(UpdatePackage::readFile(prefix + QStringLiteral("/share/zelto/notes.txt")),
             QByteArray("version 3.0.45\n"));
    QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/VERSION")));
    // The package is spent.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(updateFolder()), 5000);
}

void TestUpdater::refusedPackages_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<UpdatePackage::Entry>>("entries");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QString>("signedWith");
    QTest::addColumn<bool>("tamper");

    // Every row starts from a well-formed program; the rows differ in signature, entries, version
    // or served bytes.
    const QList<UpdatePackage::Entry> good = UpdatePackage::program("3.0.45", marker());
    // The server's digest is taken from the changed file, so only the signature can tell.
    QTest::newRow("tampered") << "3.0.45" << good << false << "test" << true;
    QTest::newRow("wrong key") << "3.0.45" << good << false << "other" << false;
    QList<UpdatePackage::Entry> slip = good;
    // The test afterwards looks for "escaped" in the temporary folder and in its data folder, the
    // places two parent steps could reach from the update folder or a folder inside it.
    slip.insert(1, {QStringLiteral("../../escaped"), "#!/bin/sh\n", true});
    QTest::newRow("zip slip") << "3.0.45" << slip << false << "test" << false;
    // Signed and well made, but older than the running 3.0.44: "critical" does not force it.
    QTest::newRow("older critical")
        << "3.0.40" << UpdatePackage::program("3.0.40", marker()) << true << "test" << false;
}

void TestUpdater::refusedPackages()
{
    QFETCH(QString, version);
    QFETCH(QList<UpdatePackage::Entry>, entries);
    QFETCH(bool, critical);
    QFETCH(QString, signedWith);
    QFETCH(bool, tamper);

    const QString programs = makeUserLocalInstall();
    const QString prefix = QDir::homePath() + QStringLiteral("/.local");
    const QByteArray package = UpdatePackage::zip(entries);
    QByteArray served;
    if (tamper) {
        // Another program in place of the signed one.
        QList<UpdatePackage::Entry> changed = entries;
        // If this script ever ran, the marker would exist and the check below would fail.
        changed[1].data = "#!/bin/sh\necho tampered > '" + marker().toUtf8() + "'\n";
        served = UpdatePackage::zip(changed);
    }
    // The signature always covers the untampered zip, made with the key named in the row.
    QVERIFY(publish(version, entries, critical, UpdatePackage::sign(package, signedWith), served));

    UpdateSession session(&m_endpoints, programs, updateFolder());
    QSignalSpy ready(session.updater(), &Updater::updateReady);
    QSignalSpy refused(session.updater(), &Updater::updateRefused);
    session.start();
    QVERIFY(refused.wait(20000));
    QCOMPARE(ready.count(), 0);

    // Nothing stays to be unpacked or run at the next start, and nothing was written.
    QVERIFY(!QFileInfo::exists(updateFolder()));
    UpdateSession next(&m_endpoints, programs, updateFolder());
    // False here means no package was left waiting to be installed.
    QVERIFY(!next.handOver(0));
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(marker()));
    QCOMPARE(UpdatePackage::readFile(prefix + QStringLiteral("/bin/zelto")), oldProgram(marker()));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("escaped"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("data/escaped"))));
    // For the older row, the refusal must come from update.ini alone, before any download.
    if (critical) {
        // Not even downloaded.
        QVERIFY(!m_server.log().contains("zelto-3.0.40-linux.zip"));
    }
}

void TestUpdater::packageManagerInstallIsOnlyNotified()
{
    // Installed outside the home folder, as /usr is.
    const QString programs = m_dir.filePath(QStringLiteral("usr/libexec/zelto"));
    QVERIFY(QDir().mkpath(programs));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("usr/bin"))));
    QVERIFY(publish(QStringLiteral("3.0.46"), UpdatePackage::program("3.0.46", marker()), false));

    UpdateSession session(&m_endpoints, programs, updateFolder());
    QSignalSpy message(&session, &UpdateSession::trayMessage);
    session.start();
    QVERIFY(message.wait(20000));
    // Argument 1 of trayMessage is the text. It must name the version and the package's address on
    // the server.
    const QString text = message.first().at(1).toString();
    QVERIFY2(text.contains(QStringLiteral("3.0.46")), qPrintable(text));
    QVERIFY2(text.contains(m_server.baseUrl().toString() +
                           QStringLiteral("/update/zelto-3.0.46-linux.zip")),
             qPrintable(text));
    // The pause gives any download that had begun time to reach the folder or the server log
    // before they are checked.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(updateFolder()));
    QVERIFY(!m_server.log().contains("zelto-3.0.46-linux.zip"));
    QVERIFY(!session.handOver(0));
}

void TestUpdater::secondCheckThreeHoursLater()
{
    QVERIFY(publish(QStringLiteral("3.0.30"), UpdatePackage::program("3.0.30", marker()), false));
    UpdateSession session(&m_endpoints, makeUserLocalInstall(), updateFolder());
    auto clock = std::make_unique<ManualClock>();
    ManualClock *manual = clock.get();
    // The shared list is copied before the clock moves into the updater, so the test can still
    // read it; manual points into the object the updater now owns.
    const auto pending = manual->pending;
    session.updater()->setClock(std::move(clock));
    QSignalSpy replies(session.updater(), &Updater::versionReplyReady);

    session.start();
    QVERIFY(replies.wait(20000));
    // After the first reply exactly one callback is queued, due at 10800000 ms: three hours after
    // clock time 0.
    QCOMPARE(pending->size(), size_t(1));
    QCOMPARE(pending->front().due, qint64(10800000));

    // This is one millisecond short of due, so no second reply may arrive.
    manual->advance(10800000 - 1);
    QVERIFY(!replies.wait(300));
    QCOMPARE(replies.count(), 1);
    // The last millisecond makes the entry due. The second check runs, and afterwards nothing is
    // queued.
    manual->advance(1);
    QVERIFY(replies.wait(20000));
    QCOMPARE(replies.count(), 2);
    QVERIFY(pending->empty());
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
