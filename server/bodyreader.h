#pragma once

#include "contentreader.h"
#include "httprequest.h"
#include "httpresponse.h"

#include <QByteArray>

class QIODevice;

// Reads a request body within a limit. A body over the limit is still read to its end (and
// dropped) up to the server-wide limit, so the client gets its 413 on an intact connection
// instead of a reset in the middle of its upload.
class BodyReader
{
public:
    enum class Result { Complete, TooLarge, Malformed, WriteFailed };

    BodyReader(const HttpRequest &request, HttpResponse &response, const ContentReader &reader,
               qint64 serverLimit);

    Result readAll(qint64 limit, QByteArray *body);
    Result readInto(QIODevice *device, qint64 limit, qint64 *size);
    // Drops the body of a request that is refused before its body matters.
    void discard();

    // The declared Content-Length, or -1 when the body is chunked.
    qint64 declaredLength() const;

    static int statusFor(Result result);
    // A body not read to its end (a broken multipart body, one past the server's limit)
    // leaves bytes on the connection that would be taken for the next request; the reply
    // then ends the connection.
    static void closeConnection(HttpResponse &response);

private:
    using Sink = std::function<bool(const char *data, size_t length)>;
    Result run(qint64 limit, const Sink &sink);

    const HttpRequest &m_request;
    HttpResponse &m_response;
    const ContentReader &m_reader;
    qint64 m_serverLimit;
};
