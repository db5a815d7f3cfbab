// Prepared statements reused through SqliteDatabase: a statement given back in the middle of
// its rows starts afresh, without the previous parameters, ends its read (so the WAL can be
// checkpointed), and two uses of one SQL at the same time stay apart.

#include "sqlitedatabase.h"
#include "sqlstatement.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const char byValue[] = "SELECT v FROM t WHERE v >= ?1 ORDER BY v";
}

class TestSqliteStatementCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reusedStatementsStartAfresh();
    void nestedUsesOfOneSqlStayApart();
    void givenBackStatementsEndTheirRead();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SqliteDatabase> m_database;
};

void TestSqliteStatementCache::init()
{
    QString error;
    m_database = std::make_unique<SqliteDatabase>();
    QVERIFY2(m_database->open(m_dir.filePath(QStringLiteral("cache.sqlite")), &error),
             qPrintable(error));
    QVERIFY2(m_database->execScript("DROP TABLE IF EXISTS t; CREATE TABLE t (v INTEGER);"
                                    "INSERT INTO t VALUES (1), (2), (3);",
                                    &error),
             qPrintable(error));
}

void TestSqliteStatementCache::cleanup()
{
    m_database.reset();
}

void TestSqliteStatementCache::reusedStatementsStartAfresh()
{
    auto lock = m_database->lock();
    {
        SqlStatement first(*m_database, byValue);
        first.bind(1, qint64(1));
        QVERIFY(first.next());
        QCOMPARE(first.integer(0), qint64(1));
    } // given back after its first row
    {
        SqlStatement again(*m_database, byValue);
        again.bind(1, qint64(2));
        QVERIFY(again.next());
        QCOMPARE(again.integer(0), qint64(2));
        QVERIFY(again.next());
        QCOMPARE(again.integer(0), qint64(3));
        QVERIFY(!again.next());
    }
    // Unbound parameters are NULL, whatever the previous use bound: no row compares.
    SqlStatement unbound(*m_database, byValue);
    QVERIFY(!unbound.next());
}

void TestSqliteStatementCache::nestedUsesOfOneSqlStayApart()
{
    auto lock = m_database->lock();
    SqlStatement outer(*m_database, byValue);
    outer.bind(1, qint64(1));
    QList<qint64> pairs;
    while (outer.next()) {
        SqlStatement inner(*m_database, byValue);
        inner.bind(1, outer.integer(0));
        while (inner.next())
            pairs.append(outer.integer(0) * 10 + inner.integer(0));
    }
    QCOMPARE(pairs, (QList<qint64>{11, 12, 13, 22, 23, 33}));
}

void TestSqliteStatementCache::givenBackStatementsEndTheirRead()
{
    {
        auto lock = m_database->lock();
        SqlStatement insert(*m_database, "INSERT INTO t VALUES (?1)");
        QVERIFY(insert.bind(1, qint64(4)).exec());
        SqlStatement read(*m_database, byValue);
        read.bind(1, qint64(1));
        QVERIFY(read.next());
    }
    // Another connection empties the WAL only when no reader holds a snapshot of it.
    SqliteDatabase other;
    QString error;
    QVERIFY2(other.open(m_dir.filePath(QStringLiteral("cache.sqlite")), &error), qPrintable(error));
    auto lock = other.lock();
    SqlStatement checkpoint(other, "PRAGMA wal_checkpoint(TRUNCATE)");
    QVERIFY(checkpoint.next());
    QCOMPARE(checkpoint.integer(0), qint64(0)); // not busy
}

QTEST_GUILESS_MAIN(TestSqliteStatementCache)
#include "tst_sqlitestatementcache.moc"
