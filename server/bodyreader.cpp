#include "bodyreader.h"

#include "multipartparser.h"

#include <QIODevice>

BodyReader::BodyReader(const HttpRequest &request, HttpResponse &response,
                       const ContentReader &reader, qint64 serverLimit)
    : m_request(request), m_response(response), m_reader(reader), m_serverLimit(serverLimit)
{
}

qint64 BodyReader::declaredLength() const
{
    return m_request.contentLength();
}

BodyReader::Result BodyReader::run(qint64 limit, const Sink &sink)
{
    if (declaredLength() > m_serverLimit) {
        closeConnection(m_response);
        return Result::TooLarge;
    }
    qint64 received = 0;
    bool overLimit = false;
    bool writeFailed = false;
    const auto receive = [&](const char *data, size_t length) {
        received += qint64(length);
        // Declared lengths are checked before the body is read, chunked bodies only here:
        // give up past the server-wide limit rather than read forever.
        if (received > m_serverLimit)
            return false;
        if (received > limit)
            overLimit = true;
        if (!overLimit && !writeFailed && !sink(data, length))
            writeFailed = true;
        return true;
    };
    bool ok;
    // A multipart body is passed on as a stream of the contents of its parts.
    if (m_request.isMultipartFormData()) {
        qint64 raw = 0;
        MultipartParser parser(
            MultipartParser::boundaryOf(m_request.header("Content-Type")),
            [](const std::string &, const std::string &) { return true; }, receive);
        ok = m_reader.read([&](const char *data, size_t length) {
            raw += qint64(length);
            return raw <= m_serverLimit && parser.feed(data, length);
        });
        ok = ok && parser.finish();
        if (raw > m_serverLimit)
            received = raw;
    } else {
        ok = m_reader.read(receive);
    }
    if (!ok)
        closeConnection(m_response);
    if (overLimit || received > m_serverLimit)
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
    // The connection drops the body as it arrives and sends the reply after it, so a client
    // that sends a refused body slowly holds no worker meanwhile.
    m_reader.skip();
}

void BodyReader::closeConnection(HttpResponse &response)
{
    response.setHeader("Connection", "close");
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
