#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Lives in the database thread and runs every SQL statement of the settings table.
class SqlWorker : public QObject
{
    Q_OBJECT
public:
    explicit SqlWorker(QString connectionName);
    ~SqlWorker() override;

signals:
    // ok is false when the file could not be opened; error then says why.
    // damagedCopy: where a damaged file was moved before a fresh one was made (else empty);
    // readOnly: the file opened but cannot be written.
    void connectComplited(bool ok, QString error, QString damagedCopy, bool readOnly);
    // Answers getDataLoad(): ticket is the caller's, value is invalid when there is no row.
    void getDataFinished(quint64 ticket, QVariant value);

public slots:
    void connectToDatabase(const QString &name);
    void execute(const QString &query, const QVariantList &param);
    void getDataLoad(const QString &name, quint64 ticket);

private:
    bool createDataBase();

    QString m_connectionName;
};
