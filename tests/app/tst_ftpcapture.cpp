/*
 * Drives real uploads through Core and checks where they land. initTestCase starts local FTP and
 * SFTP servers and writes their addresses, users and target folders into Setting. Each capture
 * test shows a PatternWindow, drags a rectangle with the real pointer through xdotool in
 * captureAndAccept, and accepts with Ctrl+Return. It then waits for exactly one file in the server
 * folder, the matching link on the clipboard, and zero patternMismatches between the stored
 * picture and the selection. Setting is one store shared by every test, so values one test writes
 * are still there in the next.
 */
#include "app/core.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "windows/hostkeydialog.h"
#include "windows/settingwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include "common/tlstrust.h"
#include "support/dropboxstandin.h"
#include "support/fragmentcapture.h"
#include "support/ftptestserver.h"
#include "support/patternwindow.h"
#include "support/pixelpattern.h"
#include "support/sftptestserver.h"
#include "support/standinbrowser.h"
#include "support/xdotool.h"

// A capture uploaded to the user's own FTP or SFTP server or to Dropbox, as a user makes it: a
// known picture on the screen, a drag with the real pointer, Ctrl+Return, and for an SFTP
// server not seen before the question about its key, answered with a click.
namespace {

// Returns the first visible HostKeyDialog among the top-level widgets, or nullptr. The dialog
// comes up some time after the capture is accepted, so callers poll it with
// QTRY_VERIFY_WITH_TIMEOUT.
HostKeyDialog *openHostKeyDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<HostKeyDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class TestFtpCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captureLandsOnServer_data();
    void captureLandsOnServer();
    void serverChosenInTheSettingsWindow();
    void dropboxConnectedInTheSettingsWindow();

private:
    // Selects `selection` over a known picture with the real pointer and accepts with
    // Ctrl+Return; false when the capture did not come and go.
    bool captureAndAccept(const QRect &selection);

    Core *m_core = nullptr;
    // The servers live as long as the test object, so their ports and folders stay the same for
    // every test function.
    FtpTestServer m_ftp;
    SftpTestServer m_sftp;
    DropboxStandIn m_dropbox;
    StandInBrowser m_browser;
};

void TestFtpCapture::initTestCase()
{
    initZeltoResources();
    // If a server fails to start, its errorString is printed and the whole test case stops here.
    QVERIFY2(m_ftp.start(), qPrintable(m_ftp.errorString()));
    QVERIFY2(m_sftp.start(), qPrintable(m_sftp.errorString()));
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("token"), QStringLiteral("e2e-token"));
    settings->setValue(QStringLiteral("qualityImage"), 2);
    // The upload target starts out as FTP; each row of captureLandsOnServer then picks the FTP or
    // the SFTP server through is_sftp.
    settings->setValue(QStringLiteral("type_upload"), QStringLiteral("ftp"));
    settings->setValue(QStringLiteral("ftp_host"), QStringLiteral("127.0.0.1"));
    settings->setValue(QStringLiteral("ftp_port"), m_ftp.port());
    settings->setValue(QStringLiteral("ftp_user"), m_ftp.user());
    settings->setValue(QStringLiteral("ftp_password"), m_ftp.password());
    settings->setValue(QStringLiteral("ftp_path"), QStringLiteral("shots"));
    settings->setValue(QStringLiteral("ftp_base_url"), QStringLiteral("https://ftp.example/"));
    settings->setValue(QStringLiteral("sftp_host"), QStringLiteral("127.0.0.1"));
    settings->setValue(QStringLiteral("sftp_port"), m_sftp.port());
    settings->setValue(QStringLiteral("sftp_user"), m_sftp.user());
    settings->setValue(QStringLiteral("sftp_password"), QStringLiteral("unused"));
    // Unlike the relative ftp_path, sftp_path is the server root plus "/shots". With sftp_base_url
    // empty, the expected link below is built from the host and this folder.
    settings->setValue(QStringLiteral("sftp_path"), m_sftp.root() + QStringLiteral("/shots"));
    settings->setValue(QStringLiteral("sftp_base_url"), QString());
    // The "shots" folder is created on both servers before any upload is made.
    QDir().mkpath(m_ftp.root() + QStringLiteral("/shots"));
    QDir().mkpath(m_sftp.root() + QStringLiteral("/shots"));
    m_core = Core::instance();
}

void TestFtpCapture::captureLandsOnServer_data()
{
    QTest::addColumn<bool>("sftp");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("FTP") << false << QRect(110, 130, 120, 70);
    // This row uses an odd size, 97x61, where the FTP row uses 120x70.
    QTest::newRow("SFTP, a server seen for the first time") << true << QRect(150, 120, 97, 61);
}

void TestFtpCapture::captureLandsOnServer()
{
    QFETCH(bool, sftp);
    QFETCH(QRect, selection);
    // Switches between the two servers already configured in initTestCase, for this row only.
    Setting::instance()->setValue(QStringLiteral("is_sftp"), sftp);
    const QString folder = (sftp ? m_sftp.root() : m_ftp.root()) + QStringLiteral("/shots");

    // The pattern covers x 60–460 and y 80–380, so both rows' selections lie fully inside it. The
    // FTP row, for example, spans x 110–230 and y 130–200.
    PatternWindow window(QRect(60, 80, 400, 300));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    QVERIFY(captureAndAccept(selection));

    if (sftp) {
        // The server's key is unknown: the user is shown its fingerprint and trusts it.
        QTRY_VERIFY_WITH_TIMEOUT(openHostKeyDialog(), 20000);
        HostKeyDialog *dialog = openHostKeyDialog();
        // The fingerprint may sit in any label, so the texts of all labels are joined; on failure
        // the joined text is printed.
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QString texts;
        for (QLabel *label : labels)
            texts += label->text();
        QVERIFY2(texts.contains(m_sftp.fingerprint()), qPrintable(texts));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pbOk")), Qt::LeftButton);
    }

    // The file name is chosen by the upload, not by the test, so the test waits for exactly one
    // file and then reads its name from the listing.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).size() == 1, 20000);
    const QString name = QDir(folder).entryList(QDir::Files).first();
    const QString expectedLink =
        sftp ? QStringLiteral("sftp://127.0.0.1/") + folder + QLatin1Char('/') + name
             : QStringLiteral("https://ftp.example/") + name;
    // captureAndAccept clears the clipboard before accepting, so a matching text here can only
    // come from this upload.
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), expectedLink, 20000);
    // What arrived is the selection itself, complete.
    QTRY_COMPARE_WITH_TIMEOUT(
        patternMismatches(QImage(folder + QLatin1Char('/') + name), selection), 0, 20000);
    // Removing the file lets a later run that uses the same folder again expect exactly one file.
    QFile::remove(folder + QLatin1Char('/') + name);
}

bool TestFtpCapture::captureAndAccept(const QRect &selection)
{
    // Null when no capture surface appeared, in which case the capture fails at once.
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    if (!surface)
        return false;
    const QPoint from = selection.topLeft();
    // The drag ends one past the bottom-right pixel: from (110,130) plus size 120x70 gives
    // (230,200), and the surface's selectRect must then equal the selection exactly.
    const QPoint to = from + QPoint(selection.width(), selection.height());
    // Real pointer events from the X server, not synthesized Qt events, so the capture sees what a
    // user's drag would produce.
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
    // Fails if the surface was destroyed or never reported this exact rectangle before qWaitFor's
    // default timeout.
    if (!QTest::qWaitFor([&] { return surface && surface->selectRect() == selection; }))
        return false;
    // Clearing the clipboard here keeps a stale link from satisfying the later clipboard checks.
    QGuiApplication::clipboard()->clear();
    // Ctrl goes down before Return and comes up after it, so Return arrives with the modifier
    // held.
    xdotool({"keydown", "ctrl"});
    xdotool({"key", "Return"});
    xdotool({"keyup", "ctrl"});
    // Success means the QPointer went null, meaning the surface was deleted once the capture was
    // accepted.
    return QTest::qWaitFor([&] { return surface.isNull(); });
}

// A user who has never touched the store: FTP is chosen and filled in the settings window,
// applied, and the next capture goes to that server.
void TestFtpCapture::serverChosenInTheSettingsWindow()
{
    // Resets the upload target and blanks every FTP field, so only what is typed into the window
    // can send the next capture to FTP.
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
    settings->setValue(QStringLiteral("is_sftp"), false);
    for (const char *key :
         {"ftp_host", "ftp_port", "ftp_user", "ftp_password", "ftp_path", "ftp_base_url"})
        settings->setValue(QLatin1String(key), QString());

    SettingWidget *window = m_core->settingWidget();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Finds a child widget of the settings window by its object name.
    const auto part = [window](const char *name) {
        return window->findChild<QWidget *>(QLatin1String(name));
    };
    QTest::mouseClick(part("rbFTP"), Qt::LeftButton);
    // Choosing the FTP radio button must reveal the FTP panel before the fields can be typed into.
    QVERIFY(part("wFTP")->isVisible());
    const QList<QPair<const char *, QString>> fields = {
        {"leHost", QStringLiteral("127.0.0.1")},
        {"lePort", QString::number(m_ftp.port())},
        {"leUser", m_ftp.user()},
        {"lePassword", m_ftp.password()},
        {"leUploadPath", QStringLiteral("window")},
        {"leBaseUrl", QStringLiteral("https://shots.example/")}};
    for (const auto &field : fields) {
        auto *edit = qobject_cast<QLineEdit *>(part(field.first));
        // Selecting all first makes the typed text replace whatever the field already held.
        edit->selectAll();
        QTest::keyClicks(edit, field.second);
    }
    QTest::mouseClick(part("pbAccept_3"), Qt::LeftButton);
    QTRY_VERIFY(!window->isVisible());
    // The choice must be applied and stored once the window closes, not just shown.
    QCOMPARE(settings->getValue(QStringLiteral("type_upload")).toString(), QStringLiteral("ftp"));

    // The typed upload path is relative to the FTP root. The folder is made here, before the
    // capture.
    const QString folder = m_ftp.root() + QStringLiteral("/window");
    QDir().mkpath(folder);
    const QRect selection(120, 140, 90, 60);
    PatternWindow pattern(QRect(60, 80, 400, 300));
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));
    QTest::qWait(200);
    QVERIFY(captureAndAccept(selection));
    QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).size() == 1, 20000);
    const QString name = QDir(folder).entryList(QDir::Files).first();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(),
                              QStringLiteral("https://shots.example/") + name, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        patternMismatches(QImage(folder + QLatin1Char('/') + name), selection), 0, 20000);
}

// Dropbox from the settings window: the account connected through the browser, the window
// shows who is connected and how much space is used, and the next capture's shared link lands
// on the clipboard.
void TestFtpCapture::dropboxConnectedInTheSettingsWindow()
{
    // Prints the server's errorString if it fails to start.
    QVERIFY2(m_dropbox.start(), qPrintable(m_dropbox.server().errorString()));
    Setting *settings = Setting::instance();
    // The CA file of m_dropbox is trusted both through TlsTrust and through the ssl_ca_file
    // setting.
    TlsTrust::setCaFile(m_dropbox.caFile());
    settings->setValue(QStringLiteral("ssl_ca_file"), m_dropbox.caFile());
    // Authorisation, API and content requests all go to m_dropbox's host.
    for (const char *key : {"dropbox_host_auth", "dropbox_host_api", "dropbox_host_content"})
        settings->setValue(QLatin1String(key), m_dropbox.host());
    settings->setValue(QStringLiteral("dropbox_app_key"), QLatin1String(DropboxStandIn::kAppKey));
    settings->setValue(QStringLiteral("dropbox_app_secret"),
                       QLatin1String(DropboxStandIn::kAppSecret));
    settings->setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
    // Opening an https URL now calls m_browser's open slot instead of a desktop browser, and
    // m_browser records each URL in opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");

    SettingWidget *window = m_core->settingWidget();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto part = [window](const char *name) {
        return window->findChild<QWidget *>(QLatin1String(name));
    };
    QTest::mouseClick(part("rbDropbox"), Qt::LeftButton);
    QVERIFY(part("wDropboxAuth")->isVisible());
    QVERIFY(!part("wDropboxInfo")->isVisible());
    QTest::mouseClick(part("pbDropboxAuth"), Qt::LeftButton);
    // The browser is sent to the authorisation page and from there back to Zelto.
    QTRY_VERIFY_WITH_TIMEOUT(part("wDropboxInfo")->isVisible(), 20000);
    // Exactly one URL was opened, and m_browser's listenerStatus holds a single 200.
    QCOMPARE(m_browser.opened.size(), 1);
    QCOMPARE(m_browser.listenerStatus, QList<int>{200});
    // The account appears whole: never an empty row while its details are still on the way.
    QVERIFY(!part("wDropboxAuth")->isVisible());
    QCOMPARE(qobject_cast<QLabel *>(part("lbMailDropbox"))->text(),
             QStringLiteral("mira@example.org"));
    QVERIFY2(qobject_cast<QLabel *>(part("lbQuoteDropbox"))->text().contains(QLatin1String("GB")),
             qPrintable(qobject_cast<QLabel *>(part("lbQuoteDropbox"))->text()));
    // Saves a screenshot of the settings window only when ZELTO_KEEP_SHOTS names a folder.
    if (!qEnvironmentVariableIsEmpty("ZELTO_KEEP_SHOTS"))
        window->grab().save(qEnvironmentVariable("ZELTO_KEEP_SHOTS") +
                            QStringLiteral("/settings-dropbox.png"));
    QTest::mouseClick(part("pbAccept_3"), Qt::LeftButton);
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(settings->getValue(QStringLiteral("type_upload")).toString(),
             QStringLiteral("dropbox"));

    const QRect selection(130, 150, 101, 67);
    PatternWindow pattern(QRect(60, 80, 400, 300));
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));
    QTest::qWait(200);
    QVERIFY(captureAndAccept(selection));
    // Waits for m_dropbox to record a shared link before comparing it with the clipboard.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dropbox.lastSharedLink().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), m_dropbox.lastSharedLink(),
                              20000);
    const QStringList stored = m_dropbox.files();
    // Exactly one file is stored; its bytes are decoded and compared with the pattern inside the
    // selection.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(patternMismatches(QImage::fromData(m_dropbox.file(stored.first())), selection), 0);
}

QTEST_MAIN(TestFtpCapture)
#include "tst_ftpcapture.moc"
