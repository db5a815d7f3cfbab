/*
 * Runs the application as separate processes through ZeltoProcess, each one sharing a single
 * temporary folder for its home and runtime folders. A second launch must hand its arguments over
 * a local socket to the first one and exit, rather than start its own event loop. Most tests start
 * m_first, wait until its trace reaches the main event loop, then call launchSecond and look in
 * the first instance's trace for the Core slot call the arguments should produce. Other tests
 * write raw bytes to the socket, leave a stale file or a foreign listener at the socket path, or
 * make the socket folder unsafe, and expect the instance to drop, take over or refuse.
 * withoutRuntimeFolder sets m_tmpdir, and configure then applies it to every process started after
 * it.
 */
#include "support/zeltoprocess.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A listener as another user (nobody) would run it: prints the size of each message it gets.
const char kForeignListener[] = R"(
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(8)
print("ready", flush=True)
while True:
    c, _ = s.accept()
    n = 0
    while True:
        d = c.recv(65536)
        if not d:
            break
        n += len(d)
    c.close()
    print("received", n, flush=True)
)";

// Creates any missing parent folders, then opens the file for writing, which makes it empty or
// truncates it.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// lstat does not follow links, so a symlink counts as no folder. A missing path or a non-folder
// gives mode_t(-1); otherwise the result is the permission bits including setuid, setgid and
// sticky, and the owner's uid goes through the optional pointer.
mode_t folderMode(const QString &path, uid_t *owner = nullptr)
{
    struct stat info
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return mode_t(-1);
    if (owner)
        *owner = info.st_uid;
    return info.st_mode & 07777;
}

} // namespace

// Two launches that share one HOME and runtime folder, as on a desktop.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondLaunchHandsOver_data();
    void secondLaunchHandsOver();
    void relativePathsMeanTheCallersFolder();
    void staleSocketIsTakenOver();
    void malformedMessagesAreDropped();
    void privateFolderWithoutRuntimeFolder();
    void unsafeSocketFolderIsRefused_data();
    void unsafeSocketFolderIsRefused();
    void nothingGoesToAnotherUsersListener();
    void badNamesAreReportedTheRestHandedOver_data();
    void badNamesAreReportedTheRestHandedOver();

private:
    void startFirst();
    // startFirst(), then the files made in its home and "%H" in the texts replaced by it.
    QString startFirstWith(const QStringList &files, QStringList *arguments, QString *expected);
    // "%X" in `arguments` stands for a name that is not valid UTF-8; `trace` gets what the
    // launch printed on standard error.
    int launchSecond(const QStringList &arguments, QString *trace = nullptr);
    // Later starts run without XDG_RUNTIME_DIR, with TMPDIR a shared folder of the test's.
    QString withoutRuntimeFolder();
    void configure(ZeltoProcess *process) const;

    // Both are recreated in init and deleted in cleanup, so each test gets an empty folder and a
    // new first process.
    QTemporaryDir *m_dir = nullptr;
    ZeltoProcess *m_first = nullptr;
    // Empty means every process keeps the environment's XDG_RUNTIME_DIR.
    QString m_tmpdir;
};

void TestSingleInstance::init()
{
    m_dir = new QTemporaryDir;
    m_first = new ZeltoProcess(m_dir->path());
    // Clears a folder set by an earlier test's withoutRuntimeFolder, so it does not carry over
    // into this test.
    m_tmpdir.clear();
}

void TestSingleInstance::cleanup()
{
    // The process is deleted before the folder it runs in.
    delete m_first;
    delete m_dir;
}

void TestSingleInstance::configure(ZeltoProcess *process) const
{
    if (m_tmpdir.isEmpty())
        return;
    process->unsetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"));
    process->setEnvironment(QStringLiteral("TMPDIR"), m_tmpdir);
}

QString TestSingleInstance::withoutRuntimeFolder()
{
    // 01777 makes the folder world-writable with the sticky bit, like a shared temporary folder.
    m_tmpdir = m_dir->path() + QStringLiteral("/tmp");
    QDir().mkpath(m_tmpdir);
    chmod(QFile::encodeName(m_tmpdir).constData(), 01777);
    // Only m_first is configured here; launchSecond configures each second process itself.
    configure(m_first);
    // The private folder expected for this user: for uid 1000 this gives m_tmpdir + "/zelto-1000".
    return m_tmpdir + QStringLiteral("/zelto-%1").arg(getuid());
}

void TestSingleInstance::startFirst()
{
    m_first->start({});
    // This trace line marks an instance that has started on its own.
    QVERIFY(m_first->waitForTrace(QStringLiteral("About to start main event loop")));
}

int TestSingleInstance::launchSecond(const QStringList &arguments, QString *trace)
{
    // Same folder as m_first, so both launches share one home and one runtime folder.
    ZeltoProcess second(m_dir->path());
    configure(&second);
    // Any "%X" argument needs startWithRawNames to pass a name that is not valid UTF-8.
    if (arguments.contains(QStringLiteral("%X")))
        second.startWithRawNames(arguments);
    else
        second.start(arguments);
    // -1 when the second launch does not exit.
    if (!second.waitForExit())
        return -1;
    if (trace)
        *trace = second.trace();
    // The second launch never becomes an instance of its own.
    if (second.trace().contains(QStringLiteral("About to start main event loop")))
        return -2;
    return second.exitCode();
}

void TestSingleInstance::secondLaunchHandsOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files"); // made in the home folder first
    QTest::addColumn<QString>("expected");

    QTest::newRow("file") << QStringList{"%H/shot.png"} << QStringList{"shot.png"}
                          << "void Core::uploadData(QStringList) (\"%H/shot.png\")";
    // A name may start with U+FEFF, which the JSON reader would drop as a byte-order mark.
    const QString markedName = QChar(0xfeff) + QStringLiteral("shot.png");
    QTest::newRow("name starting with a byte-order mark")
        << QStringList{markedName} << QStringList{markedName}
        << "void Core::uploadData(QStringList) (\"%H/\\uFEFFshot.png\")";
    QTest::newRow("files in a zip")
        << QStringList{"%H/a.txt", "-z", "%H/b.txt"} << QStringList{"a.txt", "b.txt"}
        << "void Core::uploadDataZip(QStringList) (\"%H/a.txt\", \"%H/b.txt\")";
    QTest::newRow("voice file") << QStringList{"%H/v.zia", "-o"} << QStringList{"v.zia"}
                                << "void Core::openAudioImage(QString) \"%H/v.zia\"";
    QTest::newRow("fragment capture")
        << QStringList{"-screen"} << QStringList{} << "void Core::fragmentScreen()";
    QTest::newRow("full-screen capture")
        << QStringList{"-full-screen"} << QStringList{} << "void Core::fullScreen()";
    QTest::newRow("quick capture")
        << QStringList{"-quick-screen"} << QStringList{} << "void Core::quickScreen()";
    QTest::newRow("no arguments") << QStringList{} << QStringList{} << "void Core::runningAgain()";
    // Any byte of a name stays in it: no name splits in two or becomes a switch.
    QTest::newRow("semicolons stay in a name")
        << QStringList{"%H/holiday;zc.py"} << QStringList{"holiday;zc.py"}
        << "void Core::uploadData(QStringList) (\"%H/holiday;zc.py\")";
    QTest::newRow("a switch inside a name is no switch")
        << QStringList{"%H/a;-full-screen;b.png"} << QStringList{"a;-full-screen;b.png"}
        << "void Core::uploadData(QStringList) (\"%H/a;-full-screen;b.png\")";
    QTest::newRow("line breaks and quotes stay in a name")
        << QStringList{"%H/two\nlines \"q\".png"} << QStringList{"two\nlines \"q\".png"}
        << "void Core::uploadData(QStringList) (\"%H/two\\nlines \\\"q\\\".png\")";
    // The value after -server is taken as its address, so only a.png reaches uploadData.
    QTest::newRow("-server's address is no file")
        << QStringList{"-server", "https://127.0.0.1:9", "%H/a.png"} << QStringList{"a.png"}
        << "void Core::uploadData(QStringList) (\"%H/a.png\")";
    QTest::newRow("after -- a switch-like name is a file")
        << QStringList{"--", "-full-screen"} << QStringList{"-full-screen"}
        << "void Core::uploadData(QStringList) (\"%H/-full-screen\")";
}

QString TestSingleInstance::startFirstWith(const QStringList &files, QStringList *arguments,
                                           QString *expected)
{
    // The files are made only after the first instance runs, because its home folder is read from
    // m_first.
    startFirst();
    const QString home = m_first->homeFolder();
    for (const QString &file : files)
        touch(home + QLatin1Char('/') + file);
    // "%H" is replaced in place in both the arguments and the expected trace line.
    for (QString &argument : *arguments)
        argument.replace(QLatin1String("%H"), home);
    expected->replace(QLatin1String("%H"), home);
    return home;
}

void TestSingleInstance::secondLaunchHandsOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    startFirstWith(files, &arguments, &expected);
    // Exit code 0 means the arguments were handed over without error.
    QCOMPARE(launchSecond(arguments), 0);
    QVERIFY2(m_first->waitForTrace(expected), qPrintable(m_first->trace()));
}

void TestSingleInstance::relativePathsMeanTheCallersFolder()
{
    startFirst();
    touch(m_first->homeFolder() + QStringLiteral("/pictures/shot one.png"));
    // ZeltoProcess starts in the home folder; the running instance may be anywhere.
    QCOMPARE(launchSecond({QStringLiteral("pictures/shot one.png")}), 0);
    const QString expected =
        QStringLiteral("void Core::uploadData(QStringList) (\"%1/pictures/shot one.png\")")
            .arg(m_first->homeFolder());
    QVERIFY2(m_first->waitForTrace(expected), qPrintable(m_first->trace()));
}

void TestSingleInstance::staleSocketIsTakenOver()
{
    // A crashed instance leaves its socket file behind.
    QFile stale(m_dir->path() + QStringLiteral("/runtime/ZeltoApp"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    startFirst();
    const QString file = m_first->homeFolder() + QStringLiteral("/x.png");
    touch(file);
    QCOMPARE(launchSecond({file}), 0);
    QVERIFY(m_first->waitForTrace(
        QStringLiteral("void Core::uploadData(QStringList) (\"%1\")").arg(file)));
}

void TestSingleInstance::malformedMessagesAreDropped()
{
    startFirst();
    const QString socketName = m_dir->path() + QStringLiteral("/runtime/ZeltoApp");
    // Six bad messages: a bare word, a semicolon list, JSON with a wrong "folder" type, JSON with
    // a non-string argument, a JSON array, and 64 NUL bytes.
    const QList<QByteArray> messages = {"running_again",
                                        "x;-full-screen;y",
                                        "{\"folder\":1,\"arguments\":[]}",
                                        "{\"folder\":\"/\",\"arguments\":[\"-screen\",7]}",
                                        "[\"-screen\"]",
                                        QByteArray(64, '\0')};
    for (const QByteArray &message : messages) {
        // A fresh connection for each message, so each one arrives on its own.
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(message);
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.disconnectFromServer();
    }
    // A good message after them is still served, and none of them did anything.
    const QString file = m_first->homeFolder() + QStringLiteral("/after.png");
    touch(file);
    QCOMPARE(launchSecond({file}), 0);
    QVERIFY(m_first->waitForTrace(
        QStringLiteral("void Core::uploadData(QStringList) (\"%1\")").arg(file)));
    const QString trace = m_first->trace();
    // Each bad message must be dropped exactly once: six drop lines for six messages.
    QCOMPARE(trace.count(QStringLiteral("malformed message dropped")), messages.size());
    QVERIFY(!trace.contains(QStringLiteral("void Core::fragmentScreen()")));
    QVERIFY(!trace.contains(QStringLiteral("void Core::fullScreen()")));
    QVERIFY(!trace.contains(QStringLiteral("void Core::runningAgain()")));
}

void TestSingleInstance::privateFolderWithoutRuntimeFolder()
{
    const QString folder = withoutRuntimeFolder();
    // Another user listens first where the socket used to be, in the shared folder.
    QLocalServer squatter;
    // The squatter listens on the older shared socket path, TMPDIR + "/ZeltoApp-" + uid.
    QVERIFY(squatter.listen(m_tmpdir + QStringLiteral("/ZeltoApp-%1").arg(getuid())));

    startFirst();
    // The socket must now be in the private folder, which is owner-only (0700) and belongs to this
    // user.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/ZeltoApp")));
    uid_t owner = 0;
    QCOMPARE(folderMode(folder, &owner), mode_t(0700));
    QCOMPARE(owner, getuid());

    const QString file = m_first->homeFolder() + QStringLiteral("/x.png");
    touch(file);
    QCOMPARE(launchSecond({file}), 0);
    QVERIFY2(m_first->waitForTrace(
                 QStringLiteral("void Core::uploadData(QStringList) (\"%1\")").arg(file)),
             qPrintable(m_first->trace()));
    QTest::qWait(100);
    // Nothing connected to the squatter, not even in the 100 ms after the hand-over.
    QVERIFY(!squatter.hasPendingConnections());
}

void TestSingleInstance::unsafeSocketFolderIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to everyone") << "open";
    QTest::newRow("a link to a folder elsewhere") << "link";
    QTest::newRow("another user's") << "foreign";
}

// Someone else made the folder first and listens in it: no launch hands anything to it, and
// Zelto starts on its own (with a warning) rather than trusting it.
void TestSingleInstance::unsafeSocketFolderIsRefused()
{
    QFETCH(QString, kind);
    const QString folder = withoutRuntimeFolder();
    // listenIn differs from folder only in the link case, where the squatter listens at the link's
    // target.
    QString listenIn = folder;
    if (kind == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(folder));
        // 0777 with no sticky bit: anyone may create or replace entries in it.
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    } else if (kind == QLatin1String("link")) {
        listenIn = m_dir->path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(listenIn));
        QVERIFY(chmod(QFile::encodeName(listenIn).constData(), 0700) == 0);
        // folder is a symlink to an owner-only folder elsewhere.
        QVERIFY(QFile::link(listenIn, folder));
    } else {
        // Changing a folder's owner to another uid needs root, so this row is skipped for other
        // users.
        if (geteuid() != 0)
            QSKIP("only root can make a folder that belongs to another user");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        // The folder now belongs to uid and gid 65534.
        QVERIFY(chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    QLocalServer squatter;
    QVERIFY(squatter.listen(listenIn + QStringLiteral("/ZeltoApp")));

    const QString file = m_first->homeFolder() + QStringLiteral("/x.png");
    touch(file);
    // m_first is started with the file itself; with the folder refused, it must go on to run on
    // its own.
    m_first->start({file});
    QVERIFY2(m_first->waitForTrace(QStringLiteral("is not a folder that only this user may enter")),
             qPrintable(m_first->trace()));
    QVERIFY(m_first->waitForTrace(QStringLiteral("About to start main event loop")));
    QTest::qWait(100);
    QVERIFY(!squatter.hasPendingConnections());
}

void TestSingleInstance::nothingGoesToAnotherUsersListener()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a listener as another user");
    // A runtime folder where another user's process listens first.
    QTemporaryDir runtime;
    // A runtime folder open to all lets the other user's listener create its socket in it.
    QVERIFY(chmod(QFile::encodeName(runtime.path()).constData(), 0777) == 0);
    const QString socketName = runtime.path() + QStringLiteral("/ZeltoApp");
    QProcess listener;
    // setpriv runs the python3 listener as uid and gid 65534 with no supplementary groups. The
    // script prints "ready" once it is listening.
    listener.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                    QStringLiteral("-c"), QString::fromLatin1(kForeignListener), socketName});
    QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine(), 10000);
    QCOMPARE(listener.readLine(), QByteArray("ready\n"));
    // Only m_first gets this runtime folder.
    m_first->setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    const QString file = m_first->homeFolder() + QStringLiteral("/x.png");
    touch(file);
    m_first->start({file});
    QVERIFY2(m_first->waitForTrace(QStringLiteral("About to start main event loop")),
             qPrintable(m_first->trace()));
    // The instance must warn that another user listens on the socket path instead of connecting to
    // it.
    QVERIFY(m_first->trace().contains(QStringLiteral("another user listens on")));
    // The launch took the arguments itself.
    QVERIFY(m_first->waitForTrace(
        QStringLiteral("void Core::uploadData(QStringList) (\"%1\")").arg(file)));
    listener.kill();
    listener.waitForFinished();
    const QByteArray heard = listener.readAllStandardOutput();
    // Passes if the listener accepted nothing, or if every accepted connection brought zero bytes.
    // Its output is printed on failure.
    QVERIFY2(!heard.contains("received") || heard.count("received 0") == heard.count("received"),
             heard.constData());
}

void TestSingleInstance::badNamesAreReportedTheRestHandedOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files"); // made in the home folder first
    QTest::addColumn<QString>("expected");  // in the running instance's trace
    QTest::addColumn<QStringList>("reported");

    // The expected report for the "%X" name, with its bad byte shown escaped.
    const QString notText = QStringLiteral("zelto: bad\\xff.png: not valid UTF-8, left out");
    QTest::newRow("a name not in UTF-8 is left out, the others go")
        << QStringList{"%H/a.png", "%X", "%H/b.png"} << QStringList{"a.png", "b.png"}
        << "void Core::uploadData(QStringList) (\"%H/a.png\", \"%H/b.png\")"
        << QStringList{notText};
    QTest::newRow("a capture with a stray argument not in UTF-8")
        << QStringList{"-screen", "%X"} << QStringList{} << "void Core::fragmentScreen()"
        << QStringList{notText};
    // No other argument may become the file to open.
    QTest::newRow("a voice file not in UTF-8 opens nothing")
        << QStringList{"%X", "-o", "%H/a.png"} << QStringList{"a.png"}
        << "void Core::runningAgain()" << QStringList{notText};
    // Names that are not there are reported; the running instance still gets them and says
    // what it could not read.
    const QString missing = QStringLiteral(": No such file or directory");
    // A missing name is still handed over; the running instance reports what it could not read.
    QTest::newRow("a missing name is reported, the others go")
        << QStringList{"%H/a.png", "%H/gone.png"} << QStringList{"a.png"}
        << "void Core::uploadData(QStringList) (\"%H/a.png\", \"%H/gone.png\")"
        << QStringList{"zelto: %H/gone.png" + missing};
    QTest::newRow("a missing name as typed")
        << QStringList{"gone.png"} << QStringList{}
        << "void Core::uploadData(QStringList) (\"%H/gone.png\")"
        << QStringList{"zelto: gone.png" + missing};
    QTest::newRow("a missing member of a zip")
        << QStringList{"%H/a.png", "-z", "%H/gone.png"} << QStringList{"a.png"}
        << "void Core::uploadDataZip(QStringList) (\"%H/a.png\", \"%H/gone.png\")"
        << QStringList{"zelto: %H/gone.png" + missing};
    QTest::newRow("a missing voice file") << QStringList{"%H/gone.zia", "-o"} << QStringList{}
                                          << "void Core::openAudioImage(QString) \"%H/gone.zia\""
                                          << QStringList{"zelto: %H/gone.zia" + missing};
    QTest::newRow("after -- a switch is a missing name")
        << QStringList{"--", "-z"} << QStringList{}
        << "void Core::uploadData(QStringList) (\"%H/-z\")" << QStringList{"zelto: -z" + missing};
    QTest::newRow("missing and not in UTF-8")
        << QStringList{"%X", "gone.png"} << QStringList{}
        << "void Core::uploadData(QStringList) (\"%H/gone.png\")"
        << QStringList{notText, "zelto: gone.png" + missing};
}

void TestSingleInstance::badNamesAreReportedTheRestHandedOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QFETCH(QStringList, reported);

    const QString home = startFirstWith(files, &arguments, &expected);

    QString trace;
    // Exit code 1 when at least one name was reported, even though the rest was handed over.
    QCOMPARE(launchSecond(arguments, &trace), 1);
    for (QString line : reported) {
        line.replace(QLatin1String("%H"), home);
        QVERIFY2(trace.contains(line), qPrintable(trace));
    }
    // Only the bad names are reported.
    QCOMPARE(trace.count(QStringLiteral("zelto: ")), reported.size());
    QVERIFY2(m_first->waitForTrace(expected), qPrintable(m_first->trace()));
    const QString first = m_first->trace();
    // The hand-over must still be a well-formed message.
    QVERIFY(!first.contains(QStringLiteral("malformed message dropped")));
    // For a voice file whose name is not valid UTF-8, nothing may be opened or uploaded; only
    // runningAgain is called.
    if (expected.contains(QStringLiteral("runningAgain")))
        QVERIFY(!first.contains(QStringLiteral("Core::openAudioImage")) &&
                !first.contains(QStringLiteral("Core::uploadData")));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
