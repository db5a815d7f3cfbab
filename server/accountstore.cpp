/*
 * Keeps accounts, bearer tokens, browser sessions and one-time codes in the database, holding the
 * database lock while its statements run. Each secret is a random hex string handed to the caller
 * once. Only its digest() is stored, and every lookup digests the presented value first. A
 * one-time code is read and then deleted under one lock, and only the call whose delete removed
 * the row gets the account. readAccount maps the first five columns of accountColumns or of the
 * token and session joins, and fills unset limits from the server defaults.
 */
#include "accountstore.h"

#include "database.h"
#include "passwordhasher.h"
#include "securerandom.h"
#include "sqlstatement.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

namespace {
const int tokenBytes = 32;
const int maxEmailLength = 254;

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Column order matters: readAccount reads indices 0 to 4, and accountByEmail reads the password
// hash at index 5.
const char accountColumns[] =
    "SELECT id, email, display_name, max_post_size, quota, password_hash FROM accounts ";
} // namespace

AccountStore::AccountStore(Database &database, qint64 defaultMaxPostSize, qint64 defaultQuota)
    : m_database(database), m_defaultMaxPostSize(defaultMaxPostSize), m_defaultQuota(defaultQuota)
{
}

bool AccountStore::isValidEmail(const QString &email)
{
    // The client's own rule, anchored: the server never stores what the client would refuse.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,99}$"),
        QRegularExpression::CaseInsensitiveOption);
    // The 254-character limit is checked separately because the pattern itself puts no bound on
    // the total length.
    return email.size() <= maxEmailLength && pattern.match(email).hasMatch();
}

QString AccountStore::digest(const QString &secret)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Account AccountStore::readAccount(const SqlStatement &query) const
{
    Account account;
    account.id = query.integer(0);
    account.email = query.text(1);
    account.displayName = query.text(2);
    // NULL means the account has no limit of its own; a NULL quota, for example, yields
    // m_defaultQuota.
    account.maxPostSize = query.isNull(3) ? m_defaultMaxPostSize : query.integer(3);
    account.quota = query.isNull(4) ? m_defaultQuota : query.integer(4);
    return account;
}

std::optional<Account> AccountStore::accountByEmail(const QString &email, QString *passwordHash)
{
    auto lock = m_database.lock();
    SqlStatement query(m_database, (QByteArray(accountColumns) + "WHERE email = ?1").constData());
    query.bind(1, email);
    if (!query.next())
        return std::nullopt;
    if (passwordHash)
        *passwordHash = query.text(5);
    return readAccount(query);
}

std::optional<Account> AccountStore::accountById(qint64 id)
{
    auto lock = m_database.lock();
    SqlStatement query(m_database, (QByteArray(accountColumns) + "WHERE id = ?1").constData());
    query.bind(1, id);
    if (!query.next())
        return std::nullopt;
    return readAccount(query);
}

bool AccountStore::exists(const QString &email)
{
    return accountByEmail(email, nullptr).has_value();
}

std::optional<Account> AccountStore::create(const QString &email, const QByteArray &password,
                                            bool *failed)
{
    bool ignored = false;
    // failure writes through to *failed, or to a local when the caller passed null, so the code
    // below never has to test the pointer.
    bool &failure = failed ? *failed : ignored;
    // Assumed true from the start, so every early return reports a failure except the one that
    // finds the e-mail taken.
    failure = true;
    // Hashing is slow on purpose; it runs outside the lock so other requests go on meanwhile.
    const QString hash = PasswordHasher::hash(password);
    if (hash.isEmpty())
        return std::nullopt;
    {
        auto lock = m_database.lock();
        SqlStatement insert(m_database,
                            "INSERT INTO accounts (email, display_name, password_hash, created) "
                            "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
        insert.bind(1, email).bind(2, email.section(QLatin1Char('@'), 0, 0)).bind(3, hash);
        insert.bind(4, now());
        if (!insert.exec())
            return std::nullopt;
        // ON CONFLICT DO NOTHING turns a duplicate e-mail into zero changed rows instead of an
        // error, which lets that case be told apart from a storage failure.
        if (insert.changes() != 1) {
            failure = false; // taken meanwhile
            return std::nullopt;
        }
    }
    // accountByEmail takes the lock itself; the block above has already released it.
    std::optional<Account> account = accountByEmail(email, nullptr);
    failure = !account;
    return account;
}

std::optional<Account> AccountStore::verify(const QString &email, const QByteArray &password)
{
    QString hash;
    std::optional<Account> account = accountByEmail(email, &hash);
    // An unknown e-mail returns here without running the slow hash check.
    if (!account || !PasswordHasher::verify(password, hash))
        return std::nullopt;
    return account;
}

QString AccountStore::issueToken(qint64 accountId)
{
    // Hex only: the token travels in a URL path and in replies that are cut apart by text rules.
    const QString token = SecureRandom::hex(tokenBytes);
    auto lock = m_database.lock();
    SqlStatement insert(m_database,
                        "INSERT INTO tokens (token_hash, account_id, created, last_used) "
                        "VALUES (?1, ?2, ?3, ?3)");
    insert.bind(1, digest(token)).bind(2, accountId).bind(3, now());
    return insert.exec() ? token : QString();
}

std::optional<Account> AccountStore::accountForToken(const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    const QString hash = digest(token);
    auto lock = m_database.lock();
    qint64 lastUsed = 0;
    std::optional<Account> account;
    {
        SqlStatement query(m_database,
                           "SELECT a.id, a.email, a.display_name, a.max_post_size, a.quota, "
                           "COALESCE(t.last_used, t.created) "
                           "FROM accounts a JOIN tokens t ON t.account_id = a.id "
                           "WHERE t.token_hash = ?1");
        query.bind(1, hash);
        if (!query.next())
            return std::nullopt;
        account = readAccount(query);
        lastUsed = query.integer(5);
    }
    const qint64 time = now();
    // Example: with 90 idle days allowed, a token last used 91 days ago is deleted and refused,
    // while one used 89 days ago still logs in.
    if (lastUsed < time - tokenIdleSeconds) {
        SqlStatement remove(m_database, "DELETE FROM tokens WHERE token_hash = ?1");
        remove.bind(1, hash);
        remove.exec();
        return std::nullopt;
    }
    // Recorded at most once an hour: a busy client would otherwise write on every request.
    if (lastUsed < time - 3600) {
        SqlStatement touch(m_database, "UPDATE tokens SET last_used = ?2 WHERE token_hash = ?1");
        touch.bind(1, hash).bind(2, time);
        touch.exec();
    }
    return account;
}

QString AccountStore::issueHistoryCode(qint64 accountId)
{
    const QString code = SecureRandom::hex(tokenBytes);
    auto lock = m_database.lock();
    // Expired history codes of every account are purged before each insert.
    SqlStatement expire(m_database, "DELETE FROM history_codes WHERE expires < ?1");
    expire.bind(1, now());
    expire.exec();
    SqlStatement insert(m_database, "INSERT INTO history_codes (code_hash, account_id, expires) "
                                    "VALUES (?1, ?2, ?3)");
    insert.bind(1, digest(code)).bind(2, accountId).bind(3, now() + historyCodeSeconds);
    return insert.exec() ? code : QString();
}

std::optional<Account> AccountStore::redeemHistoryCode(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    qint64 accountId = 0;
    bool valid = false;
    {
        auto lock = m_database.lock();
        {
            SqlStatement query(m_database, "SELECT account_id, expires FROM history_codes "
                                           "WHERE code_hash = ?1");
            query.bind(1, digest(code));
            if (!query.next())
                return std::nullopt;
            accountId = query.integer(0);
            // Computed here but acted on only after the delete, so an expired code is still
            // removed.
            valid = query.integer(1) >= now();
        }
        SqlStatement remove(m_database, "DELETE FROM history_codes WHERE code_hash = ?1");
        remove.bind(1, digest(code));
        // Only the call whose DELETE removed exactly one row succeeds, so a code works once even
        // when two requests race.
        if (!remove.exec() || remove.changes() != 1 || !valid)
            return std::nullopt;
    }
    // Looked up after the lock is released, since accountById takes it again.
    return accountById(accountId);
}

QString AccountStore::issueSession(qint64 accountId, int lifetimeSeconds)
{
    const QString session = SecureRandom::hex(tokenBytes);
    auto lock = m_database.lock();
    SqlStatement expire(m_database, "DELETE FROM sessions WHERE expires < ?1");
    expire.bind(1, now());
    expire.exec();
    SqlStatement insert(m_database, "INSERT INTO sessions (session_hash, account_id, expires) "
                                    "VALUES (?1, ?2, ?3)");
    insert.bind(1, digest(session)).bind(2, accountId).bind(3, now() + lifetimeSeconds);
    return insert.exec() ? session : QString();
}

std::optional<Account> AccountStore::accountForSession(const QString &session)
{
    if (session.isEmpty())
        return std::nullopt;
    auto lock = m_database.lock();
    SqlStatement query(m_database, "SELECT a.id, a.email, a.display_name, a.max_post_size, a.quota "
                                   "FROM accounts a JOIN sessions s ON s.account_id = a.id "
                                   "WHERE s.session_hash = ?1 AND s.expires >= ?2");
    // Expiry is checked in the query itself, so an expired session matches no row; expired
    // sessions are purged only in issueSession.
    query.bind(1, digest(session)).bind(2, now());
    if (!query.next())
        return std::nullopt;
    return readAccount(query);
}

QString AccountStore::issueCode(qint64 accountId, int redirectPort, int lifetimeSeconds)
{
    const QString code = SecureRandom::hex(tokenBytes);
    auto lock = m_database.lock();
    // Expired codes of anybody are dropped here, so the table never grows.
    SqlStatement expire(m_database, "DELETE FROM codes WHERE expires < ?1");
    expire.bind(1, now());
    expire.exec();
    SqlStatement insert(m_database,
                        "INSERT INTO codes (code_hash, account_id, redirect_port, expires) "
                        "VALUES (?1, ?2, ?3, ?4)");
    // The port is stored so redeemCode can require the same loopback port the code was issued for.
    insert.bind(1, digest(code)).bind(2, accountId).bind(3, qint64(redirectPort));
    insert.bind(4, now() + lifetimeSeconds);
    return insert.exec() ? code : QString();
}

std::optional<Account> AccountStore::redeemCode(const QString &code, int redirectPort)
{
    if (code.isEmpty())
        return std::nullopt;
    qint64 accountId = 0;
    bool valid = false;
    {
        auto lock = m_database.lock();
        {
            SqlStatement query(m_database, "SELECT account_id, redirect_port, expires FROM codes "
                                           "WHERE code_hash = ?1");
            query.bind(1, digest(code));
            if (!query.next())
                return std::nullopt;
            accountId = query.integer(0);
            // A wrong port counts the same as an expiry: the row is still deleted below.
            valid = query.integer(1) == redirectPort && query.integer(2) >= now();
        }
        SqlStatement remove(m_database, "DELETE FROM codes WHERE code_hash = ?1");
        remove.bind(1, digest(code));
        // Only the request that actually deleted the row may use it: two racing exchanges of
        // one code cannot both succeed.
        if (!remove.exec() || remove.changes() != 1 || !valid)
            return std::nullopt;
    }
    return accountById(accountId);
}
