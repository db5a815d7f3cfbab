// The settings window on a real display: every control shows what is stored, "Apply" stores
// what the controls hold (secrets encrypted), "Cancel" and the window manager's close store
// nothing, and a language switch retranslates the open window.

#include "account/autorization.h"
#include "account/serviceendpoints.h"
#include "common/zeltoresources.h"
#include "hotkeys/hookkeybord.h"
#include "settings/setting.h"
#include "windows/settings/accountpage.h"
#include "windows/settingwidget.h"

#include "support/scriptedchooser.h"
#include "support/storedsetting.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBar>
#include <QtTest>

#include <functional>

using Edit = std::function<void(SettingWidget *)>;
// Registers the callable type so QTest data columns can hold it; both the "edit" and "check"
// columns of appliedValuesAreStoredAndShown carry these.
Q_DECLARE_METATYPE(Edit)

class TestSettingWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once, then init, the slot and cleanup around each remaining slot in
    // declaration order; a slot with a _data twin runs once per row.
    void initTestCase();
    void init();
    void cleanup();
    void freshStoreShowsDefaults();
    void appliedValuesAreStoredAndShown_data();
    void appliedValuesAreStoredAndShown();
    void cancelAndCloseStoreNothing();
    void probeFollowsTheChosenProtocol();
    void saveFolderIsStoredOnlyOnApply();
    void languageSwitchRetranslates();
    void pagesFitTheirTexts();
    void permissionsPageSaysWhatX11Grants();

private:
    // Builds a fresh window from what the store holds now and returns it once it is on screen, or
    // nullptr, so every caller wraps it in QVERIFY.
    SettingWidget *open();
    // Searches the whole child tree of the current window by object name; qFatal stops the run
    // with the missing name rather than returning null into a dereference.
    template <typename T> T *part(const char *name) const
    {
        T *widget = m_window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no part %s", name);
        return widget;
    }
    // Switches the stacked page the same way a toolbar click would, through the named action.
    void choosePage(const char *action);

    // Held by value; the account built in initTestCase is given its address.
    ServiceEndpoints m_endpoints;
    // Created once for all tests and parented to the test object; each window is built on it.
    Autorization *m_account = nullptr;
    // The one open window; open() and cleanup() delete it, so at most one exists and part() never
    // finds controls of an earlier one.
    SettingWidget *m_window = nullptr;
    // The window asks this object for folders; tests set answer beforehand and read asked
    // afterwards to count the questions.
    ScriptedChooser m_chooser;
    // The shared store singleton: every test reads and writes the same values, so tests set the
    // keys they depend on before opening a window.
    Setting *m_settings = nullptr;
};

void TestSettingWidget::initTestCase()
{
    // Resources must be loaded before the first window is built, since the window's form and
    // images come from them.
    initZeltoResources();
    m_settings = Setting::instance();
    // The settings window is offered to a logged-in user; the account's token keys the
    // encrypted secrets.
    m_settings->setValue(QStringLiteral("token"), QStringLiteral("tok-settings"));
    // Built after the token is stored, so the account starts logged in.
    m_account = new Autorization(&m_endpoints, this);
}

void TestSettingWidget::init()
{
    // Clears the scripted answer and the question count so nothing carries over from the previous
    // test.
    m_chooser.answer.clear();
    m_chooser.asked = 0;
}

void TestSettingWidget::cleanup()
{
    // Deleting the window here also means a failed QVERIFY mid-test leaves no window behind for
    // the next test.
    delete m_window;
    m_window = nullptr;
    // The language is stored, so it is put back to English for the next test, whatever the last
    // one switched to.
    m_settings->setLanguage(QStringLiteral("en"));
}

SettingWidget *TestSettingWidget::open()
{
    // Replacing rather than reusing makes the new window read the store again, which is how the
    // tests see what "Apply" wrote.
    delete m_window;
    m_window = new SettingWidget(m_account, HookKeybord::instance());
    // Set before show, so any folder question the window asks goes to the scripted chooser and no
    // real dialog opens.
    m_window->setFileChooser(&m_chooser);
    m_window->show();
    // Returns nullptr if the window manager never exposes it within the default timeout.
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    return m_window;
}

void TestSettingWidget::choosePage(const char *action)
{
    part<QAction>(action)->trigger();
}

void TestSettingWidget::freshStoreShowsDefaults()
{
    QVERIFY(open());
    // Upload to the service; the stored defaults of the store, hotkeys as Linux writes them.
    QVERIFY(part<QRadioButton>("rbAuth")->isChecked());
    QVERIFY(part<QWidget>("wAuth")->isVisible());
    QVERIFY(!part<QWidget>("wFTP")->isVisible());
    // Compared with the store rather than a fixed value, so the check holds whatever autostart
    // value the store already carries.
    QCOMPARE(part<QCheckBox>("cbAutorun")->isChecked(),
             m_settings->getValue(QStringLiteral("autostart")).toBool());
    // The quality radio buttons map to qualityImage indexes: low 0, average 1, high 2, as the
    // "quality low" and "quality high" rows store them.
    QCOMPARE(part<QRadioButton>("rbAverage")->isChecked(),
             m_settings->getValue(QStringLiteral("qualityImage")).toInt() == 1);
    QVERIFY(part<QCheckBox>("cbShowNotifications")->isChecked());
    QCOMPARE(part<QLabel>("lbHootScreen")->text(), QStringLiteral("Ctrl+Shift+6"));
    QCOMPARE(part<QLabel>("lbHootQuick")->text(), QStringLiteral("Ctrl+Shift+8"));
    QCOMPARE(part<QLabel>("lbHootFull")->text(), QStringLiteral("Ctrl+Shift+7"));
    QCOMPARE(part<QLineEdit>("lePort")->text(), QStringLiteral("21"));
    // Five pages in the toolbar, the first chosen.
    QCOMPARE(m_window->findChild<QToolBar *>()->actions().size(), 5);
    // The first page is chosen on open, and the window title follows the chosen page.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Autorization"));
}

void TestSettingWidget::appliedValuesAreStoredAndShown_data()
{
    // Each row gives an edit applied to the open window, the keys and values compared pairwise as
    // text after "Apply", and a check run on a newly opened window.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<Edit>("check");

    // Clicks whatever button has that name, so radio buttons go through their real click and
    // toggled path.
    const auto click = [](const char *name) {
        return Edit([name](SettingWidget *w) { w->findChild<QAbstractButton *>(name)->click(); });
    };
    // Clicks only when the box is not already in the wanted state, so the row ends with the box at
    // "on" whatever the default was.
    const auto set = [](const char *name, bool on) {
        return Edit([name, on](SettingWidget *w) {
            auto *box = w->findChild<QAbstractButton *>(name);
            if (box->isChecked() != on)
                box->click();
        });
    };
    // A failing QCOMPARE inside the lambda returns from the lambda only, but QtTest still records
    // the failure for the row.
    const auto isChecked = [](const char *name, bool on) {
        return Edit([name, on](SettingWidget *w) {
            QCOMPARE(w->findChild<QAbstractButton *>(name)->isChecked(), on);
        });
    };
    // Sets the field's text directly, without key events.
    const auto type = [](const char *name, const QString &text) {
        return [name, text](SettingWidget *w) { w->findChild<QLineEdit *>(name)->setText(text); };
    };

    QTest::newRow("quality low") << click("rbLow") << QStringList{"qualityImage"}
                                 << QStringList{"0"} << isChecked("rbLow", true);
    QTest::newRow("quality high") << click("rbHight") << QStringList{"qualityImage"}
                                  << QStringList{"2"} << isChecked("rbHight", true);
    // Booleans are compared as text: toString() on a stored bool gives "true" or "false".
    QTest::newRow("autostart off") << set("cbAutorun", false) << QStringList{"autostart"}
                                   << QStringList{"false"} << isChecked("cbAutorun", false);
    QTest::newRow("magnifier off") << set("cbShowMagnifier", false) << QStringList{"showMagnifier"}
                                   << QStringList{"false"} << isChecked("cbShowMagnifier", false);
    QTest::newRow("upload window off")
        << set("cbShowProcessLoad", false) << QStringList{"show_upload"} << QStringList{"false"}
        << isChecked("cbShowProcessLoad", false);
    QTest::newRow("direct links on") << set("cbGetShortLink", true) << QStringList{"shortLink"}
                                     << QStringList{"true"} << isChecked("cbGetShortLink", true);
    QTest::newRow("close question off")
        << set("cbShowCloseSurfaceWindow", false) << QStringList{"showCloseSurfaceWindow"}
        << QStringList{"false"} << isChecked("cbShowCloseSurfaceWindow", false);
    QTest::newRow("notifications off")
        << set("cbShowNotifications", false) << QStringList{"showNotifications"}
        << QStringList{"false"} << isChecked("cbShowNotifications", false);
    QTest::newRow("capture tips again")
        << set("cbCaptureTips", true) << QStringList{"showCaptureTips"} << QStringList{"true"}
        << isChecked("cbCaptureTips", true);
    QTest::newRow("Russian") << click("rbRussian") << QStringList{"language"} << QStringList{"ru"}
                             << isChecked("rbRussian", true);

    // User and password are typed but not listed among the keys, because they are stored
    // encrypted; the check proves the new window shows them as typed again.
    QTest::newRow("FTP server") << Edit([=](SettingWidget *w) {
        click("rbFTP")(w);
        set("chbSFTP", false)(w);
        type("leHost", "ftp.example.org")(w);
        type("lePort", "2121")(w);
        type("leUser", "ann")(w);
        type("lePassword", "pässwörd")(w);
        type("leUploadPath", "/shots")(w);
        type("leBaseUrl", "https://files.example.org/shots")(w);
        set("chbFtpError", true)(w);
    })
                                << QStringList{"type_upload",
                                               "is_sftp",
                                               "ftp_host",
                                               "ftp_port",
                                               "ftp_path",
                                               "ftp_base_url",
                                               "is_ftp_error_upload_zelto"}
                                << QStringList{"ftp",  "false",  "ftp.example.org",
                                               "2121", "/shots", "https://files.example.org/shots",
                                               "true"}
                                << Edit([](SettingWidget *w) {
                                       QVERIFY(w->findChild<QWidget *>("wFTP")->isVisible());
                                       QCOMPARE(w->findChild<QLineEdit *>("leUser")->text(),
                                                QStringLiteral("ann"));
                                       QCOMPARE(w->findChild<QLineEdit *>("lePassword")->text(),
                                                QStringLiteral("pässwörd"));
                                       QCOMPARE(w->findChild<QLineEdit *>("lePort")->text(),
                                                QStringLiteral("2121"));
                                   });
    // No port is typed: turning on chbSFTP puts 22 into the port field, as
    // probeFollowsTheChosenProtocol shows, and "Apply" stores that value under the SFTP keys.
    QTest::newRow("SFTP server") << Edit([=](SettingWidget *w) {
        click("rbFTP")(w);
        set("chbSFTP", true)(w);
        type("leHost", "sftp.example.org")(w);
        type("leUser", "bob")(w);
        type("lePassword", "secret")(w);
    }) << QStringList{"type_upload", "is_sftp", "sftp_host", "sftp_port"}
                                 << QStringList{"ftp", "true", "sftp.example.org", "22"}
                                 << Edit([](SettingWidget *w) {
                                        QVERIFY(w->findChild<QCheckBox *>("chbSFTP")->isChecked());
                                        QCOMPARE(w->findChild<QLineEdit *>("leHost")->text(),
                                                 QStringLiteral("sftp.example.org"));
                                        QCOMPARE(w->findChild<QLineEdit *>("lePassword")->text(),
                                                 QStringLiteral("secret"));
                                    });
    // The fallback box stores a separate flag beside the upload type.
    QTest::newRow("Dropbox with the service fallback") << Edit([=](SettingWidget *w) {
        click("rbDropbox")(w);
        set("chbDropboxError", true)(w);
    }) << QStringList{"type_upload", "is_dropbox_error_upload_zelto"}
                                                       << QStringList{"dropbox", "true"}
                                                       << isChecked("chbDropboxError", true);
    QTest::newRow("CA file of a self-hosted service")
        << Edit(type("leCaFile", "/etc/zelto/ca.pem")) << QStringList{"ssl_ca_file"}
        << QStringList{"/etc/zelto/ca.pem"} << Edit([](SettingWidget *w) {
               QCOMPARE(w->findChild<QLineEdit *>("leCaFile")->text(),
                        QStringLiteral("/etc/zelto/ca.pem"));
           });
}

void TestSettingWidget::appliedValuesAreStoredAndShown()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(Edit, check);

    QVERIFY(open());
    edit(m_window);
    // The spy starts after the edit, so only the close caused by "Apply" is counted.
    QSignalSpy closed(m_window, &SettingWidget::closed);
    part<QPushButton>("pbAccept")->click();
    // "Apply" both stores the values and closes the window, exactly once.
    QCOMPARE(closed.count(), 1);
    // Keys and values are paired by index, so both lists of a row must be the same length.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(m_settings->getValue(keys.at(i)).toString(), values.at(i));

    // Secrets are stored encrypted: the file never holds them as typed.
    for (const char *secret : {"ftp_password", "sftp_password", "ftp_user", "sftp_user"}) {
        // Keys that were never written read back empty and are skipped, so rows without
        // credentials check nothing here.
        const QString plain = m_settings->getValue(QLatin1String(secret)).toString();
        if (!plain.isEmpty())
            QVERIFY2(storedSettingText(QLatin1String(secret)) != plain, secret);
    }
    // A new window shows what was stored.
    QVERIFY(open());
    check(m_window);
    // Puts every key back to its default so the next row starts clean, then sets the upload type
    // back to the service value the other tests expect.
    m_settings->resetDefault();
    m_settings->setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
}

void TestSettingWidget::cancelAndCloseStoreNothing()
{
    // Known starting values, so the checks after "Cancel" can tell a write from no write.
    m_settings->setValue(QStringLiteral("showMagnifier"), true);
    m_settings->setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
    m_settings->setValue(QStringLiteral("is_sftp"), false);
    m_settings->setValue(QStringLiteral("ftp_host"), QString());
    QVERIFY(open());
    // Three kinds of control changed at once: a check box, the upload destination and a text
    // field.
    part<QCheckBox>("cbShowMagnifier")->click();
    part<QRadioButton>("rbFTP")->click();
    part<QLineEdit>("leHost")->setText(QStringLiteral("never.example.org"));
    part<QPushButton>("pbCancel")->click();
    QVERIFY(m_settings->getValue(QStringLiteral("showMagnifier")).toBool());
    QCOMPARE(m_settings->getValue(QStringLiteral("type_upload")).toString(),
             QStringLiteral("zelto"));
    QVERIFY(m_settings->getValue(QStringLiteral("ftp_host")).toString().isEmpty());

    // The window manager's close button is no "Apply" either.
    QVERIFY(open());
    part<QCheckBox>("cbShowMagnifier")->click();
    // QWidget::close() on the window, the path a close request takes; it must not behave like
    // "Apply".
    m_window->close();
    QVERIFY(m_settings->getValue(QStringLiteral("showMagnifier")).toBool());
}

void TestSettingWidget::probeFollowsTheChosenProtocol()
{
    // Starts with SFTP off, so the first probe has to be the FTP one.
    m_settings->setValue(QStringLiteral("is_sftp"), false);
    QVERIFY(open());
    part<QRadioButton>("rbFTP")->click();
    QSignalSpy ftp(m_window, &SettingWidget::checkFtpConnection);
    QSignalSpy sftp(m_window, &SettingWidget::checkSftpConnection);
    part<QPushButton>("pbCheckConnect")->click();
    QCOMPARE(ftp.count(), 1);
    // One probe at a time: the button waits for the answer.
    QVERIFY(!part<QPushButton>("pbCheckConnect")->isEnabled());
    m_window->checkConnectionFinished();
    // Turning SFTP on also switches the port field to 22.
    part<QCheckBox>("chbSFTP")->click();
    QCOMPARE(part<QLineEdit>("lePort")->text(), QStringLiteral("22"));
    part<QLineEdit>("leHost")->setText(QStringLiteral("sftp.example.org"));
    part<QPushButton>("pbCheckConnect")->click();
    QCOMPARE(sftp.count(), 1);
    // The FTP spy stays at one: the second probe went only to SFTP.
    QCOMPARE(ftp.count(), 1);
    // Argument 2 of the SFTP probe is the host and argument 4 the port, as the window passes them.
    QCOMPARE(sftp.first().at(2).toString(), QStringLiteral("sftp.example.org"));
    QCOMPARE(sftp.first().at(4).toInt(), 22);
    m_window->checkConnectionFinished();

    // What was typed for FTP is there again when the box goes back.
    part<QCheckBox>("chbSFTP")->click();
    // Each protocol keeps its own host text: this FTP host must not overwrite the SFTP host, and
    // each returns when the box is toggled back.
    part<QLineEdit>("leHost")->setText(QStringLiteral("ftp.example.org"));
    part<QCheckBox>("chbSFTP")->click();
    QCOMPARE(part<QLineEdit>("leHost")->text(), QStringLiteral("sftp.example.org"));
    part<QCheckBox>("chbSFTP")->click();
    QCOMPARE(part<QLineEdit>("leHost")->text(), QStringLiteral("ftp.example.org"));
}

void TestSettingWidget::saveFolderIsStoredOnlyOnApply()
{
    // Saving to a folder starts off with no folder, so the first click has to ask.
    m_settings->setValue(QStringLiteral("useSaveScreen"), false);
    m_settings->setValue(QStringLiteral("saveScreenFolder"), QString());
    QVERIFY(open());
    choosePage("actionSettings");
    // expandedTo takes the larger of each dimension, so this holds only when the window is at
    // least 800 by 496: 820x500 stays 820x500 and passes, 780x500 becomes 800x500 and fails.
    QCOMPARE(m_window->size(), QSize(800, 496).expandedTo(m_window->size()));
    const QSize before = m_window->size();
    QTemporaryDir folder;
    m_chooser.answer = folder.path();
    // Turning the box on asks the chooser once and takes its answer as the folder.
    part<QCheckBox>("cbUseSaveScreen")->click();
    QCOMPARE(m_chooser.asked, 1);
    QVERIFY(part<QWidget>("widgetChangePath")->isVisible());
    // The folder row appears under the box and the window grows to hold it.
    QVERIFY(m_window->height() > before.height());
    // Nothing is stored before "Apply".
    QVERIFY(!m_settings->getValue(QStringLiteral("useSaveScreen")).toBool());
    part<QPushButton>("pbAccept")->click();
    QVERIFY(m_settings->getValue(QStringLiteral("useSaveScreen")).toBool());
    QCOMPARE(m_settings->getValue(QStringLiteral("saveScreenFolder")).toString(), folder.path());

    // A folder question answered with nothing leaves the box off.
    m_settings->setValue(QStringLiteral("useSaveScreen"), false);
    m_settings->setValue(QStringLiteral("saveScreenFolder"), QString());
    QVERIFY(open());
    // An empty answer stands for a chooser closed without a folder.
    m_chooser.answer.clear();
    part<QCheckBox>("cbUseSaveScreen")->click();
    // With no folder chosen the box goes back off, so no save folder can be left empty while on.
    QVERIFY(!part<QCheckBox>("cbUseSaveScreen")->isChecked());
}

void TestSettingWidget::languageSwitchRetranslates()
{
    m_settings->setLanguage(QStringLiteral("en"));
    QVERIFY(open());
    choosePage("actionSettings");
    QCOMPARE(part<QAction>("actionSettings")->text(), QStringLiteral("Settings"));
    QCOMPARE(part<QPushButton>("pbAccept")->text(), QStringLiteral("Apply"));
    // The switch goes through the store while the window is open; QTRY_COMPARE polls, since
    // retranslation may arrive through the event loop.
    m_settings->setLanguage(QStringLiteral("ru"));
    // Compared through translate() with the window's context, so the check does not depend on the
    // exact translated wording.
    QTRY_COMPARE(part<QPushButton>("pbAccept")->text(),
                 QCoreApplication::translate("SettingWidget", "Apply"));
    // Proves a catalogue was really loaded: without one, translate() returns "Apply" and the
    // comparison above would pass anyway.
    QVERIFY(part<QPushButton>("pbAccept")->text() != QStringLiteral("Apply"));
    QCOMPARE(part<QAction>("actionSettings")->text(),
             QCoreApplication::translate("SettingWidget", "Settings"));
    // The title follows the chosen page, here the settings page.
    QCOMPARE(m_window->windowTitle(), QCoreApplication::translate("SettingWidget", "Settings"));
}

void TestSettingWidget::pagesFitTheirTexts()
{
    // Every page in both languages: no button or check box narrower than its text, and the
    // window on the screen. ZELTO_KEEP_SHOTS keeps a picture of each.
    const QString keep = qEnvironmentVariable("ZELTO_KEEP_SHOTS");
    // One fresh window per language, so each is built after the switch rather than retranslated.
    for (const char *language : {"en", "ru"}) {
        m_settings->setLanguage(QLatin1String(language));
        QVERIFY(open());
        for (const char *page : {"actionAccount", "actionSettings", "actionHotkeys",
                                 "actionPermissions", "actionFeedback"}) {
            choosePage(page);
            // Gives the layout a moment to settle on the new page before sizes are read.
            QTest::qWait(50);
            QWidget *shown = part<QStackedWidget>("m_stackedWidget")->currentWidget();
            // Only visible buttons of the current page count; hidden ones keep a width that means
            // nothing.
            for (QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
                if (!button->isVisible())
                    continue;
                // A button narrower than its size hint cuts its text; the failure message names
                // language, page and text.
                QVERIFY2(button->width() >= button->sizeHint().width(),
                         qPrintable(QStringLiteral("%1/%2: %3")
                                        .arg(QLatin1String(language), QLatin1String(page),
                                             button->text())));
            }
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // The frame height includes the title bar, so the whole window must fit the available
            // screen height.
            QVERIFY(m_window->frameGeometry().height() <= screen.height());
            if (!keep.isEmpty())
                m_window->grab().save(QStringLiteral("%1/settings-%2-%3.png")
                                          .arg(keep, QLatin1String(language), QLatin1String(page)));
        }
        // The account page with each destination's group.
        choosePage("actionAccount");
        // Each destination shows its own group of controls, so each one is checked with its group
        // visible.
        for (const char *destination : {"rbFTP", "rbDropbox", "rbAuth"}) {
            part<QRadioButton>(destination)->click();
            QTest::qWait(50);
            for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    QVERIFY2(button->width() >= button->sizeHint().width(),
                             qPrintable(button->text()));
            if (!keep.isEmpty())
                m_window->grab().save(
                    QStringLiteral("%1/settings-%2-%3.png")
                        .arg(keep, QLatin1String(language), QLatin1String(destination)));
        }
    }
}

void TestSettingWidget::permissionsPageSaysWhatX11Grants()
{
    QVERIFY(open());
    choosePage("actionPermissions");
    // Texts are compared as literal strings, so any change of wording in these messages fails
    // here.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Разрешения"));
    QCOMPARE(part<QLabel>("lbSummary")->text(),
             QStringLiteral("Все необходимые разрешения предоставлены ✓"));
    // Both grants are reported as given, so each button says so and is disabled.
    for (const char *name : {"pbScreenCapture", "pbAccessibility"}) {
        QCOMPARE(part<QPushButton>(name)->text(), QStringLiteral("Разрешено"));
        QVERIFY(!part<QPushButton>(name)->isEnabled());
    }
    // Refreshing asks the desktop again and shows the same.
    part<QPushButton>("pbRefresh")->click();
    QCOMPARE(part<QLabel>("lbSummary")->text(),
             QStringLiteral("Все необходимые разрешения предоставлены ✓"));
}

// Builds the application object and runs the slots above in declaration order.
QTEST_MAIN(TestSettingWidget)
#include "tst_settingwidget.moc"
