#include "formreader.h"

#include "multipartparser.h"

FormReader::FormReader(const HttpRequest &request, HttpResponse &response,
                       const ContentReader &reader, qint64 serverLimit)
    : m_request(request), m_response(response), m_reader(reader), m_serverLimit(serverLimit)
{
}

BodyReader::Result FormReader::read(qint64 limit)
{
    const std::string boundary = MultipartParser::boundaryOf(m_request.header("Content-Type"));
    if (!m_request.isMultipartFormData() || boundary.empty()) {
        BodyReader(m_request, m_response, m_reader, m_serverLimit).discard();
        // A client that sends a form it cannot frame is not trusted with the connection.
        if (m_request.isMultipartFormData())
            BodyReader::closeConnection(m_response);
        return BodyReader::Result::Malformed;
    }
    if (m_request.contentLength() > m_serverLimit) {
        BodyReader::closeConnection(m_response);
        return BodyReader::Result::TooLarge;
    }
    qint64 received = 0;
    qint64 raw = 0;
    bool overLimit = false;
    QString current;
    bool keep = false;
    // Names count against the limit as values do, and each part however short, so a flood
    // of tiny parts is stopped as soon as it passes the bounds.
    MultipartParser parser(
        boundary,
        [&](const std::string &name, const std::string &) {
            received += qint64(name.size());
            if (++m_partCount > maxParts || name.size() > size_t(maxNameBytes) ||
                received > limit) {
                overLimit = true;
                return false;
            }
            current = QString::fromUtf8(name.data(), int(name.size()));
            keep = !m_parts.contains(current);
            if (keep) {
                m_parts.insert(current, QByteArray(""));
                m_kept += qint64(name.size());
            }
            return true;
        },
        [&](const char *data, size_t length) {
            received += qint64(length);
            if (received > limit)
                overLimit = true;
            if (keep && !overLimit) {
                m_parts[current].append(data, int(length));
                m_kept += qint64(length);
            }
            return true;
        });
    bool ok = m_reader.read([&](const char *data, size_t length) {
        raw += qint64(length);
        // Past the server's limit nothing is worth reading on.
        return raw <= m_serverLimit && parser.feed(data, length);
    });
    ok = ok && parser.finish();
    if (!ok)
        BodyReader::closeConnection(m_response);
    if (overLimit || raw > m_serverLimit)
        return BodyReader::Result::TooLarge;
    return ok ? BodyReader::Result::Complete : BodyReader::Result::Malformed;
}
