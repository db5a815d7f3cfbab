/*
 * Turns a folder and an argument list into one compact JSON object with the keys "folder" and
 * "arguments", and parses such bytes back. Parsing accepts only that exact shape: an object whose
 * folder is a string and whose arguments is an array made only of strings.
 */
#include "app/handovermessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {
const QString kFolder = QStringLiteral("folder");
const QString kArguments = QStringLiteral("arguments");
} // namespace

HandOverMessage::HandOverMessage(QString folder, QStringList arguments)
    : m_folder(std::move(folder)), m_arguments(std::move(arguments))
{
}

QByteArray HandOverMessage::encode() const
{
    QJsonObject object;
    object.insert(kFolder, m_folder);
    object.insert(kArguments, QJsonArray::fromStringList(m_arguments));
    // Compact output has no newlines or indentation, so the message is a single line of bytes.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool HandOverMessage::decode(const QByteArray &data, HandOverMessage *message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue folder = object.value(kFolder);
    const QJsonValue arguments = object.value(kArguments);
    // Keys other than the two read here are ignored rather than rejected.
    if (!folder.isString() || !arguments.isArray())
        return false;

    QStringList list;
    const QJsonArray array = arguments.toArray();
    list.reserve(array.size());
    for (const QJsonValue &value : array) {
        // A single non-string element, for example a number, rejects the whole message.
        if (!value.isString())
            return false;
        list << value.toString();
    }
    // Assignment happens only after every check has passed; message must point at a valid object.
    message->m_folder = folder.toString();
    message->m_arguments = std::move(list);
    return true;
}
