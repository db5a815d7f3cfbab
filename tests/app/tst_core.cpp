/*
 * Exercises the application's singleton controller (Core) and settings (Setting) through Qt Test
 * slots: capture encoding and naming, save and upload flows, the tray menu, service addresses,
 * autostart, hotkeys, QML exposure and two HTTPS round trips. initTestCase hands the controller a
 * ScriptedChooser. Each test sets the chooser's answer before a call and reads back the start
 * folder or filter it was given. Every slot shares the one controller and settings object, so each
 * test writes the settings it depends on. The two server tests are declared last because they
 * repoint the controller's server URL for the rest of the run.
 */
#include "app/commandline.h"
#include "app/core.h"
#include "app/helptext.h"
#include "app/trayicon.h"
#include "common/apppaths.h"
#include "common/tlstrust.h"
#include "common/zeltoresources.h"
#include "hotkeys/hookkeybord.h"
#include "settings/setting.h"
#include "upload/uploadmodel.h"
#include "windows/autorizationwidget.h"
#include "windows/errorwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QImageReader>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support/urlcatcher.h"

#include "support/httpsserver.h"
#include "support/scriptedchooser.h"

namespace {

// The first quantisation table of a JPEG file, in the order it is stored.
QByteArray firstQuantTable(const QByteArray &jpeg)
{
    // The first 0xFF 0xDB byte pair is taken as the marker. When there is none, an empty array
    // comes back.
    const int marker = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (marker < 0)
        return QByteArray();
    return jpeg.mid(marker + 5, 64); // marker, length (2), precision and table id (1)
}

// Lists every action of the menu in order, writing a separator as "|". A whole layout can then be
// checked with one QCOMPARE.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Searches the menu's children by object name rather than by visible text, so lookups survive a
// language change. Returns null when no child has that name.
QAction *action(QMenu *menu, const char *name)
{
    return menu->findChild<QAction *>(QLatin1String(name));
}

// Counts only visible ErrorWidgets among the top-level widgets. The bool from the && adds as 0 or
// 1.
int openErrorWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<ErrorWidget *>(widget) && widget->isVisible();
    return count;
}

// Closes every ErrorWidget, visible or not. It then flushes deferred deletes, so any deleteLater
// queued by a close has run before the next test scans the top-level list.
void closeErrorWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *error = qobject_cast<ErrorWidget *>(widget))
            error->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each private slot is one test function, and Qt Test runs them in declaration order. A slot with
// a matching _data slot runs once per row added there.
class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helpListsTheKeys();
    void captureFormat_data();
    void captureFormat();
    void titleRule();
    void saveFolderCopies();
    void selectSaveScreenFolder_data();
    void selectSaveScreenFolder();
    void lastLink();
    void trayMenu();
    void trayShortcutText_data();
    void trayShortcutText();
    void uploadDataFiltering_data();
    void uploadDataFiltering();
    void failedUploadSavedToDisk_data();
    void failedUploadSavedToDisk();
    void savedFormatFollowsTheName_data();
    void savedFormatFollowsTheName();
    void saveDialogFolder_data();
    void saveDialogFolder();
    void licenceFollowsLanguage();
    void serviceAddresses_data();
    void serviceAddresses();
    void autostartFollowsTheSetting();
    void settingsReachLowerLayers();
    void hotkeysReachTheController();
    void accountAndPlatformForScenes();
    void historyOpensWithAOneTimeCode();
    void refusedTokenBringsTheLoginBack();

private:
    // Login state is just whether the stored "token" setting is empty. The non-empty value is the
    // one the history test expects to see in the Authorization header.
    void logIn(bool loggedIn);

    // Both singletons are fetched once in initTestCase. Every test works on them, so their state
    // carries over from one test to the next.
    Core *m_core = nullptr;
    Setting *m_settings = nullptr;
    // Not owned here: the chooser itself is moved into the controller, and this pointer is only
    // used to script and inspect it.
    ScriptedChooser *m_chooser = nullptr;
    // Temporary folder for files several tests create. It lives as long as the test object and is
    // removed with it.
    QTemporaryDir m_dir;
};

void TestCore::initTestCase()
{
    // Resources are set up before either singleton is first asked for.
    initZeltoResources();
    m_settings = Setting::instance();
    m_core = Core::instance();
    auto chooser = std::make_unique<ScriptedChooser>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
    m_chooser = chooser.get();
    m_core->setFileChooser(std::move(chooser));
}

void TestCore::logIn(bool loggedIn)
{
    // Logging out stores an empty QString rather than removing the key.
    m_settings->setValue(QStringLiteral("token"), loggedIn ? QStringLiteral("tok-42") : QString());
}

void TestCore::captureFormat_data()
{
    // quality is written to the qualityImage setting. In the rows, 0 and 1 give JPEG, while 2 and
    // any other value give PNG.
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("decodedAs");
    QTest::addColumn<int>("firstQuant"); // 0 for PNG

    // libjpeg scales the standard table (16 first) to 3 at quality 90 and to 1 at 100.
    QTest::newRow("0: JPEG quality 90") << 0 << ".jpg" << QByteArray("jpeg") << 3;
    QTest::newRow("1: JPEG quality 100") << 1 << ".jpg" << QByteArray("jpeg") << 1;
    QTest::newRow("2: PNG") << 2 << ".png" << QByteArray("png") << 0;
    QTest::newRow("any other value: PNG") << 7 << ".png" << QByteArray("png") << 0;
}

void TestCore::captureFormat()
{
    QFETCH(int, quality);
    QFETCH(QString, extension);
    QFETCH(QByteArray, decodedAs);
    QFETCH(int, firstQuant);

    // Copies to a save folder are off, so the capture only goes to the temporary folder checked
    // below.
    m_settings->setValue(QStringLiteral("useSaveScreen"), 0);
    m_settings->setValue(QStringLiteral("qualityImage"), quality);
    // Read before the capture, so the check below proves exactly one increment per screenUpload.
    const int count = m_settings->getValue(QStringLiteral("count_screen")).toInt();

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    QSignalSpy deleted(m_core, &Core::deletedSurfaceScreen);
    m_core->screenUpload(0, false, QPixmap::fromImage(picture));

    const QString file = m_core->lastCaptureFile();
    QVERIFY(file.startsWith(appTmpPath));
    QVERIFY(file.endsWith(extension));
    // The name is 13 digits plus an extension, the length of a millisecond epoch timestamp in the
    // current era.
    QVERIFY(QRegularExpression(QStringLiteral("/\\d{13}\\.\\w+$")).match(file).hasMatch());
    // The spy proves the capture surface is announced as deleted once per capture.
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(m_settings->getValue(QStringLiteral("count_screen")).toInt(), count + 1);

    QImageReader reader(file);
    QCOMPARE(reader.format(), decodedAs);
    const QImage decoded = reader.read();
    QCOMPARE(decoded.size(), picture.size());
    // A tolerance of 3 on the red channel absorbs JPEG loss. PNG rows pass with an exact match.
    QVERIFY(qAbs(QColor(decoded.pixel(10, 10)).red() - 200) <= 3);

    if (firstQuant > 0) {
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The first stored coefficient of the first table is compared. Its value tells the
        // qualities apart.
        QCOMPARE(int(uchar(firstQuantTable(raw.readAll()).at(0))), firstQuant);
    }
}

void TestCore::titleRule()
{
    m_settings->setValue(QStringLiteral("showActiveWindow"), 0);
    // With showActiveWindow off the title is empty. With it on, the title is the current time in
    // milliseconds, bracketed by readings taken just before and just after the call.
    QCOMPARE(Core::captureTitle(), QString());
    m_settings->setValue(QStringLiteral("showActiveWindow"), 1);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString title = Core::captureTitle();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    bool number = false;
    const qint64 stamp = title.toLongLong(&number);
    QVERIFY(number);
    QVERIFY(stamp >= before && stamp <= after);
}

void TestCore::saveFolderCopies()
{
    // Backslashes and spaces are ordinary name characters here and must survive.
    const QString folder = m_dir.filePath(QStringLiteral("shots \\ä & more"));
    QVERIFY(QDir().mkpath(folder));
    // qualityImage 2 selects PNG, which is why the name pattern below ends in .png.
    m_settings->setValue(QStringLiteral("qualityImage"), 2);
    m_settings->setValue(QStringLiteral("useSaveScreen"), 1);
    m_settings->setValue(QStringLiteral("saveScreenFolder"), folder);

    QPixmap picture(8, 8);
    picture.fill(Qt::blue);
    // Three captures in quick succession, mostly within one second: none may replace another.
    for (int i = 0; i < 3; ++i)
        m_core->screenUpload(0, false, picture);

    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 3);
    const QRegularExpression pattern(
        QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d-\\d\\d( \\([23]\\))?\\.png$"));
    for (const QString &name : names)
        QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
    // The stored folder string must come back unchanged, not normalised.
    QCOMPARE(m_settings->getValue(QStringLiteral("saveScreenFolder")).toString(), folder);
    // Copies are switched off again so later captures do not write into this folder.
    m_settings->setValue(QStringLiteral("useSaveScreen"), 0);
}

void TestCore::selectSaveScreenFolder_data()
{
    // stored is the saveScreenFolder before the call. chosen is the chooser's answer, where an
    // empty string means the dialog was cancelled.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("useSaveScreen");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("a folder is stored as it is")
        << ""
        << "/home/u/My Shots\\2024" << true << "/home/u/My Shots\\2024";
    QTest::newRow("cancel without a folder turns copies off") << ""
                                                              << "" << false << "";
    QTest::newRow("cancel with \"0\" turns copies off") << "0"
                                                        << "" << false << "";
    QTest::newRow("cancel keeps a stored folder") << "/srv/shots"
                                                  << "" << true << "/srv/shots";
}

void TestCore::selectSaveScreenFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, useSaveScreen);
    QFETCH(QString, storedAfter);

    m_settings->setValue(QStringLiteral("saveScreenFolder"), stored);
    // useSaveScreen starts at the opposite of the expected value, so every row proves that the
    // call wrote it.
    m_settings->setValue(QStringLiteral("useSaveScreen"), !useSaveScreen);
    m_chooser->answer = chosen;
    m_core->selectSaveScreenFolder();
    // The dialog opens at the stored value exactly as stored, including the "0" row.
    QCOMPARE(m_chooser->lastStart, stored);
    QCOMPARE(m_settings->getValue(QStringLiteral("useSaveScreen")).toBool(), useSaveScreen);
    QCOMPARE(m_settings->getValue(QStringLiteral("saveScreenFolder")).toString(), storedAfter);
}

void TestCore::lastLink()
{
    logIn(true);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Both spies are connected before the first setLastLink, so every emission of that call is
    // counted.
    QSignalSpy clipboardChanged(clipboard, &QClipboard::dataChanged);
    QSignalSpy linkChanged(m_core, &Core::lastLinkChanged);
    const QString link = QStringLiteral("https://zelto.test/s/abc");

    m_core->setLastLink(link);
    QCOMPARE(clipboard->text(), link);
    const int clipboardWrites = clipboardChanged.count();
    // Compared as at least one, because a single clipboard write may raise dataChanged more than
    // once.
    QVERIFY(clipboardWrites >= 1);
    // A new link is announced twice and a repeat once, going by the counts 2 and then 3.
    QCOMPARE(linkChanged.count(), 2);

    // The same link again: announced, not copied again.
    m_core->setLastLink(link);
    QCOMPARE(clipboardChanged.count(), clipboardWrites);
    QCOMPARE(linkChanged.count(), 3);

    QMenu *menu = m_core->trayIcon()->menu();
    QVERIFY(action(menu, "openLastLink")->isEnabled());
    QVERIFY(action(menu, "copyLastLink")->isEnabled());

    // The clipboard is overwritten first, so the copy action's effect is visible.
    clipboard->setText(QStringLiteral("something else"));
    action(menu, "copyLastLink")->trigger();
    QCOMPARE(clipboard->text(), link);

    UrlCatcher catcher;
    // https URLs are sent to the catcher's "open" slot instead of a browser. The handler is
    // removed right after the trigger so later tests are not affected.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    action(menu, "openLastLink")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(link)});

    // An empty last link must disable the open action in the current menu, which is fetched again
    // here.
    m_core->setLastLink(QString());
    QVERIFY(!action(m_core->trayIcon()->menu(), "openLastLink")->isEnabled());
}

void TestCore::trayMenu()
{
    TrayIcon *tray = m_core->trayIcon();
    QVERIFY(tray);
    // ./test runs a tray host next to the display.
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    // QTRY polls because the icon may become visible only after the event loop runs.
    QTRY_VERIFY(tray->icon()->isVisible());
    QVERIFY(!tray->icon()->icon().isNull());
    QCOMPARE(tray->icon()->contextMenu(), tray->menu());

    m_settings->setLanguage(QStringLiteral("ru"));
    logIn(false);
    // Logged out, the menu shrinks to login, help and quit.
    QCOMPARE(menuTexts(tray->menu()), QStringList({"Авторизация", "|", "Помощь", "|", "Выход"}));

    logIn(true);
    // Clearing the last link makes both last-link actions disabled, while their texts still appear
    // below.
    m_core->setLastLink(QString());
    QCOMPARE(menuTexts(tray->menu()),
             QStringList({"Фрагмент экрана", "Снимок экрана целиком", "Открыть изображение…", "|",
                          "История", "Настройки", "|", "Открыть последнюю ссылку",
                          "Скопировать последнюю ссылку", "|", "Помощь", "|", "Выход"}));
    QVERIFY(!action(tray->menu(), "openLastLink")->isEnabled());

    // A language change rebuilds the menu with the other catalogue.
    m_settings->setLanguage(QStringLiteral("en"));
    QCOMPARE(menuTexts(tray->menu()),
             QStringList({"Capture fragment", "Capture fullscreen", "Open image…", "|", "History",
                          "Options", "|", "Open last link", "Copy last link", "|", "Help", "|",
                          "Quit"}));
    // The default stored hotkeys are shown as Shift+Ctrl shortcuts on the actions.
    QCOMPARE(action(tray->menu(), "actionScreen")->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    QCOMPARE(action(tray->menu(), "actionVideo")->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ctrl+7")));

    // Hotkey changes show up at the next rebuild.
    m_settings->setValue(QStringLiteral("keyFragmentScreen"), QStringLiteral("⇧ + ⌘ + 1"));
    m_core->createTrayMenu();
    QCOMPARE(action(tray->menu(), "actionScreen")->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ctrl+1")));
    // Restores the default hotkeys, so later tests see the defaults.
    m_settings->resetHootKey();
}

void TestCore::trayShortcutText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("default fragment key") << "⇧ + ⌘ + 6"
                                          << "Shift+Ctrl+6";
    QTest::newRow("print screen") << "⇧ + ⌘ + Print Screen"
                                  << "Shift+Ctrl+Print";
    QTest::newRow("option key") << "⌥ + ⇧ + K"
                                << "Alt+Shift+K";
    QTest::newRow("function key alone") << "F13"
                                        << "F13";
}

void TestCore::trayShortcutText()
{
    QFETCH(QString, stored);
    QFETCH(QString, shortcut);
    // Both sides pass through QKeySequence and PortableText, so the check compares parsed keys
    // rather than spelling. For example, "⌥ + ⇧ + K" must equal "Alt+Shift+K".
    QCOMPARE(TrayIcon::shortcutFromHotkeyText(stored).toString(QKeySequence::PortableText),
             QKeySequence(shortcut).toString(QKeySequence::PortableText));
}

void TestCore::uploadDataFiltering_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("errorWindows");
    QTest::addColumn<bool>("uploads");

    // These paths are computed when the data function runs, but the files are made in
    // uploadDataFiltering itself. Only valid.png exists as a regular file.
    const QString valid = m_dir.filePath(QStringLiteral("valid.png"));
    const QString dangling = m_dir.filePath(QStringLiteral("dangling.png"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
    // This path is not created. The rows expect it to be dropped without a window, like an empty
    // path.
    const QString temporary =
        QStringLiteral("/var/folders/x1/T/TemporaryItems/screencaptureui_1/Shot.png");

    QTest::newRow("valid file") << true << QStringList{valid} << 0 << true;
    QTest::newRow("empty path is skipped quietly") << true << QStringList{QString()} << 0 << false;
    QTest::newRow("temporary screenshot is skipped quietly")
        << true << QStringList{temporary} << 0 << false;
    QTest::newRow("missing file: one window") << true << QStringList{missing} << 1 << false;
    // This file is missing too, but a name containing screencaptureui suppresses the window.
    QTest::newRow("missing screencaptureui file: no window")
        << true << QStringList{m_dir.filePath(QStringLiteral("screencaptureui.png"))} << 0 << false;
    QTest::newRow("unreadable (dangling link): one window")
        << true << QStringList{dangling} << 1 << false;
    QTest::newRow("one window lists every missing file, valid ones still go")
        << true << QStringList{missing, valid, missing + QStringLiteral("2")} << 1 << true;
    // Logged out, nothing is checked, so even the missing file raises no window.
    QTest::newRow("logged out: nothing, no window")
        << false << QStringList{missing, valid} << 0 << false;
}

void TestCore::uploadDataFiltering()
{
    QFETCH(bool, loggedIn);
    QFETCH(QStringList, paths);
    QFETCH(int, errorWindows);
    QFETCH(bool, uploads);

    // The valid file is written fresh for each row. Its content is not a real PNG, since only its
    // existence matters here.
    QFile valid(m_dir.filePath(QStringLiteral("valid.png")));
    QVERIFY(valid.open(QIODevice::WriteOnly));
    valid.write("png");
    valid.close();
    // The link targets a name never created, so QFileInfo::exists is false for it. Later rows
    // ignore that the link already exists.
    QFile::link(m_dir.filePath(QStringLiteral("nowhere")),
                m_dir.filePath(QStringLiteral("dangling.png")));

    logIn(loggedIn);
    closeErrorWindows();
    QStringList trace;
    // The handler must be a captureless lambda to convert to a function pointer, so the trace list
    // is reached through a static pointer set just before installation.
    static QStringList *sink = nullptr;
    sink = &trace;
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { *sink << message; });
    // Inserted rows in the upload model stand for started uploads.
    QSignalSpy started(m_core->uploadModel(), &QAbstractItemModel::rowsInserted);
    // Both entry points get the same list, so every expectation doubles: two windows per expected
    // window, and two started uploads when one is expected.
    m_core->uploadData(paths);
    m_core->uploadDataZip(paths);
    qInstallMessageHandler(previous);

    // Only the missing files count: a started upload may report its own failure meanwhile.
    // One window per request lists every file it could not find, and nothing else.
    int notFound = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *error = qobject_cast<ErrorWidget *>(widget);
        // Only visible windows whose text begins with the translated "File not found" count.
        // Errors from a started upload are ignored.
        if (!error || !error->isVisible() || !error->error().startsWith(Core::tr("File not found")))
            continue;
        ++notFound;
        // The text after the first blank line holds one missing path per line.
        QStringList named = error->error().section(QStringLiteral("\n\n"), 1).split('\n');
        QStringList expected;
        // The expected names are derived with the same filters as the rows. Empty paths, existing
        // files and screencaptureui names are left out, so the list is the missing paths in
        // request order.
        for (const QString &path : paths)
            if (!path.isEmpty() && !QFileInfo(path).exists() && !path.contains("screencaptureui"))
                expected << path;
        QCOMPARE(named, expected);
    }
    QCOMPARE(notFound, 2 * errorWindows);
    QCOMPARE(started.count(), uploads ? 2 : 0);
    // Stops any started upload so it does not run on into later tests.
    m_core->cancelUpload();
    // With nothing started and a user logged in, each of the two calls logs the filtering message
    // once.
    if (!uploads && loggedIn)
        QCOMPARE(trace.filter(QStringLiteral("No valid files to upload after filtering")).size(),
                 2);
    closeErrorWindows();
}

void TestCore::failedUploadSavedToDisk_data()
{
    QTest::addColumn<QString>("failedName");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");

    // A chosen name without an extension gets the failed file's suffix. For example, notes.pdf
    // with "notes-copy" gives "notes-copy.pdf". A chosen extension is left alone.
    QTest::newRow("capture gets its extension") << "1700000000000.png"
                                                << "report"
                                                << "report.png";
    QTest::newRow("uploaded file keeps its own type") << "notes.pdf"
                                                      << "notes-copy"
                                                      << "notes-copy.pdf";
    QTest::newRow("a chosen extension stays") << "1700000000001.jpg"
                                              << "mine.jpeg"
                                              << "mine.jpeg";
}

void TestCore::failedUploadSavedToDisk()
{
    QFETCH(QString, failedName);
    QFETCH(QString, chosen);
    QFETCH(QString, saved);

    const QString failed = m_dir.filePath(failedName);
    QFile file(failed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("content");
    file.close();

    // The failed file is registered first; then the result call acts on it. Answer 0 moves the
    // file to the chooser's name, and 1 leaves it where it was.
    m_core->internetNotAvailable(failed);
    m_chooser->answer = m_dir.filePath(chosen);
    m_core->internetNotAvailableResult(0);
    // The filter offered is the image list even for the pdf row.
    QCOMPARE(m_chooser->lastFilter, QStringLiteral("PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg)"));
    QVERIFY(!QFile::exists(failed));
    QFile result(m_dir.filePath(saved));
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), QByteArray("content"));

    // Declining leaves everything where it was.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    m_core->internetNotAvailable(failed);
    m_core->internetNotAvailableResult(1);
    QVERIFY(QFile::exists(failed));
}

void TestCore::savedFormatFollowsTheName_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("decodedAs");

    // The typed extension decides the encoding, case-insensitively, whatever quality is stored.
    // With no extension, or one that is not an image type, the stored format's extension is
    // appended: "a.b" with PNG stored gives "a.b.png".
    QTest::newRow("JPEG stored, .png typed") << 0 << "myshot.png"
                                             << "myshot.png" << QByteArray("png");
    QTest::newRow("PNG stored, .JPEG typed") << 2 << "shot.JPEG"
                                             << "shot.JPEG" << QByteArray("jpeg");
    QTest::newRow("PNG stored, .jpg typed") << 2 << "shot.jpg"
                                            << "shot.jpg" << QByteArray("jpeg");
    QTest::newRow("no extension: the stored one") << 1 << "plain"
                                                  << "plain.jpg" << QByteArray("jpeg");
    QTest::newRow("another extension is kept and added to") << 2 << "a.b"
                                                            << "a.b.png" << QByteArray("png");
}

// The file's bytes are in the format its name says, from the save dialog of a capture and from
// saving a capture whose upload failed.
void TestCore::savedFormatFollowsTheName()
{
    QFETCH(int, quality);
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QFETCH(QByteArray, decodedAs);

    m_settings->setValue(QStringLiteral("qualityImage"), quality);
    m_settings->setValue(QStringLiteral("useSaveScreen"), 0);
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));

    QTemporaryDir dir;
    m_chooser->answer = dir.filePath(chosen);
    // The capture is saved straight to the chooser's answer, and the bytes are then read back by
    // format.
    m_core->screenSaveToDisk(QPixmap::fromImage(picture));
    QImageReader direct(dir.filePath(saved));
    QCOMPARE(direct.format(), decodedAs);
    QCOMPARE(direct.read().size(), picture.size());

    // A capture kept after a failed upload, in the stored format, saved under the name.
    const QString kept =
        dir.filePath(QStringLiteral("1700000000000") + Core::imageFormat().extension);
    QVERIFY(picture.save(kept, Core::imageFormat().format));
    m_core->internetNotAvailable(kept);
    m_chooser->answer = dir.filePath(QStringLiteral("again-") + chosen);
    m_core->internetNotAvailableResult(0);
    // Where the typed suffix survived, the name is used as typed; otherwise the stored extension
    // is appended. For example, "plain" was saved as "plain.jpg", and the suffixes "jpg" and ""
    // differ, so the expected file is "again-plain.jpg".
    const QString again =
        QFileInfo(saved).suffix() == QFileInfo(chosen).suffix()
            ? dir.filePath(QStringLiteral("again-") + chosen)
            : dir.filePath(QStringLiteral("again-") + chosen + Core::imageFormat().extension);
    QImageReader moved(again);
    QCOMPARE(moved.format(), decodedAs);
    QCOMPARE(moved.read().size(), picture.size());
    QVERIFY(!QFile::exists(kept));
}

void TestCore::saveDialogFolder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("expected");

    // Folders are relative to the (temporary) home folder.
    QTest::newRow("stored folder") << "Shots" << QStringList{"Shots", "Desktop"} << "Shots";
    QTest::newRow("stored folder gone") << "Gone" << QStringList{"Desktop"} << "Desktop";
    QTest::newRow("desktop") << "" << QStringList{"Desktop", "Pictures"} << "Desktop";
    QTest::newRow("no desktop: pictures") << "" << QStringList{"Pictures"} << "Pictures";
    QTest::newRow("neither: home") << "" << QStringList{} << "";
}

void TestCore::saveDialogFolder()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, made);
    QFETCH(QString, expected);

    QDir home = QDir::home();
    // All four folders are removed before each row, so none is left from an earlier row. rmdir on
    // a missing folder simply fails.
    for (const char *name : {"Shots", "Gone", "Desktop", "Pictures"})
        home.rmdir(QLatin1String(name));
    for (const QString &name : made)
        QVERIFY(home.mkdir(name));
    Setting::instance()->setValue(QStringLiteral("lastSavePath"),
                                  stored.isEmpty() ? QString() : home.filePath(stored));

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // An empty answer cancels the dialog, so only the start folder it was given matters.
    m_chooser->answer.clear();
    m_core->screenSaveToDisk(QPixmap::fromImage(picture));

    // lastStart is a file path inside the start folder, so the folder is its directory.
    const QString folder = QFileInfo(m_chooser->lastStart).absolutePath();
    // Canonical paths on both sides keep symlinks and "." parts from affecting the match.
    QCOMPARE(QDir(folder).canonicalPath(),
             QDir(expected.isEmpty() ? home.path() : home.filePath(expected)).canonicalPath());
    for (const QString &name : made)
        home.rmdir(name);
}

void TestCore::licenceFollowsLanguage()
{
    m_settings->setLanguage(QStringLiteral("en"));
    // The licence text is fetched after each language switch, so it must follow the current
    // language rather than the language at start-up.
    const QString english = m_core->licenseText();
    m_settings->setLanguage(QStringLiteral("ru"));
    const QString russian = m_core->licenseText();
    QVERIFY(english.startsWith(QStringLiteral("ZELTO END USER LICENCE AGREEMENT")));
    QVERIFY(russian.startsWith(QStringLiteral("ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ ZELTO")));
}

void TestCore::serviceAddresses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("fixed");

    // rest is what CommandLine leaves after parsing. -beta and its two hosts stay in the list,
    // while -server and its value are removed, including a refused value and a missing one.
    QTest::newRow("defaults") << QStringList() << QStringList() << "my.zelto.app"
                              << "api.zelto.app"
                              << "api.zelto.app";
    QTest::newRow("-beta changes auth and API, not the fixed host")
        << QStringList{"-beta", "auth.test", "api.test"}
        << QStringList{"-beta", "auth.test", "api.test"} << "auth.test"
        << "api.test"
        << "api.zelto.app";
    QTest::newRow("-server moves every address")
        << QStringList{"-server", "https://127.0.0.1:8443", "shot.png"} << QStringList{"shot.png"}
        << "127.0.0.1:8443"
        << "127.0.0.1:8443"
        << "127.0.0.1:8443";
    // An http address is refused: the option is still consumed, but every address keeps its
    // default.
    QTest::newRow("-server without https is refused")
        << QStringList{"-z", "-server", "http://127.0.0.1:8443"} << QStringList{"-z"}
        << "my.zelto.app"
        << "api.zelto.app"
        << "api.zelto.app";
    QTest::newRow("-server without a value")
        << QStringList{"a.png", "-server"} << QStringList{"a.png"} << "my.zelto.app"
        << "api.zelto.app"
        << "api.zelto.app";
}

void TestCore::serviceAddresses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rest);
    QFETCH(QString, auth);
    QFETCH(QString, api);
    QFETCH(QString, fixed);

    // The name and version are set so the user agent can be checked exactly.
    QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0.44"));
    // The same steps as start-up, on the one controller of this process.
    const CommandLine line(arguments);
    QCOMPARE(line.arguments(), rest);
    Core *core = Core::instance();
    // setServerUrl also moves the auth host, as the -server row expects. The default auth host is
    // therefore set once more after it.
    core->setHostUrlAuth(QStringLiteral("my.zelto.app"));
    core->setHostUrl(QStringLiteral("api.zelto.app"));
    core->setServerUrl(QUrl(QStringLiteral("https://api.zelto.app")));
    core->setHostUrlAuth(QStringLiteral("my.zelto.app"));
    if (line.hasBetaHosts()) {
        core->setHostUrlAuth(line.betaAuthHost());
        core->setHostUrl(line.betaApiHost());
    }
    if (line.hasServer()) {
        // Only a valid server URL, which needs https, changes the addresses. The rows whose auth
        // stays at its default are exactly the invalid ones.
        QCOMPARE(line.serverUrl().isValid(), auth != QLatin1String("my.zelto.app"));
        if (line.serverUrl().isValid())
            core->setServerUrl(line.serverUrl());
    }
    QCOMPARE(core->hostUrlAuth(), auth);
    // The history page is built on the auth host, the upload and init URLs on the API host, and
    // ping and feedback on the fixed host.
    QCOMPARE(core->serverHistory(), "https://" + auth + "/login/");
    QCOMPARE(core->serverInit(),
             "https://" + api + "/drive/v1/files?fields=id,alternateLink,selfLink");
    QCOMPARE(core->serverUploadUrl(), "https://" + api + "/upload/drive/v1/files");
    QCOMPARE(core->pingUrl(), "https://" + fixed + "/ping?q=");
    QCOMPARE(core->feedbackUrl(), "https://" + fixed + "/support/tickets/");
    QCOMPARE(Core::userAgent(), QStringLiteral("Zelto 3.0.44"));
}

void TestCore::autostartFollowsTheSetting()
{
    // The entry lives in the autostart folder under the generic config location.
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/autostart/zelto.desktop");
    Setting *s = Setting::instance();
    // Called only to make sure the controller exists before the setting changes below.
    Core::instance();
    s->setValue(QStringLiteral("autostart"), 0);
    QVERIFY(!QFile::exists(entry));

    s->setValue(QStringLiteral("autostart"), 1);
    QVERIFY(QFile::exists(entry));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The executable path is written in double quotes on the Exec line.
    QVERIFY(text.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
    file.close();

    s->setValue(QStringLiteral("autostart"), 0);
    QVERIFY(!QFile::exists(entry));

    // Switching off when it is already off still reaches the desktop: a stray entry goes.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    s->setValue(QStringLiteral("autostart"), 0);
    QVERIFY(!QFile::exists(entry));
}

void TestCore::settingsReachLowerLayers()
{
    Core *core = Core::instance();
    Setting *s = Setting::instance();
    // The CA file of a self-hosted service is trusted as soon as it is stored.
    s->setValue(QStringLiteral("ssl_ca_file"), QStringLiteral("/srv/zelto/ca.pem"));
    QCOMPARE(TlsTrust::caFile(), QStringLiteral("/srv/zelto/ca.pem"));
    s->setValue(QStringLiteral("ssl_ca_file"), QString());
    QCOMPARE(TlsTrust::caFile(), QString());
    // The scenes' host follows the service addresses.
    core->setServerUrl(QUrl(QStringLiteral("https://127.0.0.1:8443")));
    // The scenes' host follows setServerUrl to host and port, then setHostUrlAuth moves it back.
    QCOMPARE(s->currentHostUrl().toString(), QStringLiteral("127.0.0.1:8443"));
    core->setHostUrlAuth(QStringLiteral("my.zelto.app"));
    QCOMPARE(s->currentHostUrl().toString(), QStringLiteral("my.zelto.app"));
}

void TestCore::hotkeysReachTheController()
{
    Core *core = Core::instance();
    logIn(false);
    closeErrorWindows();
    // A hotkey starts a capture, which asks for a login first when nobody is logged in.
    const auto loginWindows = [] {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<AutorizationWidget *>(widget) && widget->isVisible();
        return count;
    };
    // Any earlier login window is destroyed and deferred deletes are flushed, so the count starts
    // at zero.
    core->registrationWidgetDestroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(loginWindows(), 0);
    // The hotkey signal is emitted directly, so no system key hook is needed.
    emit HookKeybord::instance()->hotkeyActivated(HookKeybord::Fragment);
    QCOMPARE(loginWindows(), 1);
    core->registrationWidgetDestroy();
    QCOMPARE(loginWindows(), 0);

    // Taken combinations become one error window with the translated text.
    emit HookKeybord::instance()->hotkeysTaken(QStringLiteral("Shift + Ctrl + 7"));
    // QTRY waits in case the error window is shown only after queued events run.
    QTRY_COMPARE(openErrorWindows(), 1);
    ErrorWidget *error = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<ErrorWidget *>(widget); found && found->isVisible())
            error = found;
    QVERIFY(error);
    // The window's text must match takenText for the same combination.
    QCOMPARE(error->error(), HookKeybord::takenText(QStringLiteral("Shift + Ctrl + 7")));
    closeErrorWindows();
}

void TestCore::accountAndPlatformForScenes()
{
    const QMetaObject *meta = m_core->metaObject();
    // The account property must have accountChange as its notify signal and return the same object
    // as account().
    const QMetaProperty account = meta->property(meta->indexOfProperty("account"));
    QVERIFY(account.hasNotifySignal());
    QCOMPARE(account.notifySignal().name(), QByteArray("accountChange"));
    QCOMPARE(account.read(m_core).value<Autorization *>(), m_core->account());

    // Scenes may name the type; only the controller makes one.
    QQmlEngine engine;
    QQmlComponent typed(&engine);
    // The type can be named as a property type in QML once the Core module is imported.
    typed.setData("import QtQml 2.0\nimport Core 1.0\nQtObject { property Autorization a: null }",
                  QUrl());
    std::unique_ptr<QObject> object(typed.create());
    QVERIFY2(object, qPrintable(typed.errorString()));
    QQmlComponent made(&engine);
    made.setData("import Core 1.0\nAutorization {}", QUrl());
    // Creating the type in QML must fail; only the controller makes one.
    QVERIFY(made.isError());

    // Both the controller and the settings report "linux" as the platform.
    QCOMPARE(m_core->getPlatform(), QStringLiteral("linux"));
    QCOMPARE(m_core->getPlatform(), Setting::instance()->getPlatform());
}

void TestCore::historyOpensWithAOneTimeCode()
{
    // Runs near the end: it points the controller at a stand-in service.
    HttpsTestServer service;
    // The service answers every history code request with code hc-7.
    service.handle("POST", "/drive/v1/history_code",
                   [](const httplib::Request &, httplib::Response &r) {
                       r.set_content(R"({"code":"hc-7","expires_in":60})", "application/json");
                   });
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    // The server's CA is trusted before the controller is pointed at it, so the TLS handshake
    // succeeds.
    m_settings->setValue(QStringLiteral("ssl_ca_file"), service.caFile());
    m_core->setServerUrl(service.baseUrl());

    logIn(true);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    m_core->openHistory();
    // The code request is asynchronous, so up to ten seconds are allowed for the page to open.
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls.size(), 1, 10000);
    logIn(false);
    m_core->openHistory(); // logged out: the login window instead of the page
    // A short wait gives any wrongly opened URL time to arrive before the count is checked.
    QTest::qWait(200);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls.size(), 1);

    // The code was asked for with the token; the browser sees only the code.
    const QList<HttpsTestServer::Request> asked = service.requests();
    QCOMPARE(asked.size(), 1);
    // The token travels only as a Bearer header on the code request.
    QCOMPARE(asked.first().header("Authorization"), QByteArray("Bearer tok-42"));
    const QString opened = catcher.urls.first().toString();
    QVERIFY2(!opened.contains(QStringLiteral("tok-42")), qPrintable(opened));
    const QStringList parts = opened.split(QLatin1Char('/'));
    // https: "" host login code digest seconds
    QCOMPARE(parts.size(), 7);
    QCOMPARE(parts.at(2), m_core->hostUrlAuth());
    QCOMPARE(parts.at(3), QStringLiteral("login"));
    QCOMPARE(parts.at(4), QStringLiteral("hc-7"));
    // The digest is the MD5 hex of the code followed by the seconds value, both taken from the
    // opened URL itself.
    const QByteArray digest = QCryptographicHash::hash(QByteArray("hc-7") + parts.at(6).toLatin1(),
                                                       QCryptographicHash::Md5)
                                  .toHex();
    QCOMPARE(parts.at(5).toLatin1(), digest);
    // The seconds must be within a minute of now.
    QVERIFY(qAbs(parts.at(6).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
    // Closes the login window opened by the logged-out call.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<AutorizationWidget *>(widget))
            widget->close();
}

void TestCore::refusedTokenBringsTheLoginBack()
{
    // Runs last: it points the controller at a stand-in service.
    HttpsTestServer service;
    // The about endpoint always answers 401 with invalid_token.
    service.handle("GET", "/drive/v1/about", [](const httplib::Request &, httplib::Response &r) {
        r.status = 401;
        r.set_content("{\"error\":\"invalid_token\"}", "application/json");
    });
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    m_settings->setValue(QStringLiteral("ssl_ca_file"), service.caFile());
    m_core->setServerUrl(service.baseUrl());
    // Existing login windows are closed and deferred deletes flushed, so the search below can only
    // find a newly shown one.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<AutorizationWidget *>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    logIn(true);
    QVERIFY(m_core->account()->isAuth());
    // Called by name through the meta-object; invokeMethod returns false, failing the check, if no
    // such invokable exists.
    QVERIFY(QMetaObject::invokeMethod(m_core, "refreshUserInfo"));

    // The session is over: logged out, and the login window is back at the e-mail step.
    AutorizationWidget *login = nullptr;
    // The lambda runs on each poll and keeps the last visible login window it finds.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&login] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<AutorizationWidget *>(widget);
                    window && window->isVisible())
                    login = window;
            return login != nullptr;
        }(),
        10000);
    QVERIFY(!m_core->account()->isAuth());
    QCOMPARE(m_core->account()->statusAutorization(), Autorization::NoneAuth);
    // isVisibleTo(login) checks the password step relative to the window itself, whatever the
    // window's own state on screen.
    QVERIFY(!login->findChild<QWidget *>(QStringLiteral("passwordWidget"))->isVisibleTo(login));
    login->close();
}

void TestCore::helpListsTheKeys()
{
    // The arguments are the area key, an empty whole-screen key and the quick-capture key, in that
    // order, going by the checks below.
    const QString text =
        HelpText::html(QStringLiteral("⇧ + ⌘ + 6"), QString(), QStringLiteral("⌥ + Print Screen"));
    // Hotkeys in this desktop's words, an unset one said so.
    QVERIFY2(text.contains(QStringLiteral("<b>Ctrl+Shift+6</b></td><td>capture an area</td>")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("<b>not set</b></td><td>capture the whole screen</td>")));
    // The quick capture publishes the whole screen without asking for an area.
    QVERIFY2(text.contains(QStringLiteral(
                 "<b>Alt+Print</b></td><td>capture the whole screen and publish it at once</td>")),
             qPrintable(text));
    // And the capture window's keys.
    for (const char *keys : {"Ctrl+Z, Ctrl+Shift+Z", "Ctrl+C", "Ctrl+S", "Esc", "L, A, P, H, T"})
        QVERIFY2(text.contains(QStringLiteral("<b>%1</b>").arg(QLatin1String(keys))), keys);
    // No ⌘ symbol may survive anywhere in the text.
    QVERIFY(!text.contains(QStringLiteral("⌘")));
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCore)
#include "tst_core.moc"
