/*
 * Tests the player window against files built in the container format from a generated PNG and a
 * WAV of silence. Each data row is written to the same path, opened, and the window is then shown.
 * The test checks the picture size, whether the play button is enabled, the status line, the time
 * label and that nothing plays. The rows cover a playable file, a voice part that is not WAV, a
 * truncated container and a bare PNG.
 */
#include "audio/audioimagecontainer.h"
#include "audio/wavheader.h"
#include "windows/audioimageplayer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A solid-colour image encoded to PNG in memory. The pixmap size checked later equals the size
// passed here.
QByteArray pngBytes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// `seconds` of silence, 16-bit mono at 8 kHz.
QByteArray silentWav(int seconds)
{
    QAudioFormat format = WavHeader::pcm16(8000, 1);
    // 8000 samples/s × 2 bytes × 1 channel: 3 seconds is 48000 bytes, which the header declares as
    // its data size. That is why the time label reads 0:03.
    const QByteArray samples(8000 * 2 * seconds, '\0');
    return WavHeader::write(format, quint32(samples.size())) + samples;
}

} // namespace

// The player window for what a file holds: the capture and the length of its voice, or a
// sentence saying why there is nothing to play, never an empty window with a live button.
class TestAudioImagePlayer : public QObject
{
    Q_OBJECT

private slots:
    void showsWhatTheFileHolds_data();
    void showsWhatTheFileHolds();

private:
    // Every row writes the same file name inside it.
    QTemporaryDir m_dir;
};

void TestAudioImagePlayer::showsWhatTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("time");

    const QByteArray png = pngBytes(QSize(320, 200));
    const QByteArray good = AudioImageContainer::encode(png, silentWav(3));
    QTest::newRow("capture with voice")
        << good << true << QSize(320, 200) << true << QString() << QStringLiteral("0:00 / 0:03");
    // 5000 bytes of 0x7f carry no WAV header. The picture still opens, but play stays disabled
    // with a status.
    QTest::newRow("voice that is not a WAV recording")
        << AudioImageContainer::encode(png, QByteArray(5000, '\x7f')) << true << QSize(320, 200)
        << false << QStringLiteral("cannot be played") << QStringLiteral("0:00 / 0:00");
    // Dropping the last 10 bytes makes openFile fail, and no picture is shown.
    QTest::newRow("damaged: cut short")
        << good.left(good.size() - 10) << false << QSize(0, 0) << false << QStringLiteral("damaged")
        << QStringLiteral("0:00 / 0:00");
    // A plain PNG outside the container is reported as damaged.
    QTest::newRow("a picture renamed")
        << png << false << QSize(0, 0) << false << QStringLiteral("damaged")
        << QStringLiteral("0:00 / 0:00");
}

void TestAudioImagePlayer::showsWhatTheFileHolds()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    QFETCH(QSize, image);
    QFETCH(bool, playable);
    QFETCH(QString, status);
    QFETCH(QString, time);

    const QString path = m_dir.filePath(QStringLiteral("comment.zia"));
    QFile file(path);
    // Truncate stops a shorter row from keeping the tail of a longer previous row.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    AudioImagePlayer player;
    QCOMPARE(player.openFile(path), opens);
    player.show();
    // isVisible is false for every child of an unshown window, so the status check needs the
    // window exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&player));

    auto *picture = player.findChild<QLabel *>(QStringLiteral("lbImage"));
    auto *statusLabel = player.findChild<QLabel *>(QStringLiteral("lbStatus"));
    auto *play = player.findChild<QPushButton *>(QStringLiteral("pbPlay"));
    auto *timeLabel = player.findChild<QLabel *>(QStringLiteral("lbTime"));
    // findChild gives null for a renamed widget. This check ends the row before any dereference.
    QVERIFY(picture && statusLabel && play && timeLabel);
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), image);
    QCOMPARE(play->isEnabled(), playable);
    QCOMPARE(statusLabel->isVisible(), !status.isEmpty());
    // An empty status is contained in any text, so rows without one only check that the label is
    // hidden.
    QVERIFY2(statusLabel->text().contains(status), qPrintable(statusLabel->text()));
    QCOMPARE(timeLabel->text(), time);
    QVERIFY(!player.isPlay());
    if (!playable) {
        // A button that cannot play does nothing when pressed.
        player.playAudio();
        // Gives any queued start a chance to run before asserting that nothing plays.
        QTest::qWait(50);
        QVERIFY(!player.isPlay());
    }
}

// Widgets need a full QApplication.
QTEST_MAIN(TestAudioImagePlayer)
#include "tst_audioimageplayer.moc"
