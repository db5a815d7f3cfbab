#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a later launch sends to the running instance: its arguments exactly as given and the
// folder it was started in. JSON keeps every byte of a file name apart from the framing, so no
// name can split into two arguments or turn into a switch.
class HandOverMessage
{
public:
    HandOverMessage() = default;
    HandOverMessage(QString folder, QStringList arguments);

    const QString &folder() const { return m_folder; }
    const QStringList &arguments() const { return m_arguments; }

    QByteArray encode() const;
    // False for anything that is not a well-formed message; *message is left untouched then.
    static bool decode(const QByteArray &data, HandOverMessage *message);

private:
    QString m_folder;
    QStringList m_arguments;
};
