// The folder back end of upload contents: a stored file appears whole under its id, also when
// the folder is on another file system than the uploads' temporary folder (a shared mount).

#include "folderstorage.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

dev_t deviceOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}
} // namespace

class TestFolderStorage : public QObject
{
    Q_OBJECT

private slots:
    void storesWhole_data();
    void storesWhole();
    void missingContentIsNull();
};

void TestFolderStorage::storesWhole_data()
{
    QTest::addColumn<QString>("storageParent");
    QTest::newRow("same file system") << QString();
    // tmpfs: another file system than the temporary folder on most machines.
    QTest::newRow("other file system") << QStringLiteral("/dev/shm");
}

void TestFolderStorage::storesWhole()
{
    QFETCH(QString, storageParent);
    QTemporaryDir local;
    QTemporaryDir remote(storageParent.isEmpty() ? QDir::tempPath() + QStringLiteral("/st-XXXXXX")
                                                 : storageParent + QStringLiteral("/st-XXXXXX"));
    QVERIFY(local.isValid() && remote.isValid());
    if (!storageParent.isEmpty() && deviceOf(local.path()) == deviceOf(remote.path()))
        QSKIP("the temporary folder and /dev/shm are one file system here");

    FolderStorage storage(remote.filePath(QStringLiteral("files")));
    QString error;
    QVERIFY2(storage.prepare(&error), qPrintable(error));
    const QByteArray content(300000, 'c');
    const QString body = local.filePath(QStringLiteral("body"));
    QVERIFY(write(body, content));
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    QVERIFY(storage.store(body, id));

    QVERIFY(!QFile::exists(body));
    // Only the content under its id: no partial copy beside it.
    QCOMPARE(QDir(remote.filePath(QStringLiteral("files")))
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{id});
    const std::unique_ptr<QIODevice> stored = storage.open(id);
    QVERIFY(stored);
    QCOMPARE(stored->readAll(), content);

    QVERIFY(storage.remove(id));
    QVERIFY(!storage.open(id));
}

void TestFolderStorage::missingContentIsNull()
{
    QTemporaryDir dir;
    FolderStorage storage(dir.filePath(QStringLiteral("files")));
    QString error;
    QVERIFY(storage.prepare(&error));
    QVERIFY(!storage.open(QStringLiteral("ffffffffffffffffffffffffffffffff")));
    // A missing source is refused, not stored as an empty file.
    QVERIFY(!storage.store(dir.filePath(QStringLiteral("absent")), QStringLiteral("a")));
    QVERIFY(!storage.open(QStringLiteral("a")));
}

QTEST_GUILESS_MAIN(TestFolderStorage)
#include "tst_folderstorage.moc"
