/*
 * Checks real recording and playback through a private PulseAudio daemon held by m_pulse, which
 * initTestCase starts before any other test runs. sineWav builds the WAV test input, and frequency
 * measures pitch from zero crossings, so every check compares a pitch within 3% rather than exact
 * bytes. record drives a VoiceRecorder through start, pause, resume and stop and returns the file
 * it wrote. playAndListen starts parec on the sink's monitor, plays an AudioImageFile, and returns
 * what parec captured.
 */
#include "audio/audioimagefile.h"
#include "audio/voicerecorder.h"
#include "audio/wavheader.h"
#include "pulsedaemon.h"
#include "support/stopprocess.h"

#include <QAudioDeviceInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>
#include <QtTest>

namespace {

// A WAV file of `ms` milliseconds of a sine at half of full scale, in every channel.
QByteArray sineWav(int rate, int channels, int hz, int ms)
{
    // Whole frames in the requested time, truncated: 22050 Hz for 800 ms gives 17640 frames.
    const int frames = rate * ms / 1000;
    // Two bytes per 16-bit sample in each channel, zero-filled: 17640 mono frames take 35280
    // bytes.
    QByteArray samples(frames * channels * 2, '\0');
    auto *out = reinterpret_cast<uchar *>(samples.data());
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 16000 is about half of the 32767 full scale; the phase comes from the
        // frame index, so every channel of a frame gets the same value.
        const qint16 value = qint16(16000 * qSin(2 * M_PI * hz * i / rate));
        for (int c = 0; c < channels; ++c)
            qToLittleEndian<qint16>(value, out + 2 * (i * channels + c));
    }
    // The header's data length equals the sample bytes, so a reader takes the whole buffer as
    // audio.
    return WavHeader::write(WavHeader::pcm16(rate, channels), quint32(samples.size())) + samples;
}

// The frequency of the loud part of 16-bit mono samples, from its upward zero crossings; 0 when
// nothing is loud.
double frequency(const QByteArray &pcm, int rate)
{
    // Number of 16-bit samples; an odd trailing byte is ignored.
    const int count = pcm.size() / 2;
    const auto *in = reinterpret_cast<const uchar *>(pcm.constData());
    auto sample = [in](int i) { return qFromLittleEndian<qint16>(in + 2 * i); };
    int loudest = 0;
    for (int i = 0; i < count; ++i)
        loudest = qMax(loudest, qAbs(int(sample(i))));
    // A third of the peak marks the loud part, so the silence parec captures before and after
    // playback falls outside first..last.
    const int threshold = loudest / 3;
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (qAbs(int(sample(i))) > threshold) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Returns 0 for a peak under 1000 or a loud span shorter than a tenth of a second (4800
    // samples at 48 kHz).
    if (loudest < 1000 || last - first < rate / 10)
        return 0;
    int firstUp = -1;
    int lastUp = -1;
    int ups = 0;
    for (int i = first + 1; i <= last; ++i) {
        // An upward crossing is a negative sample followed by a non-negative one.
        if (sample(i - 1) < 0 && sample(i) >= 0) {
            if (firstUp < 0)
                firstUp = i;
            lastUp = i;
            ++ups;
        }
    }
    if (ups < 2)
        return 0;
    // The first and last crossings are ups - 1 periods apart: 41 crossings spread over 2133
    // samples at 48000 Hz give 40 * 48000 / 2133 ≈ 900 Hz.
    return double(ups - 1) * rate / (lastUp - firstUp);
}

QString describe(double hz)
{
    // One decimal place, for failure messages.
    return QString::number(hz, 'f', 1) + QStringLiteral(" Hz");
}

} // namespace

// Real sound through a private PulseAudio daemon: a sine source as the microphone, a null sink
// as the speaker, and parec listening to what the sink plays.
class TestAudioPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordingHasTheSineFrequency();
    void playbackKeepsTheFileRate_data();
    void playbackKeepsTheFileRate();
    void recordedCommentPlaysBackAtItsFrequency();
    void stopEndsPlaybackAndPlayStartsAgain();

private:
    // What the null sink played while `file` played its voice, as 48 kHz mono.
    QByteArray playAndListen(AudioImageFile &file);
    QByteArray record(int ms);

    PulseDaemon m_pulse;
    // Holds the recordings and the generated files; tests reuse the same names and overwrite them.
    QTemporaryDir m_dir;
};

void TestAudioPulse::initTestCase()
{
    // The daemon's error text becomes the failure message.
    QVERIFY2(m_pulse.start(), qPrintable(m_pulse.error()));
    QVERIFY(VoiceRecorder::isAvailable());
    QVERIFY(!QAudioDeviceInfo::defaultOutputDevice().isNull());
}

QByteArray TestAudioPulse::record(int ms)
{
    const QString path = m_dir.filePath(QStringLiteral("recording.wav"));
    VoiceRecorder recorder;
    // The spy counts stateChanged; a good recording shows exactly four changes, for start, pause,
    // resume and stop.
    QSignalSpy states(&recorder, &VoiceRecorder::stateChanged);
    if (!recorder.start(path))
        return QByteArray();
    // Half the time before the pause and half after, with a 200 ms pause between them.
    QTest::qWait(ms / 2);
    // A pause leaves no gap and no noise in the sine.
    recorder.pause();
    QTest::qWait(200);
    recorder.resume();
    QTest::qWait(ms / 2);
    const qint64 elapsed = recorder.elapsedMs();
    // Because of short-circuiting, stop runs only when enough time has elapsed; any failure gives
    // an empty array and a warning with the elapsed time and the number of changes.
    if (elapsed < ms / 2 || !recorder.stop() || states.size() != 4) {
        qWarning() << "recording failed: elapsed" << elapsed << "state changes" << states.size();
        return QByteArray();
    }
    QFile file(path);
    // The whole file, header included.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestAudioPulse::recordingHasTheSineFrequency()
{
    const QByteArray wav = record(1200);
    const WavHeader header = WavHeader::read(wav);
    QVERIFY(header.isValid());
    QCOMPARE(header.format.sampleSize(), 16);
    QCOMPARE(header.format.sampleType(), QAudioFormat::SignedInt);
    // The data chunk must end exactly at the end of the file.
    QCOMPARE(header.dataOffset + header.dataLength, wav.size());
    // At least 800 ms from a 1200 ms recording leaves a margin for start-up.
    QVERIFY2(header.durationMs() > 800, qPrintable(QString::number(header.durationMs())));
    QCOMPARE(header.format.channelCount(), 1);
    // Only the bytes after the header are measured; the mono check above matters because frequency
    // reads one channel.
    const double hz = frequency(wav.mid(header.dataOffset), header.format.sampleRate());
    QVERIFY2(qAbs(hz - PulseDaemon::sineHz) < PulseDaemon::sineHz * 0.03, qPrintable(describe(hz)));
}

QByteArray TestAudioPulse::playAndListen(AudioImageFile &file)
{
    QProcess parec;
    // parec records the null sink's monitor as raw mono s16le at the sink rate, the layout
    // frequency reads.
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("-d"), PulseDaemon::monitorSource(), QStringLiteral("--raw"),
                 QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                 QStringLiteral("--rate=%1").arg(PulseDaemon::sinkRate),
                 QStringLiteral("--latency-msec=20")});
    if (!parec.waitForStarted(5000))
        return QByteArray();
    // Gives parec time to start capturing before the voice plays.
    QTest::qWait(300);
    // Waits, for up to 10 s, for at least two state changes and for playback to have stopped.
    QSignalSpy changes(&file, &AudioImageFile::stateChange);
    file.playAudio();
    // Playing, then stopped once the voice has played out.
    if (!QTest::qWaitFor([&]() { return changes.size() >= 2 && !file.isPlaying(); }, 10000))
        return QByteArray();
    // A last 300 ms so the tail of the sound reaches parec.
    QTest::qWait(300);
    QByteArray heard = parec.readAllStandardOutput();
    stopProcess(parec);
    // Output is read both before and after stopProcess, so bytes flushed while parec exits are
    // kept.
    return heard + parec.readAllStandardOutput();
}

void TestAudioPulse::playbackKeepsTheFileRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("hz");
    // File rates differ from the sink rate; played at the wrong rate, 500 Hz at 22050 would be
    // heard at 500 * 48000 / 22050 ≈ 1088 Hz.
    QTest::newRow("22.05 kHz mono") << 22050 << 1 << 500;
    QTest::newRow("16 kHz stereo") << 16000 << 2 << 400;
    QTest::newRow("48 kHz mono") << 48000 << 1 << 900;
}

void TestAudioPulse::playbackKeepsTheFileRate()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, hz);
    const QString path = m_dir.filePath(QStringLiteral("generated.zia"));
    // A temporary object writes the file, and a second one reads it back.
    QVERIFY(AudioImageFile(path).write("image", sineWav(rate, channels, hz, 800)));
    AudioImageFile file(path);
    QVERIFY(file.readAll());
    QCOMPARE(file.durationMs(), qint64(800));
    // Measured at the sink rate, because parec captured at that rate.
    const double heard = frequency(playAndListen(file), PulseDaemon::sinkRate);
    QVERIFY2(qAbs(heard - hz) < hz * 0.03, qPrintable(describe(heard)));
}

void TestAudioPulse::recordedCommentPlaysBackAtItsFrequency()
{
    const QByteArray wav = record(1000);
    QVERIFY(WavHeader::read(wav).isValid());
    const QString path = m_dir.filePath(QStringLiteral("recorded.zia"));
    // The recorder's WAV is stored as it is.
    QVERIFY(AudioImageFile(path).write("image", wav));
    AudioImageFile file(path);
    QVERIFY(file.readAll());
    const double heard = frequency(playAndListen(file), PulseDaemon::sinkRate);
    QVERIFY2(qAbs(heard - PulseDaemon::sineHz) < PulseDaemon::sineHz * 0.03,
             qPrintable(describe(heard)));
}

void TestAudioPulse::stopEndsPlaybackAndPlayStartsAgain()
{
    const QString path = m_dir.filePath(QStringLiteral("long.zia"));
    // Four seconds at 800 Hz, so the stop comes long before the voice would end.
    QVERIFY(AudioImageFile(path).write("image", sineWav(24000, 1, 800, 4000)));
    AudioImageFile file(path);
    QVERIFY(file.readAll());
    file.playAudio();
    QTRY_VERIFY(file.isPlaying());
    QTest::qWait(300);
    QElapsedTimer stopping;
    stopping.start();
    file.stopAudio();
    // The timer shows that stopAudio did not wait for the remaining seconds of the voice.
    QTRY_VERIFY_WITH_TIMEOUT(!file.isPlaying(), 2000);
    QVERIFY2(stopping.elapsed() < 2000, "stop waited for the end of the voice");

    // The same file plays again, whole.
    QSignalSpy positions(&file, &AudioImageFile::positionChanged);
    const double heard = frequency(playAndListen(file), PulseDaemon::sinkRate);
    QVERIFY2(qAbs(heard - 800) < 800 * 0.03, qPrintable(describe(heard)));
    QVERIFY(!positions.isEmpty());
    // A last position of at least 3500 of 4000 ms shows that the second playback ran nearly to the
    // end.
    QVERIFY(positions.last().first().toLongLong() >= 3500);
}

QTEST_GUILESS_MAIN(TestAudioPulse)
#include "tst_audiopulse.moc"
