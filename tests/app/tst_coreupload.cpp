// Accepting a capture and uploading files through the controller, against a real zelto-server
// on loopback: the link reaches the clipboard, and a capture whose upload fails is never lost.

#include "app/core.h"
#include "audio/wavheader.h"
#include "common/apppaths.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"
#include "windows/autorizationwidget.h"
#include "windows/errorwidget.h"
#include "windows/messagedialog.h"
#include "windows/uploadwidget.h"

#include "serverprocess.h"
#include "serviceclient.h"
#include "support/scriptedchooser.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kPassword = "s3cret-Passw0rd";

// A capture that does not compress away: a few kilobytes of PNG at least.
QPixmap captureImage(quint32 seed)
{
    QImage image(120, 80, QImage::Format_RGB32);
    QRandomGenerator generator(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, generator.generate());
    return QPixmap::fromImage(image);
}

template <typename Window> QList<Window *> openWindows()
{
    QList<Window *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

void closeWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BasicWindow *>(widget) && widget->isVisible())
            widget->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts of the tray's message balloons on the screen (Qt draws them itself on an X11 tray
// without a notification service; desktops with one show the same title and text).
QStringList balloonTexts()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QBalloonTip") || !widget->isVisible())
            continue;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

void closeBalloons()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!qstrcmp(widget->metaObject()->className(), "QBalloonTip"))
            widget->hide();
}

QStringList capturesInTemporaryFolder()
{
    return QDir(appTmpPath)
        .entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
}

} // namespace

class TestCoreUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void acceptedCaptureLinkOnClipboard();
    void captureKeptWhenServiceIsDown();
    void deadLinkIsTakenBack();
    void filesAndZip();
    void popUpFollowsUploadsAndCancel();
    void publishingIsAnnounced();
    void quickCaptureLoggedOut_data();
    void quickCaptureLoggedOut();
    void captureWithVoiceIsHeardOnItsPage();

private:
    void pointAt(ServerProcess &server, const QString &token);

    ServerProcess m_server;
    ServerProcess m_tiny;
    QString m_token;
    QString m_tinyToken;
    Core *m_core = nullptr;
    Setting *m_settings = nullptr;
    ScriptedChooser *m_chooser = nullptr;
    QTemporaryDir m_dir;
};

void TestCoreUpload::pointAt(ServerProcess &server, const QString &token)
{
    m_settings->setValue(QStringLiteral("ssl_ca_file"), server.caFile());
    m_settings->setValue(QStringLiteral("token"), token);
    m_core->setServerUrl(server.baseUrl());
}

void TestCoreUpload::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
    initZeltoResources();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_tiny.start({QStringLiteral("--max-upload"), QStringLiteral("1000")}),
             qPrintable(m_tiny.errorString()));
    m_token = ServiceClient(m_server.baseUrl(), m_server.caFile())
                  .token(QStringLiteral("ann@example.org"), kPassword);
    m_tinyToken = ServiceClient(m_tiny.baseUrl(), m_tiny.caFile())
                      .token(QStringLiteral("bob@example.org"), kPassword);
    QVERIFY(!m_token.isEmpty() && !m_tinyToken.isEmpty());

    m_settings = Setting::instance();
    m_settings->setValue(QStringLiteral("show_upload"), false);
    m_core = Core::instance();
    auto chooser = std::make_unique<ScriptedChooser>();
    m_chooser = chooser.get();
    m_core->setFileChooser(std::move(chooser));
}

void TestCoreUpload::init()
{
    pointAt(m_server, m_token);
}

void TestCoreUpload::cleanup()
{
    QTRY_COMPARE(m_core->uploadModel()->countItem(), 0);
    closeWindows();
}

void TestCoreUpload::acceptedCaptureLinkOnClipboard()
{
    const QString base = m_server.baseUrl().toString();
    m_core->screenUpload(0, false, captureImage(1));
    const QString capture = m_core->lastCaptureFile();
    QVERIFY(!capture.isEmpty());

    QTRY_VERIFY(QGuiApplication::clipboard()->text().startsWith(base + QStringLiteral("/s/")));
    const QString link = QGuiApplication::clipboard()->text();
    QCOMPARE(m_core->lastLink(), link);
    // Once the service has it, the temporary copy goes.
    QTRY_VERIFY(!QFile::exists(capture));
    QVERIFY(openWindows<MessageDialog>().isEmpty());
    QVERIFY(openWindows<ErrorWidget>().isEmpty());

    // The public page answers.
    ServiceClient client(m_server.baseUrl(), m_server.caFile());
    const ServiceClient::Reply page = client.get(client.request(QUrl(link).path()));
    QCOMPARE(page.status, 200);
}

void TestCoreUpload::captureKeptWhenServiceIsDown()
{
    ServerProcess gone;
    QVERIFY(gone.start());
    pointAt(gone, m_token);
    gone.stop();

    const QString linkBefore = m_core->lastLink();
    m_core->screenUpload(0, false, captureImage(2));
    const QString capture = m_core->lastCaptureFile();
    QTRY_COMPARE(openWindows<MessageDialog>().size(), 1);
    QVERIFY(QFile::exists(capture));
    QCOMPARE(m_core->lastLink(), linkBefore);

    // Saving it moves the capture where the user chose.
    m_chooser->answer = m_dir.filePath(QStringLiteral("kept"));
    openWindows<MessageDialog>().first()->done(0);
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("kept.png"))) ||
            QFile::exists(m_dir.filePath(QStringLiteral("kept.jpg"))));
    QVERIFY(!QFile::exists(capture));
}

void TestCoreUpload::deadLinkIsTakenBack()
{
    // A good upload first, so there is a link to go back to.
    m_core->screenUpload(0, false, captureImage(3));
    QTRY_VERIFY(!m_core->lastLink().isEmpty());
    QTRY_COMPARE(m_core->uploadModel()->countItem(), 0);
    const QString good = m_core->lastLink();

    // The tiny server hands out a link, then refuses the content.
    pointAt(m_tiny, m_tinyToken);
    QSignalSpy links(m_core->networkExchange(), &NetworkExchange::readyLink);
    m_core->screenUpload(0, false, captureImage(4));
    const QString capture = m_core->lastCaptureFile();
    QTRY_COMPARE(openWindows<MessageDialog>().size(), 1);
    QCOMPARE(links.count(), 1);
    QCOMPARE(m_core->lastLink(), good);
    QCOMPARE(QGuiApplication::clipboard()->text(), good);
    // The capture is still there for the offer to save it; declining keeps it too.
    QVERIFY(QFile::exists(capture));
    openWindows<MessageDialog>().first()->done(1);
    QVERIFY(QFile::exists(capture));
    QVERIFY(capturesInTemporaryFolder().contains(QFileInfo(capture).fileName()));
}

void TestCoreUpload::filesAndZip()
{
    QStringList files;
    for (const char *name : {"a.png", "b.png"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QVERIFY(captureImage(7).save(path));
        files << path;
    }
    QSignalSpy links(m_core->networkExchange(), &NetworkExchange::readyLink);
    m_core->uploadDataZip(files);
    QTRY_COMPARE(links.count(), 1);
    QTRY_COMPARE(m_core->uploadModel()->countItem(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), links.first().at(0).toString());

    ServiceClient client(m_server.baseUrl(), m_server.caFile());
    const QJsonObject item =
        client
            .get(client.request(QStringLiteral("/drive/v1/files/") +
                                    QUrl(links.first().at(0).toString()).path().section('/', -1),
                                m_token))
            .json();
    const QJsonArray stored = item.value(QStringLiteral("files")).toArray();
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.at(0).toObject().value(QStringLiteral("title")).toString().endsWith(".zip"));
    QVERIFY(openWindows<ErrorWidget>().isEmpty());
}

void TestCoreUpload::popUpFollowsUploadsAndCancel()
{
    m_settings->setValue(QStringLiteral("show_upload"), true);
    const QString linkBefore = m_core->lastLink();
    const QString large = m_dir.filePath(QStringLiteral("large.bin"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray block(1048576, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        for (int i = 0; i < 64; ++i)
            file.write(block);
    }
    // The pop-up shows as soon as the link is known; cancel right then, mid-upload.
    bool shown = false;
    int bars = 0;
    QString handedOut;
    QMetaObject::Connection cancelOnLink = connect(
        m_core->networkExchange(), &NetworkExchange::readyLink, this, [&](const QString &link) {
            shown = m_core->uploadWidget() && m_core->uploadWidget()->isVisible();
            bars = shown ? m_core->uploadWidget()->bars().size() : 0;
            handedOut = m_core->lastLink();
            QCOMPARE(handedOut, link);
            m_core->cancelUpload();
        });
    m_core->uploadData({large});
    QTRY_VERIFY(!handedOut.isEmpty());
    disconnect(cancelOnLink);
    QVERIFY(shown);
    QCOMPARE(bars, 1);

    // Cancelling takes the pop-up away and gives back the link from before.
    QCOMPARE(m_core->uploadModel()->countItem(), 0);
    QTRY_VERIFY(!m_core->uploadWidget());
    QCOMPARE(m_core->lastLink(), linkBefore);
    m_settings->setValue(QStringLiteral("show_upload"), false);
}

// After publishing, the desktop says the link is on the clipboard, unless turned off; a failed
// upload says so the same way.
void TestCoreUpload::publishingIsAnnounced()
{
    m_settings->setValue(QStringLiteral("showNotifications"), 1);
    closeBalloons();
    const QString before = m_core->lastLink();
    m_core->screenUpload(0, false, captureImage(5));
    QTRY_VERIFY(m_core->lastLink() != before);
    const QString link = m_core->lastLink();
    QVERIFY(link.startsWith(m_server.baseUrl().toString()));
    QTRY_VERIFY(balloonTexts().contains(QStringLiteral("Link copied")));
    QVERIFY2(balloonTexts().contains(link), qPrintable(balloonTexts().join(" | ") + " ~ " + link));
    if (!qEnvironmentVariableIsEmpty("ZELTO_KEEP_SHOTS")) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            qEnvironmentVariable("ZELTO_KEEP_SHOTS") + QStringLiteral("/notification.png"));
    }

    // Turned off: the link arrives, nothing pops up.
    QTRY_COMPARE(m_core->uploadModel()->countItem(), 0);
    closeBalloons();
    m_settings->setValue(QStringLiteral("showNotifications"), 0);
    QFile file(m_dir.filePath(QStringLiteral("announced.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    m_core->uploadData({file.fileName()});
    QTRY_VERIFY(m_core->lastLink() != link);
    QTRY_COMPARE(m_core->uploadModel()->countItem(), 0);
    QTest::qWait(200);
    QVERIFY(balloonTexts().isEmpty());

    // A failed capture upload is announced too (here the service is gone).
    m_settings->setValue(QStringLiteral("showNotifications"), 1);
    closeWindows();
    ServerProcess gone;
    QVERIFY(gone.start());
    pointAt(gone, m_token);
    gone.stop();
    m_core->screenUpload(0, false, captureImage(6));
    QTRY_VERIFY(balloonTexts().contains(QStringLiteral("Upload failed")));
    QTRY_COMPARE(openWindows<MessageDialog>().size(), 1);
    openWindows<MessageDialog>().first()->done(1);
    closeBalloons();
}

void TestCoreUpload::quickCaptureLoggedOut_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("no token") << QString();
    QTest::newRow("a token the service has forgotten") << QStringLiteral("f0rg0tten");
}

// A quick capture needs no login to start; when the service refuses it, the user is told, the
// login window comes, and the capture is kept with the offer to save it.
void TestCoreUpload::quickCaptureLoggedOut()
{
    QFETCH(QString, token);
    pointAt(m_server, token);
    closeBalloons();
    m_core->quickScreen();
    const QString capture = m_core->lastCaptureFile();
    QVERIFY(!capture.isEmpty());
    QTRY_COMPARE(openWindows<MessageDialog>().size(), 1);
    QTRY_COMPARE(openWindows<AutorizationWidget>().size(), 1);
    QVERIFY(!m_core->isAuth());
    QVERIFY(QFile::exists(capture));
    QVERIFY(balloonTexts().contains(QStringLiteral("Upload failed")));

    // The question names the reason and saves where the user says.
    auto *question = openWindows<MessageDialog>().first();
    const QLabel *text = question->findChild<QLabel *>(QStringLiteral("lbText"));
    QVERIFY(text && text->text().contains(QStringLiteral("log in")));
    m_chooser->answer = m_dir.filePath(QStringLiteral("quick-kept"));
    question->done(0);
    QVERIFY(QFile::exists(
        m_dir.filePath(QStringLiteral("quick-kept") + QFileInfo(capture).suffix().prepend('.'))));
    QVERIFY(!QFile::exists(capture));
    closeBalloons();
}

// A capture accepted while a spoken comment exists goes out as one ".zia" file, and its page
// shows the picture and plays the same recording.
void TestCoreUpload::captureWithVoiceIsHeardOnItsPage()
{
    QAudioFormat format = WavHeader::pcm16(16000, 1);
    const QByteArray samples(32000, '\x05');
    const QByteArray wav = WavHeader::write(format, quint32(samples.size())) + samples;
    QDir().mkpath(appAudioPath);
    QFile recording(appAudioPath + QStringLiteral("1700000000001.wav"));
    QVERIFY(recording.open(QIODevice::WriteOnly));
    QCOMPARE(recording.write(wav), qint64(wav.size()));
    recording.close();

    const QString before = m_core->lastLink();
    m_core->screenUpload(0, false, captureImage(8));
    QVERIFY(m_core->lastCaptureFile().endsWith(QStringLiteral(".zia")));
    QTRY_VERIFY(m_core->lastLink() != before);
    QVERIFY(!m_core->isHaveAudioFile());
    // The link is handed out before the content has arrived.
    QTRY_COMPARE(m_core->uploadModel()->countItem(), 0);

    ServiceClient client(m_server.baseUrl(), m_server.caFile());
    const QString page = QUrl(m_core->lastLink()).path();
    const ServiceClient::Reply html = client.get(client.request(page));
    QCOMPARE(html.status, 200);
    QVERIFY2(html.body.contains("<audio controls"), html.body.constData());
    const ServiceClient::Reply voice = client.get(client.request(page + QStringLiteral("/voice")));
    QCOMPARE(voice.status, 200);
    QCOMPARE(voice.body, wav);
    const ServiceClient::Reply picture =
        client.get(client.request(page + QStringLiteral("/image")));
    QCOMPARE(picture.status, 200);
    QImage shown;
    QVERIFY(shown.loadFromData(picture.body));
    QCOMPARE(shown.size(), QSize(120, 80));
}

QTEST_MAIN(TestCoreUpload)
#include "tst_coreupload.moc"
