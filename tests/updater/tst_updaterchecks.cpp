// The updater's checks, each against the fault it mends: versions compared component by
// component, archives that would write outside their folder, signatures that do not come
// from the built-in key, packages changed while they waited, and which installs may be
// replaced at all.

#include "updatepackage.h"

#include "updater/extract.h"
#include "updater/installlocation.h"
#include "updater/packageinstaller.h"
#include "updater/signatureverifier.h"
#include "updater/updatehandover.h"
#include "updater/versionnumber.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// Every file below folder as full paths, hidden and system ones included. An empty list shows
// nothing was written there.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}
} // namespace

class TestUpdaterChecks : public QObject
{
    Q_OBJECT

private slots:
    void versionComparison_data();
    void versionComparison();
    void extractKeepsTheTree();
    void extractRefusesEscapingEntries_data();
    void extractRefusesEscapingEntries();
    void extractRefusesLinks();
    void signature_data();
    void signature();
    void installLocation_data();
    void installLocation();
    void handOverChecksTheSignatureAgain();
    void handOverLeavesOtherInstallsAlone();
    void installerRefusesOlderPackage();

private:
    // One temporary folder serves all slots, and each test uses its own names within it.
    QTemporaryDir m_dir;
};

void TestUpdaterChecks::versionComparison_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");

    // Each row gives a candidate, a current version and whether the candidate must count as newer.
    // False covers equal, older and unreadable input on either side.
    QTest::newRow("3.1.0 after 3.0.10") << "3.1.0"
                                        << "3.0.10" << true;
    // With the dots removed, 3010 > 310 made this one "newer".
    QTest::newRow("3.0.10 before 3.1.0") << "3.0.10"
                                         << "3.1.0" << false;
    QTest::newRow("3.0.10 after 3.0.9") << "3.0.10"
                                        << "3.0.9" << true;
    QTest::newRow("next patch") << "3.0.45"
                                << "3.0.44" << true;
    QTest::newRow("same") << "3.0.44"
                          << "3.0.44" << false;
    QTest::newRow("older") << "3.0.4"
                           << "3.0.44" << false;
    QTest::newRow("missing part is 0") << "3.1"
                                       << "3.1.0" << false;
    QTest::newRow("extra part") << "3.1.0.1"
                                << "3.1" << true;
    QTest::newRow("major") << "10.0"
                           << "9.9.9" << true;
    // Whitespace around the text, such as a trailing newline read from a file, is ignored.
    QTest::newRow("spaces around") << " 3.0.45\n"
                                   << "3.0.44" << true;
    // From here on the rows are malformed, and each must give false rather than a partial reading.
    QTest::newRow("empty") << ""
                           << "3.0.44" << false;
    QTest::newRow("letters") << "3.0.x"
                             << "3.0.44" << false;
    QTest::newRow("suffix") << "3.0.45beta"
                            << "3.0.44" << false;
    QTest::newRow("empty part") << "3..45"
                                << "3.0.44" << false;
    QTest::newRow("sign") << "+4.0"
                          << "3.0.44" << false;
    // 99999999999 exceeds a 32-bit int; this row must still give false.
    QTest::newRow("too large a part") << "3.0.99999999999"
                                      << "3.0.44" << false;
    QTest::newRow("current unreadable") << "3.0.45"
                                        << "dev" << false;
}

void TestUpdaterChecks::versionComparison()
{
    QFETCH(QString, candidate);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(VersionNumber::isNewer(candidate, current), newer);
}

void TestUpdaterChecks::extractKeepsTheTree()
{
    const QString zip = m_dir.filePath(QStringLiteral("good.zip"));
    QVERIFY(
        UpdatePackage::writeFile(zip, UpdatePackage::zip(UpdatePackage::program(
                                          QStringLiteral("3.0.45"), QStringLiteral("/nowhere")))));
    const QString target = m_dir.filePath(QStringLiteral("good"));
    QVERIFY(extract(zip, target));
    // VERSION at the target's top level shows that the tree keeps its layout.
    QCOMPARE(UpdatePackage::readFile(target + QStringLiteral("/VERSION")), QByteArray("3.0.45\n"));
    // Programs stay runnable; nothing else becomes so, and nothing is writable by others.
    const QFileInfo program(target + QStringLiteral("/bin/zelto"));
    QVERIFY(program.isExecutable());
    QVERIFY(!(program.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    QVERIFY(!QFileInfo(target + QStringLiteral("/share/zelto/notes.txt")).isExecutable());
}

void TestUpdaterChecks::extractRefusesEscapingEntries_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("parent") << "../escaped.txt";
    QTest::newRow("parent inside a path") << "bin/../../escaped.txt";
    // An absolute name pointing into the temporary folder itself, where escaped.txt is looked for
    // afterwards.
    QTest::newRow("absolute") << m_dir.filePath(QStringLiteral("escaped.txt"));
    // This name must be refused too, although on Linux a backslash is an ordinary character in a
    // name.
    QTest::newRow("backslashes") << "..\\escaped.txt";
    // A lone dot names the target folder itself, not a file in it.
    QTest::newRow("only a dot") << ".";
}

void TestUpdaterChecks::extractRefusesEscapingEntries()
{
    QFETCH(QString, name);
    // A harmless entry first: the archive is refused as a whole, before anything is written.
    const QByteArray bytes = UpdatePackage::zip(
        {{QStringLiteral("bin/first.txt"), "first"}, {name, "written where it should not be"}});
    QVERIFY(!bytes.isEmpty());
    const QString zip = m_dir.filePath(QStringLiteral("slip.zip"));
    QVERIFY(UpdatePackage::writeFile(zip, bytes));
    const QString target = m_dir.filePath(QStringLiteral("slip/target"));
    // Cleared for each row, so files from an earlier row cannot affect the result.
    QDir(m_dir.filePath(QStringLiteral("slip"))).removeRecursively();

    QVERIFY(!extract(zip, target));
    // The parent folder is checked, not just the target, so anything written beside the target
    // counts too.
    QCOMPARE(filesUnder(m_dir.filePath(QStringLiteral("slip"))), QStringList());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("escaped.txt"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("slip/escaped.txt"))));
}

void TestUpdaterChecks::extractRefusesLinks()
{
    // Made by zip itself, as a package with a link would be: the link, then a file "inside".
    const QString tree = m_dir.filePath(QStringLiteral("linktree"));
    QVERIFY(QDir().mkpath(tree));
    // The link points at the real home folder. Following it while extracting would write outside
    // the target.
    QVERIFY(QFile::link(QDir::homePath(), tree + QStringLiteral("/home")));
    const QString zip = m_dir.filePath(QStringLiteral("link.zip"));
    QProcess process;
    process.setWorkingDirectory(tree);
    // -y stores the link itself rather than what it points to.
    process.start(QStringLiteral("zip"),
                  {QStringLiteral("-q"), QStringLiteral("-y"), zip, QStringLiteral("home")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);

    const QString target = m_dir.filePath(QStringLiteral("linktarget"));
    QVERIFY(!extract(zip, target));
    QVERIFY(!QFileInfo(target + QStringLiteral("/home")).isSymLink());
    QCOMPARE(filesUnder(target), QStringList());
}

void TestUpdaterChecks::signature_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("valid");

    const QByteArray package = UpdatePackage::zip(
        UpdatePackage::program(QStringLiteral("3.0.45"), QStringLiteral("/nowhere")));
    const QByteArray signature = UpdatePackage::sign(package);
    QByteArray tampered = package;
    // Flipping the lowest bit of the middle byte changes the package while the signature stays
    // that of the original.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x01);
    QTest::newRow("signed with the built-in key") << package << signature << true;
    QTest::newRow("one bit changed") << tampered << signature << false;
    QTest::newRow("another key") << package << UpdatePackage::sign(package, "other") << false;
    // These rows keep the right bytes but change the length by truncating to 63 or appending one;
    // both must fail.
    QTest::newRow("cut short") << package << signature.left(63) << false;
    QTest::newRow("one byte more") << package << signature + 'x' << false;
    QTest::newRow("none") << package << QByteArray() << false;
}

void TestUpdaterChecks::signature()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signature);
    QFETCH(bool, valid);
    // Each row checks both verify on bytes and verifyFile on files written to disk, which must
    // give the same answer.
    QCOMPARE(SignatureVerifier().verify(data, signature), valid);
    const QString file = m_dir.filePath(QStringLiteral("signed.zip"));
    QVERIFY(UpdatePackage::writeFile(file, data));
    // For the "none" row this writes an empty .sig file.
    QVERIFY(UpdatePackage::writeFile(file + QStringLiteral(".sig"), signature));
    QCOMPARE(SignatureVerifier().verifyFile(file, file + QStringLiteral(".sig")), valid);
}

void TestUpdaterChecks::installLocation_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");

    const QString home = QDir::homePath();
    // The expected prefix is two levels above the program folder, the folder that holds libexec.
    QTest::newRow("~/.local") << home + "/.local/libexec/zelto" << false
                              << int(InstallLocation::UserLocal) << home + "/.local";
    QTest::newRow("read-only under home")
        << home + "/ro/libexec/zelto" << true << int(InstallLocation::System) << home + "/ro";
    // The temporary folder stands for /usr: outside the home folder.
    QTest::newRow("outside home") << m_dir.filePath("usr/libexec/zelto") << false
                                  << int(InstallLocation::System) << m_dir.filePath("usr");
    // A folder not laid out as libexec/zelto under a prefix is expected to count as not installed,
    // with no prefix.
    QTest::newRow("build folder") << home + "/build/src" << false
                                  << int(InstallLocation::NotInstalled) << QString();
}

void TestUpdaterChecks::installLocation()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, readOnly);
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QVERIFY(QDir().mkpath(programFolder));
    // bin is the prefix's bin folder; for example, ~/.local/libexec/zelto/../../bin is
    // ~/.local/bin. The read-only row shows that its writability takes part in the classification.
    const QString bin = QFileInfo(programFolder + "/../../bin").absoluteFilePath();
    QVERIFY(QDir().mkpath(bin));
    if (readOnly)
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const InstallLocation location =
        InstallLocation::forProgramFolder(programFolder, QDir::homePath());
    // Write permission is restored right after classifying, before a skip or a failed comparison
    // can return early, so the temporary folder can still be removed.
    QFile::setPermissions(bin,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root writes anywhere: a read-only folder is no test then.
    if (readOnly && ::geteuid() == 0)
        QSKIP("root can write into read-only folders");
    QCOMPARE(int(location.kind()), kind);
    // The expected prefix is canonicalised, so a home folder reached through a symlink still
    // matches.
    QCOMPARE(location.prefix(),
             prefix.isEmpty() ? QString() : QFileInfo(prefix).canonicalFilePath());
}

void TestUpdaterChecks::handOverChecksTheSignatureAgain()
{
    // A package that passed its checks at download and was changed while it waited.
    const QString prefix = QDir::homePath() + QStringLiteral("/.local");
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/libexec/zelto")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
    const QString folder = m_dir.filePath(QStringLiteral("update"));
    QVERIFY(QDir().mkpath(folder));
    // The file "ran" would appear if any program of this package were started.
    const QByteArray package = UpdatePackage::zip(
        UpdatePackage::program(QStringLiteral("3.0.45"), m_dir.filePath(QStringLiteral("ran"))));
    QVERIFY(UpdatePackage::writeFile(folder + QStringLiteral("/update.zip.sig"),
                                     UpdatePackage::sign(package)));
    // The .sig matches the original bytes, but update.zip has four more bytes appended.
    QVERIFY(UpdatePackage::writeFile(folder + QStringLiteral("/update.zip"), package + "more"));

    const InstallLocation location = InstallLocation::forProgramFolder(
        prefix + QStringLiteral("/libexec/zelto"), QDir::homePath());
    // The install must be user-local, so that the signature is the only reason left to refuse.
    QVERIFY(location.isUserLocal());
    UpdateHandOver handOver(folder, location, QStringLiteral("3.0.44"));
    QVERIFY(handOver.isPending());
    // start must return false, remove the update folder and end the pending state, and no program
    // of the package may run.
    QVERIFY(!handOver.start(QStringLiteral(ZELTO_UPDATER_BINARY), 0));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!handOver.isPending());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("ran"))));
}

void TestUpdaterChecks::handOverLeavesOtherInstallsAlone()
{
    // This package is correctly signed, so only the kind of install can stop the hand-over.
    const QString folder = m_dir.filePath(QStringLiteral("update-system"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray package = UpdatePackage::zip(
        UpdatePackage::program(QStringLiteral("3.0.45"), m_dir.filePath(QStringLiteral("ran"))));
    QVERIFY(UpdatePackage::writeFile(folder + QStringLiteral("/update.zip"), package));
    QVERIFY(UpdatePackage::writeFile(folder + QStringLiteral("/update.zip.sig"),
                                     UpdatePackage::sign(package)));
    const QString system = m_dir.filePath(QStringLiteral("usr"));
    QVERIFY(QDir().mkpath(system + QStringLiteral("/libexec/zelto")));
    QVERIFY(QDir().mkpath(system + QStringLiteral("/bin")));
    const InstallLocation location = InstallLocation::forProgramFolder(
        system + QStringLiteral("/libexec/zelto"), QDir::homePath());
    QCOMPARE(location.kind(), InstallLocation::System);

    UpdateHandOver handOver(folder, location, QStringLiteral("3.0.44"));
    QVERIFY(!handOver.start(QStringLiteral(ZELTO_UPDATER_BINARY), 0));
    QVERIFY(!QFileInfo::exists(folder));
    // The two folders made above stay empty.
    QCOMPARE(filesUnder(system), QStringList());
}

void TestUpdaterChecks::installerRefusesOlderPackage()
{
    // Signed and well formed, but older than what is installed: the files stay as they are.
    const QString folder = m_dir.filePath(QStringLiteral("update-old"));
    const QString prefix = m_dir.filePath(QStringLiteral("prefix-old"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
    QVERIFY(UpdatePackage::writeFile(prefix + QStringLiteral("/bin/zelto"), "installed"));
    const QByteArray package = UpdatePackage::zip(
        UpdatePackage::program(QStringLiteral("3.0.40"), m_dir.filePath(QStringLiteral("ran"))));
    QVERIFY(UpdatePackage::writeFile(folder + QStringLiteral("/update.zip"), package));
    QVERIFY(UpdatePackage::writeFile(folder + QStringLiteral("/update.zip.sig"),
                                     UpdatePackage::sign(package)));

    // The installer gets the package path, the prefix and the installed version 3.0.44 to compare
    // against.
    PackageInstaller installer(folder + QStringLiteral("/update.zip"), prefix,
                               QStringLiteral("3.0.44"));
    // 3.0.40 is not newer than 3.0.44, so install returns NotNewer and still reports the version
    // it read from the package.
    QCOMPARE(installer.install(), PackageInstaller::NotNewer);
    QCOMPARE(installer.packageVersion(), QStringLiteral("3.0.40"));
    QCOMPARE(UpdatePackage::readFile(prefix + QStringLiteral("/bin/zelto")),
             QByteArray("installed"));
    // The prefix holds only the original file: nothing of the package was unpacked.
    QCOMPARE(filesUnder(prefix), QStringList{prefix + QStringLiteral("/bin/zelto")});
}

QTEST_GUILESS_MAIN(TestUpdaterChecks)
#include "tst_updaterchecks.moc"
