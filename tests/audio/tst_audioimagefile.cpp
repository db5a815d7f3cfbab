/*
 * Tests AudioImageFile and WavHeader on files in a temporary folder. Round trips write an image
 * and audio pair and read both back, and also check that the file is exactly the container header
 * plus both payloads. Damaged files are made from one good encoding by cutting, padding or
 * overwriting fields, and must read as empty with zero duration. WAV headers come from
 * WavHeader::write and are then altered to check which are rejected and where the samples are
 * found.
 */
#include "audio/audioimagecontainer.h"
#include "audio/audioimagefile.h"
#include "audio/wavheader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Gives a repeatable pattern of size bytes: i*7 wraps every few bytes, and the i/256 term shifts
// each 256-byte block so the blocks differ. For example, i=37 gives 259 & 0xff = 3.
QByteArray binaryBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff); // zero bytes included
    return bytes;
}

// Overwrites eight bytes at offset at with value as a little-endian 64-bit integer. data is taken
// by value, so the caller's array is unchanged; at+8 must stay within its size.
QByteArray withLength(QByteArray data, int at, quint64 value)
{
    qToLittleEndian<quint64>(value, reinterpret_cast<uchar *>(data.data()) + at);
    return data;
}

} // namespace

// The ".zia" container and the WAV header it carries, on real files: what is written reads back
// byte for byte, and a file whose lengths do not add up reads as empty, never past its end.
class TestAudioImageFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void damagedFileReadsEmpty_data();
    void damagedFileReadsEmpty();
    void unwritableFileFails();
    void wavHeader_data();
    void wavHeader();

private:
    QTemporaryDir m_dir;
};

void TestAudioImageFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("audio");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte each") << QByteArray("i") << QByteArray("a");
    QTest::newRow("image only") << binaryBytes(1000) << QByteArray();
    QTest::newRow("audio only") << QByteArray() << binaryBytes(1000);
    QTest::newRow("binary with zero bytes") << binaryBytes(4099) << binaryBytes(513);
    QTest::newRow("large") << binaryBytes(6 * 1024 * 1024) << binaryBytes(3 * 1024 * 1024 + 1);
}

void TestAudioImageFile::roundTrip()
{
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, audio);
    const QString path = m_dir.filePath(QStringLiteral("round.zia"));
    AudioImageFile writer(path);
    QVERIFY(writer.write(image, audio));
    // The size check also fixes the layout: nothing besides the header and the two payloads, and
    // no padding, may be written.
    QCOMPARE(QFileInfo(path).size(),
             qint64(AudioImageContainer::headerSize + image.size() + audio.size()));

    AudioImageFile reader(path);
    QVERIFY(reader.readAll());
    QCOMPARE(reader.readImageData(), image);
    QCOMPARE(reader.readAudioData(), audio);
}

void TestAudioImageFile::damagedFileReadsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    // Every damaged row is derived from this valid encoding, so each row differs from a readable
    // file only in what its name says.
    const QByteArray good = AudioImageContainer::encode("image bytes", "audio bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("header cut short") << good.left(AudioImageContainer::headerSize - 1);
    QTest::newRow("truncated audio") << good.left(good.size() - 1);
    QTest::newRow("bytes after the audio") << good + "x";
    QByteArray magic = good;
    magic[0] = 'P';
    QTest::newRow("wrong magic") << magic;
    QByteArray version = good;
    version[4] = 2;
    QTest::newRow("unknown version") << version;
    // Offsets 8 and 16 hold the image and audio lengths as 64-bit little-endian values.
    QTest::newRow("image length past the end") << withLength(good, 8, 1000);
    QTest::newRow("audio length past the end") << withLength(good, 16, 1000);
    // Lengths near 2^64 make the header plus both lengths wrap to a small number, so these rows
    // pass only if the reader rejects the wrap instead of comparing the wrapped total with the
    // file size.
    QTest::newRow("image length wraps the sum") << withLength(good, 8, ~quint64(0) - 5);
    QTest::newRow("audio length wraps the sum") << withLength(good, 16, ~quint64(0));
    // A valid container behind an 8-byte PNG signature must not be found: the magic is expected at
    // offset 0.
    QTest::newRow("a picture, not a voice file") << QByteArray("\x89PNG\r\n\x1a\n", 8) + good;
}

void TestAudioImageFile::damagedFileReadsEmpty()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("damaged.zia"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    AudioImageFile reader(path);
    // Beyond the false result, both payloads stay empty and the duration is 0, so nothing partial
    // from the damaged file is kept.
    QVERIFY(!reader.readAll());
    QVERIFY(reader.readImageData().isEmpty());
    QVERIFY(reader.readAudioData().isEmpty());
    QCOMPARE(reader.durationMs(), qint64(0));
}

void TestAudioImageFile::unwritableFileFails()
{
    // The folder does not exist, so the file cannot be created; the reader's file below was never
    // written.
    AudioImageFile writer(m_dir.filePath(QStringLiteral("no-such-folder/x.zia")));
    QVERIFY(!writer.write("image", "audio"));
    AudioImageFile reader(m_dir.filePath(QStringLiteral("missing.zia")));
    QVERIFY(!reader.readAll());
}

void TestAudioImageFile::wavHeader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");

    const QByteArray samples = binaryBytes(8000);
    // Each row gives validity, then rate, channel count, data offset and data length; 44 is the
    // size of the canonical PCM header.
    QTest::newRow("mono 8 kHz") << WavHeader::write(WavHeader::pcm16(8000, 1), 8000) + samples
                                << true << 8000 << 1 << 44 << 8000;
    QTest::newRow("stereo 44.1 kHz") << WavHeader::write(WavHeader::pcm16(44100, 2), 8000) + samples
                                     << true << 44100 << 2 << 44 << 8000;
    // A recording that was never completed: the length says 0, the samples are there.
    QTest::newRow("length left at 0") << WavHeader::write(WavHeader::pcm16(22050, 1), 0) + samples
                                      << true << 22050 << 1 << 44 << 8000;
    // The header claims 100000 bytes but only 4003 follow. Stereo 16-bit frames are 4 bytes, so
    // the length is cut to 4000 and the odd 3 bytes are dropped.
    QTest::newRow("length past the end, cut to whole frames")
        << WavHeader::write(WavHeader::pcm16(48000, 2), 100000) + samples.left(4003) << true
        << 48000 << 2 << 44 << 4000;
    // A chunk before "data" (as other writers add) is skipped, padding byte included.
    QByteArray listed = WavHeader::write(WavHeader::pcm16(16000, 1), 8000);
    // A 12-byte LIST chunk goes in at offset 36, ahead of the data chunk: an 8-byte id and size of
    // 3, 3 payload bytes and 1 padding byte. This moves the data from 44 to 56.
    listed.insert(36, QByteArray("LIST\x03\0\0\0abc\0", 12));
    QTest::newRow("extra chunk") << listed + samples << true << 16000 << 1 << 56 << 8000;
    QByteArray floats = WavHeader::write(WavHeader::pcm16(16000, 1), 8000) + samples;
    // Offset 20 is the WAV format tag, and 3 is IEEE float, which must read as invalid.
    floats[20] = 3;
    QTest::newRow("float samples") << floats << false << 0 << 0 << 0 << 0;
    QByteArray noChannels = WavHeader::write(WavHeader::pcm16(16000, 1), 8000) + samples;
    // Offset 22 is the channel count, here set to zero.
    noChannels[22] = 0;
    QTest::newRow("no channels") << noChannels << false << 0 << 0 << 0 << 0;
    QTest::newRow("not RIFF") << QByteArray("RIFX") +
                                     WavHeader::write(WavHeader::pcm16(8000, 1), 0).mid(4)
                              << false << 0 << 0 << 0 << 0;
    // 30 bytes end inside the fmt chunk, before any data chunk.
    QTest::newRow("header only, cut")
        << WavHeader::write(WavHeader::pcm16(8000, 1), 0).left(30) << false << 0 << 0 << 0 << 0;
}

void TestAudioImageFile::wavHeader()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    const WavHeader header = WavHeader::read(file);
    QCOMPARE(header.isValid(), valid);
    // Invalid rows carry only zeros, so validity is all that is compared for them.
    if (!valid)
        return;
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, offset);
    QFETCH(int, length);
    QCOMPARE(header.format.sampleRate(), rate);
    QCOMPARE(header.format.channelCount(), channels);
    QCOMPARE(header.format.sampleSize(), 16);
    QCOMPARE(header.format.sampleType(), QAudioFormat::SignedInt);
    QCOMPARE(header.dataOffset, offset);
    QCOMPARE(header.dataLength, length);
    // 16-bit samples take 2 bytes per channel. Mono 8 kHz with 8000 bytes gives
    // 8000*1000/(8000*1*2) = 500 ms.
    QCOMPARE(header.durationMs(), qint64(length) * 1000 / (rate * channels * 2));
}

QTEST_GUILESS_MAIN(TestAudioImageFile)
#include "tst_audioimagefile.moc"
