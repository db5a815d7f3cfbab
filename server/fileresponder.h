#pragma once

#include "httpresponse.h"

#include <QString>

#include <memory>

class QIODevice;

// Streams a stored file to the client in blocks (uploads may be large), with its name in
// Content-Disposition and a sandboxing policy, so even a file shown inline cannot act as a
// page of this server.
class FileResponder
{
public:
    // False (and nothing set) when the file cannot be opened.
    static bool serve(HttpResponse &response, const QString &path, const QString &name);
    // False (and nothing set) when there is no content (`content` is null).
    static bool serve(HttpResponse &response, std::unique_ptr<QIODevice> content,
                      const QString &name);
};
