// Schema versions of the server's SQLite file: an older file is brought up to date at start
// with its data kept; a file from a newer server is refused rather than misread.

#include "serverprocess.h"
#include "serviceclient.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
// Runs `statements` on the server's file (while it is stopped); the first result row's first
// value of the last one.
QVariant run(const QString &file, const QStringList &statements)
{
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("m"));
        db.setDatabaseName(file);
        if (!db.open())
            return QVariant();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
        if (query.next())
            result = query.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("m"));
    return result;
}
} // namespace

class TestServerMigrations : public QObject
{
    Q_OBJECT

private slots:
    void olderFileIsUpgraded();
    void newerFileIsRefused();
};

void TestServerMigrations::olderFileIsUpgraded()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    {
        ServiceClient client(server.baseUrl(), server.caFile());
        QVERIFY(!client.token(QStringLiteral("old@example.org"), "old password").isEmpty());
        client.closeConnections();
    }
    QCOMPARE(server.stop(), 0);
    const QString file = server.dataDir() + QStringLiteral("/zelto.sqlite");
    // As the previous server left it: version 2, without the rate table and the uploads'
    // request keys.
    run(file,
        {QStringLiteral("DROP TABLE rate_buckets"), QStringLiteral("DROP INDEX files_by_request"),
         QStringLiteral("ALTER TABLE files DROP COLUMN request_key"),
         QStringLiteral("DROP INDEX items_by_request"),
         QStringLiteral("ALTER TABLE items DROP COLUMN request_key"),
         QStringLiteral("PRAGMA user_version = 2")});
    QCOMPARE(run(file, {QStringLiteral("PRAGMA user_version")}).toInt(), 2);

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    QCOMPARE(client.passwordGrant(QStringLiteral("old@example.org"), "old password").status, 200);
    client.closeConnections();
    QCOMPARE(server.stop(), 0);
    QCOMPARE(run(file, {QStringLiteral("PRAGMA user_version")}).toInt(), 4);
    QCOMPARE(run(file, {QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                       "'rate_buckets'")})
                 .toInt(),
             1);
    QCOMPARE(run(file, {QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('files') WHERE "
                                       "name = 'request_key'")})
                 .toInt(),
             1);
    QCOMPARE(run(file, {QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('items') WHERE "
                                       "name = 'request_key'")})
                 .toInt(),
             1);
}

void TestServerMigrations::newerFileIsRefused()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(server.stop(), 0);
    const QString file = server.dataDir() + QStringLiteral("/zelto.sqlite");
    run(file, {QStringLiteral("PRAGMA user_version = 99")});

    QVERIFY(!server.start());
    QVERIFY2(server.log().contains("newer than this server"), server.log().constData());
    QCOMPARE(run(file, {QStringLiteral("PRAGMA user_version")}).toInt(), 99);
}

QTEST_GUILESS_MAIN(TestServerMigrations)
#include "tst_servermigrations.moc"
