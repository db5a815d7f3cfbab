#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Database;

// Feedback sent from the client's settings window: the text in the database, the attached
// error log beside it in DATA/tickets/<ticket id>.log.
class TicketStore
{
public:
    TicketStore(Database &database, const QString &dataDir);

    bool prepareFolder(QString *error);
    // The new ticket's id; nullopt when it could not be stored. `log` is null when the client
    // attached none.
    std::optional<QString> store(qint64 accountId, const QString &email, const QString &body,
                                 const QByteArray &log);
    QString logPath(const QString &ticketId) const;

private:
    Database &m_database;
    QString m_dir;
};
