#pragma once

#include <QObject>
#include <QString>

// The session attributes of the service's XML replies, one holder per process.
class Session : public QObject
{
    Q_OBJECT

public:
    static Session *instance();

    void setSessionId(const QString &id) { m_sessionId = id; }
    void setVersion(const QString &version) { m_version = version; }
    QString getSessionId() const { return m_sessionId; }
    QString getVersion() const { return m_version; }

private:
    Session() = default;

    static Session *m_instance;
    QString m_sessionId;
    QString m_version;
};
