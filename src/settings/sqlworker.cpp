/*
 * Runs the settings table's SQL on one named SQLite connection: slots do the work and signals
 * carry the answers back. connectToDatabase() must run first. It registers the connection, creates
 * and seeds an empty file, and probes for the table. When an existing file fails the probe, it
 * moves that file aside and builds a fresh one. execute() and getDataLoad() then look the
 * connection up by name without opening it, and getDataLoad() returns the caller's ticket with the
 * value so the waiting side can match the answer. The destructor closes and unregisters the
 * connection.
 */
#include "settings/sqlworker.h"

#include "common/tracecategories.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <utility>

namespace {

// The table and its first rows, written when the file does not exist yet.
const char *const kCreateStatements[] = {
    R"(CREATE TABLE "Settings" ("name" VARCHAR PRIMARY KEY  NOT NULL , "value" TEXT);)",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("fragmentScreen",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("quickFragmentScreen",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("snapshotFull",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("sendScreen",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("show_upload",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("show_last_upload",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("useProxy",0))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("qualityImage",1))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("useSaveScreen",0))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("saveScreenFolder",""))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("widthColorLine","2"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("widthTextLine","6"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("widthBlureLine","9"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("widthBlackoutLine","9"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("visibleColorPanel","1"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("showActiveWindow","1"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("showCloseSurfaceWindow","1"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("colorColorLine","7"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("autostart","1"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("keyFragmentScreen","⇧ + ⌘ + 6"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("keyQuickFragmentScreen","⇧ + ⌘ + 8"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("keySnapshotScreen","⇧ + ⌘ + 7"))",
    R"(INSERT INTO "Settings" ("name","value") VALUES ("keySendScreen","⇧ + Enter"))",
};

// Makes sure the file exists (ReadWrite creates it) and limits it to owner read and write before
// SQLite opens it; returns false when it cannot be opened.
bool createFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.close();
    // The file holds the account token and encrypted credentials.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// SQLite opens lazily: only a statement shows that the file really holds the settings table,
// with the columns every read and write names.
bool hasSettingsTable(const QSqlDatabase &db)
{
    return QSqlQuery(db).exec(QStringLiteral("SELECT name, value FROM Settings LIMIT 1"));
}

} // namespace

SqlWorker::SqlWorker(QString connectionName) : m_connectionName(std::move(connectionName)) {}

// The inner scope drops the local handle before removeDatabase(), which expects no handle to the
// connection to remain; database(name, false) avoids opening a closed connection only to close it.
SqlWorker::~SqlWorker()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void SqlWorker::connectToDatabase(const QString &name)
{
    // Registers the connection under m_connectionName, the name every later slot looks it up by.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    QTextStream(stdout) << "connectToDatabase " << name << Qt::endl;
    db.setDatabaseName(name);

    // An empty file is what a first run leaves when it stops before the table exists.
    const QFileInfo info(name);
    // created is true only for a missing or empty file (QFileInfo reports size 0 for both) that
    // could be created; it decides whether the defaults are written and whether a failed file is
    // deleted.
    bool created = info.size() == 0 && createFile(name);

    // open() alone can succeed on a file that is no database, so success is narrowed step by step:
    // seeding for a new file, then the probe for every file.
    bool ok = db.open();
    if (ok && created)
        ok = createDataBase();
    if (ok)
        ok = hasSettingsTable(db);
    // A file this call created but could not make usable is removed, so the next start finds no
    // file and tries again from scratch.
    if (!ok && created) {
        db.close();
        QFile::remove(name);
    }

    // A file that is there but holds no usable table (damaged, or not ours) is kept aside
    // for the user, and a fresh store with the defaults takes its place.
    QString damagedCopy;
    // Only a non-empty existing file is moved aside; info still describes the file as it was
    // before this call. The copy's name adds the current date and time to the second, and the
    // fresh file goes through the same create, open, seed and probe steps.
    if (!ok && !created && info.isFile() && info.size() > 0) {
        db.close();
        const QString copy =
            name + QStringLiteral(".damaged-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        // When the rename fails, ok stays false and the original file is left where it was.
        if (QFile::rename(name, copy)) {
            qCWarning(lcSettings) << "settings file unusable, kept as" << copy;
            created = createFile(name);
            ok = created && db.open() && createDataBase() && hasSettingsTable(db);
            if (ok)
                damagedCopy = copy;
        }
    }

    // The error text falls back to "cannot open" plus the name when the driver gave none.
    if (!ok) {
        const QString error = db.lastError().text();
        QTextStream(stdout) << "!db.open() " << Qt::endl;
        qCWarning(lcSettings) << "db not open" << name << error;
        emit connectComplited(false,
                              error.isEmpty() ? QStringLiteral("cannot open ") + name : error,
                              QString(), false);
        return;
    }
    QTextStream(stdout) << "db.open() " << Qt::endl;
    // Read-only is judged on the final file; the connection still counts as open, so reads keep
    // working.
    const bool readOnly = !QFileInfo(name).isWritable();
    if (readOnly)
        qCWarning(lcSettings) << "settings file is read-only:" << name;
    emit connectComplited(true, QString(), damagedCopy, readOnly);
}

// Runs all statements in one transaction; any failure rolls back, and otherwise the result is that
// of the commit.
bool SqlWorker::createDataBase()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName);
    db.transaction();
    QSqlQuery query(db);
    bool ok = true;
    for (const char *statement : kCreateStatements) {
        const QString text = QString::fromUtf8(statement);
        // exec() comes before && so every statement still runs, and is traced, after an earlier
        // one failed.
        ok = query.exec(text) && ok;
        qCDebug(lcSettings) << text << query.lastError().text();
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

// Binds param in order to the query's positional placeholders; a failed prepare or exec is only
// logged, because the write was queued and no caller waits for a result.
void SqlWorker::execute(const QString &query, const QVariantList &param)
{
    QSqlQuery sql(QSqlDatabase::database(m_connectionName, false));
    bool ok = sql.prepare(query);
    if (ok) {
        for (const QVariant &value : param)
            sql.addBindValue(value);
        ok = sql.exec();
    }
    // Values are never traced: some of them are secrets.
    if (!ok)
        qCWarning(lcSettings) << "write failed:" << query << sql.lastError().text();
}

// result stays an invalid QVariant when there is no row or the query fails, and getDataFinished()
// is emitted in every case, so the waiting reader is always answered.
void SqlWorker::getDataLoad(const QString &name, quint64 ticket)
{
    QVariant result;
    QSqlQuery sql(QSqlDatabase::database(m_connectionName, false));
    const QString text = QStringLiteral("SELECT value FROM Settings WHERE name = ?");
    if (sql.prepare(text)) {
        sql.addBindValue(name);
        if (sql.exec() && sql.next())
            result = sql.value(0);
    }
    // A missing row sets no error, so only real failures are logged.
    if (sql.lastError().isValid())
        qCWarning(lcSettings) << "read failed:" << text << name << sql.lastError().text();
    emit getDataFinished(ticket, result);
}
