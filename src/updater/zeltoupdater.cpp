// zelto-updater: replaces the files of a user-local install with those of a verified update
// package and starts the program again. Zelto starts it from its private update folder at
// start-up and exits; this waits for that process to end first, so the new program does not
// hand its start over to the old one.
//
//   zelto-updater --package UPDATE.zip --prefix PREFIX --current VERSION [--wait-pid PID]
//
// Exit status: 0 installed, 2 bad arguments, 3 refused package, 4 files not replaced.

#include "updater/packageinstaller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <signal.h>

namespace {

void waitForExit(qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    while (pid > 0 && timer.elapsed() < 30000 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
        QThread::msleep(50);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("package"), QStringLiteral("Update package."), QStringLiteral("zip")});
    parser.addOption(
        {QStringLiteral("prefix"), QStringLiteral("Install folder."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("current"), QStringLiteral("Installed version."),
                      QStringLiteral("version")});
    parser.addOption({QStringLiteral("wait-pid"), QStringLiteral("Process to wait for."),
                      QStringLiteral("pid")});
    parser.process(app);
    const QString package = parser.value(QStringLiteral("package"));
    const QString prefix = parser.value(QStringLiteral("prefix"));
    if (package.isEmpty() || prefix.isEmpty() || !QDir::isAbsolutePath(prefix)) {
        std::fputs("zelto-updater: --package and an absolute --prefix are needed\n", stderr);
        return 2;
    }
    waitForExit(parser.value(QStringLiteral("wait-pid")).toLongLong());

    PackageInstaller installer(package, prefix, parser.value(QStringLiteral("current")));
    const PackageInstaller::Result result = installer.install();
    std::fprintf(stderr, "zelto-updater: %s %s\n", qPrintable(installer.packageVersion()),
                 PackageInstaller::resultName(result));
    // Installed or not, the package is spent: a refused one is not tried at every start.
    QDir(QFileInfo(package).absolutePath()).removeRecursively();

    // The program comes back either way, new or as it was.
    const QString program = prefix + QStringLiteral("/bin/zelto");
    QStringList arguments;
    if (result == PackageInstaller::Installed)
        arguments << QStringLiteral("-updcomp");
    QProcess::startDetached(program, arguments, QDir::homePath());
    switch (result) {
    case PackageInstaller::Installed:
        return 0;
    case PackageInstaller::CopyFailed:
        return 4;
    default:
        return 3;
    }
}
