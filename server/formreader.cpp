#include "formreader.h"

FormReader::FormReader(const httplib::Request &request, httplib::Response &response,
                       const httplib::ContentReader &reader, qint64 serverLimit)
    : m_request(request), m_response(response), m_reader(reader), m_serverLimit(serverLimit)
{
}

BodyReader::Result FormReader::read(qint64 limit)
{
    if (!m_request.is_multipart_form_data()) {
        BodyReader(m_request, m_response, m_reader, m_serverLimit).discard();
        return BodyReader::Result::Malformed;
    }
    qint64 received = 0;
    bool overLimit = false;
    QString current;
    bool keep = false;
    const bool ok = m_reader(
        [&](const httplib::MultipartFormData &part) {
            current = QString::fromStdString(part.name);
            keep = !m_parts.contains(current);
            if (keep)
                m_parts.insert(current, QByteArray(""));
            return true;
        },
        [&](const char *data, size_t length) {
            received += qint64(length);
            if (received > m_serverLimit)
                return false;
            if (received > limit)
                overLimit = true;
            if (keep && !overLimit)
                m_parts[current].append(data, int(length));
            return true;
        });
    if (!ok)
        BodyReader::closeConnection(m_response);
    if (overLimit || received > m_serverLimit || m_response.status == 413)
        return BodyReader::Result::TooLarge;
    return ok ? BodyReader::Result::Complete : BodyReader::Result::Malformed;
}
