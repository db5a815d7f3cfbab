// The page of an uploaded screenshot with voice (".zia"): a recipient without Zelto sees the
// capture and plays the voice in the browser, served in place from the stored file.

#include "serverprocess.h"
#include "serviceclient.h"

#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {
// The ".zia" layout: magic, version 1, reserved, image length, audio length, the two parts.
QByteArray zia(const QByteArray &image, const QByteArray &audio, quint64 imageLength)
{
    // Builds the 24-byte header. It holds the four magic bytes, then version 1 as a little-endian
    // 16-bit value at offset 4, with offsets 6 and 7 left zero by the initializer. The image
    // length sits at offset 8 and the audio length at offset 16, each little-endian 64 bits; the
    // image and audio bytes follow in that order.
    uchar header[24] = {'Z', 'I', 'A', 0x1a};
    qToLittleEndian<quint16>(1, header + 4);
    qToLittleEndian<quint64>(imageLength, header + 8);
    qToLittleEndian<quint64>(quint64(audio.size()), header + 16);
    return QByteArray(reinterpret_cast<const char *>(header), 24) + image + audio;
}

// The usual case, where the declared image length is the image's real size; the three-argument
// form lets a row declare a length that disagrees with the bytes.
QByteArray zia(const QByteArray &image, const QByteArray &audio)
{
    return zia(image, audio, quint64(image.size()));
}

// The eight-byte PNG signature followed by 500 bytes of 0x01.
QByteArray pngBytes()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, '\x01');
}

// A 16-byte RIFF/WAVE header start followed by 4100 zero bytes, compared byte for byte with what
// /voice serves.
QByteArray wavBytes()
{
    return QByteArray("RIFF\x24\x10\0\0WAVEfmt ", 16) + QByteArray(4100, '\0');
}
} // namespace

// One server process is started for the whole class, and every test uploads through the same
// client and token.
class TestServerVoicePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageShowsImageAndVoice();
    void partsAreRefusedWhereThereIsNoVoice_data();
    void partsAreRefusedWhereThereIsNoVoice();

private:
    QString upload(const QString &name, const QByteArray &content);
    ServiceClient::Reply get(const QString &path) { return m_client->get(m_client->request(path)); }

    ServerProcess m_server;
    std::unique_ptr<ServiceClient> m_client;
    QString m_token;
};

void TestServerVoicePage::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<ServiceClient>(m_server.baseUrl(), m_server.caFile());
    // Every upload is authorized with this token; an empty one fails initTestCase, and QtTest then
    // runs none of the tests.
    m_token = m_client->token(QStringLiteral("voice@example.org"), "voice's password");
    QVERIFY(!m_token.isEmpty());
}

void TestServerVoicePage::cleanupTestCase()
{
    m_client->closeConnections();
    m_server.stop();
}

// Returns the new item's id, or an empty string when creating the upload fails or putting the file
// answers anything but 200, which callers check with isEmpty.
QString TestServerVoicePage::upload(const QString &name, const QByteArray &content)
{
    const QString id = m_client->initUpload(m_token);
    if (id.isEmpty() || m_client->putFile(m_token, id, name, content).status != 200)
        return QString();
    return id;
}

void TestServerVoicePage::pageShowsImageAndVoice()
{
    const QByteArray image = pngBytes();
    const QByteArray voice = wavBytes();
    // The name holds angle brackets, so the page has to escape it; the alt text below expects
    // &lt;1&gt;.
    const QString id = upload(QStringLiteral("shot <1>.zia"), zia(image, voice));
    QVERIFY(!id.isEmpty());

    const ServiceClient::Reply page = get(QStringLiteral("/s/") + id);
    QCOMPARE(page.status, 200);
    const QRegularExpression img(
        QStringLiteral("<img src=\"([^\"]+)/image\" alt=\"shot &lt;1&gt;.zia\">"));
    const QRegularExpression audio(QStringLiteral("<audio controls[^>]* src=\"([^\"]+)/voice\">"));
    const QRegularExpressionMatch imgMatch = img.match(QString::fromUtf8(page.body));
    const QRegularExpressionMatch audioMatch = audio.match(QString::fromUtf8(page.body));
    // On failure the page body is printed, so the mismatch can be seen.
    QVERIFY2(imgMatch.hasMatch() && audioMatch.hasMatch(), page.body.constData());
    // The image source up to /image must end with /s/<id>, so the picture is fetched from this
    // item's own page path.
    QVERIFY(imgMatch.captured(1).endsWith(QStringLiteral("/s/") + id));
    // The page's policy lets it load its own sound.
    QVERIFY(page.header("Content-Security-Policy").contains("media-src 'self'"));

    // Each part is served in place from the stored file, so its bytes must equal the ones inside
    // the .zia exactly, with the part's own content type.
    const ServiceClient::Reply picture = get(QStringLiteral("/s/") + id + QStringLiteral("/image"));
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(picture.body, image);
    const ServiceClient::Reply sound = get(QStringLiteral("/s/") + id + QStringLiteral("/voice"));
    QCOMPARE(sound.status, 200);
    QCOMPARE(sound.header("Content-Type"), QByteArray("audio/wav"));
    QCOMPARE(sound.body, voice);
    // The voice reply carries a sandboxing policy of its own, besides the page's media-src rule.
    QVERIFY(sound.header("Content-Security-Policy").contains("sandbox"));
}

void TestServerVoicePage::partsAreRefusedWhereThereIsNoVoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("part");
    // Each row uploads a name and content and asks for one part, which must be refused with 404
    // while the page itself still loads.
    const QByteArray good = zia(pngBytes(), wavBytes());
    // A well-formed .zia, but asked for a part other than image or voice.
    QTest::newRow("unknown part") << "a.zia" << good << "audio";
    // A plain picture has no parts, not even /image.
    QTest::newRow("a picture") << "a.png" << pngBytes() << "image";
    // One byte fewer than the header declares.
    QTest::newRow("a .zia cut short") << "a.zia" << good.left(good.size() - 1) << "voice";
    // Declares 1 << 30 = 1073741824 image bytes while only 500 follow.
    QTest::newRow("image length past the end")
        << "a.zia" << zia(pngBytes(), wavBytes(), 1u << 30) << "image";
    // The lengths add up, but the image slot holds no PNG, so the part is refused.
    QTest::newRow("a page in place of the picture")
        << "a.zia" << zia("<html><script>alert(1)</script></html>", wavBytes()) << "image";
    // The same for the voice slot, which holds no WAV.
    QTest::newRow("no WAV in place of the voice")
        << "a.zia" << zia(pngBytes(), "<html><script>x</script></html>") << "voice";
}

void TestServerVoicePage::partsAreRefusedWhereThereIsNoVoice()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, part);
    const QString id = upload(name, content);
    QVERIFY(!id.isEmpty());
    QCOMPARE(get(QStringLiteral("/s/") + id + QLatin1Char('/') + part).status, 404);
    const ServiceClient::Reply page = get(QStringLiteral("/s/") + id);
    QCOMPARE(page.status, 200);
    // Only the unknown-part row keeps a real voice; in every other row the page must leave the
    // audio player out.
    if (part != QLatin1String("audio"))
        QVERIFY(!page.body.contains("<audio"));
}

QTEST_GUILESS_MAIN(TestServerVoicePage)
#include "tst_servervoicepage.moc"
