/*
 * Tests the Logging writer and SecretFilter masking with Qt Test. Log files live in one temporary
 * directory that all slots share, and are read back as raw bytes. Each entry is expected to be a
 * timestamp, a tab, the message with continuation lines indented by five tabs, then CRLF. The
 * stamp and entry helpers build entries in that same layout, so a file can be seeded with entries
 * of chosen ages before a Logging object opens it. Each secret test sets the process-wide secret
 * for its name and clears it again, so rows do not leak into one another.
 */
#include "common/logging.h"
#include "common/secretfilter.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Formats the local time shifted back by daysAgo days in the layout each entry starts with, so
// pruning rows can plant entries of a chosen age.
QByteArray stamp(int daysAgo)
{
    return QDateTime::currentDateTime()
        .addDays(-daysAgo)
        .toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"))
        .toUtf8();
}

QByteArray entry(int daysAgo, const QByteArray &message)
{
    QByteArray text = message;
    // Indents continuation lines with five tabs, matching what writesEntryFormat expects from
    // Logging; for example, "a\nb" becomes "a\n\t\t\t\t\tb".
    text.replace('\n', "\n\t\t\t\t\t");
    return stamp(daysAgo) + '\t' + text + "\r\n";
}
} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void writesEntryFormat();
    void prunesWholeEntries_data();
    void prunesWholeEntries();
    void unwritableLogIsHarmless();
    void secretsAreMasked_data();
    void secretsAreMasked();
    void installedFilterMasksQtMessages();

private:
    // Shared by all slots; each test writes under its own file name inside it.
    QTemporaryDir m_dir;
};

void TestLogging::writesEntryFormat()
{
    const QString path = m_dir.filePath(QStringLiteral("format.log"));
    Logging log(path);
    log.writeMessage(QStringLiteral("first line\nsecond line"));
    log.writeMessage(QStringLiteral("ünïcode"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting on carriage returns gives one piece per entry plus a final "\n". Every piece after
    // the first begins with the "\n" of the previous CRLF, which is why only endsWith is checked.
    const QList<QByteArray> entries = file.readAll().split('\r');
    QCOMPARE(entries.size(), 3); // two entries, each ended by "\r\n"
    QVERIFY(entries.at(0).endsWith("\tfirst line\n\t\t\t\t\tsecond line"));
    // "dd-MM-yyyy hh:mm:ss" is exactly 19 characters (10 + 1 + 8), so the first 19 bytes must
    // parse as the stamp.
    QVERIFY(QDateTime::fromString(QString::fromUtf8(entries.at(0).left(19)),
                                  QStringLiteral("dd-MM-yyyy hh:mm:ss"))
                .isValid());
    QVERIFY(entries.at(1).endsWith(QStringLiteral("\tünïcode").toUtf8()));
    QCOMPARE(entries.at(2), QByteArray("\n"));
}

void TestLogging::prunesWholeEntries_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("kept");

    // Across the rows, entries 8 and 10 days old are expected to go and entries 0 and 6 days old
    // to stay.
    const QByteArray oldMulti = entry(10, "old failure\nold detail\nold more");
    const QByteArray freshMulti = entry(0, "fresh failure\nfresh detail");
    const QByteArray sixDays = entry(6, "six days");
    const QByteArray eightDays = entry(8, "eight days");

    QTest::newRow("expired multi-line entry goes with its continuation lines")
        << oldMulti + freshMulti << freshMulti;
    QTest::newRow("expired entry between fresh ones")
        << freshMulti + eightDays + sixDays << freshMulti + sixDays;
    // The kept entries stay in their original order even though the older one comes first.
    QTest::newRow("nothing expired keeps the file byte for byte")
        << sixDays + freshMulti << sixDays + freshMulti;
    QTest::newRow("everything expired") << oldMulti + eightDays << QByteArray();
    QTest::newRow("no file yet") << QByteArray() << QByteArray();
}

void TestLogging::prunesWholeEntries()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, kept);

    // Each row's tag, cut to 20 characters, names its own file; the five tags stay distinct at
    // that length.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).left(20) +
                                        QStringLiteral(".log"));
    // The "no file yet" row writes nothing, so Logging starts with no file at all.
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    Logging log(path);
    log.writeMessage(QStringLiteral("new entry"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    QVERIFY2(after.startsWith(kept), after.constData());
    const QByteArray added = after.mid(kept.size());
    QVERIFY(added.endsWith("\tnew entry\r\n"));
    // A single newline after the kept prefix means the new entry is one line, and no continuation
    // line of a pruned entry was left behind.
    QCOMPARE(added.count('\n'), 1);
}

void TestLogging::unwritableLogIsHarmless()
{
    // The log's folder is a file: nothing can be written, and nothing else fails.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    // A plain file takes the place of the folder the log path needs.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Logging log(blocker + QStringLiteral("/error.log"));
    log.writeMessage(QStringLiteral("lost"));
    // writeMessage has already returned normally; the only check left is that no file appeared.
    QVERIFY(!QFile::exists(blocker + QStringLiteral("/error.log")));
}

void TestLogging::secretsAreMasked_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in a message") << "tok-9f2c"
                                  << "token tok-9f2c refused"
                                  << "token *** refused";
    QTest::newRow("every time") << "tok-9f2c"
                                << "tok-9f2c/tok-9f2c"
                                << "***/***";
    // The secret is also matched in percent-encoded form: a space as %20, a slash as %2F and a
    // plus as %2B.
    QTest::newRow("percent-encoded in an address") << "a b/c+d"
                                                   << "https://h/login/a%20b%2Fc%2Bd/x"
                                                   << "https://h/login/***/x";
    QTest::newRow("too short to mask") << "ab"
                                       << "tab and ab"
                                       << "tab and ab";
    QTest::newRow("forgotten when empty") << ""
                                          << "tok-9f2c stays"
                                          << "tok-9f2c stays";
}

void TestLogging::secretsAreMasked()
{
    QFETCH(QString, secret);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // A known secret is set first and then replaced by the row's value. This makes the empty row
    // check that an empty value forgets the old secret, and the short row check that the old one
    // no longer masks.
    SecretFilter::setSecret(QStringLiteral("token"), QStringLiteral("tok-9f2c"));
    SecretFilter::setSecret(QStringLiteral("token"), secret);
    QCOMPARE(SecretFilter::redact(text), expected);
    SecretFilter::setSecret(QStringLiteral("token"), QString());
}

namespace {
// Points at a list local to installedFilterMasksQtMessages, and only while capture is the
// installed handler.
QStringList *g_seen = nullptr;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    *g_seen << message;
}
} // namespace

void TestLogging::installedFilterMasksQtMessages()
{
    QStringList seen;
    g_seen = &seen;
    // The previous handler is kept so it can be restored. The test expects messages reaching
    // capture to be masked once SecretFilter::install has run.
    const QtMessageHandler before = qInstallMessageHandler(capture);
    SecretFilter::install();
    SecretFilter::setSecret(QStringLiteral("proxy_password"), QStringLiteral("hunter22"));
    // What Qt itself prints when no browser can open an address is one such message.
    qWarning("Unable to detect a web browser to launch 'https://h/login/hunter22/d/1'");
    qDebug() << "password" << QStringLiteral("hunter22");
    qInstallMessageHandler(before);
    SecretFilter::setSecret(QStringLiteral("proxy_password"), QString());

    // Exactly the warning and the debug line arrive, each with the secret replaced by "***".
    QCOMPARE(seen.size(), 2);
    for (const QString &line : qAsConst(seen)) {
        QVERIFY2(!line.contains(QStringLiteral("hunter22")), qPrintable(line));
        QVERIFY(line.contains(QStringLiteral("***")));
    }
}

// Runs the slots with a QCoreApplication, since only files and messages are involved.
QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
