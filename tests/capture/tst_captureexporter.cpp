// The files a capture becomes: the temporary one that an upload reads (and that stays when the
// upload fails) is the user's alone; a copy saved to a folder of the user's choice is not.

#include "capture/captureexporter.h"
#include "common/apppaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}

QPixmap picture()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return pixmap;
}

} // namespace

class TestCaptureExporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void temporaryCaptureIsOwnerOnly_data();
    void temporaryCaptureIsOwnerOnly();
    void savedCopyKeepsTheUsualMode();
};

void TestCaptureExporter::init()
{
    QDir(appTmpPath).removeRecursively();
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
    const mode_t oldMask = umask(022);
    if (folderExists) {
        QVERIFY(QDir().mkpath(appTmpPath));
        QVERIFY(chmod(QFile::encodeName(appTmpPath).constData(), 0755) == 0);
    }

    CaptureExporter exporter(QGuiApplication::clipboard());
    const QString file = exporter.writeTemporaryCapture(picture());
    umask(oldMask);
    QVERIFY(!file.isEmpty());
    QVERIFY(file.startsWith(appTmpPath));
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(modeOf(file), mode_t(0600));
    QCOMPARE(modeOf(appTmpPath), mode_t(0700));
}

void TestCaptureExporter::savedCopyKeepsTheUsualMode()
{
    QTemporaryDir folder;
    const mode_t oldMask = umask(022);
    CaptureExporter exporter(QGuiApplication::clipboard());
    const QString file = folder.filePath(QStringLiteral("saved.png"));
    const bool written = exporter.writeCapture(picture(), file);
    umask(oldMask);
    QVERIFY(written);
    QCOMPARE(modeOf(file), mode_t(0644));
}

QTEST_MAIN(TestCaptureExporter)
#include "tst_captureexporter.moc"
