#pragma once

#include "httpresponse.h"

#include <QString>

// Streams a stored file to the client in blocks (uploads may be large), with its name in
// Content-Disposition and a sandboxing policy, so even a file shown inline cannot act as a
// page of this server.
class FileResponder
{
public:
    // False (and nothing set) when the file cannot be opened.
    static bool serve(HttpResponse &response, const QString &path, const QString &name);
};
