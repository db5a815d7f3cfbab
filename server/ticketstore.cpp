/*
 * Stores support tickets. The text goes into the tickets table, and an attached log goes into a
 * file named after the ticket id, in a folder only the owner may open. store takes the database
 * lock, opens a transaction, locks the account's row and checks the log against an hourly
 * per-account byte allowance. It then writes the log file and inserts the row; a failed insert or
 * commit removes the log file again. prepareFolder creates the folder that store writes logs into.
 */
#include "ticketstore.h"

#include "database.h"
#include "databasetransaction.h"
#include "securerandom.h"
#include "sqlstatement.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

TicketStore::TicketStore(Database &database, const QString &storageDir)
    : m_database(database), m_dir(QDir(storageDir).filePath(QStringLiteral("tickets")))
{
}

bool TicketStore::prepareFolder(QString *error)
{
    if (!QDir().mkpath(m_dir)) {
        *error = QStringLiteral("cannot create ") + m_dir;
        return false;
    }
    QFile::setPermissions(m_dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString TicketStore::logPath(const QString &ticketId) const
{
    return QDir(m_dir).filePath(ticketId + QStringLiteral(".log"));
}

std::optional<QString> TicketStore::store(qint64 accountId, const QString &email,
                                          const QString &body, const QByteArray &log,
                                          bool *overAllowance)
{
    if (overAllowance)
        *overAllowance = false;
    const QString id = SecureRandom::hex(16);
    auto lock = m_database.lock();
    // Checked and inserted under one lock (and the account's row lock, for other instances),
    // so tickets sent side by side share the allowance.
    DatabaseTransaction transaction(m_database);
    SqlStatement account(m_database, m_database.lockAccountSql());
    account.bind(1, accountId);
    // No row means the account is gone or the lock query failed, and nothing is stored.
    if (!account.next())
        return std::nullopt;
    if (!log.isNull()) {
        SqlStatement used(m_database, "SELECT COALESCE(SUM(log_size), 0) FROM tickets "
                                      "WHERE account_id = ?1 AND created > ?2");
        // Only logs of tickets created in the last 3600 seconds count; tickets without a log have
        // a NULL size, which SUM skips.
        used.bind(1, accountId).bind(2, QDateTime::currentSecsSinceEpoch() - 3600);
        if (!used.next())
            return std::nullopt;
        // With the default 4 MiB (4194304 bytes), 4000000 bytes already used plus a 200000-byte
        // log gives 4200000. That is over the allowance, so the ticket is refused and
        // overAllowance is set.
        if (used.integer(0) + log.size() > m_logAllowance) {
            if (overAllowance)
                *overAllowance = true;
            return std::nullopt;
        }
        // QSaveFile writes under a temporary name and renames only on commit, so a failed write
        // leaves no partial log at the ticket's path.
        QSaveFile file(logPath(id));
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size() || !file.commit())
            return std::nullopt;
    }
    SqlStatement insert(m_database,
                        "INSERT INTO tickets (id, account_id, email, body, log_size, created) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, id).bind(2, accountId).bind(3, email).bind(4, body);
    if (log.isNull())
        insert.bindNull(5);
    else
        insert.bind(5, qint64(log.size()));
    insert.bind(6, QDateTime::currentSecsSinceEpoch());
    // The log is written before the row, so it is removed here when the row does not land; for a
    // ticket without a log the removal finds nothing.
    if (!insert.exec() || !transaction.commit()) {
        QFile::remove(logPath(id));
        return std::nullopt;
    }
    return id;
}
