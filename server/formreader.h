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
    FormReader(const HttpRequest &request, HttpResponse &response, const ContentReader &reader,
               qint64 serverLimit);

    // Malformed for a body that is not multipart/form-data or does not parse as such.
    BodyReader::Result read(qint64 limit);

    bool has(const QString &name) const { return m_parts.contains(name); }
    // Null when the part is missing.
    QByteArray value(const QString &name) const { return m_parts.value(name); }

private:
    const HttpRequest &m_request;
    HttpResponse &m_response;
    const ContentReader &m_reader;
    qint64 m_serverLimit;
    QHash<QString, QByteArray> m_parts;
};
