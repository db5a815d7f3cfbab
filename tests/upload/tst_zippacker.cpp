// Packing into zip archives: the archive naming rule, what the archive holds, the progress
// reports and the stop flag.

#include "upload/zippacker.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

namespace {

// Parent folders are made first, so nested paths can be written in one call. A failed check
// returns from this helper only; the calling test is already marked failed.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The seed makes the content repeatable, so a test can build the same bytes again and compare them
// after packing.
QByteArray noise(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // Fills whole 32-bit words. For size 5 * 524288 that is 655360 words, which cover every byte.
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

// Entry name -> content, read back through the zip library.
QMap<QString, QByteArray> entries(const QString &archive)
{
    // Stays empty when the archive cannot be opened, so a missing archive compares as having no
    // entries.
    QMap<QString, QByteArray> result;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return result;
    // Folder entries, whose names end in '/', are read too and map to empty content. QMap keeps
    // keys sorted, so expected key lists are written in sorted order.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        if (entry.open(QIODevice::ReadOnly))
            result.insert(entry.getActualFileName(), entry.readAll());
    }
    return result;
}

} // namespace

class TestZipPacker : public QObject
{
    Q_OBJECT

private slots:
    void archiveName_data();
    void archiveName();
    void packsFilesAndFolders();
    void progressEveryMebibyte();
    void stopLeavesNoArchive();
    void missingSourceFails();

private:
    // Shared by the cases that use it. Each case picks its own subfolder or file name, so their
    // outputs do not meet.
    QTemporaryDir m_dir;
};

// The columns are sources relative to a fresh root, archive names already present in tmp, and the
// expected archive name. A single file loses only its last extension, a folder keeps its name, and
// several files take their holding folder's name. The time 2021-03-02 14:03:09 becomes "2021-03-02
// at 14.03.09".
void TestZipPacker::archiveName_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    const QString desktop = QStringLiteral("Desktop/");
    QTest::newRow("single file with dots")
        << QStringList{desktop + "report.final.pdf"} << QStringList()
        << "report.final 2021-03-02 at 14.03.09.zip";
    QTest::newRow("single folder")
        << QStringList{desktop + "Photos"} << QStringList() << "Photos 2021-03-02 at 14.03.09.zip";
    QTest::newRow("several files: the holding folder")
        << QStringList{desktop + "a.png", desktop + "b.png"} << QStringList()
        << "Desktop 2021-03-02 at 14.03.09.zip";
    // The file's own name is taken, so the name falls back to the holding folder with _1, not
    // "report.final_1".
    QTest::newRow("collision: the holding folder and _1")
        << QStringList{desktop + "report.final.pdf"}
        << QStringList{"report.final 2021-03-02 at 14.03.09.zip"}
        << "Desktop_1 2021-03-02 at 14.03.09.zip";
    // Desktop and Desktop_1 both exist, so the counter moves on to _2.
    QTest::newRow("second collision: _2")
        << QStringList{desktop + "a.png", desktop + "b.png"}
        << QStringList{"Desktop 2021-03-02 at 14.03.09.zip", "Desktop_1 2021-03-02 at 14.03.09.zip"}
        << "Desktop_2 2021-03-02 at 14.03.09.zip";
}

void TestZipPacker::archiveName()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    // A new root for each row keeps one row's placeholders from counting as another row's
    // collisions.
    QTemporaryDir root;
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    QStringList paths;
    for (const QString &file : files) {
        const QString path = root.filePath(file);
        // Only the "Photos" source is made as a folder. All others become one-byte files, so the
        // rule sees real files and folders.
        if (file.endsWith(QLatin1String("Photos")))
            QDir().mkpath(path);
        else
            writeFile(path, "x");
        paths << path;
    }
    // Placeholders go into tmp, where archivePath looks for taken names.
    for (const QString &name : existing)
        writeFile(tmp + QLatin1Char('/') + name, "zip");

    // A fixed time keeps the expected names stable.
    const QDateTime when(QDate(2021, 3, 2), QTime(14, 3, 9));
    QCOMPARE(ZipPacker::archivePath(paths, tmp, when), tmp + QLatin1Char('/') + expected);
}

void TestZipPacker::packsFilesAndFolders()
{
    const QString photos = m_dir.filePath(QStringLiteral("pack/Photos"));
    writeFile(photos + QStringLiteral("/2020/a.jpg"), "first");
    writeFile(photos + QStringLiteral("/top.txt"), "second");
    writeFile(photos + QStringLiteral("/.hidden"), "never");
    QDir().mkpath(photos + QStringLiteral("/empty"));
    const QString loose = m_dir.filePath(QStringLiteral("pack/other/loose name.bin"));
    const QByteArray big = noise(3 * 1048576 + 17, 7);
    writeFile(loose, big);

    const QString archive = m_dir.filePath(QStringLiteral("out.zip"));
    ZipPacker packer;
    QVERIFY2(packer.pack(archive, {photos, loose}), qPrintable(packer.errorString()));

    // The expected keys show the rules. The dot file is left out, the empty folder is kept as
    // "Photos/empty/", and folder contents sit under the folder name. The loose file lands at the
    // root under its bare name, with the space kept.
    const QMap<QString, QByteArray> packed = entries(archive);
    QCOMPARE(packed.keys(), (QStringList{"Photos/2020/", "Photos/2020/a.jpg", "Photos/empty/",
                                         "Photos/top.txt", "loose name.bin"}));
    QCOMPARE(packed.value("Photos/2020/a.jpg"), QByteArray("first"));
    QCOMPARE(packed.value("Photos/top.txt"), QByteArray("second"));
    // 3 MiB + 17 bytes of noise must come back byte for byte.
    QCOMPARE(packed.value("loose name.bin"), big);
}

void TestZipPacker::progressEveryMebibyte()
{
    // Two files of 2.5 and 1.5 MiB: one report after each whole mebibyte of a file, then 100.
    const QString first = m_dir.filePath(QStringLiteral("progress/first.bin"));
    const QString second = m_dir.filePath(QStringLiteral("progress/second.bin"));
    writeFile(first, noise(5 * 524288, 1));
    writeFile(second, noise(3 * 524288, 2));
    QList<qint64> reports;
    ZipPacker packer;
    QVERIFY(packer.pack(m_dir.filePath(QStringLiteral("progress.zip")), {first, second},
                        [&](qint64 percent) { reports << percent; }));
    // total = 1 + 4 MiB; reports at 1, 2 MiB of the first file and 1 MiB of the second.
    const double unit = (1 + 8 * 524288) / 100.0;
    // The list starts with a 0 report before any data and ends with exactly 100.
    QCOMPARE(reports, (QList<qint64>{0, qint64(1048576 / unit), qint64(2097152 / unit),
                                     qint64((5 * 524288 + 1048576) / unit), 100}));
}

void TestZipPacker::stopLeavesNoArchive()
{
    const QString source = m_dir.filePath(QStringLiteral("stop/large.bin"));
    // 8 MiB leaves several mebibytes after the first report, so the stop lands in the middle of
    // the file.
    writeFile(source, noise(8 * 1048576, 3));
    const QString archive = m_dir.filePath(QStringLiteral("stop.zip"));
    std::atomic_bool stop{false};
    // The packer gets a pointer to the flag. The callback sets it from inside the first nonzero
    // report.
    ZipPacker packer(&stop);
    int reports = 0;
    QVERIFY(!packer.pack(archive, {source}, [&](qint64 percent) {
        ++reports;
        if (percent > 0)
            stop = true;
    }));
    // A stop counts as a failed pack but is told apart from an error by stopped().
    QVERIFY(packer.stopped());
    QCOMPARE(reports, 2); // the start, then the first mebibyte: nothing after the stop
    QVERIFY(!QFile::exists(archive));
}

void TestZipPacker::missingSourceFails()
{
    const QString archive = m_dir.filePath(QStringLiteral("missing.zip"));
    ZipPacker packer;
    QVERIFY(!packer.pack(archive, {m_dir.filePath(QStringLiteral("nothing-here.txt"))}));
    // The error text must name the missing source, and no partial archive may be left.
    QVERIFY(packer.errorString().contains(QLatin1String("nothing-here.txt")));
    QVERIFY(!QFile::exists(archive));
}

// A QCoreApplication is enough, since nothing here draws.
QTEST_GUILESS_MAIN(TestZipPacker)
#include "tst_zippacker.moc"
