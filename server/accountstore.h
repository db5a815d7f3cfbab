#pragma once

#include <QString>

#include <optional>

class Database;
class SqlStatement;

struct Account
{
    qint64 id = 0;
    QString email;
    QString displayName;
    // The limits that apply to this account: its own when set in the database, otherwise
    // the server's defaults.
    qint64 maxPostSize = 0;
    qint64 quota = 0;
};

// Accounts, their bearer tokens and the one-time codes of social logins. Tokens and codes are
// kept only as SHA-256 digests, so a copy of the database file logs nobody in.
class AccountStore
{
public:
    AccountStore(Database &database, qint64 defaultMaxPostSize, qint64 defaultQuota);

    bool exists(const QString &email);
    // nullopt when the e-mail is taken, or (with `failed` set) when the account could not be
    // stored (a full disk, a broken database).
    std::optional<Account> create(const QString &email, const QByteArray &password,
                                  bool *failed = nullptr);
    // nullopt for an unknown e-mail or a wrong password.
    std::optional<Account> verify(const QString &email, const QByteArray &password);

    // A bearer token unused this long no longer logs in.
    static constexpr qint64 tokenIdleSeconds = 90LL * 24 * 3600;
    static constexpr int historyCodeSeconds = 60;

    // A new random bearer token; the caller hands it to the client and forgets it.
    QString issueToken(qint64 accountId);
    // The account of a token used within tokenIdleSeconds; the use is recorded. A token idle
    // longer is deleted.
    std::optional<Account> accountForToken(const QString &token);

    // A one-time code that opens the web history in a browser, so the token itself never
    // appears in an address; valid for historyCodeSeconds.
    QString issueHistoryCode(qint64 accountId);
    // Redeems it once, like redeemCode().
    std::optional<Account> redeemHistoryCode(const QString &code);
    // A browser session on the history page, carried in a cookie.
    QString issueSession(qint64 accountId, int lifetimeSeconds);
    std::optional<Account> accountForSession(const QString &session);

    // A one-time code for the social-login redirect to the client's loopback port.
    QString issueCode(qint64 accountId, int redirectPort, int lifetimeSeconds);
    // Redeems the code once: it is deleted whether or not the port matches, so a code that
    // leaked with a wrong redirect cannot be tried again.
    std::optional<Account> redeemCode(const QString &code, int redirectPort);

    static bool isValidEmail(const QString &email);
    // SHA-256 of a secret in hex: what the database keeps in place of tokens and codes.
    static QString digest(const QString &secret);

private:
    Account readAccount(const SqlStatement &query) const;
    std::optional<Account> accountById(qint64 id);
    std::optional<Account> accountByEmail(const QString &email, QString *passwordHash);

    Database &m_database;
    qint64 m_defaultMaxPostSize;
    qint64 m_defaultQuota;
};
