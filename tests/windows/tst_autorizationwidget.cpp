/*
 * Drives the login window against a local service process and a local HTTPS picture server. Their
 * two CA files are joined and trusted through TlsTrust. One account object lives across all cases,
 * while init builds a new window for each. QtTest runs the slots in declaration order, and later
 * cases rely on the e-mail registered by returnSubmitsTheEmailAndRegistrationFollows. Proxy and
 * avatar values go through the Setting singleton, so they outlive a single case.
 */
#include "account/autorization.h"
#include "account/serviceendpoints.h"
#include "common/tlstrust.h"
#include "settings/setting.h"
#include "windows/autorizationwidget.h"

#include "serverprocess.h"
#include "support/httpsserver.h"
#include "support/urlcatcher.h"

#include "common/apppaths.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

class TestAutorizationWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void invalidEmailShowsItsError();
    void returnSubmitsTheEmailAndRegistrationFollows();
    void backClearsThePasswords();
    void connectionFailureOffersTheProxyForm();
    void earlierFailureLeavesTheProxySettingsAlone();
    void socialBadgeKeepsThePasswordStep();
    void avatarIsDownloaded();
    void avatarRedirectLoopEnds();

private:
    // Looks a widget up by object name. qFatal ends the whole run on a missing name rather than
    // letting a case dereference null.
    template <typename T> T *part(const char *name) const
    {
        T *widget = m_window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no part %s", name);
        return widget;
    }
    // Visibility relative to the window, so a hidden parent page counts as hidden.
    bool shown(const char *name) const { return part<QWidget>(name)->isVisibleTo(m_window); }
    // Waits for the next step the account reports.
    bool nextStep();

    ServerProcess m_server;
    HttpsTestServer m_pictures;
    QTemporaryDir m_dir;
    ServiceEndpoints m_endpoints;
    // Parented to the test object, so it is not deleted in cleanup and keeps its state between
    // cases.
    Autorization *m_account = nullptr;
    // Owned here without a parent. cleanup deletes it.
    AutorizationWidget *m_window = nullptr;
};

void TestAutorizationWidget::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_pictures.start(), qPrintable(m_pictures.errorString()));
    // One CA file trusted for both peers.
    const QString both = m_dir.filePath(QStringLiteral("both.pem"));
    QFile out(both);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // A newline between the two PEM files keeps their blocks from running together.
    for (const QString &path : {m_server.caFile(), m_pictures.caFile()}) {
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        out.write(in.readAll() + '\n');
    }
    out.close();
    TlsTrust::setCaFile(both);

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Serves a red 8×8 PNG. avatarIsDownloaded compares one of its pixels.
    m_pictures.handle("GET", "/avatar.png", [png](const httplib::Request &, httplib::Response &r) {
        r.set_content(png.toStdString(), "image/png");
    });
    // Redirects to itself forever, so only the client can end the chain.
    m_pictures.handle("GET", "/loop", [](const httplib::Request &, httplib::Response &r) {
        r.status = 302;
        r.set_header("Location", "/loop");
    });
    m_account = new Autorization(&m_endpoints, this);
    m_account->listen();
}

void TestAutorizationWidget::init()
{
    // Cases that aim the endpoints at a dead port leave them there. This points them back at the
    // live service.
    m_endpoints.setServerUrl(m_server.baseUrl());
    // Called before each window is built, so the window starts from the account after this call
    // rather than the previous case's step.
    m_account->exit();
    m_window = new AutorizationWidget(m_account, &m_endpoints, nullptr);
    m_window->show();
}

void TestAutorizationWidget::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

bool TestAutorizationWidget::nextStep()
{
    QSignalSpy step(m_account, &Autorization::statusAutorizationChanged);
    // Returns false after 10 s without a step change.
    return step.wait(10000);
}

void TestAutorizationWidget::invalidEmailShowsItsError()
{
    // 400×290 is the e-mail step's size, which backClearsThePasswords expects again after Back.
    QCOMPARE(m_window->size(), QSize(400, 290));
    part<QLineEdit>("leEmail")->setText(QStringLiteral("not-an-address"));
    part<QPushButton>("pbNext")->click();
    QVERIFY(shown("lbEmailError"));
    QCOMPARE(part<QLabel>("lbEmailError")->text(), Autorization::tr("E-mail is not valid"));
    // The address is refused before any request, so no progress is shown and the password step
    // stays hidden.
    QVERIFY(!shown("lbProgressLoad"));
    QVERIFY(!shown("passwordWidget"));
}

void TestAutorizationWidget::returnSubmitsTheEmailAndRegistrationFollows()
{
    QLineEdit *email = part<QLineEdit>("leEmail");
    email->setText(QStringLiteral("eve@example.org"));
    // The spy exists before the key press, so the step change is not missed.
    QSignalSpy step(m_account, &Autorization::statusAutorizationChanged);
    QTest::keyClick(email, Qt::Key_Return);
    QVERIFY(step.wait(10000));
    QCOMPARE(m_account->statusAutorization(), Autorization::CheckRegistration);
    QVERIFY(shown("passwordWidget"));
    QVERIFY(shown("confirmWidget"));
    QVERIFY(!shown("lbRecoveryPassword"));
    QCOMPARE(m_window->height(), 400);
    QCOMPARE(part<QPushButton>("pbNext")->text(), AutorizationWidget::tr("Registration"));

    // The service refuses a short password with a reason the window shows.
    part<QLineEdit>("lePassword")->setText(QStringLiteral("abc"));
    part<QLineEdit>("leConfirmPassword")->setText(QStringLiteral("abc"));
    QSignalSpy refused(m_account, &Autorization::authError);
    part<QPushButton>("pbNext")->click();
    QVERIFY(refused.wait(10000));
    // Polled because the label may be shown after authError has already been emitted.
    QTRY_VERIFY(shown("lbPasswordError"));
    QCOMPARE(part<QLabel>("lbPasswordError")->text(),
             Autorization::tr("The password must have at least %1 characters.").arg(8));
    // A refused registration yields no token.
    QVERIFY(m_account->token().isEmpty());

    part<QLineEdit>("lePassword")->setText(QStringLiteral("pw-one-long"));
    part<QLineEdit>("leConfirmPassword")->setText(QStringLiteral("pw-two-long"));
    part<QPushButton>("pbNext")->click();
    // Checked at once without waiting, so the mismatch is caught before any request.
    QVERIFY(shown("lbConfirmError"));

    part<QLineEdit>("leConfirmPassword")->setText(QStringLiteral("pw-one-long"));
    QSignalSpy finished(m_account, &Autorization::authFinished);
    part<QPushButton>("pbNext")->click();
    QVERIFY(finished.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(shown("startWidget"), 10000);
    QVERIFY(!shown("regWidget"));
    // 636×360 is the logged-in start page size.
    QCOMPARE(m_window->size(), QSize(636, 360));
    QTRY_VERIFY_WITH_TIMEOUT(part<QLabel>("lbHelloText")->text().contains(m_account->name()),
                             10000);
}

void TestAutorizationWidget::backClearsThePasswords()
{
    // An account exists from the previous case: the e-mail leads to the password step.
    part<QLineEdit>("leEmail")->setText(QStringLiteral("eve@example.org"));
    part<QPushButton>("pbNext")->click();
    QVERIFY(nextStep());
    QCOMPARE(m_account->statusAutorization(), Autorization::CheckPassword);
    QVERIFY(shown("passwordWidget"));
    QVERIFY(!shown("confirmWidget"));
    QVERIFY(shown("pbBack"));

    part<QLineEdit>("lePassword")->setText(QStringLiteral("typed"));
    part<QLineEdit>("leConfirmPassword")->setText(QStringLiteral("typed"));
    // Back clears both fields, including the confirmation, which is hidden at this step.
    part<QPushButton>("pbBack")->click();
    QVERIFY(part<QLineEdit>("lePassword")->text().isEmpty());
    QVERIFY(part<QLineEdit>("leConfirmPassword")->text().isEmpty());
    QCOMPARE(m_account->statusAutorization(), Autorization::NoneAuth);
    QVERIFY(!shown("passwordWidget"));
    QCOMPARE(m_window->size(), QSize(400, 290));
}

void TestAutorizationWidget::connectionFailureOffersTheProxyForm()
{
    // Nothing listens on a port we just gave back.
    quint16 port = 0;
    {
        // The probe frees its port when the block ends, so the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    m_endpoints.setServerUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
    part<QLineEdit>("leEmail")->setText(QStringLiteral("frank@example.org"));
    QSignalSpy errors(m_account, &Autorization::authError);
    part<QPushButton>("pbNext")->click();
    QVERIFY(errors.wait(10000));
    QVERIFY(shown("wProxySetting"));
    QVERIFY(!shown("wLogin"));
    QCOMPARE(part<QLabel>("lbTitle")->text(), AutorizationWidget::tr("Proxy settings"));

    part<QLineEdit>("leProxyHost")->setText(QStringLiteral("proxy.test"));
    part<QLineEdit>("leProxyPort")->setText(QStringLiteral("3128"));
    part<QLineEdit>("leProxyLogin")->setText(QStringLiteral("me"));
    part<QLineEdit>("leProxyPassword")->setText(QStringLiteral("pw"));
    // Saves the four proxy fields to settings and returns to the login page. The password is set
    // but its stored value is not compared.
    part<QPushButton>("pbNext")->click();
    Setting *settings = Setting::instance();
    QCOMPARE(settings->getValue("proxy_host").toString(), QStringLiteral("proxy.test"));
    QCOMPARE(settings->getValue("proxy_port").toString(), QStringLiteral("3128"));
    QCOMPARE(settings->getValue("proxy_user").toString(), QStringLiteral("me"));
    QCOMPARE(part<QLabel>("lbTitle")->text(), AutorizationWidget::tr("Enter to zelto"));
    QVERIFY(shown("wLogin"));
    QVERIFY(!shown("wProxySetting"));
    QCOMPARE(m_account->statusAutorization(), Autorization::NoneAuth);
}

void TestAutorizationWidget::earlierFailureLeavesTheProxySettingsAlone()
{
    Setting *settings = Setting::instance();
    // Known values set first make any overwrite visible at the end of the case.
    settings->setValue(QStringLiteral("proxy_host"), QStringLiteral("kept.test"));
    settings->setValue(QStringLiteral("proxy_port"), QStringLiteral("8080"));

    // A request failed while no login window was open (a refresh with the service down).
    delete m_window;
    m_window = nullptr;
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    m_endpoints.setServerUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
    QSignalSpy errors(m_account, &Autorization::authError);
    m_account->checkEmail(QStringLiteral("gina@example.org"));
    QVERIFY(errors.wait(10000));
    QCOMPARE(m_account->statusAutorization(), Autorization::InternetError);

    // The window opens at the e-mail step; Return there checks the e-mail.
    m_endpoints.setServerUrl(m_server.baseUrl());
    m_window = new AutorizationWidget(m_account, &m_endpoints, nullptr);
    m_window->show();
    // A new window leaves the proxy form closed even though the account still holds InternetError.
    QVERIFY(!shown("wProxySetting"));
    QLineEdit *email = part<QLineEdit>("leEmail");
    email->setText(QStringLiteral("gina@example.org"));
    QSignalSpy step(m_account, &Autorization::statusAutorizationChanged);
    QTest::keyClick(email, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_account->statusAutorization(), Autorization::CheckRegistration,
                              10000);
    QVERIFY(shown("passwordWidget"));
    // The proxy values from before the failure survive both the failure and the new window.
    QCOMPARE(settings->getValue("proxy_host").toString(), QStringLiteral("kept.test"));
    QCOMPARE(settings->getValue("proxy_port").toString(), QStringLiteral("8080"));
}

void TestAutorizationWidget::socialBadgeKeepsThePasswordStep()
{
    part<QLineEdit>("leEmail")->setText(QStringLiteral("eve@example.org"));
    part<QPushButton>("pbNext")->click();
    QVERIFY(nextStep());
    QCOMPARE(m_account->statusAutorization(), Autorization::CheckPassword);
    const QSize before = m_window->size();

    UrlCatcher browser;
    // https URLs go to the catcher instead of a browser. The handler is removed right after, so
    // later code opens URLs normally.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    QTest::mouseClick(part<QWidget>("tbVk"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.urls.size(), 1);

    // The connectivity probe ran in between; the user is still at the password.
    QCOMPARE(m_account->statusAutorization(), Autorization::CheckPassword);
    QVERIFY(shown("passwordWidget"));
    QVERIFY(shown("pbBack"));
    QCOMPARE(part<QPushButton>("pbNext")->text(), AutorizationWidget::tr("Enter"));
    // Compares with the height taken before the click, so the window keeps its password step size.
    QCOMPARE(m_window->height(), before.height());
}

void TestAutorizationWidget::avatarIsDownloaded()
{
    // The cached file is removed, so its existence afterwards shows a fresh download.
    QFile::remove(appDataPath + QStringLiteral("avatar.jpg"));
    Setting::instance()->setValue(QStringLiteral("useravatar"),
                                  m_pictures.url(QStringLiteral("/avatar.png")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>("lbAvatar")->isHidden(), 10000);
    // Pixel (1, 1) must be the red of the served image.
    QCOMPARE(part<QLabel>("lbAvatar")->pixmap(Qt::ReturnByValue).toImage().pixelColor(1, 1),
             QColor(Qt::red));
    QVERIFY(QFile::exists(appDataPath + QStringLiteral("avatar.jpg")));
}

void TestAutorizationWidget::avatarRedirectLoopEnds()
{
    m_pictures.clearRequests();
    Setting::instance()->setValue(QStringLiteral("useravatar"),
                                  m_pictures.url(QStringLiteral("/loop")).toString());
    // Two requests show that the redirect was followed at least once.
    QVERIFY(m_pictures.waitForRequests(2));
    QTest::qWait(1500);
    const int count = m_pictures.requestCount();
    // After 1.5 s the chain must have stopped at no more than 10 requests.
    QVERIFY2(count <= 10, qPrintable(QString::number(count)));
    QTest::qWait(500);
    // No request arrives in the next 0.5 s, which shows the loop ended rather than slowed.
    QCOMPARE(m_pictures.requestCount(), count);
    QVERIFY(part<QLabel>("lbAvatar")->isHidden());
}

// Widgets need a full QApplication.
QTEST_MAIN(TestAutorizationWidget)
#include "tst_autorizationwidget.moc"
