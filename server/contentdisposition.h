#pragma once

#include <QString>

#include <string>

// File names in Content-Disposition headers. The client sends two forms:
//   attachment; filename*=UTF-8'ru'%D0%BE%D1%82%D1%87%D1%91%D1%82.png   (single upload)
//   attachment; filename=<the name's UTF-8 bytes as they are>           (files of a folder)
class ContentDisposition
{
public:
    // The name the header carries, decoded and cleaned; empty when it names none.
    static QString fileName(const std::string &header);
    // A name safe to store and show: the last path component, without control characters
    // (NUL included) or bidirectional controls (which make "gpj.exe" read as "exe.jpg"), at
    // most 255 characters, never empty, "." or "..".
    static QString sanitize(const QString &name);
    // The value of parameter `name` (matched exactly, case aside) in a header value such as
    // `form-data; name="x"; filename="y"`, unquoted; "" when absent.
    static std::string parameter(const std::string &header, const char *name);
    // The header for serving a stored file, with an ASCII fallback name and the exact name.
    static std::string forDownload(const QString &name, bool inlineView);
};
