#pragma once

#include "bodyreader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// A multipart/form-data body read into memory, part by part, within a limit on the total
// size of the parts. Only the first part of each name counts.
class FormReader
{
public:
    // A form with more parts than this, or a part name longer than this, is refused as too
    // large: the forms of the service have a handful of short names.
    static constexpr int maxParts = 32;
    static constexpr int maxNameBytes = 256;

    FormReader(const HttpRequest &request, HttpResponse &response, const ContentReader &reader,
               qint64 serverLimit);

    // Malformed for a body that is not multipart/form-data or does not parse as such.
    BodyReader::Result read(qint64 limit);

    bool has(const QString &name) const { return m_parts.contains(name); }
    // Null when the part is missing.
    QByteArray value(const QString &name) const { return m_parts.value(name); }
    int partCount() const { return m_partCount; }
    // The bytes of the names and values kept; never more than the limit given to read().
    qint64 keptBytes() const { return m_kept; }

private:
    const HttpRequest &m_request;
    HttpResponse &m_response;
    const ContentReader &m_reader;
    qint64 m_serverLimit;
    QHash<QString, QByteArray> m_parts;
    int m_partCount = 0;
    qint64 m_kept = 0;
};
