#include "account/localservicefinder.h"
#include "app/commandline.h"
#include "app/core.h"
#include "app/localserviceoffer.h"
#include "app/quitonsignal.h"
#include "app/singleapplication.h"
#include "app/startup.h"
#include "app/trayicon.h"
#include "common/secretfilter.h"
#include "common/tracecategories.h"
#include "platform/platform.h"
#include "settings/setting.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <vector>

namespace {

QStringList argumentsAfterProgram(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void printLines(const QStringList &lines)
{
    QTextStream out(stdout);
    for (const QString &line : lines)
        out << line << Qt::endl;
}

// Qt's xcb platform aborts without a display; say so plainly instead.
bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

void runRequest(Core *core, const CommandRequest &request)
{
    switch (request.kind) {
    case CommandRequest::Nothing:
        break;
    case CommandRequest::OpenAudio:
        core->openAudioImage(request.files.value(0));
        break;
    case CommandRequest::UploadZip:
        core->uploadDataZip(request.files);
        break;
    case CommandRequest::Upload:
        core->uploadData(request.files);
        break;
    // Captures wait for the event loop, after the login check.
    case CommandRequest::FullScreen:
        QTimer::singleShot(0, core, &Core::fullScreen);
        break;
    case CommandRequest::QuickScreen:
        QTimer::singleShot(0, core, &Core::quickScreen);
        break;
    case CommandRequest::FragmentScreen:
        QTimer::singleShot(0, core, &Core::fragmentScreen);
        break;
    case CommandRequest::EditImage: {
        const QString file = request.files.value(0);
        QTimer::singleShot(0, core, [core, file] { core->editImage(file); });
        break;
    }
    }
}

void connectSecondLaunches(SingleApplication *single, Core *core)
{
    QObject::connect(single, &SingleApplication::runnigSecondCopy, core, &Core::runningAgain);
    QObject::connect(single, &SingleApplication::openAudioImageFile, core, &Core::openAudioImage);
    QObject::connect(single, &SingleApplication::uploadFileInZip, core, &Core::uploadDataZip);
    QObject::connect(single, &SingleApplication::uploadFile, core, &Core::uploadData);
    QObject::connect(single, &SingleApplication::fullScreen, core, &Core::fullScreen);
    QObject::connect(single, &SingleApplication::quickScreen, core, &Core::quickScreen);
    QObject::connect(single, &SingleApplication::editImage, core, &Core::editImage);
    QObject::connect(single, &SingleApplication::screen, core, &Core::fragmentScreen);
}

} // namespace

int main(int argc, char *argv[])
{
    std::setlocale(LC_ALL, "");
    const CommandLine commandLine(argumentsAfterProgram(argc, argv));

    // Help needs no display, so it is answered before the application object exists.
    if (commandLine.asksForHelp()) {
        printLines(CommandLine::helpLines());
        return 0;
    }
    if (commandLine.asksForBetaHelp()) {
        printLines(CommandLine::betaHelpLines());
        return 0;
    }
    if (commandLine.hasServer() && !commandLine.serverUrl().isValid()) {
        std::fputs("zelto: -server needs an https address, e.g. -server https://127.0.0.1:8443\n",
                   stderr);
        return 2;
    }
    chooseQtPlatform();
    if (!hasDisplay()) {
        std::fputs("zelto: no X display is available (DISPLAY is not set)\n", stderr);
        return 1;
    }

    SecretFilter::install();
    // QT_LOGGING_RULES, read after these rules, still has the last word.
    if (commandLine.isVerbose())
        QLoggingCategory::setFilterRules(QStringLiteral("zelto.*.debug=true"));

    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Qt names every X11 window (WM_CLASS) after argv[0] and the application name: they are
    // "zelto" and "Zelto", as in the desktop entry, though the file started is zelto-app, so
    // docks, window rules and the entry's actions find the windows. Both are set before the
    // first window exists.
    QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
    static char instanceName[] = "zelto";
    std::vector<char *> qtArguments(argv, argv + argc + 1); // with argv's closing null
    qtArguments[0] = instanceName;
    QApplication app(argc, qtArguments.data());
    QGuiApplication::setDesktopFileName(QStringLiteral("zelto"));
    initZeltoResources();

    if (SingleApplication::sendToRunningInstance(QCoreApplication::arguments())) {
        qCDebug(lcApp) << "Zelto is already running: arguments handed over";
        return 0;
    }
    SingleApplication single;
    single.listen();
    // Before the controller is built, which takes longer than the panel needs to dock it.
    TrayIcon::showEarly();

    installFont();
    protectTemporaryFolder();

    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignal quitOnSignal;
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));

    if (commandLine.hasBetaHosts()) {
        printLines(
            CommandLine::betaBannerLines(commandLine.betaAuthHost(), commandLine.betaApiHost()));
        Core::instance()->setHostUrlAuth(commandLine.betaAuthHost());
        Core::instance()->setHostUrl(commandLine.betaApiHost());
    }
    // Both are remembered, so a later start from the desktop uses the same service.
    if (!commandLine.caFile().isEmpty())
        Setting::instance()->setValue(QStringLiteral("ssl_ca_file"),
                                      QFileInfo(commandLine.caFile()).absoluteFilePath());
    if (commandLine.hasServer())
        Core::instance()->setServerUrl(commandLine.serverUrl());

    qCDebug(lcApp) << "Calling Core::instance()->updateHook()...";
    Core *core = Core::instance();
    core->updateHook();

    qCDebug(lcApp) << "Setting up signal/slot connections...";
    connectSecondLaunches(&single, core);

    qCDebug(lcApp) << "Processing command line arguments...";
    runRequest(core,
               commandLine.request("Ignoring macOS temporary screenshot:", QDir::currentPath()));

    qCDebug(lcApp) << "Calling checkLanguage()...";
    checkLanguage();

    qCDebug(lcApp) << "About to call checkAutorization()";
    core->checkAutorization();

    // A first start beside a personal zelto-server offers it as the service.
    LocalServiceOffer localService;
    QObject::connect(&localService, &LocalServiceOffer::useServer, core, &Core::setServerUrl);
    if (!commandLine.hasServer() && !commandLine.hasBetaHosts() &&
        LocalServiceOffer::isFirstStart())
        localService.start(LocalServiceFinder::defaultAddress(),
                           LocalServiceFinder::defaultCaFile());

    qCDebug(lcApp) << "About to start main event loop with gApp.exec()";
    qCDebug(lcApp) << "QApplication is valid, starting event loop...";
    const int status = app.exec();
    Setting::instance()->sync();
    return status;
}
