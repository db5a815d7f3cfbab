/*
 * Exercises the Setting object from Setting::instance() against its stored database: first-run
 * defaults, missing keys, typed properties and their change signals, credentials encrypted with
 * the current token, trace output, autostart, the two reset functions, translation catalogues and
 * the user id. Every test uses the one pointer taken in initTestCase, and QtTest runs the slots in
 * declaration order, so values such as token, language and qualityImage written by one test are
 * still there for the next. storedSettingText is compared with getValue throughout to tell the
 * stored form of a value from the one handed back.
 */
#include "common/apppaths.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "settings/settingcipher.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "support/storedsetting.h"

namespace {

// Collects each message passed to captureTrace; the test that installs the handler clears it
// first.
QStringList capturedTrace;
// Ignores type and context and does not call any earlier handler, so nothing is printed while it
// is installed.
void captureTrace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedTrace << message;
}

} // namespace

class TestSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstRunDefaults();
    void readsOfMissingKeys();
    void typedProperties();
    void credentialsAreEncrypted_data();
    void credentialsAreEncrypted();
    void credentialsNeedAToken();
    void credentialsFollowTheToken();
    void optionalEncryption();
    void secretsStayOutOfTheTrace();
    void autostartFollowsTheSetting();
    void resetDefaultKeepsPersonalValues();
    void resetHootKeyOnlyTouchesHotkeys();
    void languageLoadsCatalogue();
    void catalogueEntries_data();
    void catalogueEntries();
    void userIdIsStable();

private:
    // Set once in initTestCase and read by every test slot.
    Setting *s = nullptr;
};

void TestSetting::initTestCase()
{
    initZeltoResources();
    // The isolated runner gives every test process its own empty data folder.
    QVERIFY(!QFile::exists(appDataPath + QStringLiteral("setting")));
    // The checks before and after this call show that the settings file appears only once
    // Setting::instance() has run, with no database error recorded.
    s = Setting::instance();
    QVERIFY(s->databaseError().isEmpty());
    QVERIFY(QFile::exists(appDataPath + QStringLiteral("setting")));
    QVERIFY(QFileInfo(appTmpPath).isDir());
}

void TestSetting::firstRunDefaults()
{
    // Neither type_upload nor showMagnifier is among the 23 rows SqlDatabase creates (see
    // tst_sqldatabase), so finding them stored shows Setting writes them itself on first run.
    QCOMPARE(s->getValue(QStringLiteral("type_upload")).toString(), QStringLiteral("zelto"));
    QCOMPARE(storedSettingText(QStringLiteral("type_upload")), QStringLiteral("zelto"));
    // The loupe starts switched on.
    QCOMPARE(storedSettingText(QStringLiteral("showMagnifier")), QStringLiteral("1"));
    QCOMPARE(s->getValue(QStringLiteral("keyFragmentScreen")).toString(),
             QStringLiteral("⇧ + ⌘ + 6"));
    QCOMPARE(s->getValue(QStringLiteral("mainFontFamily")).toString(), QStringLiteral("Arial"));
    // The expected colour is given as RGB components 0x25, 0x28, 0x2c and compared as a QColor,
    // not as text.
    QCOMPARE(s->getValue(QStringLiteral("mainFontColor")).value<QColor>(),
             QColor(0x25, 0x28, 0x2c));
}

void TestSetting::readsOfMissingKeys()
{
    // A missing shortLink reads as QVariant(false), unlike the invalid QVariant of an unknown key
    // on the next line.
    QCOMPARE(s->getValue(QStringLiteral("shortLink")), QVariant(false));
    QVERIFY(!s->getValue(QStringLiteral("nonexistent")).isValid());
    // A key that was never found is not cached: a later write is seen.
    s->setValue(QStringLiteral("nonexistent"), QStringLiteral("now"));
    QCOMPARE(s->getValue(QStringLiteral("nonexistent")).toString(), QStringLiteral("now"));
}

void TestSetting::typedProperties()
{
    // qualityImage 1 and colorColorLine 7 match the default rows; userAvatar falls back to an
    // image inside the resources.
    QCOMPARE(s->property("qualityImage").toInt(), 1);
    QCOMPARE(s->property("colorColorLine").toInt(), 7);
    QCOMPARE(s->property("typeUpload").toString(), QStringLiteral("zelto"));
    QCOMPARE(s->property("userAvatar").toString(),
             QStringLiteral("qrc:/images/images/avatar_default.png"));

    QSignalSpy changed(s, &Setting::valueChanged);
    // The property is named showUpload but the stored key and the first argument of valueChanged
    // are show_upload.
    QVERIFY(s->setProperty("showUpload", 0));
    QCOMPARE(storedSettingText(QStringLiteral("show_upload")), QStringLiteral("0"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("show_upload"));

    // The line width is written only when it really changes; other keys always announce.
    changed.clear();
    s->setWidthColorLine(s->widthColorLine());
    QCOMPARE(changed.count(), 0);
    // The default width is 2, so 4 is a real change and emits once.
    s->setWidthColorLine(4);
    QCOMPARE(changed.count(), 1);

    QSignalSpy tools(s, &Setting::lastGraphToolsChanged);
    s->setLastGraphTools(QStringLiteral("rect"));
    QCOMPARE(tools.count(), 1);
    QCOMPARE(s->lastGraphTools().toString(), QStringLiteral("rect"));

    QSignalSpy keys(s, &Setting::keySnapshotScreenChanged);
    // Writing the current hotkey back unchanged still emits keySnapshotScreenChanged once.
    s->setValue(QStringLiteral("keySnapshotScreen"),
                s->getValue(QStringLiteral("keySnapshotScreen")));
    QCOMPARE(keys.count(), 1);
}

void TestSetting::credentialsAreEncrypted_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    // Eight bytes fill one cipher block exactly; the other rows cover a shorter text, one byte
    // over a block, and 12 Cyrillic letters that make 24 UTF-8 bytes.
    QTest::newRow("ftp password of 8 bytes") << "ftp_password"
                                             << "12345678";
    QTest::newRow("short sftp password") << "sftp_password"
                                         << "abc";
    QTest::newRow("ftp user of 9 bytes") << "ftp_user"
                                         << "uploader1";
    QTest::newRow("non-ASCII sftp user") << "sftp_user"
                                         << "пользователь";
}

void TestSetting::credentialsAreEncrypted()
{
    QFETCH(QString, key);
    QFETCH(QString, plain);
    // Set first because without a token credentials are stored empty (see credentialsNeedAToken).
    s->setValue(QStringLiteral("token"), QStringLiteral("tok-one-3f9a"));

    s->setValue(key, plain);
    const QString stored = storedSettingText(key);
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != plain);
    // Decoding and encoding again gives the same text, so the stored value is plain base64 with
    // nothing else around it.
    QCOMPARE(QString::fromLatin1(QByteArray::fromBase64(stored.toLatin1()).toBase64()), stored);
    // The raw UTF-8 of the value appears nowhere in the decoded bytes.
    QVERIFY(!QByteArray::fromBase64(stored.toLatin1()).contains(plain.toUtf8()));
    QCOMPARE(s->getValue(key).toString(), plain);
    // Encrypted even when the caller says otherwise.
    QCOMPARE(s->getValue(key, false).toString(), plain);
}

void TestSetting::credentialsNeedAToken()
{
    // With an empty token the user name is neither kept in plain nor encrypted: stored text and
    // read-back are both empty.
    s->setValue(QStringLiteral("token"), QString());
    s->setValue(QStringLiteral("ftp_user"), QStringLiteral("someone"));
    QCOMPARE(storedSettingText(QStringLiteral("ftp_user")), QString());
    QCOMPARE(s->getValue(QStringLiteral("ftp_user")).toString(), QString());
}

void TestSetting::credentialsFollowTheToken()
{
    s->setValue(QStringLiteral("token"), QStringLiteral("first-token-value"));
    s->setValue(QStringLiteral("ftp_password"), QStringLiteral("correct horse"));
    QCOMPARE(s->getValue(QStringLiteral("ftp_password")).toString(),
             QStringLiteral("correct horse"));
    // Switching the token makes the same stored text decrypt to something else; switching back
    // gives the password again, which shows the stored text is not rewritten when the token
    // changes.
    s->setValue(QStringLiteral("token"), QStringLiteral("second-token-value"));
    QVERIFY(s->getValue(QStringLiteral("ftp_password")).toString() !=
            QStringLiteral("correct horse"));
    s->setValue(QStringLiteral("token"), QStringLiteral("first-token-value"));
    QCOMPARE(s->getValue(QStringLiteral("ftp_password")).toString(),
             QStringLiteral("correct horse"));
}

void TestSetting::optionalEncryption()
{
    s->setValue(QStringLiteral("token"), QStringLiteral("tok-two"));
    // The third argument asks for encryption of a key that is otherwise stored as it is, and
    // reading it back takes the same flag.
    s->setValue(QStringLiteral("drop_box_token_apiv2"), QStringLiteral("dbx-secret"), true);
    QVERIFY(storedSettingText(QStringLiteral("drop_box_token_apiv2")) !=
            QStringLiteral("dbx-secret"));
    QCOMPARE(s->getValue(QStringLiteral("drop_box_token_apiv2"), true).toString(),
             QStringLiteral("dbx-secret"));
    // Plain keys are stored as they are.
    s->setValue(QStringLiteral("ftp_host"), QStringLiteral("ftp.example.org"));
    QCOMPARE(storedSettingText(QStringLiteral("ftp_host")), QStringLiteral("ftp.example.org"));
}

void TestSetting::secretsStayOutOfTheTrace()
{
    capturedTrace.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureTrace);
    // Turns on every category the rule matches, so debug output that would normally be filtered
    // reaches captureTrace.
    QLoggingCategory::setFilterRules(QStringLiteral("zelto.*=true"));
    s->setValue(QStringLiteral("token"), QStringLiteral("TOKEN-abc123-visible?"));
    s->setValue(QStringLiteral("sftp_password"), QStringLiteral("PASSWORD-xyz"));
    s->getValue(QStringLiteral("sftp_password"));
    s->sync();
    // The earlier handler is restored before any check, so a failing QVERIFY does not leave the
    // capturing handler installed.
    qInstallMessageHandler(previous);
    const QString all = capturedTrace.join(QLatin1Char('\n'));
    QVERIFY(!all.contains(QStringLiteral("TOKEN-abc123")));
    QVERIFY(!all.contains(QStringLiteral("PASSWORD-xyz")));
}

void TestSetting::autostartFollowsTheSetting()
{
    QSignalSpy autostart(s, &Setting::autostartChanged);
    s->setValue(QStringLiteral("autostart"), 1);
    s->setValue(QStringLiteral("autostart"), 0);
    // Switching off when it is already off still reaches the desktop: a stray entry goes.
    s->setValue(QStringLiteral("autostart"), 0);
    // autostartx emits nothing: only the exact key autostart is followed, so the spy holds true,
    // false, false from the three writes above.
    s->setValue(QStringLiteral("autostartx"), 1);
    QCOMPARE(autostart.size(), 3);
    QCOMPARE(autostart.at(0).at(0).toBool(), true);
    QCOMPARE(autostart.at(1).at(0).toBool(), false);
    QCOMPARE(autostart.at(2).at(0).toBool(), false);
}

void TestSetting::resetDefaultKeepsPersonalValues()
{
    s->setValue(QStringLiteral("saveScreenFolder"), QStringLiteral("/srv/shots"));
    s->setValue(QStringLiteral("widthColorLine"), QStringLiteral("5"));
    s->setValue(QStringLiteral("qualityImage"), 2);
    s->setValue(QStringLiteral("keyFragmentScreen"), QStringLiteral("⇧ + ⌘ + 1"));

    QSignalSpy changed(s, &Setting::valueChanged);
    QSignalSpy autostart(s, &Setting::autostartChanged);
    // Values set just above: saveScreenFolder and widthColorLine must survive, qualityImage and
    // keyFragmentScreen must return to their defaults.
    s->resetDefault();
    QVERIFY(!changed.isEmpty());
    // The last valueChanged of a reset carries an empty key and an empty value.
    QCOMPARE(changed.last().at(0).toString(), QString());
    QCOMPARE(changed.last().at(1).toString(), QString());

    QCOMPARE(s->getValue(QStringLiteral("saveScreenFolder")).toString(),
             QStringLiteral("/srv/shots"));
    QCOMPARE(s->getValue(QStringLiteral("widthColorLine")).toString(), QStringLiteral("5"));
    QCOMPARE(s->getValue(QStringLiteral("qualityImage")).toInt(), 1);
    QCOMPARE(s->getValue(QStringLiteral("showMagnifier")).toInt(), 1);
    QCOMPARE(s->getValue(QStringLiteral("keyFragmentScreen")).toString(),
             QStringLiteral("⇧ + ⌘ + 6"));
    // The default is written to the store as well, not only returned by getValue.
    QCOMPARE(storedSettingText(QStringLiteral("qualityImage")), QStringLiteral("1"));
    // resetDefault turns start-at-login back on.
    QCOMPARE(autostart.size(), 1);
    QCOMPARE(autostart.at(0).at(0).toBool(), true);
}

void TestSetting::resetHootKeyOnlyTouchesHotkeys()
{
    s->setValue(QStringLiteral("keyQuickFragmentScreen"), QStringLiteral("⇧ + ⌘ + 2"));
    s->setValue(QStringLiteral("qualityImage"), 0);
    QSignalSpy quick(s, &Setting::keyQuickFragmentScreenChanged);
    // Only the quick hotkey goes back to its default, with one signal; qualityImage keeps the 0
    // written above.
    s->resetHootKey();
    QCOMPARE(quick.count(), 1);
    QCOMPARE(s->getValue(QStringLiteral("keyQuickFragmentScreen")).toString(),
             QStringLiteral("⇧ + ⌘ + 8"));
    QCOMPARE(s->getValue(QStringLiteral("qualityImage")).toInt(), 0);
}

void TestSetting::languageLoadsCatalogue()
{
    QSignalSpy changed(s, &Setting::languageChanged);
    // Takes the context explicitly, so the test can look up entries of other classes such as
    // QApplication.
    const auto tr = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };

    s->setLanguage(QStringLiteral("en"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tr("Core", "Settings"), QStringLiteral("Options"));
    QCOMPARE(tr("Core", "Internet is not available. Save file to disk ?"),
             QStringLiteral("Not internet connection available. Do you want to save to disk?"));
    QCOMPARE(tr("QApplication", "Connection refused"), QStringLiteral("Connection interrupted"));

    s->setLanguage(QStringLiteral("ru"));
    QCOMPARE(tr("Core", "Settings"), QStringLiteral("Настройки"));
    QCOMPARE(tr("QApplication", "Connection refused"), QStringLiteral("Соединение разорвано"));
    // A source that the ru catalogue has no entry for comes back unchanged.
    QCOMPARE(tr("Autorization", "Error start socket"), QStringLiteral("Error start socket"));
    QCOMPARE(s->property("language").toString(), QStringLiteral("ru"));

    // A language without a catalogue announces the change and keeps the installed one.
    changed.clear();
    s->setLanguage(QStringLiteral("de"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tr("Core", "Settings"), QStringLiteral("Настройки"));
    // The chosen code is stored even though no catalogue was loaded for it.
    QCOMPARE(storedSettingText(QStringLiteral("language")), QStringLiteral("de"));
}

void TestSetting::catalogueEntries_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");

    const auto row = [](const char *context, const char *source, const char *russian,
                        const char *english) {
        // Each row is named "context: source", e.g. "Core: Save file".
        QTest::newRow(QByteArray(context).append(": ").append(source).constData())
            << QString::fromUtf8(context) << QString::fromUtf8(source) << QString::fromUtf8(russian)
            << QString::fromUtf8(english);
    };
    // The English catalogue rewrites some texts; where a language keeps the source, so does
    // the row.
    row("Core", "Save file", "Сохранить файл", "Save");
    row("Core", "Select folder", "Select folder", "Select a folder");
    row("Autorization", "Your review posted!",
        "Спасибо за ваш комментарий, мы обязательно свяжемся с вами в ближайшее время!",
        "Thanks for you comment, we will get in touch soon.");
    row("AutorizationWidget", "Registration", "Регистрация", "Sign Up");
    row("AutorizationWidget", "You can also log in using your account on the social networks",
        "Вы так же можете зарегистрироваться с помощью вашего аккаунта в социальной сети",
        "You can also log in using your account on the social networks");
    row("RegistrationForm", "Try set a proxy settings", "Задать настройки прокси",
        "Set your proxy settings");
    row("NetworkExchange", "mb", "мб", "MB");
    row("HandleFTPUpload", "FTP host is null", "Не задан хост FTP", "FTP host is null");
    row("HandleSFTPUpload", "SFTP connection is avaliable", "SFTP соединение установлено",
        "SFTP connection is avaliable");
    row("HandleDropboxUpload", "Dropbox account is not auth", "Аккаунт Dropbox не авторизован",
        "Dropbox account is not auth");
    row("UploadWidget", "Link is copy", "Ссылка скопирована", "Link is copied");
    row("SurfaceWindow", "Cancel screen capture? All changes whill be lost!",
        "Отменить скриншот? Все изменения будут потеряны!",
        "Do you want to cancel? All changes will be lost!");
    row("ToolBarMenu", "Public", "Опубликовать", "Publish");
    row("ProxyForm", "Zelto - Proxy", "Zelto - Proxy", "Proxy");
    row("MessageDialog", "Ok", "Ок", "OK");
    row("ErrorWidget", "Zelto - Error", "Zelto - Ошибка", "Zelto - Error");
    row("SelectSettingsKeyWidget", "Set new hotkey with ⇧ or ⌘, or Esс for cancel.",
        "Set new hotkey with ⇧ or ⌘, or Esс for cancel.",
        "Set new hotkey with ⇧ or ⌘, or press Esс to cancel.");
    row("QApplication", "Unknown content", "Неопознаное соединение",
        "Unknown connection соединение");
    row("QApplication", "GB", "гб", "GB");
    row("SettingWidget", "Usage", "Занято", "Unavailable");
    row("SettingWidget", "Show info window after uploading on server",
        "После окончания загрузки выводить информационное окно",
        "Show information window after download");
    row("ToolBar", "<b>Tool Blackout</b>", "<b>Затемнение</b>", "<b>Obfuscation Tool</b>");
    row("ToolBar", "<b>Tool Marker</b>", "<b>Маркер</b>", "<b>Tool Marker</b>");
}

void TestSetting::catalogueEntries()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    // The byte arrays live for the whole function, so the constData pointers passed to translate
    // stay valid.
    const QByteArray contextText = context.toUtf8();
    const QByteArray sourceText = source.toUtf8();
    // Each row sets ru and then en itself, so it does not depend on the language earlier tests
    // left behind.
    s->setLanguage(QStringLiteral("ru"));
    QCOMPARE(QCoreApplication::translate(contextText.constData(), sourceText.constData()), russian);
    s->setLanguage(QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate(contextText.constData(), sourceText.constData()), english);
}

void TestSetting::userIdIsStable()
{
    const QString id = Setting::getUserId();
    // 36 characters with no braces is the length of a UUID written 8-4-4-4-12 without its braces.
    QCOMPARE(id.size(), 36);
    QVERIFY(!id.contains(QLatin1Char('{')));
    QCOMPARE(Setting::getUserId(), id);
    // The same id is kept in native QSettings under these organisation and application names, key
    // cid.
    QSettings native(QStringLiteral("vx"), QStringLiteral("zelto"));
    QCOMPARE(native.value(QStringLiteral("cid")).toString(), id);
}

QTEST_MAIN(TestSetting)
#include "tst_setting.moc"
