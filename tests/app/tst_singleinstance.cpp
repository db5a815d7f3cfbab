#include "support/zeltoprocess.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    void startFirst();
    int launchSecond(const QStringList &arguments);

    QTemporaryDir *m_dir = nullptr;
    ZeltoProcess *m_first = nullptr;
};

void TestSingleInstance::init()
{
    m_dir = new QTemporaryDir;
    m_first = new ZeltoProcess(m_dir->path());
}

void TestSingleInstance::cleanup()
{
    delete m_first;
    delete m_dir;
}

void TestSingleInstance::startFirst()
{
    m_first->start({});
    QVERIFY(m_first->waitForTrace(QStringLiteral("About to start main event loop")));
}

int TestSingleInstance::launchSecond(const QStringList &arguments)
{
    ZeltoProcess second(m_dir->path());
    second.start(arguments);
    if (!second.waitForExit())
        return -1;
    // The second launch never becomes an instance of its own.
    if (second.trace().contains(QStringLiteral("About to start main event loop")))
        return -2;
    return second.exitCode();
}

void TestSingleInstance::secondLaunchHandsOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file") << QStringList{"%H/shot.png"}
                          << "void Core::uploadData(QStringList) (\"%H/shot.png\")";
    QTest::newRow("files in a zip")
        << QStringList{"%H/a.txt", "-z", "%H/b.txt"}
        << "void Core::uploadDataZip(QStringList) (\"%H/a.txt\", \"%H/b.txt\")";
    QTest::newRow("voice file") << QStringList{"%H/v.zia", "-o"}
                                << "void Core::openAudioImage(QString) \"%H/v.zia\"";
    QTest::newRow("fragment capture") << QStringList{"-screen"} << "void Core::fragmentScreen()";
    QTest::newRow("full-screen capture")
        << QStringList{"-full-screen"} << "void Core::fullScreen()";
    QTest::newRow("quick capture") << QStringList{"-quick-screen"} << "void Core::quickScreen()";
    QTest::newRow("no arguments") << QStringList{} << "void Core::runningAgain()";
    // Any byte of a name stays in it: no name splits in two or becomes a switch.
    QTest::newRow("semicolons stay in a name")
        << QStringList{"%H/holiday;zc.py"}
        << "void Core::uploadData(QStringList) (\"%H/holiday;zc.py\")";
    QTest::newRow("a switch inside a name is no switch")
        << QStringList{"%H/a;-full-screen;b.png"}
        << "void Core::uploadData(QStringList) (\"%H/a;-full-screen;b.png\")";
    QTest::newRow("line breaks and quotes stay in a name")
        << QStringList{"%H/two\nlines \"q\".png"}
        << "void Core::uploadData(QStringList) (\"%H/two\\nlines \\\"q\\\".png\")";
    QTest::newRow("-server's address is no file")
        << QStringList{"-server", "https://127.0.0.1:9", "%H/a.png"}
        << "void Core::uploadData(QStringList) (\"%H/a.png\")";
    QTest::newRow("after -- a switch-like name is a file")
        << QStringList{"--", "-full-screen"}
        << "void Core::uploadData(QStringList) (\"%H/-full-screen\")";
}

void TestSingleInstance::secondLaunchHandsOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    startFirst();
    const QString home = m_first->homeFolder();
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%H"), home);
    expected.replace(QLatin1String("%H"), home);

    QCOMPARE(launchSecond(arguments), 0);
    QVERIFY2(m_first->waitForTrace(expected), qPrintable(m_first->trace()));
}

void TestSingleInstance::relativePathsMeanTheCallersFolder()
{
    startFirst();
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
    QCOMPARE(launchSecond({QStringLiteral("/tmp/x.png")}), 0);
    QVERIFY(m_first->waitForTrace(
        QStringLiteral("void Core::uploadData(QStringList) (\"/tmp/x.png\")")));
}

void TestSingleInstance::malformedMessagesAreDropped()
{
    startFirst();
    const QString socketName = m_dir->path() + QStringLiteral("/runtime/ZeltoApp");
    const QList<QByteArray> messages = {"running_again",
                                        "x;-full-screen;y",
                                        "{\"folder\":1,\"arguments\":[]}",
                                        "{\"folder\":\"/\",\"arguments\":[\"-screen\",7]}",
                                        "[\"-screen\"]",
                                        QByteArray(64, '\0')};
    for (const QByteArray &message : messages) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(message);
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.disconnectFromServer();
    }
    // A good message after them is still served, and none of them did anything.
    QCOMPARE(launchSecond({QStringLiteral("/tmp/after.png")}), 0);
    QVERIFY(m_first->waitForTrace(
        QStringLiteral("void Core::uploadData(QStringList) (\"/tmp/after.png\")")));
    const QString trace = m_first->trace();
    QCOMPARE(trace.count(QStringLiteral("malformed message dropped")), messages.size());
    QVERIFY(!trace.contains(QStringLiteral("void Core::fragmentScreen()")));
    QVERIFY(!trace.contains(QStringLiteral("void Core::fullScreen()")));
    QVERIFY(!trace.contains(QStringLiteral("void Core::runningAgain()")));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
