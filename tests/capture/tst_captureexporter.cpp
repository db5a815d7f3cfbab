/*
 * Checks CaptureExporter on its own: the image format chosen from the qualityImage setting, files
 * written under appTmpPath, a copy kept in a save folder when useSaveScreen is set, failing
 * writes, clearing of the temporary folders, clipboard contents, and file modes. The Setting
 * singleton is shared across tests, so init resets useSaveScreen to 0 and qualityImage to 2 before
 * each test. Tests that check modes set umask to 022 around the writes, so the expected modes are
 * fixed, and they restore the old mask right after the writes.
 */
#include "capture/captureexporter.h"
#include "common/apppaths.h"
#include "settings/setting.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns the permission bits of a path, masked with 07777 to drop the file-type bits, or
// mode_t(-1) when stat fails, which matches none of the expected modes.
mode_t modeOf(const QString &path)
{
    // Zero-initialised before stat fills it.
    struct stat info
    {
    };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}

} // namespace

// What a finished capture becomes on disk and on the clipboard, with no window and no
// controller. The temporary file an upload reads (and that stays when the upload fails) is the
// user's alone; a copy in a folder of the user's choice is not.
class TestCaptureExporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formatFollowsTheSetting_data();
    void formatFollowsTheSetting();
    void temporaryCaptureAndSaveFolderCopy();
    void unwritablePlacesFailQuietly();
    void clearingKeepsCapturesNeverSent();
    void clipboardGetsThePicture();
    void temporaryCaptureIsOwnerOnly_data();
    void temporaryCaptureIsOwnerOnly();
    void savedCopiesKeepTheUsualMode();

private:
    QPixmap picture() const;

    // Refreshed from the singleton in init.
    Setting *m_settings = nullptr;
    QTemporaryDir m_dir;
};

QPixmap TestCaptureExporter::picture() const
{
    // A 40 x 30 green picture with one red pixel at (3, 4), so a lossless format can be checked
    // pixel by pixel.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 60));
    image.setPixel(3, 4, qRgb(250, 0, 0));
    return QPixmap::fromImage(image);
}

void TestCaptureExporter::init()
{
    m_settings = Setting::instance();
    m_settings->setValue(QStringLiteral("useSaveScreen"), 0);
    m_settings->setValue(QStringLiteral("qualityImage"), 2);
}

void TestCaptureExporter::formatFollowsTheSetting_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("decodedAs");
    QTest::addColumn<int>("jpegQuality");

    // Quality 0 gives JPEG at 90, 1 gives JPEG at 100, and 2 or -1 give PNG with quality -1.
    QTest::newRow("0: JPEG 90") << 0 << ".jpg" << QByteArray("jpeg") << 90;
    QTest::newRow("1: JPEG 100") << 1 << ".jpg" << QByteArray("jpeg") << 100;
    QTest::newRow("2: PNG") << 2 << ".png" << QByteArray("png") << -1;
    QTest::newRow("-1: PNG") << -1 << ".png" << QByteArray("png") << -1;
}

void TestCaptureExporter::formatFollowsTheSetting()
{
    QFETCH(int, quality);
    QFETCH(QString, extension);
    QFETCH(QByteArray, decodedAs);
    QFETCH(int, jpegQuality);

    m_settings->setValue(QStringLiteral("qualityImage"), quality);
    // Static: it reads the setting that was just changed.
    const CaptureExporter::ImageFormat format = CaptureExporter::imageFormat();
    QCOMPARE(format.extension, extension);
    QCOMPARE(format.quality, jpegQuality);

    // The bytes written are what the extension says, whatever name they are given.
    CaptureExporter exporter(QGuiApplication::clipboard());
    // A .bin name, so the reader must detect the format from the contents.
    const QString path = m_dir.filePath(QStringLiteral("shot.bin"));
    QVERIFY(exporter.writeCapture(picture(), path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), decodedAs);
    const QImage decoded = reader.read();
    QCOMPARE(decoded.size(), QSize(40, 30));
    // Only PNG is compared exactly; JPEG is lossy.
    if (decodedAs == "png")
        QCOMPARE(decoded.pixel(3, 4), qRgb(250, 0, 0));
}

void TestCaptureExporter::temporaryCaptureAndSaveFolderCopy()
{
    const QString folder = m_dir.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(folder));
    m_settings->setValue(QStringLiteral("useSaveScreen"), 1);
    m_settings->setValue(QStringLiteral("saveScreenFolder"), folder);
    CaptureExporter exporter(QGuiApplication::clipboard());

    const QString first = exporter.writeTemporaryCapture(picture());
    const QString second = exporter.writeTemporaryCapture(picture());
    QVERIFY(first.startsWith(appTmpPath));
    // The file name is thirteen digits followed by .png.
    QVERIFY(QRegularExpression(QStringLiteral("/\\d{13}\\.png$")).match(first).hasMatch());
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(second));

    // Two copies kept, the second named apart when both fall in the same second.
    const QStringList copies = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Two captures leave two copies, one per call.
    QCOMPARE(copies.size(), 2);
    // The first copy by name holds the same bytes as the first capture.
    QFile a(first), b(QDir(folder).filePath(copies.first()));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());

    // The name the next copy would take is free.
    const QString next = exporter.saveFolderCopyPath(QStringLiteral(".png"));
    QVERIFY(!QFile::exists(next));
    QVERIFY(next.startsWith(folder));
}

void TestCaptureExporter::unwritablePlacesFailQuietly()
{
    CaptureExporter exporter(QGuiApplication::clipboard());
    // A path whose directories are missing gives false.
    QVERIFY(!exporter.writeCapture(picture(), m_dir.filePath(QStringLiteral("no/such/dir/a.png"))));
    // An empty picture cannot be encoded: nothing is claimed to be written.
    QVERIFY(!exporter.writeCapture(QPixmap(), m_dir.filePath(QStringLiteral("empty.png"))));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("empty.png"))));

    // A save folder that is gone loses the copy, never the capture.
    m_settings->setValue(QStringLiteral("useSaveScreen"), 1);
    // A folder that was never created.
    m_settings->setValue(QStringLiteral("saveScreenFolder"),
                         m_dir.filePath(QStringLiteral("gone")));
    // The capture still returns a path and exists on disk.
    const QString kept = exporter.writeTemporaryCapture(picture());
    QVERIFY(!kept.isEmpty());
    QVERIFY(QFile::exists(kept));
}

void TestCaptureExporter::clearingKeepsCapturesNeverSent()
{
    QVERIFY(QDir().mkpath(appTmpPath));
    QVERIFY(QDir().mkpath(appAudioPath));
    // Digit names with an image extension are kept; every other name, including a partial .part
    // file and a hidden file, is expected to go.
    const QStringList kept = {QStringLiteral("1700000000000.png"),
                              QStringLiteral("1700000000001.jpg")};
    const QStringList dropped = {QStringLiteral("upload.zip"), QStringLiteral("1700.png.part"),
                                 QStringLiteral(".hidden"), QStringLiteral("shot.png")};
    for (const QString &name : kept + dropped) {
        QFile file(appTmpPath + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile voice(appAudioPath + QStringLiteral("1700000000000.wav"));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    // Closed so that only the file on disk remains.
    voice.close();

    // Static; no exporter is needed.
    CaptureExporter::clearTemporaryFolders();
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(appTmpPath + name), qPrintable(name));
    for (const QString &name : dropped)
        QVERIFY2(!QFile::exists(appTmpPath + name), qPrintable(name));
    // exists() checks the path again after the clear.
    QVERIFY(!voice.exists());
}

void TestCaptureExporter::clipboardGetsThePicture()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Text goes in first, so the test also checks that copying the picture replaces it.
    clipboard->setText(QStringLiteral("before"));
    CaptureExporter exporter(clipboard);
    exporter.copyToClipboard(picture());
    QCOMPARE(clipboard->image().size(), QSize(40, 30));
    QCOMPARE(clipboard->image().pixel(3, 4), qRgb(250, 0, 0));
    QVERIFY(clipboard->text().isEmpty());
}

void TestCaptureExporter::temporaryCaptureIsOwnerOnly_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("folder made now") << false;
    // An earlier version made the folder readable by everyone.
    QTest::newRow("folder left open by an earlier run") << true;
}

void TestCaptureExporter::temporaryCaptureIsOwnerOnly()
{
    QFETCH(bool, folderExists);
    // Removed, so the first row has to create the folder.
    QDir(appTmpPath).removeRecursively();
    // With umask 022, default modes would be 0755 and 0644, so 0700 and 0600 can only come from
    // the exporter.
    const mode_t oldMask = umask(022);
    if (folderExists) {
        QVERIFY(QDir().mkpath(appTmpPath));
        // Leaves the folder readable by everyone, for the exporter to tighten.
        QVERIFY(chmod(QFile::encodeName(appTmpPath).constData(), 0755) == 0);
    }

    CaptureExporter exporter(QGuiApplication::clipboard());
    const QString file = exporter.writeTemporaryCapture(picture());
    // Restored before any QVERIFY can return early and leave the mask changed.
    umask(oldMask);
    QVERIFY(!file.isEmpty());
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(modeOf(file), mode_t(0600));
    QCOMPARE(modeOf(appTmpPath), mode_t(0700));
}

void TestCaptureExporter::savedCopiesKeepTheUsualMode()
{
    const QString folder = m_dir.filePath(QStringLiteral("modes"));
    QVERIFY(QDir().mkpath(folder));
    m_settings->setValue(QStringLiteral("useSaveScreen"), 1);
    m_settings->setValue(QStringLiteral("saveScreenFolder"), folder);
    // With umask 022, an ordinary file comes out as 0644.
    const mode_t oldMask = umask(022);
    CaptureExporter exporter(QGuiApplication::clipboard());
    const QString saved = folder + QStringLiteral("/saved.png");
    const bool written = exporter.writeCapture(picture(), saved);
    const QString temporary = exporter.writeTemporaryCapture(picture());
    umask(oldMask);
    QVERIFY(written);
    QCOMPARE(modeOf(saved), mode_t(0644));
    // The copy kept beside the temporary capture is the user's ordinary file.
    QVERIFY(!temporary.isEmpty());
    // Only names starting with two digits, two digits, four digits and a space count; saved.png
    // does not match, so just the kept copy is counted.
    const QStringList copies = QDir(folder).entryList(QDir::Files).filter(
        QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} ")));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(modeOf(folder + QLatin1Char('/') + copies.first()), mode_t(0644));
    QCOMPARE(modeOf(temporary), mode_t(0600));
}

QTEST_MAIN(TestCaptureExporter)
#include "tst_captureexporter.moc"
