/*
 * Tests SqlDatabase: connectToDatabase creates or opens a file and fills in 23 default rows,
 * exequte queues writes, getData returns values in step with those writes, and waitForWrites or
 * stop is called before the file is read elsewhere. Each test gets a new file name in one
 * QTemporaryDir from freshPath, and readRows looks at the result through a separate SQLite
 * connection. Further tests cover a path that cannot be used, damaged files moved aside and
 * replaced, read-only files, and a read started while another read waits.
 */
#include "settings/sqldatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using Rows = QList<QPair<QString, QString>>;

// Reads the table through a connection of the test's own, as another program would.
Rows readRows(const QString &path)
{
    // The inner scope destroys the QSqlDatabase handle before removeDatabase, as Qt needs to drop
    // the connection without a still-in-use warning; if open fails the list stays empty.
    Rows rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            // Ordering by rowid keeps insertion order, so comparing with a list also checks the
            // order of the defaults.
            QSqlQuery query(QStringLiteral("SELECT name, value FROM Settings ORDER BY rowid"), db);
            while (query.next())
                rows.append({query.value(0).toString(), query.value(1).toString()});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return rows;
}

QtMessageHandler previousHandler = nullptr;
QStringList warnings;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Keeps every type numbered from QtWarningMsg up, which in QtMsgType includes QtInfoMsg, then
    // forwards each message so output is still printed; previousHandler must be set before
    // installing.
    if (type >= QtWarningMsg)
        warnings << message;
    previousHandler(type, context, message);
}

} // namespace

class TestSqlDatabase : public QObject
{
    Q_OBJECT

private slots:
    void firstRunCreatesDefaults();
    void secondRunInsertsNothing();
    void writeThenReadBypassingCache();
    void missingKeyIsInvalidAndQuiet();
    void keysAreBoundNotSpliced();
    void unusableFileIsReported();
    void damagedFileIsKeptAndReplaced_data();
    void damagedFileIsKeptAndReplaced();
    void readOnlyFileIsReadAndReported();
    void nestedReadsGetTheirOwnAnswers();

private:
    // Gives setting-1, setting-2, and so on, so no two tests share a file.
    QString freshPath() { return m_dir.filePath(QStringLiteral("setting-%1").arg(++m_files)); }

    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestSqlDatabase::firstRunCreatesDefaults()
{
    const QString path = freshPath();
    {
        // The scope ends the connection before readRows opens the file.
        SqlDatabase db;
        QVERIFY(db.connectToDatabase(path));
        QVERIFY(db.lastError().isEmpty());
    }
    // The 23 defaults in insertion order, with hotkeys kept as display text.
    const Rows expected = {{"fragmentScreen", "1"},
                           {"quickFragmentScreen", "1"},
                           {"snapshotFull", "1"},
                           {"sendScreen", "1"},
                           {"show_upload", "1"},
                           {"show_last_upload", "1"},
                           {"useProxy", "0"},
                           {"qualityImage", "1"},
                           {"useSaveScreen", "0"},
                           {"saveScreenFolder", ""},
                           {"widthColorLine", "2"},
                           {"widthTextLine", "6"},
                           {"widthBlureLine", "9"},
                           {"widthBlackoutLine", "9"},
                           {"visibleColorPanel", "1"},
                           {"showActiveWindow", "1"},
                           {"showCloseSurfaceWindow", "1"},
                           {"colorColorLine", "7"},
                           {"autostart", "1"},
                           {"keyFragmentScreen", "⇧ + ⌘ + 6"},
                           {"keyQuickFragmentScreen", "⇧ + ⌘ + 8"},
                           {"keySnapshotScreen", "⇧ + ⌘ + 7"},
                           {"keySendScreen", "⇧ + Enter"}};
    QCOMPARE(readRows(path), expected);
    // Only the owner may read the token and credentials kept here.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

void TestSqlDatabase::secondRunInsertsNothing()
{
    const QString path = freshPath();
    {
        SqlDatabase db;
        QVERIFY(db.connectToDatabase(path));
        // Overwrites the default 1 with 2; waitForWrites before the scope ends makes sure the
        // queued write reached the file.
        db.exequte(QStringLiteral("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"),
                   {QStringLiteral("qualityImage"), 2});
        db.waitForWrites();
    }
    {
        SqlDatabase db;
        QVERIFY(db.connectToDatabase(path));
        QCOMPARE(db.getData(QStringLiteral("qualityImage")).toString(), QStringLiteral("2"));
    }
    const Rows rows = readRows(path);
    // Still 23 rows: the write replaced the qualityImage row and the second connect added no
    // defaults over existing ones.
    QCOMPARE(rows.size(), 23);
}

void TestSqlDatabase::writeThenReadBypassingCache()
{
    SqlDatabase db;
    QVERIFY(db.connectToDatabase(freshPath()));
    db.exequte(QStringLiteral("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"),
               {QStringLiteral("language"), QStringLiteral("ru")});
    // Queued write and blocking read travel the same queue: the read sees the write.
    QCOMPARE(db.getData(QStringLiteral("language")), QVariant(QStringLiteral("ru")));
}

void TestSqlDatabase::missingKeyIsInvalidAndQuiet()
{
    SqlDatabase db;
    QVERIFY(db.connectToDatabase(freshPath()));
    warnings.clear();
    previousHandler = qInstallMessageHandler(recordWarnings);
    // Only this call runs under recordWarnings; the handler is restored before the checks.
    const QVariant value = db.getData(QStringLiteral("nonexistent"));
    qInstallMessageHandler(previousHandler);
    QVERIFY(!value.isValid());
    QCOMPARE(warnings, QStringList());
}

void TestSqlDatabase::keysAreBoundNotSpliced()
{
    SqlDatabase db;
    const QString path = freshPath();
    QVERIFY(db.connectToDatabase(path));
    // A name with double quotes that, if pasted into the query text, would also match the
    // autostart row.
    const QString hostile = QStringLiteral("x\" OR name = \"autostart");
    QVERIFY(!db.getData(hostile).isValid());
    db.exequte(QStringLiteral("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"),
               {hostile, QStringLiteral("mine")});
    QCOMPARE(db.getData(hostile).toString(), QStringLiteral("mine"));
    // The autostart default is untouched, so the hostile name was matched only as a literal value.
    QCOMPARE(db.getData(QStringLiteral("autostart")).toString(), QStringLiteral("1"));
}

void TestSqlDatabase::unusableFileIsReported()
{
    // A folder where the file should be: it can be neither created nor opened.
    const QString path = freshPath();
    // A folder in place of the file makes connectToDatabase fail and leave a message in lastError.
    QVERIFY(QDir().mkpath(path));
    SqlDatabase db;
    QVERIFY(!db.connectToDatabase(path));
    QVERIFY(!db.lastError().isEmpty());
    // Writes and reads after a failed connect return quietly: the read is simply invalid.
    db.exequte(QStringLiteral("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"),
               {QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(!db.getData(QStringLiteral("a")).isValid());
}

void TestSqlDatabase::damagedFileIsKeptAndReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("a database with another Settings table") << "shape";
    QTest::newRow("a database without the table") << "empty-db";
}

void TestSqlDatabase::damagedFileIsKeptAndReplaced()
{
    QFETCH(QString, kind);
    const QString path = freshPath();
    // Three ways a file can be unusable: 4096 random bytes, an SQLite file whose Settings table
    // has other columns, and an SQLite file with no Settings table.
    if (kind == QLatin1String("random")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        file.write(bytes);
    } else {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            if (kind == QLatin1String("shape"))
                QVERIFY(query.exec(QStringLiteral("CREATE TABLE Settings (key TEXT, data TEXT)")));
            else
                QVERIFY(query.exec(QStringLiteral("CREATE TABLE other (x INTEGER)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    }
    // Read before connecting, because connecting moves the damaged file aside.
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = original.readAll();
    original.close();

    SqlDatabase db;
    QVERIFY(db.connectToDatabase(path));
    QVERIFY(db.lastError().isEmpty());
    QVERIFY(!db.isReadOnly());

    // The old file lies beside the new one, byte for byte.
    const QString copy = db.damagedCopy();
    // The kept copy is named after the original path with a ".damaged-" suffix.
    QVERIFY(copy.startsWith(path + QStringLiteral(".damaged-")));
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), originalBytes);

    // The fresh store has the defaults and takes writes.
    QCOMPARE(db.getData(QStringLiteral("keyFragmentScreen")).toString(),
             QStringLiteral("⇧ + ⌘ + 6"));
    db.exequte(QStringLiteral("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"),
               {QStringLiteral("token"), QStringLiteral("t")});
    QCOMPARE(db.getData(QStringLiteral("token")).toString(), QStringLiteral("t"));
    // Stopping first gets the queued token write into the file: 23 defaults plus token make 24
    // rows.
    db.stop();
    QCOMPARE(readRows(path).size(), 24);

    // The next start finds a good file: nothing more is moved.
    SqlDatabase again;
    QVERIFY(again.connectToDatabase(path));
    QVERIFY(again.damagedCopy().isEmpty());
}

void TestSqlDatabase::readOnlyFileIsReadAndReported()
{
    const QString path = freshPath();
    {
        SqlDatabase first;
        QVERIFY(first.connectToDatabase(path));
        QVERIFY(!first.isReadOnly());
    }
    // Owner read only; a user who can write any file still can, and the test skips.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    if (QFileInfo(path).isWritable())
        QSKIP("running as a user who can write any file");
    SqlDatabase db;
    QVERIFY(db.connectToDatabase(path));
    // A read-only file is reported as such, not moved aside as damaged, and its defaults are still
    // read.
    QVERIFY(db.isReadOnly());
    QVERIFY(db.damagedCopy().isEmpty());
    QCOMPARE(db.getData(QStringLiteral("widthColorLine")).toString(), QStringLiteral("2"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.damaged-*")}).size(), 0);
}

void TestSqlDatabase::nestedReadsGetTheirOwnAnswers()
{
    SqlDatabase db;
    QVERIFY(db.connectToDatabase(freshPath()));
    // Other events run while a read waits; one of them may read too.
    for (int round = 0; round < 20; ++round) {
        QVariant inner;
        // Fires while the outer getData waits, so a second read starts inside the first.
        QTimer::singleShot(0, this, [&] { inner = db.getData(QStringLiteral("widthTextLine")); });
        const QVariant outer = db.getData(QStringLiteral("widthColorLine"));
        // Waits in case the timer did not fire during the outer read.
        QTRY_VERIFY(inner.isValid());
        // Each read gets its own key's value, 2 and 6, not the other's answer.
        QCOMPARE(outer.toString(), QStringLiteral("2"));
        QCOMPARE(inner.toString(), QStringLiteral("6"));
    }
}

QTEST_GUILESS_MAIN(TestSqlDatabase)
#include "tst_sqldatabase.moc"
