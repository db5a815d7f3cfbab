// The program's X11 windows carry the names of the desktop entry (WM_CLASS "zelto", "Zelto"),
// though the launcher starts the file zelto-app: docks, window rules and the entry's actions
// match windows by them.

#include "support/zeltoprocess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The WM_CLASS of every window of the process `pid`, as "instance/class".
QStringList windowClassesOf(qint64 pid)
{
    QStringList classes;
    const QStringList windows =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
             QString::number(pid), QStringLiteral("")});
    const QRegularExpression property(QStringLiteral("WM_CLASS\\(STRING\\) = \"(.*)\", \"(.*)\""));
    for (const QString &window : windows) {
        for (const QString &line : run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                                 QStringLiteral("WM_CLASS")})) {
            const QRegularExpressionMatch match = property.match(line);
            if (match.hasMatch())
                classes << match.captured(1) + QLatin1Char('/') + match.captured(2);
        }
    }
    return classes;
}

// The windows of the process `pid` that the X server shows at a tray icon's size.
int shownIconsOf(qint64 pid)
{
    int icons = 0;
    const QStringList windows =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
             QString::number(pid), QStringLiteral("")});
    for (const QString &window : windows) {
        const QString info =
            run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).join('\n');
        const auto number = [&info](const QString &label) {
            const QRegularExpression line(label + QStringLiteral(":\\s+(\\d+)"));
            return line.match(info).captured(1).toInt();
        };
        if (info.contains(QLatin1String("Map State: IsViewable")) &&
            number(QStringLiteral("Width")) <= 64 && number(QStringLiteral("Height")) <= 64)
            ++icons;
    }
    return icons;
}

} // namespace

class TestWindowClass : public QObject
{
    Q_OBJECT

private slots:
    void windowsCarryTheDesktopEntryNames();
    void theTrayHoldsOneIcon();
};

void TestWindowClass::windowsCarryTheDesktopEntryNames()
{
    QTemporaryDir dir;
    ZeltoProcess zelto(dir.path());
    zelto.useDisplay();
    // A capture window besides the tray icon's.
    zelto.start({QStringLiteral("-screen")});
    QVERIFY2(zelto.waitForTrace(QStringLiteral("About to start main event loop")),
             qPrintable(zelto.trace()));
    // The launcher became the program: the same process.
    QStringList classes;
    QTRY_VERIFY_WITH_TIMEOUT((classes = windowClassesOf(zelto.processId())).size() >= 2, 20000);
    classes.removeDuplicates();
    QVERIFY2(classes == QStringList{QStringLiteral("zelto/Zelto")},
             qPrintable(classes.join(QLatin1Char(' '))));
}

// The icon is shown before the controller is built, and the controller takes that one over
// rather than docking a second.
void TestWindowClass::theTrayHoldsOneIcon()
{
    QTemporaryDir dir;
    ZeltoProcess zelto(dir.path());
    zelto.useDisplay();
    zelto.start({});
    QVERIFY2(zelto.waitForTrace(QStringLiteral("About to start main event loop")),
             qPrintable(zelto.trace()));
    QTRY_VERIFY_WITH_TIMEOUT(shownIconsOf(zelto.processId()) > 0, 20000);
    QTest::qWait(1000);
    QCOMPARE(shownIconsOf(zelto.processId()), 1);
}

QTEST_GUILESS_MAIN(TestWindowClass)
#include "tst_windowclass.moc"
