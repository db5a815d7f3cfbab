/*
 * Checks the static SettingCipher::encrypt and decrypt pair on its own: stored text is base64 of
 * whole 8-byte blocks, an empty key gives empty text, only the first 32 key characters count, and
 * decrypt still reads values whose tail after the last full block is raw. Each roundTrip row
 * encrypts, checks the decoded byte count, decrypts with its own token, and then decrypts again
 * with altered tokens that must not read the value back.
 */
#include "settings/settingcipher.h"

#include <QtTest>

class TestSettingCipher : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void emptyKeyGivesEmptyText();
    void isStandardBlowfish();
    void keyUsesOnlyFirst32Characters();
    void readsUnpaddedValues();
};

void TestSettingCipher::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("token");
    // UTF-8 length rounded up to a multiple of 8, an exact multiple staying as it is: "123456789"
    // is 9 bytes giving 16; "пароль✓" is 6×2 + 3 = 15 bytes giving 16; "ftp-password" is 12 giving
    // 16.
    QTest::addColumn<int>("storedBytes");

    const QString token = QStringLiteral("d2f1c0a9e8b7");
    QTest::newRow("empty value") << QString() << token << 0;
    QTest::newRow("under one block") << QStringLiteral("abc") << token << 8;
    QTest::newRow("exactly one block") << QStringLiteral("12345678") << token << 8;
    QTest::newRow("one byte over a block") << QStringLiteral("123456789") << token << 16;
    QTest::newRow("non-ASCII") << QStringLiteral("пароль✓") << token << 16;
    QTest::newRow("one-character token") << QStringLiteral("secret") << QStringLiteral("x") << 8;
    QTest::newRow("token over 32 characters")
        << QStringLiteral("ftp-password")
        << QStringLiteral("0123456789abcdef0123456789abcdefTAIL-IGNORED") << 16;
}

void TestSettingCipher::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, token);
    QFETCH(int, storedBytes);

    const QString stored = SettingCipher::encrypt(plain, token);
    const QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    QCOMPARE(bytes.size(), storedBytes);
    // Re-encoding the decoded bytes gives the same text, so nothing beyond plain base64 is stored.
    QCOMPARE(QString::fromLatin1(bytes.toBase64()), stored);
    QCOMPARE(SettingCipher::decrypt(stored, token), plain);

    if (!plain.isEmpty()) {
        QVERIFY(stored != plain);
        // No byte run of the plain text survives, not even a short tail.
        const QByteArray utf8 = plain.toUtf8();
        // Takes the last three bytes, or the whole text when shorter, e.g. all of "abc".
        QVERIFY(!bytes.contains(utf8.right(qMin(3, utf8.size()))));
        // Another token reads something else.
        QVERIFY(SettingCipher::decrypt(stored, token + QStringLiteral("!")) != plain ||
                token.size() > 32);
        // Replacing the first character always changes the counted part of the key.
        QVERIFY(SettingCipher::decrypt(stored, QStringLiteral("Q") + token.mid(1)) != plain);
    }
}

void TestSettingCipher::emptyKeyGivesEmptyText()
{
    QCOMPARE(SettingCipher::encrypt(QStringLiteral("user"), QString()), QString());
    const QString stored = SettingCipher::encrypt(QStringLiteral("user"), QStringLiteral("t"));
    // Decrypting with an empty key gives empty text too, even for a value stored with a real key.
    QCOMPARE(SettingCipher::decrypt(stored, QString()), QString());
}

void TestSettingCipher::isStandardBlowfish()
{
    // Known answer of Blowfish: an all-zero key and an all-zero block give 4EF997456198DD78.
    // Eight NUL characters make eight zero key bytes and eight zero plain bytes.
    const QString zeros(8, QChar(0));
    QCOMPARE(SettingCipher::encrypt(zeros, zeros),
             QString::fromLatin1(QByteArray::fromHex("4EF997456198DD78").toBase64()));
}

void TestSettingCipher::keyUsesOnlyFirst32Characters()
{
    const QString head = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString stored =
        SettingCipher::encrypt(QStringLiteral("value"), head + QStringLiteral("A"));
    // Keys that differ only after the 32nd character, or stop at it, all read the value back.
    QCOMPARE(SettingCipher::decrypt(stored, head + QStringLiteral("B")), QStringLiteral("value"));
    QCOMPARE(SettingCipher::decrypt(stored, head), QStringLiteral("value"));
}

void TestSettingCipher::readsUnpaddedValues()
{
    // Older versions encrypted whole blocks only and left the tail as it was.
    const QString token = QStringLiteral("legacy-token");
    // "12345678" encrypts to exactly 8 bytes, one block with no padding, so appending raw "9ab"
    // gives an 11-byte value whose last three bytes were never encrypted.
    const QByteArray firstBlock = QByteArray::fromBase64(
        SettingCipher::encrypt(QStringLiteral("12345678"), token).toLatin1());
    const QString legacy = QString::fromLatin1((firstBlock + "9ab").toBase64());
    QCOMPARE(SettingCipher::decrypt(legacy, token), QStringLiteral("123456789ab"));
}

QTEST_GUILESS_MAIN(TestSettingCipher)
#include "tst_settingcipher.moc"
