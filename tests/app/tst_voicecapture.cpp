#include "app/core.h"
#include "audio/audioimagefile.h"
#include "common/apppaths.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "windows/errorwidget.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "support/scriptedchooser.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// A recording as the recorder leaves it in the audio folder: `size` bytes of "WAV".
QByteArray placeRecording(int size)
{
    QByteArray wav = QByteArray("RIFF\0\0\0\0WAVE", 12) + QByteArray(size - 12, '\x11');
    QDir().mkpath(appAudioPath);
    QFile file(appAudioPath + QStringLiteral("1700000000000.wav"));
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        return QByteArray();
    return wav;
}

QString errorText()
{
    QString text;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *error = qobject_cast<ErrorWidget *>(widget); error && error->isVisible()) {
            text = error->error();
            error->close();
        }
    }
    return text;
}

// Files larger than `bytes` cannot be written by this process (root included) until restored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

// A capture saved while a spoken comment exists becomes one ".zia" file holding both; when
// packing fails the user is told and the capture is saved as a plain image, never lost.
class TestVoiceCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedWithItsRecording();
    void packingFailureSavesThePlainImage();
    void withoutRecordingTheImageFilter();

private:
    Core *m_core = nullptr;
    ScriptedChooser *m_chooser = nullptr;
    QImage m_picture;
};

void TestVoiceCapture::initTestCase()
{
    initZeltoResources();
    Setting::instance()->setValue(QStringLiteral("useSaveScreen"), 0);
    Setting::instance()->setValue(QStringLiteral("qualityImage"), 2);
    m_core = Core::instance();
    auto chooser = std::make_unique<ScriptedChooser>();
    m_chooser = chooser.get();
    m_core->setFileChooser(std::move(chooser));
    m_picture = QImage(64, 48, QImage::Format_RGB32);
    m_picture.fill(QColor(200, 60, 30));
}

void TestVoiceCapture::savedWithItsRecording()
{
    const QByteArray wav = placeRecording(5000);
    QVERIFY(m_core->isHaveAudioFile());
    QTemporaryDir dir;
    m_chooser->answer = dir.filePath(QStringLiteral("talk"));
    m_core->screenSaveToDisk(QPixmap::fromImage(m_picture));
    QCOMPARE(m_chooser->lastFilter, QStringLiteral("*.zia"));

    AudioImageFile saved(dir.filePath(QStringLiteral("talk.zia")));
    QVERIFY(saved.readAll());
    QCOMPARE(saved.readAudioData(), wav);
    QByteArray image = saved.readImageData();
    QBuffer buffer(&image);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), m_picture.size());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("talk.png"))));
    QCOMPARE(errorText(), QString());
    // Nothing of the packing is left in the temporary folder.
    QCOMPARE(QDir(appTmpPath).entryList({QStringLiteral("*.zia")}, QDir::Files), QStringList());
    // The recording went with this capture; the next one starts without it.
    QVERIFY(!m_core->isHaveAudioFile());
}

void TestVoiceCapture::packingFailureSavesThePlainImage()
{
    // The capture and the recording can be read, but no ".zia" that holds both can be written.
    const QByteArray wav = placeRecording(400 * 1024);
    QVERIFY(!wav.isEmpty());
    QTemporaryDir dir;
    m_chooser->answer = dir.filePath(QStringLiteral("talk.zia"));
    const QString image = dir.filePath(QStringLiteral("capture.png"));
    QVERIFY(m_picture.save(image));
    {
        FileSizeLimit limit(200 * 1024);
        // Packing says it failed: no path to a file that is not there.
        QCOMPARE(m_core->voice()->packRecording(image), QString());
        m_core->screenSaveToDisk(QPixmap::fromImage(m_picture));
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("talk.zia"))));
    QImageReader plain(dir.filePath(QStringLiteral("talk.png")));
    QCOMPARE(plain.format(), QByteArray("png"));
    QCOMPARE(plain.read().size(), m_picture.size());
    QVERIFY2(errorText().contains(QStringLiteral("voice comment")), "the user is not told");
    m_core->clearAudioFile();
}

void TestVoiceCapture::withoutRecordingTheImageFilter()
{
    QVERIFY(!m_core->isHaveAudioFile());
    QTemporaryDir dir;
    m_chooser->answer = dir.filePath(QStringLiteral("plain"));
    m_core->screenSaveToDisk(QPixmap::fromImage(m_picture));
    QCOMPARE(m_chooser->lastFilter, QStringLiteral("*.png"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("plain.png"))));
}

QTEST_MAIN(TestVoiceCapture)
#include "tst_voicecapture.moc"
