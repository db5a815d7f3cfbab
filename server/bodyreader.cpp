#include "bodyreader.h"

#include <QIODevice>

BodyReader::BodyReader(const httplib::Request &request, httplib::Response &response,
                       const httplib::ContentReader &reader, qint64 serverLimit)
    : m_request(request), m_response(response), m_reader(reader), m_serverLimit(serverLimit)
{
}

qint64 BodyReader::declaredLength() const
{
    if (!m_request.has_header("Content-Length"))
        return -1;
    return m_request.get_header_value<uint64_t>("Content-Length");
}

BodyReader::Result BodyReader::run(qint64 limit, const Sink &sink)
{
    qint64 received = 0;
    bool overLimit = false;
    bool writeFailed = false;
    const auto receive = [&](const char *data, size_t length) {
        received += qint64(length);
        // The library limits bodies with a length, not chunked ones: give up past the
        // server-wide limit rather than read forever.
        if (received > m_serverLimit)
            return false;
        if (received > limit)
            overLimit = true;
        if (!overLimit && !writeFailed && !sink(data, length))
            writeFailed = true;
        return true;
    };
    bool ok;
    // The library parses multipart bodies itself and refuses a plain reader for them; the
    // parts are passed on as a stream of their contents.
    if (m_request.is_multipart_form_data())
        ok = m_reader([](const httplib::MultipartFormData &) { return true; }, receive);
    else
        ok = m_reader(receive);
    if (!ok)
        closeConnection(m_response);
    if (overLimit || received > m_serverLimit || m_response.status == 413)
        return Result::TooLarge;
    if (!ok)
        return Result::Malformed;
    return writeFailed ? Result::WriteFailed : Result::Complete;
}

BodyReader::Result BodyReader::readAll(qint64 limit, QByteArray *body)
{
    body->clear();
    return run(limit, [body](const char *data, size_t length) {
        body->append(data, int(length));
        return true;
    });
}

BodyReader::Result BodyReader::readInto(QIODevice *device, qint64 limit, qint64 *size)
{
    *size = 0;
    return run(limit, [device, size](const char *data, size_t length) {
        *size += qint64(length);
        return device->write(data, qint64(length)) == qint64(length);
    });
}

void BodyReader::discard()
{
    run(0, [](const char *, size_t) { return true; });
}

void BodyReader::closeConnection(httplib::Response &response)
{
    response.set_header("Connection", "close");
}

int BodyReader::statusFor(Result result)
{
    switch (result) {
    case Result::Complete:
        return 200;
    case Result::TooLarge:
        return 413;
    case Result::Malformed:
        return 400;
    case Result::WriteFailed:
        break;
    }
    return 500;
}
