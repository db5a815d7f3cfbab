/*
 * Starts the program as its own process through ZeltoProcess, each time under a new root folder
 * inside one temporary folder. The tests check what it prints, its exit code, its trace and the
 * files it leaves. Some tests read the SQLite settings store it writes. Others find the running
 * instance through its local socket, then read its command line and state from /proc and signal
 * it. The screenshot filter test calls isTemporaryScreenshot and filterTemporaryScreenshots
 * directly, with no process.
 */
#include "app/screenshotfilter.h"
#include "support/zeltoprocess.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A trace line that tests wait for before they look at anything start-up should have done.
const QString kLoopStarted = QStringLiteral("About to start main event loop");

// The exact help text on standard output, one entry per line; lines() adds the newlines.
const QStringList kHelp = {QStringLiteral("Zelto help -----------------------------"),
                           QStringLiteral("-full-screen - capture full screen"),
                           QStringLiteral("-quick-screen - capture screen and send to zelto"),
                           QStringLiteral("-screen - capture fragment screen"),
                           QStringLiteral("<filename> - send file to zelto"),
                           QStringLiteral("<filename> -z - send file to zelto in zip")};

const QStringList kBetaHelp = {QStringLiteral("Zelto beta help -----------------------------"),
                               QStringLiteral("-beta <auth url> <api url> - for use beta server")};

// Every entry ends with a newline, including the last: {"a", "b"} gives "a\nb\n".
QString lines(const QStringList &list)
{
    return list.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Returns an empty string when the store cannot be opened or has no such name. The database object
// lives in an inner block so it is destroyed before removeDatabase drops the "probe" connection,
// and the next call can add it again.
QString storedValue(const QString &dataFolder, const QString &name)
{
    QString value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        // The data folder is used as a prefix, so it is expected to end with a slash.
        db.setDatabaseName(dataFolder + QStringLiteral("setting"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT value FROM Settings WHERE name = ?"));
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

// The process listening on a local socket, or 0.
pid_t listenerOf(const QString &socketName)
{
    // Returns 0 when nothing accepts a connection within a second, which lets
    // QTRY_VERIFY_WITH_TIMEOUT keep polling.
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(1000))
        return 0;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED on a connected Unix socket gives the credentials of the process at the other
    // end, here the listening program.
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) !=
        0)
        return 0;
    return credentials.pid;
}

// Returns an empty list when the /proc entry cannot be read.
QStringList commandLineOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    // /proc cmdline ends with a NUL, so splitting "a\0b\0" gives "a", "b" and an empty string, and
    // the empty one is dropped.
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast(); // after the last NUL
    return arguments;
}

// Gone, or dead and waiting for its parent.
bool hasEnded(pid_t pid)
{
    // A missing /proc entry counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state letter comes two characters after the last ")"; the last one is used because the
    // process name in parentheses may itself contain ")".
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void exitsBeforeStarting_data();
    void exitsBeforeStarting();
    void dispatchesArguments_data();
    void dispatchesArguments();
    void betaSetsHostsAndStarts();
    void temporaryScreenshotFilter_data();
    void temporaryScreenshotFilter();
    void languageFromLocale_data();
    void languageFromLocale();
    void refusesToStartWithoutDisplay();
    void keepsRunningWithoutDatabase();
    void damagedSettingsAreReplacedOnce();
    void runScriptKeepsFolderAndService();
    void autostartHonouredFromTheFirstStart();
    void debugTracesOnlyWhenAsked();
    void keptCapturesBecomeOwnerOnlyAtStart();
    void badNamesStartTheProgramOnItsOwn_data();
    void badNamesStartTheProgramOnItsOwn();

private:
    // Each call gives a new subfolder, "1", "2" and so on, so no test sees files another test
    // made.
    QString newRoot() { return m_dir.filePath(QString::number(++m_roots)); }

    QTemporaryDir m_dir;
    int m_roots = 0;
};

void TestCommandLine::exitsBeforeStarting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    QTest::newRow("-help") << QStringList{"-help"} << lines(kHelp);
    QTest::newRow("-help after a file") << QStringList{"a.png", "-help"} << lines(kHelp);
    // -help is answered wherever it stands; the -beta rows below show that -beta without both of
    // its values prints only the beta help.
    QTest::newRow("-help wins over -beta") << QStringList{"-beta", "-help"} << lines(kHelp);
    QTest::newRow("-beta alone") << QStringList{"-beta"} << lines(kBetaHelp);
    QTest::newRow("-beta with one value") << QStringList{"-beta", "auth.test"} << lines(kBetaHelp);
    QTest::newRow("-beta with its second value missing at the end")
        << QStringList{"a.png", "-beta", "auth.test"} << lines(kBetaHelp);
}

void TestCommandLine::exitsBeforeStarting()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);

    ZeltoProcess zelto(newRoot());
    // No display at all: these answers never need one.
    zelto.unsetEnvironment(QStringLiteral("DISPLAY"));
    zelto.unsetEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    zelto.start(arguments);
    QVERIFY(zelto.waitForExit());
    QCOMPARE(zelto.exitCode(), 0);
    // Standard output must match exactly, with nothing before or after the help text.
    QCOMPARE(zelto.standardOutput(), output);
    // Nothing was created: no settings, no data folder.
    QVERIFY(!QDir(zelto.dataFolder()).exists());
}

void TestCommandLine::dispatchesArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "%H" in arguments, expected lines and file names is replaced by the test's home folder.
    QTest::addColumn<QStringList>("expected"); // trace lines that must appear
    QTest::addColumn<QStringList>("absent");   // trace texts that must not
    QTest::addColumn<QStringList>("files");    // made in the home folder first

    const QString uploadData = QStringLiteral("void Core::uploadData(QStringList)");
    const QString uploadZip = QStringLiteral("void Core::uploadDataZip(QStringList)");
    const QString openAudio = QStringLiteral("void Core::openAudioImage(QString)");

    // Each row lists the arguments, the trace lines that must appear, the trace texts that must
    // not, and the files made beforehand.
    QTest::newRow("plain files") << QStringList{"%H/a.png", "%H/b.png"}
                                 << QStringList{uploadData + " (\"%H/a.png\", \"%H/b.png\")"}
                                 << QStringList{uploadZip, openAudio}
                                 << QStringList{"a.png", "b.png"};
    QTest::newRow("-edit opens the picture, uploads nothing")
        << QStringList{"-edit", "%H/a.png"}
        << QStringList{QStringLiteral("void Core::editImage(QString) \"%H/a.png\"")}
        << QStringList{uploadData, uploadZip, openAudio} << QStringList{"a.png"};
    QTest::newRow("-updcomp uploads nothing")
        << QStringList{"-updcomp", "%H/a.png"} << QStringList{}
        << QStringList{uploadData, uploadZip, openAudio} << QStringList{};
    QTest::newRow("voice file then -o")
        << QStringList{"%H/voice.zia", "-o"} << QStringList{openAudio + " \"%H/voice.zia\""}
        << QStringList{uploadData} << QStringList{"voice.zia"};
    QTest::newRow("a lone voice file opens in the player")
        << QStringList{"%H/talk.ZIA"} << QStringList{openAudio + " \"%H/talk.ZIA\""}
        << QStringList{uploadData} << QStringList{"talk.ZIA"};
    QTest::newRow("a voice file among others is uploaded")
        << QStringList{"%H/talk.zia", "%H/a.png"}
        << QStringList{uploadData + " (\"%H/talk.zia\", \"%H/a.png\")"} << QStringList{openAudio}
        << QStringList{"talk.zia", "a.png"};
    QTest::newRow("-o first opens the file after it")
        << QStringList{"-o", "%H/voice.zia"} << QStringList{openAudio + " \"%H/voice.zia\""}
        << QStringList{uploadData} << QStringList{"voice.zia"};
    QTest::newRow("-z makes one zip of every other argument")
        << QStringList{"%H/a.png", "-z", "%H/b.png", "-z"}
        << QStringList{uploadZip + " (\"%H/a.png\", \"%H/b.png\")"} << QStringList{uploadData}
        << QStringList{"a.png", "b.png"};
    // The temporary screenshot is not created; it is dropped by its path alone, with a trace line
    // naming it.
    QTest::newRow("only temporary screenshots: no upload")
        << QStringList{"/var/folders/x1/T/TemporaryItems/NSIRD_screencaptureui_1/Shot.png"}
        << QStringList{"Ignoring macOS temporary screenshot: "
                       "\"/var/folders/x1/T/TemporaryItems/NSIRD_screencaptureui_1/Shot.png\""}
        << QStringList{uploadData} << QStringList{};
    QTest::newRow("temporary screenshot dropped, other files kept")
        << QStringList{"/var/folders/x1/T/TemporaryItems/screencaptureui_2/S.png", "%H/a.png"}
        << QStringList{uploadData + " (\"%H/a.png\")"} << QStringList{} << QStringList{"a.png"};
    QTest::newRow("-beta values fall through to the file rule")
        << QStringList{"-beta", "auth.test", "api.test"}
        << QStringList{uploadData + " (\"%H/-beta\", \"%H/auth.test\", \"%H/api.test\")"}
        << QStringList{} << QStringList{"-beta", "auth.test", "api.test"};
    // "sub/" is made as a folder, so that "sub/../b.png" resolves to b.png in the home folder.
    QTest::newRow("relative names mean the launch folder")
        << QStringList{"shot.png", "sub/../b.png"}
        << QStringList{uploadData + " (\"%H/shot.png\", \"%H/b.png\")"} << QStringList{}
        << QStringList{"shot.png", "b.png", "sub/"};
    // The address after -server must not turn up as a path, which would show "/https:" in the
    // trace.
    QTest::newRow("-server and its address are no files")
        << QStringList{"-server", "https://127.0.0.1:9", "%H/a.png"}
        << QStringList{uploadData + " (\"%H/a.png\")"} << QStringList{"/https:"}
        << QStringList{"a.png"};
    QTest::newRow("after -- everything is a file")
        << QStringList{"--", "-screen", "%H/a.png"}
        << QStringList{uploadData + " (\"%H/-screen\", \"%H/a.png\")"}
        << QStringList{"void Core::fragmentScreen()"} << QStringList{"-screen", "a.png"};
    QTest::newRow("-screen starts a fragment capture")
        << QStringList{"-screen"}
        << QStringList{"void Core::fragmentScreen()", "void Core::screen(bool, bool) false false"}
        << QStringList{uploadData} << QStringList{};
    QTest::newRow("-full-screen starts a full-screen capture")
        << QStringList{"-full-screen"}
        << QStringList{"void Core::fullScreen()", "void Core::screen(bool, bool) true false"}
        << QStringList{uploadData} << QStringList{};
    QTest::newRow("-quick-screen starts a quick capture")
        << QStringList{"-quick-screen"} << QStringList{"void Core::quickScreen()"}
        << QStringList{uploadData} << QStringList{};
}

void TestCommandLine::dispatchesArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, files);

    ZeltoProcess zelto(newRoot());
    const QString home = zelto.homeFolder();
    // Every name is there: the launch becomes the program itself, whose traces these are.
    for (const QString &file : files) {
        const QString path = home + QLatin1Char('/') + file;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile made(path);
        QVERIFY(file.endsWith(QLatin1Char('/')) || made.open(QIODevice::WriteOnly));
    }
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%H"), home);
    zelto.start(arguments);
    QVERIFY(zelto.waitForTrace(kLoopStarted));
    for (QString line : expected) {
        line.replace(QLatin1String("%H"), home);
        // Each expected line has up to 5 seconds; on failure the whole trace is printed.
        QVERIFY2(zelto.waitForTrace(line, 5000), qPrintable(zelto.trace()));
    }
    // The login check comes last in start-up; anything not seen by then was not done.
    QVERIFY(zelto.waitForTrace(QStringLiteral("QApplication is valid")));
    for (const QString &text : absent)
        QVERIFY2(!zelto.trace().contains(text), qPrintable(zelto.trace()));
}

void TestCommandLine::betaSetsHostsAndStarts()
{
    ZeltoProcess zelto(newRoot());
    const QStringList arguments = {QStringLiteral("-beta"), QStringLiteral("auth.test"),
                                   QStringLiteral("api.test")};
    // The program reads these as file names too (see dispatchesArguments): there they are, so
    // the launch becomes the program itself.
    for (const QString &name : arguments) {
        QFile file(zelto.homeFolder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    zelto.start(arguments);
    QVERIFY(zelto.waitForTrace(kLoopStarted));
    // The beta banner repeats both host values and must start standard output.
    QVERIFY(zelto.standardOutput().startsWith(QStringLiteral(
        "!!!!!!! ------------------- START BETA MODE --------------------- !!!!!!\n"
        "!!!!!!! ------------------- auth.test api.test  --------------------- !!!!!!\n")));
    const QString trace = zelto.trace();
    QVERIFY(trace.contains(QStringLiteral("void Core::setHostUrlAuth(QString) \"auth.test\"")));
    QVERIFY(trace.contains(QStringLiteral("void Core::setHostUrl(QString) \"api.test\"")));
    // Start-up went on: the settings store exists.
    QVERIFY(QFile::exists(zelto.dataFolder() + QStringLiteral("setting")));
}

void TestCommandLine::temporaryScreenshotFilter_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("temp folder with screencaptureui")
        << "/var/folders/ab/T/TemporaryItems/NSIRD_screencaptureui_x/Shot.png" << true;
    QTest::newRow("temporary items anywhere")
        << "/home/u/TemporaryItems/screencaptureui/Shot.png" << true;
    QTest::newRow("screencaptureui in a home file name")
        << "/home/u/Pictures/screencaptureui.png" << false;
    QTest::newRow("/var/folders without screencaptureui") << "/var/folders/ab/T/Shot.png" << false;
    QTest::newRow("case matters") << "/var/folders/ab/ScreenCaptureUI/Shot.png" << false;
    QTest::newRow("empty path") << "" << false;
}

void TestCommandLine::temporaryScreenshotFilter()
{
    QFETCH(QString, path);
    QFETCH(bool, dropped);
    // Both functions must agree: a one-element list filters to empty exactly when the path counts
    // as a temporary screenshot.
    QCOMPARE(isTemporaryScreenshot(path), dropped);
    QCOMPARE(filterTemporaryScreenshots({path}, "dropped").isEmpty(), dropped);
}

void TestCommandLine::languageFromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian locale") << "ru_RU.UTF-8"
                                    << "ru";
    // A locale other than Russian, German here, gives English.
    QTest::newRow("German locale") << "de_DE.UTF-8"
                                   << "en";
}

void TestCommandLine::languageFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);

    ZeltoProcess zelto(newRoot());
    // Both LANG and LC_ALL are set; LC_ALL takes precedence over LANG for the C library, so the
    // locale is the same whichever is read.
    zelto.setEnvironment(QStringLiteral("LANG"), locale);
    zelto.setEnvironment(QStringLiteral("LC_ALL"), locale);
    zelto.start({});
    QVERIFY(zelto.waitForTrace(kLoopStarted));
    // An orderly quit writes what is pending.
    zelto.stop();
    QCOMPARE(zelto.exitCode(), 0);
    // The language is read from the store after the program has quit, because stop() gives it time
    // to write what is pending.
    QCOMPARE(storedValue(zelto.dataFolder(), QStringLiteral("language")), language);
}

void TestCommandLine::refusesToStartWithoutDisplay()
{
    ZeltoProcess zelto(newRoot());
    zelto.unsetEnvironment(QStringLiteral("DISPLAY"));
    zelto.unsetEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    zelto.start({QStringLiteral("a.png")});
    QVERIFY(zelto.waitForExit());
    QCOMPARE(zelto.exitCode(), 1);
    // The whole trace must be this one line, so nothing else ran before the refusal.
    QCOMPARE(zelto.trace(),
             QStringLiteral("zelto: no X display is available (DISPLAY is not set)\n"));
}

void TestCommandLine::keepsRunningWithoutDatabase()
{
    ZeltoProcess zelto(newRoot());
    // A folder where the settings file belongs: the database cannot be opened.
    QVERIFY(QDir().mkpath(zelto.dataFolder() + QStringLiteral("setting")));
    zelto.start({});
    QVERIFY(zelto.waitForTrace(QStringLiteral("settings database unavailable")));
    QVERIFY(zelto.waitForTrace(QStringLiteral("QApplication is valid")));
    zelto.stop();
    QCOMPARE(zelto.exitCode(), 0);
}

void TestCommandLine::damagedSettingsAreReplacedOnce()
{
    const QString root = newRoot();
    ZeltoProcess zelto(root);
    QVERIFY(QDir().mkpath(zelto.dataFolder()));
    QFile damaged(zelto.dataFolder() + QStringLiteral("setting"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 2048 bytes of one repeated byte, which is not a valid SQLite file.
    damaged.write(QByteArray(2048, '\x5a'));
    damaged.close();

    // The first start keeps the bad file, starts fresh and says so; it keeps running.
    zelto.start({});
    QVERIFY(zelto.waitForTrace(QStringLiteral("settings were damaged")));
    QVERIFY(zelto.waitForTrace(QStringLiteral("QApplication is valid")));
    zelto.stop();
    QCOMPARE(zelto.exitCode(), 0);
    // The bad file is kept under a name starting with "setting.damaged-", with its size unchanged.
    const QStringList kept =
        QDir(zelto.dataFolder()).entryList({QStringLiteral("setting.damaged-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QFileInfo(zelto.dataFolder() + kept.first()).size(), 2048);
    // The new store holds the defaults.
    QCOMPARE(storedValue(zelto.dataFolder(), QStringLiteral("keySnapshotScreen")),
             QStringLiteral("⇧ + ⌘ + 7"));

    // The second start has nothing to report.
    ZeltoProcess again(root);
    again.start({});
    QVERIFY(again.waitForTrace(QStringLiteral("QApplication is valid")));
    again.stop();
    QVERIFY(!again.trace().contains(QStringLiteral("settings were damaged")));
    QCOMPARE(QDir(zelto.dataFolder()).entryList({QStringLiteral("setting.damaged-*")}).size(), 1);
}

void TestCommandLine::runScriptKeepsFolderAndService()
{
    const QString root = newRoot();
    const QString caller = root + QStringLiteral("/caller");
    QVERIFY(QDir().mkpath(caller));
    QFile shot(caller + QStringLiteral("/shot.png"));
    QVERIFY(shot.open(QIODevice::WriteOnly));
    shot.close();

    // The launcher wants a display; the program itself runs offscreen.
    QString stored;
    // Two starts on one root: the second must find the port that the first one stored.
    for (int start = 0; start < 2; ++start) {
        ZeltoProcess run(root);
        // The launcher only needs DISPLAY to be set; this value is never used for drawing.
        run.setEnvironment(QStringLiteral("DISPLAY"), QStringLiteral(":unused"));
        run.setWorkingDirectory(caller);
        // Run from the caller folder, the relative "shot.png" must resolve to the file made there.
        run.startProgram(QStringLiteral(ZELTO_RUN_SCRIPT),
                         {QStringLiteral("--"), QStringLiteral("shot.png")});
        // The file is found where the caller is, not in the checkout.
        QVERIFY2(
            run.waitForTrace(
                QStringLiteral("void Core::uploadData(QStringList) (\"%1\")").arg(shot.fileName()),
                180000),
            qPrintable(run.trace()));
        QVERIFY(run.waitForTrace(QStringLiteral("QApplication is valid")));
        run.stop();
        QCOMPARE(run.exitCode(), 0);

        // The service keeps its port from one start to the next, and Zelto remembers it.
        QFile portFile(run.dataFolder() + QStringLiteral("server/port"));
        QVERIFY(portFile.open(QIODevice::ReadOnly));
        const int port = portFile.readAll().trimmed().toInt();
        // The service port must fall between 8443 and 8463, both included.
        QVERIFY2(port >= 8443 && port <= 8463, qPrintable(QString::number(port)));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
        QCOMPARE(storedValue(run.dataFolder(), QStringLiteral("host_auth")), host);
        QCOMPARE(storedValue(run.dataFolder(), QStringLiteral("host_api")), host);
        QCOMPARE(storedValue(run.dataFolder(), QStringLiteral("ssl_ca_file")),
                 run.dataFolder() + QStringLiteral("server/ca.pem"));
        // On the second start the stored host must be the one from the first start.
        if (start == 1)
            QCOMPARE(host, stored);
        stored = host;
    }
}

void TestCommandLine::autostartHonouredFromTheFirstStart()
{
    const QString root = newRoot();
    // The autostart entry is expected inside the root's own config folder.
    const QString entry = root + QStringLiteral("/config/autostart/zelto.desktop");
    {
        ZeltoProcess zelto(root);
        zelto.start({});
        QVERIFY(zelto.waitForTrace(QStringLiteral("QApplication is valid")));
        zelto.stop();
    }
    // The default is on: the entry is there without the setting ever being written.
    QVERIFY(QFile::exists(entry));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Exec="));
}

void TestCommandLine::debugTracesOnlyWhenAsked()
{
    const QString startTrace = QStringLiteral("QApplication is valid");
    {
        // -verbose turns them on without any logging rules.
        ZeltoProcess zelto(newRoot());
        zelto.unsetEnvironment(QStringLiteral("QT_LOGGING_RULES"));
        zelto.start({QStringLiteral("-verbose")});
        QVERIFY(zelto.waitForTrace(startTrace));
        zelto.stop();
        // -verbose turns on the debug traces but must not show up as a quoted argument anywhere in
        // the trace.
        QVERIFY(!zelto.trace().contains(QStringLiteral("\"-verbose\"")));
    }
    const QString root = newRoot();
    ZeltoProcess zelto(root);
    zelto.unsetEnvironment(QStringLiteral("QT_LOGGING_RULES"));
    zelto.start({});
    // Listening comes just before the rest of start-up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root + QStringLiteral("/runtime/ZeltoApp")), 20000);
    QTest::qWait(3000);
    zelto.stop();
    QCOMPARE(zelto.exitCode(), 0);
    // Warnings still show; start-up's debug traces do not.
    QVERIFY2(!zelto.trace().contains(QStringLiteral("Calling Core::instance()")),
             qPrintable(zelto.trace()));
    // The start-up trace seen in the -verbose run must be missing here, without -verbose.
    QVERIFY(!zelto.trace().contains(startTrace));
    // Logged out, nothing is decrypted, so the cipher has nothing to complain about.
    QVERIFY(!zelto.trace().contains(QStringLiteral("blowfish")));
}

void TestCommandLine::keptCapturesBecomeOwnerOnlyAtStart()
{
    ZeltoProcess zelto(newRoot());
    // An earlier version kept a capture whose upload failed in a folder open to everyone.
    const QString tmp = zelto.dataFolder() + QStringLiteral("tmp");
    QVERIFY(QDir().mkpath(tmp));
    // The folder is opened to group and others first, so the later check shows the program itself
    // tightened it.
    QVERIFY(chmod(QFile::encodeName(tmp).constData(), 0755) == 0);
    QFile kept(tmp + QStringLiteral("/1700000000000.png"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("capture");
    kept.close();

    zelto.start({});
    QVERIFY(zelto.waitForTrace(kLoopStarted));
    struct stat info
    {
    };
    QCOMPARE(stat(QFile::encodeName(tmp).constData(), &info), 0);
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky, so all of
    // them must match 0700 exactly.
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    // Only the folder mode changes; the kept capture inside it stays.
    QVERIFY(kept.exists());
}

void TestCommandLine::badNamesStartTheProgramOnItsOwn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");   // made in the home folder first
    QTest::addColumn<QStringList>("program"); // the arguments the program gets
    QTest::addColumn<QString>("reported");

    // The test replaces only %H, and "%X" is passed on to startWithRawNames as it stands. The
    // report shows the bad name escaped, and the program receives only a.png.
    QTest::newRow("a name not in UTF-8")
        << QStringList{"%H/a.png", "%X"} << QStringList{"a.png"} << QStringList{"%H/a.png"}
        << "zelto: bad\\xff.png: not valid UTF-8, left out\n";
    // A missing file is reported, but it is still passed on to the program.
    QTest::newRow("a missing name")
        << QStringList{"%H/a.png", "%H/gone.png"} << QStringList{"a.png"}
        << QStringList{"%H/a.png", "%H/gone.png"}
        << "zelto: %H/gone.png: No such file or directory\n";
}

// With nothing running, a launch whose names are not all right still starts Zelto, on its own
// (its own session), and says so by its status.
void TestCommandLine::badNamesStartTheProgramOnItsOwn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QStringList, program);
    QFETCH(QString, reported);

    const QString root = newRoot();
    ZeltoProcess zelto(root);
    const QString home = zelto.homeFolder();
    for (const QString &file : files) {
        QFile made(home + QLatin1Char('/') + file);
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%H"), home);
    for (QString &argument : program)
        argument.replace(QLatin1String("%H"), home);
    reported.replace(QLatin1String("%H"), home);

    zelto.startWithRawNames(arguments);
    QVERIFY(zelto.waitForExit());
    // The launcher itself exits with status 1 after reporting the bad names.
    QCOMPARE(zelto.exitCode(), 1);
    QVERIFY2(zelto.trace().startsWith(reported), qPrintable(zelto.trace()));

    pid_t pid = 0;
    const QString socketName = root + QStringLiteral("/runtime/ZeltoApp");
    // The program is found through its local socket and checked by its command line.
    QTRY_VERIFY_WITH_TIMEOUT((pid = listenerOf(socketName)) != 0, 20000);
    const QStringList running = commandLineOf(pid);
    QVERIFY(!running.isEmpty());
    QVERIFY2(running.first().endsWith(QStringLiteral("/zelto-app")), qPrintable(running.first()));
    QCOMPARE(running.mid(1), program);
    // A session id equal to the process id means the program leads its own session.
    QCOMPARE(getsid(pid), pid);
    // A signal that comes while it still starts up is lost: ask until it has gone.
    for (int i = 0; i < 40 && !hasEnded(pid); ++i) {
        kill(pid, SIGTERM);
        QTest::qWait(500);
    }
    QVERIFY(hasEnded(pid));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
