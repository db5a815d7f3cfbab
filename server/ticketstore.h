#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Database;

// Feedback sent from the client's settings window: the text in the database, the attached
// error log beside it in STORAGE/tickets/<ticket id>.log.
class TicketStore
{
public:
    TicketStore(Database &database, const QString &storageDir);

    bool prepareFolder(QString *error);
    // The bytes of logs one account may attach within an hour: tickets are not uploads, and
    // must not be a way around the account's quota.
    void setLogAllowance(qint64 bytesPerHour) { m_logAllowance = bytesPerHour; }
    // The new ticket's id; nullopt when it could not be stored (then `overAllowance` says
    // whether the log was refused for the account's allowance). `log` is null when the
    // client attached none.
    std::optional<QString> store(qint64 accountId, const QString &email, const QString &body,
                                 const QByteArray &log, bool *overAllowance = nullptr);
    QString logPath(const QString &ticketId) const;
    QString folder() const { return m_dir; }

private:
    Database &m_database;
    QString m_dir;
    qint64 m_logAllowance = 4LL * 1024 * 1024;
};
