/*
 * Exercises the small windows on a real display, one group of tests each: BasicWindow's data hash,
 * fixed sizes and show/hide/close signals; MessageDialog answering exactly once however it is
 * closed; ProxyWidget writing the store only on accept, with the password encrypted and a port
 * field that takes digits only; and ErrorWidget's texts and ways of closing. The
 * anonymous-namespace helpers find children by name, send a window-system close request, write the
 * four proxy keys and record dialog signals in order. All tests share the Setting singleton, so
 * each proxy test stores the values it reads first. translatedTexts installs catalogues for good
 * and so is declared last; cleanupTestCase then flushes the store.
 */
#include "common/apppaths.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "windows/basicwindow.h"
#include "windows/errorwidget.h"
#include "windows/messagedialog.h"
#include "windows/proxywidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include "support/storedsetting.h"

namespace {

// The four keys the proxy sheet writes; proxyRules snapshots their stored text before and after to
// prove a cancel wrote nothing.
const QString kProxyKeys[] = {QStringLiteral("proxy_host"), QStringLiteral("proxy_port"),
                              QStringLiteral("proxy_user"), QStringLiteral("proxy_password")};

// Unlike a fatal lookup, a missing name only warns and returns null, so callers either QVERIFY the
// result or depend on the name being right.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// What the window manager's close button does: a close request from the window system.
void closeFromTitleBar(QWidget *window)
{
    // A window has a handle only once shown; QVERIFY in a void helper returns from the helper and
    // marks the test failed.
    QVERIFY(window->windowHandle());
    // QWindow::close() sends the close request through the window system, the same path as the
    // title-bar button, rather than QWidget::close().
    window->windowHandle()->close();
}

void storeProxy(const QString &host, const QString &port, const QString &user,
                const QString &password)
{
    // Writes the four proxy keys the way the sheet reads them back; the host may be empty, which
    // the rules tests rely on.
    Setting *s = Setting::instance();
    s->setValue(QStringLiteral("proxy_host"), host);
    s->setValue(QStringLiteral("proxy_port"), port);
    s->setValue(QStringLiteral("proxy_user"), user);
    // The third argument stores the password encrypted under the token set in initTestCase; reads
    // pass true as well to get the plain text back.
    s->setValue(QStringLiteral("proxy_password"), password, true);
}

// Records the answers and the close of a box in the order they arrive.
struct Outcome
{
    // One entry per signal, "result N" or "closed", in arrival order, so a test can prove the
    // answer came once and before the close.
    QStringList events;

    // The connections have no context object, so they last as long as the dialog.
    void follow(MessageDialog *dialog)
    {
        QObject::connect(dialog, &MessageDialog::result,
                         [this](int code) { events << QStringLiteral("result %1").arg(code); });
        QObject::connect(dialog, &BasicWindow::closed,
                         [this] { events << QStringLiteral("closed"); });
    }
};

// setupUi runs inside this constructor, when the object is already a CountingWindow, so the
// overridden init() is the one reached.
class CountingWindow : public BasicWindow
{
public:
    CountingWindow() { setupUi(); }
    // The in-class initializer runs before the constructor body, so inits is 0 when setupUi calls
    // init() and ends at 1.
    int inits = 0;

protected:
    void init() override { ++inits; }
};

} // namespace

class TestSmallWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void basicWindowData();
    void basicWindowSize_data();
    void basicWindowSize();
    void basicWindowAnnouncesBeforeActing_data();
    void basicWindowAnnouncesBeforeActing();
    void basicWindowSetupCallsSubclassInit();

    void messageAnswersOnce_data();
    void messageAnswersOnce();
    void messageButtons_data();
    void messageButtons();
    void messageCaptions_data();
    void messageCaptions();
    void messageOwnership();

    void proxyRules_data();
    void proxyRules();
    void proxyPrefillsStoredValues();
    void proxyPasswordIsEncrypted();
    void proxyPortTakesDigitsOnly_data();
    void proxyPortTakesDigitsOnly();

    void errorShowsTextAndBanner_data();
    void errorShowsTextAndBanner();
    void errorCloses_data();
    void errorCloses();

    // Installs catalogues for good, so it runs last.
    void translatedTexts_data();
    void translatedTexts();

    void cleanupTestCase();
};

void TestSmallWindows::initTestCase()
{
    initZeltoResources();
    // An empty error means the store's database opened; every later test depends on it.
    QVERIFY(Setting::instance()->databaseError().isEmpty());
    // Stored credentials are encrypted under the account token.
    Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("tok-windows-51c2"));
}

void TestSmallWindows::basicWindowData()
{
    BasicWindow window;
    QSignalSpy changed(&window, &BasicWindow::dataChanged);
    // A key never set gives an invalid QVariant, not an empty string.
    QVERIFY(!window.getData(QStringLiteral("missing")).isValid());

    window.setData(QStringLiteral("Ok"), QStringLiteral("Yes"));
    // Overwriting a key emits again: three calls give three signals although only two keys exist.
    window.setData(QStringLiteral("Ok"), QStringLiteral("Sure"));
    window.setData(QStringLiteral("count"), 3);
    QCOMPARE(window.getData(QStringLiteral("Ok")).toString(), QStringLiteral("Sure"));
    QCOMPARE(window.getData(QStringLiteral("count")).toInt(), 3);
    QCOMPARE(changed.count(), 3);
    // The second emission carries the key and its new value, "Ok" and "Sure".
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("Ok"));
    QCOMPARE(changed.at(1).at(1).toString(), QStringLiteral("Sure"));
}

void TestSmallWindows::basicWindowSize_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("width") << true;
    QTest::newRow("height") << false;
}

void TestSmallWindows::basicWindowSize()
{
    QFETCH(bool, horizontal);
    BasicWindow window;
    QSignalSpy widthChanged(&window, &BasicWindow::widthChanged);
    QSignalSpy heightChanged(&window, &BasicWindow::heightChanged);
    // References pick the spy for the axis under test and the one for the other axis, so one body
    // serves both rows.
    QSignalSpy &changed = horizontal ? widthChanged : heightChanged;
    QSignalSpy &other = horizontal ? heightChanged : widthChanged;
    const auto set = [&](int value) {
        horizontal ? window.setWidth(value) : window.setHeight(value);
    };
    const auto minimum = [&] {
        return horizontal ? window.minimumWidth() : window.minimumHeight();
    };
    const auto maximum = [&] {
        return horizontal ? window.maximumWidth() : window.maximumHeight();
    };

    set(290);
    QCOMPARE(minimum(), 290);
    QCOMPARE(maximum(), 290);
    QCOMPARE(horizontal ? window.width() : window.height(), 290);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 290);

    set(290);
    QCOMPARE(changed.count(), 1);

    set(410);
    QCOMPARE(minimum(), 410);
    QCOMPARE(maximum(), 410);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(other.count(), 0);
}

void TestSmallWindows::basicWindowAnnouncesBeforeActing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("shownAfter");
    // Each row gives the operation, the visibility before it and the visibility after.
    QTest::newRow("show") << "show" << false << true;
    QTest::newRow("hide") << "hide" << true << false;
    QTest::newRow("close") << "close" << true << false;
}

void TestSmallWindows::basicWindowAnnouncesBeforeActing()
{
    QFETCH(QString, operation);
    QFETCH(bool, shownBefore);
    QFETCH(bool, shownAfter);

    BasicWindow window;
    // The base class's show puts the window up without going through BasicWindow, which sets the
    // starting state before anything is connected.
    if (shownBefore)
        window.QWidget::show();
    QStringList heard;
    const auto note = [&](const char *signal) {
        // Each entry records whether the window was visible at the moment of the signal.
        heard << QStringLiteral("%1 while %2")
                     .arg(QLatin1String(signal),
                          window.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    };
    connect(&window, &BasicWindow::showed, [&] { note("showed"); });
    connect(&window, &BasicWindow::hided, [&] { note("hided"); });
    connect(&window, &BasicWindow::closed, [&] { note("closed"); });

    // The operation is called by name through the meta-object, the same path a connected signal
    // takes.
    QVERIFY(QMetaObject::invokeMethod(&window, operation.toLatin1().constData()));

    const QString signal = operation == QLatin1String("show")   ? QStringLiteral("showed")
                           : operation == QLatin1String("hide") ? QStringLiteral("hided")
                                                                : QStringLiteral("closed");
    // Exactly one signal, emitted while the window is still in its old state: for "hide", shown
    // before, the only entry is "hided while shown".
    QCOMPARE(heard, QStringList{signal + (shownBefore ? QStringLiteral(" while shown")
                                                      : QStringLiteral(" while hidden"))});
    QCOMPARE(window.isVisible(), shownAfter);
}

void TestSmallWindows::basicWindowSetupCallsSubclassInit()
{
    CountingWindow window;
    // setupUi calls init() once and only once.
    QCOMPARE(window.inits, 1);
}

void TestSmallWindows::messageAnswersOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("code");
    // A row names either a way to close the box or a slot to call, with the code the answer must
    // carry; closing without a button answers 1, like the second button.
    QTest::newRow("first button") << "click pbOk" << 0;
    QTest::newRow("second button") << "click pbCancel" << 1;
    QTest::newRow("first button's slot") << "on_pbOk_clicked" << 0;
    QTest::newRow("second button's slot") << "on_pbCancel_clcked" << 1;
    QTest::newRow("done(2)") << "done" << 2;
    QTest::newRow("title bar close") << "title bar" << 1;
    QTest::newRow("Escape") << "escape" << 1;
    QTest::newRow("Return on the first button") << "return" << 0;
}

void TestSmallWindows::messageAnswersOnce()
{
    QFETCH(QString, action);
    QFETCH(int, code);

    MessageDialog dialog;
    // questions() shows both buttons, so both click rows have a button to press.
    dialog.questions(QStringLiteral("Warning"), QStringLiteral("Save file to disk?"));
    Outcome outcome;
    outcome.follow(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    if (action.startsWith(QLatin1String("click "))) {
        // mid(6) drops the "click " prefix, leaving the button's object name.
        auto *button = child<QPushButton>(&dialog, action.mid(6).toLatin1().constData());
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (action == QLatin1String("done")) {
        // done() is called by name with the code 2, which the answer must carry unchanged.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "done", Q_ARG(int, 2)));
    } else if (action == QLatin1String("title bar")) {
        closeFromTitleBar(&dialog);
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    } else if (action == QLatin1String("return")) {
        // Return goes to the first button itself, which answers 0.
        QTest::keyClick(child<QPushButton>(&dialog, "pbOk"), Qt::Key_Return);
    } else {
        // The remaining rows name a slot, called with no arguments.
        QVERIFY(QMetaObject::invokeMethod(&dialog, action.toLatin1().constData()));
    }

    // One answer and then one close, in that order.
    const QStringList once{QStringLiteral("result %1").arg(code), QStringLiteral("closed")};
    QCOMPARE(outcome.events, once);
    QVERIFY(!dialog.isVisible());

    // A late click or done() after the answer changes nothing.
    dialog.on_pbOk_clicked();
    dialog.on_pbCancel_clcked();
    dialog.done(7);
    QCOMPARE(outcome.events, once);
}

void TestSmallWindows::messageButtons_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("information") << "information"
                                 << "Well done"
                                 << "SFTP connection is avaliable" << false;
    QTest::newRow("question") << "questions"
                              << "Warning"
                              << "Internet is not available. Save file to disk ?" << true;
    // A box set up as a question and then as information takes the last set-up: the second button
    // is hidden again.
    QTest::newRow("question asked again as information") << "questions then information"
                                                         << "Error"
                                                         << "FTP host is null" << false;
}

void TestSmallWindows::messageButtons()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, cancelShown);

    MessageDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("MessagePage"));
    // "questions then information" matches both tests, so both calls run, in that order.
    if (kind.startsWith(QLatin1String("questions")))
        dialog.questions(title, text);
    if (kind.endsWith(QLatin1String("information")))
        dialog.information(title, text);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The box is its own top-level window, with the title both in the frame and in its label.
    QVERIFY(dialog.isWindow());
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(child<QLabel>(&dialog, "lbTitle")->text(), title);
    auto *textLabel = child<QLabel>(&dialog, "lbText");
    QCOMPARE(textLabel->text(), text);
    QVERIFY(textLabel->isVisible());
    // The first button is always visible; only the second depends on the kind of box.
    QVERIFY(child<QPushButton>(&dialog, "pbOk")->isVisible());
    QCOMPARE(child<QPushButton>(&dialog, "pbCancel")->isVisible(), cancelShown);
    // The whole text fits: the wrapped label is as tall as its text needs.
    QVERIFY(textLabel->height() >= textLabel->heightForWidth(textLabel->width()));
}

void TestSmallWindows::messageCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");
    // throughBase sets the caption through the base class's data hash instead of setButtonName,
    // and the dialog must treat both alike.
    QTest::addColumn<bool>("throughBase");
    QTest::newRow("first button") << "Ok"
                                  << "Save"
                                  << "pbOk" << false;
    QTest::newRow("second button") << "Cancel"
                                   << "Don't save"
                                   << "pbCancel" << false;
    QTest::newRow("first button through the data hash") << "Ok"
                                                        << "Retry"
                                                        << "pbOk" << true;
}

void TestSmallWindows::messageCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    QFETCH(bool, throughBase);

    MessageDialog dialog;
    dialog.questions(QStringLiteral("Warning"), QStringLiteral("Proceed?"));
    auto *ok = child<QPushButton>(&dialog, "pbOk");
    auto *cancel = child<QPushButton>(&dialog, "pbCancel");
    // Defaults are read through translate(), so the checks hold whichever language is installed
    // when this test runs.
    const QString okDefault = QCoreApplication::translate("MessageDialog", "Ok");
    const QString cancelDefault = QCoreApplication::translate("MessageDialog", "Cancel");
    QCOMPARE(dialog.getData(QStringLiteral("Ok")).toString(), okDefault);
    QCOMPARE(dialog.getData(QStringLiteral("Cancel")).toString(), cancelDefault);
    QCOMPARE(ok->text(), okDefault);
    QCOMPARE(cancel->text(), cancelDefault);

    QSignalSpy changed(&dialog, &BasicWindow::dataChanged);
    if (throughBase)
        dialog.setData(name, caption);
    else
        dialog.setButtonName(name, caption);
    // Either way exactly one dataChanged is emitted, carrying the button key and the new caption.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), name);
    QCOMPARE(changed.at(0).at(1).toString(), caption);
    QCOMPARE(dialog.getData(name).toString(), caption);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The renamed button is looked up by its object name from the row, and the other one is
    // whichever of the two remains.
    QPushButton *renamed = child<QPushButton>(&dialog, button.toLatin1().constData());
    QPushButton *untouched = renamed == ok ? cancel : ok;
    QCOMPARE(renamed->text(), caption);
    // The untouched button keeps its default caption.
    QCOMPARE(untouched->text(), untouched == ok ? okDefault : cancelDefault);
    // The caption is not cut off.
    QVERIFY(renamed->width() >= renamed->fontMetrics().horizontalAdvance(caption));
}

void TestSmallWindows::messageOwnership()
{
    QWidget owner;
    auto *framed = new MessageDialog(&owner);
    // A dialog with a widget owner keeps that owner as parent and is still shown as its own
    // window.
    QCOMPARE(framed->parentWidget(), &owner);
    QVERIFY(framed->isWindow());

    // A plain object cannot parent a widget; the box still goes with it.
    auto *controller = new QObject;
    // QPointer becomes null when the dialog is destroyed, which is how its removal is observed.
    QPointer<MessageDialog> dialog = new MessageDialog(controller);
    // With a plain object as owner the dialog has no widget parent at all.
    QVERIFY(dialog->parent() == nullptr);
    QVERIFY(dialog->isWindow());
    delete controller;
    // Flushes deferred deletes, so a deleteLater queued when the controller died has run before
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

void TestSmallWindows::proxyRules_data()
{
    QTest::addColumn<QString>("storedHost");
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<QString>("typedHost");
    QTest::addColumn<QString>("typedPort");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("useProxy");

    // stored host, stored port, typed host, typed port, action, keys written, useProxy after
    QTest::newRow("accept empty host and port") << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "accept" << true << false;
    // On accept, a host or a port turns the proxy on; "   " counts as no host, since the host is
    // trimmed, so that row ends with it off.
    QTest::newRow("accept host without port") << ""
                                              << ""
                                              << "proxy.lan"
                                              << ""
                                              << "accept" << true << true;
    QTest::newRow("accept port without host") << ""
                                              << ""
                                              << ""
                                              << "3128"
                                              << "accept" << true << true;
    QTest::newRow("accept host and port") << ""
                                          << ""
                                          << "proxy.lan"
                                          << "3128"
                                          << "accept" << true << true;
    QTest::newRow("accept a host of blanks") << ""
                                             << ""
                                             << "   "
                                             << ""
                                             << "accept" << true << false;
    QTest::newRow("accept clearing a stored address") << "old.lan"
                                                      << "8080"
                                                      << ""
                                                      << ""
                                                      << "accept" << true << false;
    QTest::newRow("Return in a field accepts") << ""
                                               << ""
                                               << "proxy.lan"
                                               << "8080"
                                               << "return" << true << true;
    // On cancel nothing is written, and the proxy stays on only if a host or a port was already
    // stored: with neither stored it ends off.
    QTest::newRow("cancel without a stored address") << ""
                                                     << ""
                                                     << "proxy.lan"
                                                     << "3128"
                                                     << "cancel" << false << false;
    QTest::newRow("cancel with a stored address") << "old.lan"
                                                  << "8080"
                                                  << ""
                                                  << ""
                                                  << "cancel" << false << true;
    QTest::newRow("cancel with a stored host only") << "old.lan"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "cancel" << false << true;
    QTest::newRow("cancel with a stored port only") << ""
                                                    << "8080"
                                                    << ""
                                                    << ""
                                                    << "cancel" << false << true;
    QTest::newRow("Escape cancels") << ""
                                    << ""
                                    << "proxy.lan"
                                    << "3128"
                                    << "escape" << false << false;
    QTest::newRow("title bar cancels") << ""
                                       << ""
                                       << "proxy.lan"
                                       << "3128"
                                       << "title bar" << false << false;
    QTest::newRow("title bar keeps a stored address") << "old.lan"
                                                      << "8080"
                                                      << ""
                                                      << ""
                                                      << "title bar" << false << true;
}

void TestSmallWindows::proxyRules()
{
    QFETCH(QString, storedHost);
    QFETCH(QString, storedPort);
    QFETCH(QString, typedHost);
    QFETCH(QString, typedPort);
    QFETCH(QString, action);
    QFETCH(bool, written);
    QFETCH(bool, useProxy);

    Setting *s = Setting::instance();
    // User and password are stored too, so a cancel row can prove they survive unchanged.
    storeProxy(storedHost, storedPort, QStringLiteral("old-user"), QStringLiteral("old-secret"));
    // Starts on, so a row that expects it off proves the sheet turned it off.
    s->setValue(QStringLiteral("useProxy"), true);
    QStringList storedBefore;
    // Raw stored text, read past the store, so encryption and every write show up in the
    // comparison.
    for (const QString &key : kProxyKeys)
        storedBefore << storedSettingText(key);

    ProxyWidget proxy;
    QSignalSpy closed(&proxy, &BasicWindow::closed);
    proxy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&proxy));
    auto *host = child<QLineEdit>(&proxy, "lnHost");
    auto *port = child<QLineEdit>(&proxy, "lnPort");
    auto *user = child<QLineEdit>(&proxy, "lnUser");
    auto *password = child<QLineEdit>(&proxy, "lnPassword");
    const QString typedUser = QStringLiteral("typed-user");
    const QString typedPassword = QStringLiteral("typed-secret");
    // The sheet fills its fields from the store on show, so they are cleared before typing.
    for (QLineEdit *field : {host, port, user, password})
        field->clear();
    // Real key events, so the port field's digit rules apply to what is typed.
    QTest::keyClicks(host, typedHost);
    QTest::keyClicks(port, typedPort);
    QTest::keyClicks(user, typedUser);
    QTest::keyClicks(password, typedPassword);

    QStringList keysHeard;
    // Connected only after typing, so only writes caused by the closing action are heard; the
    // connection ends with the sheet.
    connect(s, &Setting::valueChanged, &proxy, [&](const QString &name) { keysHeard << name; });
    if (action == QLatin1String("accept"))
        QTest::mouseClick(child<QPushButton>(&proxy, "pbAccept"), Qt::LeftButton);
    else if (action == QLatin1String("cancel"))
        QTest::mouseClick(child<QPushButton>(&proxy, "pbCancel"), Qt::LeftButton);
    else if (action == QLatin1String("return"))
        QTest::keyClick(port, Qt::Key_Return);
    else if (action == QLatin1String("escape"))
        QTest::keyClick(user, Qt::Key_Escape);
    else
        closeFromTitleBar(&proxy);

    // Every way out closes the sheet once, whether it writes or not.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!proxy.isVisible());
    QCOMPARE(s->getValue(QStringLiteral("useProxy")).toBool(), useProxy);
    // The raw stored text must agree with the store: "true" or "false" converts through QVariant
    // to the same bool.
    QCOMPARE(QVariant(storedSettingText(QStringLiteral("useProxy"))).toBool(), useProxy);

    if (written) {
        // The host is stored trimmed, the port exactly as typed.
        QCOMPARE(storedSettingText(QStringLiteral("proxy_host")), typedHost.trimmed());
        QCOMPARE(storedSettingText(QStringLiteral("proxy_port")), typedPort);
        QCOMPARE(storedSettingText(QStringLiteral("proxy_user")), typedUser);
        // The password is read back decrypted and must equal what was typed.
        QCOMPARE(s->getValue(QStringLiteral("proxy_password"), true).toString(), typedPassword);
    } else {
        // Nothing written means no change signal for any proxy key and raw stored texts identical
        // to the snapshot.
        for (const QString &key : kProxyKeys)
            QVERIFY2(!keysHeard.contains(key), qPrintable(key));
        QStringList storedAfter;
        for (const QString &key : kProxyKeys)
            storedAfter << storedSettingText(key);
        QCOMPARE(storedAfter, storedBefore);
        QCOMPARE(s->getValue(QStringLiteral("proxy_host")).toString(), storedHost);
        QCOMPARE(s->getValue(QStringLiteral("proxy_password"), true).toString(),
                 QStringLiteral("old-secret"));
    }
}

void TestSmallWindows::proxyPrefillsStoredValues()
{
    storeProxy(QStringLiteral("proxy.corp"), QStringLiteral("3128"), QStringLiteral("ivan"),
               QStringLiteral("pa55 wörd"));

    ProxyWidget proxy;
    // The sheet is created with the Sheet window type.
    QCOMPARE(proxy.windowFlags() & Qt::WindowType_Mask, Qt::Sheet);
    auto *host = child<QLineEdit>(&proxy, "lnHost");
    auto *port = child<QLineEdit>(&proxy, "lnPort");
    auto *user = child<QLineEdit>(&proxy, "lnUser");
    auto *password = child<QLineEdit>(&proxy, "lnPassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    proxy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&proxy));
    QCOMPARE(host->text(), QStringLiteral("proxy.corp"));
    QCOMPARE(port->text(), QStringLiteral("3128"));
    QCOMPARE(user->text(), QStringLiteral("ivan"));
    // The password field shows the decrypted password, spaces and non-ASCII letters included.
    QCOMPARE(password->text(), QStringLiteral("pa55 wörd"));

    // Typed and cancelled: the next opening shows the store again, including its later changes.
    host->setText(QStringLiteral("typed.but.cancelled"));
    // Cancel after typing, then new values stored outside the sheet, to prove the next show
    // refills from the store instead of keeping the cancelled text.
    QTest::mouseClick(child<QPushButton>(&proxy, "pbCancel"), Qt::LeftButton);
    storeProxy(QStringLiteral("proxy2.corp"), QStringLiteral("8080"), QStringLiteral("olga"),
               QStringLiteral("second"));
    proxy.show();
    QCOMPARE(host->text(), QStringLiteral("proxy2.corp"));
    QCOMPARE(port->text(), QStringLiteral("8080"));
    QCOMPARE(user->text(), QStringLiteral("olga"));
    QCOMPARE(password->text(), QStringLiteral("second"));
}

void TestSmallWindows::proxyPasswordIsEncrypted()
{
    Setting *s = Setting::instance();
    const QString secret = QStringLiteral("proxy-Secret-42");
    // Clears the proxy keys so only what is typed here is stored.
    storeProxy(QString(), QString(), QString(), QString());

    ProxyWidget proxy;
    proxy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&proxy));
    QTest::keyClicks(child<QLineEdit>(&proxy, "lnHost"), QStringLiteral("proxy.lan"));
    QTest::keyClicks(child<QLineEdit>(&proxy, "lnPassword"), secret);
    QTest::mouseClick(child<QPushButton>(&proxy, "pbAccept"), Qt::LeftButton);

    // Read raw from the store: the encrypted text must not equal, contain or base64-decode to the
    // password.
    const QString stored = storedSettingText(QStringLiteral("proxy_password"));
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != secret);
    QVERIFY(!stored.contains(secret));
    QVERIFY(!QByteArray::fromBase64(stored.toLatin1()).contains(secret.toUtf8()));
    // Reading with the decrypt flag gives the exact password back.
    QCOMPARE(s->getValue(QStringLiteral("proxy_password"), true).toString(), secret);
}

void TestSmallWindows::proxyPortTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a usual port") << "8080"
                                  << "8080";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("the highest port") << "65535"
                                      << "65535";
    // Digits are taken while the value stays at most 65535: typing 6, 5, 5, 3, 6 reaches 6553, and
    // 65536 is refused, so the last digit is dropped.
    QTest::newRow("one past the highest") << "65536"
                                          << "6553";
    QTest::newRow("five nines") << "99999"
                                << "9999";
    // Only five digits fit: 123456 stops at 12345, and 99999 at 9999.
    QTest::newRow("six digits") << "123456"
                                << "12345";
    // Signs, letters, separators and spaces are dropped one by one, and the digits around them
    // kept.
    QTest::newRow("minus sign") << "-1"
                                << "1";
    QTest::newRow("plus sign") << "+80"
                               << "80";
    QTest::newRow("letters") << "80a1"
                             << "801";
    QTest::newRow("group separator") << "1,024"
                                     << "1024";
    QTest::newRow("spaces") << " 80 "
                            << "80";
    // Digits from other scripts are refused, so the field stays empty.
    QTest::newRow("non-ASCII digits") << QStringLiteral("٣١٢٨") << "";
}

void TestSmallWindows::proxyPortTakesDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    storeProxy(QString(), QString(), QString(), QString());
    ProxyWidget proxy;
    proxy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&proxy));
    auto *port = child<QLineEdit>(&proxy, "lnPort");
    // Key events carrying the text, as a keyboard layout with any digits would send them.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, port, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(port->text(), shown);
}

void TestSmallWindows::errorShowsTextAndBanner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("banner");
    QTest::newRow("without banner") << "File not found" << false;
    QTest::newRow("with banner") << "Max upload total size 50 mb" << true;
    // A long text has to wrap onto more lines, which the height check below catches.
    QTest::newRow("a long text")
        << QStringLiteral("The file could not be saved to %1").arg(QString(40, QLatin1Char('x')))
        << false;
}

void TestSmallWindows::errorShowsTextAndBanner()
{
    QFETCH(QString, text);
    QFETCH(bool, banner);

    // Without a parent the error box is a top-level window.
    ErrorWidget error(text, banner, nullptr);
    QCOMPARE(error.objectName(), QStringLiteral("ErrorWidget"));
    error.show();
    QVERIFY(QTest::qWaitForWindowExposed(&error));

    auto *errorLabel = child<QLabel>(&error, "lbError");
    auto *bannerLabel = child<QLabel>(&error, "lbBanner");
    QCOMPARE(error.windowTitle(), QCoreApplication::translate("ErrorWidget", "Zelto - Error"));
    QCOMPARE(child<QLabel>(&error, "lbTitle")->text(),
             QCoreApplication::translate("ErrorWidget", "Error"));
    QCOMPARE(errorLabel->text(), text);
    QVERIFY(errorLabel->isVisible());
    // The wrapped label is as tall as its text needs at its width, so no line is cut.
    QVERIFY(errorLabel->height() >= errorLabel->heightForWidth(errorLabel->width()));
    QVERIFY(child<QPushButton>(&error, "pbOk")->isVisible());
    QCOMPARE(bannerLabel->isVisible(), banner);
    // The banner keeps the same text whether it is shown or not.
    QCOMPARE(bannerLabel->text(), QStringLiteral("Zelto"));

    // Both can change while the box is open.
    error.setError(QStringLiteral("Host not found"));
    QCOMPARE(errorLabel->text(), QStringLiteral("Host not found"));
    QCOMPARE(error.error(), QStringLiteral("Host not found"));
    // The banner can be switched either way while the box is open, and the getter follows.
    error.setShowBaner(!banner);
    QCOMPARE(bannerLabel->isVisible(), !banner);
    QCOMPARE(error.showBanner(), !banner);
}

void TestSmallWindows::errorCloses_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("title bar") << "title bar";
    // Each way of closing gives exactly one closed signal and hides the box.
    QTest::newRow("close()") << "close";
}

void TestSmallWindows::errorCloses()
{
    QFETCH(QString, action);
    ErrorWidget error(QStringLiteral("Connection refused"), false, nullptr);
    QSignalSpy closed(&error, &BasicWindow::closed);
    error.show();
    QVERIFY(QTest::qWaitForWindowExposed(&error));

    if (action == QLatin1String("ok"))
        QTest::mouseClick(child<QPushButton>(&error, "pbOk"), Qt::LeftButton);
    else if (action == QLatin1String("escape"))
        QTest::keyClick(&error, Qt::Key_Escape);
    else if (action == QLatin1String("title bar"))
        closeFromTitleBar(&error);
    else
        error.close();

    QCOMPARE(closed.count(), 1);
    QVERIFY(!error.isVisible());
}

void TestSmallWindows::translatedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("message"); // Ok, Cancel, untitled window
    QTest::addColumn<QStringList>("error");   // title, heading, button
    QTest::addColumn<QStringList>("proxy");   // title, host label, accept, cancel

    // Rows run ru then en, so the en row also checks that the texts come back after a switch away.
    QTest::newRow("ru") << "ru" << QStringList{"Ок", "Отмена", "Сообщение"}
                        << QStringList{"Zelto - Ошибка", "Ошибка", "Ок"}
                        << QStringList{"Zelto - Proxy", "Host:", "Применить", "Отмена"};
    QTest::newRow("en") << "en" << QStringList{"OK", "Cancel", "Message"}
                        << QStringList{"Zelto - Error", "Error", "OK"}
                        << QStringList{"Proxy", "Host:", "Accept", "Cancel"};
}

void TestSmallWindows::translatedTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, message);
    QFETCH(QStringList, error);
    QFETCH(QStringList, proxy);

    // Open before the switch: these must follow the language while open.
    ErrorWidget errorBox(QStringLiteral("Timeout"), true, nullptr);
    ProxyWidget proxySheet;
    errorBox.show();
    proxySheet.show();
    Setting::instance()->setLanguage(language);
    // Delivers the language-change events queued by the switch before anything is compared.
    QCoreApplication::sendPostedEvents();

    MessageDialog dialog;
    // An empty title leaves the default title, the third "message" entry.
    dialog.information(QString(), QStringLiteral("text"));
    QCOMPARE(child<QPushButton>(&dialog, "pbOk")->text(), message.at(0));
    // The second button's caption is translated even though an information box hides it.
    QCOMPARE(child<QPushButton>(&dialog, "pbCancel")->text(), message.at(1));
    QCOMPARE(dialog.windowTitle(), message.at(2));

    QCOMPARE(errorBox.windowTitle(), error.at(0));
    QCOMPARE(child<QLabel>(&errorBox, "lbTitle")->text(), error.at(1));
    QCOMPARE(child<QPushButton>(&errorBox, "pbOk")->text(), error.at(2));

    QCOMPARE(proxySheet.windowTitle(), proxy.at(0));
    QCOMPARE(child<QLabel>(&proxySheet, "lbHost")->text(), proxy.at(1));
    QCOMPARE(child<QPushButton>(&proxySheet, "pbAccept")->text(), proxy.at(2));
    QCOMPARE(child<QPushButton>(&proxySheet, "pbCancel")->text(), proxy.at(3));
}

void TestSmallWindows::cleanupTestCase()
{
    // The store keeps writing on its own thread; a write still queued at exit would race the
    // teardown of the database connections.
    Setting::instance()->sync();
}

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
