#pragma once

#include <QString>

#include <string>

// The Content-Type a stored file is served with, chosen from a short list by its name.
// Anything not on the list (HTML, SVG, scripts) goes out as an opaque download, so an upload
// can never run as a page of this server.
class ContentTypes
{
public:
    struct Type
    {
        std::string mime;
        // Safe to show in the browser rather than offered as a download.
        bool inlineView = false;
    };

    static Type forName(const QString &name);
    static bool isImage(const Type &type);
};
