/*
 * Reads file names from Content-Disposition headers, preferring the filename* form and falling
 * back to filename=. It reduces names to one cleaned path component, builds the header for serving
 * a stored file, and extracts a named parameter from a header value. fileName passes every decoded
 * name through sanitize, which calls shortened only when a name exceeds the length limit.
 */
#include "contentdisposition.h"

#include <QByteArray>
#include <QUrl>

namespace {
const int maxNameLength = 255;
const int maxExtensionLength = 16;

QString decodeExtended(const QByteArray &value)
{
    // charset'language'percent-encoded bytes; only UTF-8 is worth supporting.
    const int first = value.indexOf('\'');
    const int second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    // Without two quotes the result is empty, and fileName then falls back to the plain filename=
    // form.
    if (second < 0)
        return QString();
    // The charset is compared case-insensitively, and any charset other than UTF-8 is decoded as
    // Latin-1. In "UTF-8'ru'%D0%BE" the text after the second quote is percent-decoded.
    const QByteArray charset = value.left(first).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    // With explicit sizes: the QByteArray overloads stop at a NUL, which would cut the name.
    return charset == "utf-8" ? QString::fromUtf8(bytes.constData(), bytes.size())
                              : QString::fromLatin1(bytes.constData(), bytes.size());
}

// A name cut to maxNameLength UTF-16 units: the extension (a short one) is kept, and the cut
// falls between characters, never inside a surrogate pair.
QString shortened(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The length includes the dot. Because dot must be above 0, a leading-dot name such as
    // ".profile" keeps no extension. For example, a 300-unit name ending in ".png" keeps a
    // 251-unit stem, giving 255 units in all.
    const int extensionLength = name.size() - dot;
    const bool keepExtension = dot > 0 && extensionLength <= maxExtensionLength;
    const QString extension = keepExtension ? name.mid(dot) : QString();
    QString stem = name.left(keepExtension ? dot : name.size());
    stem.truncate(maxNameLength - extension.size());
    // A high surrogate at the end of the cut stem is half of a pair, so it is dropped.
    if (!stem.isEmpty() && stem.at(stem.size() - 1).isHighSurrogate())
        stem.chop(1);
    return stem + extension;
}

bool isBidiControl(ushort u)
{
    // Covers the Arabic letter mark, the left-to-right and right-to-left marks, the embedding and
    // override controls, and the isolate controls.
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) ||
           (u >= 0x2066 && u <= 0x2069);
}
} // namespace

QString ContentDisposition::fileName(const std::string &header)
{
    const QByteArray value = QByteArray::fromStdString(header);
    const QByteArray lower = value.toLower();

    // The search runs on the lowercased copy, whose ASCII-only lowering keeps the same offsets as
    // value. 10 is the length of "filename*=". "filename=" does not match inside "filename*=",
    // because the "*" separates them.
    const int extended = lower.indexOf("filename*=");
    if (extended >= 0) {
        QByteArray encoded = value.mid(extended + 10);
        const int end = encoded.indexOf(';');
        if (end >= 0)
            encoded.truncate(end);
        const QString name = decodeExtended(encoded.trimmed());
        if (!name.isEmpty())
            return sanitize(name);
    }

    const int plain = lower.indexOf("filename=");
    if (plain < 0)
        return QString();
    // The client sends the raw name to the end of the header, unquoted, so ";" and spaces
    // belong to it. A quoted name (other clients) ends at its closing quote.
    QByteArray raw = value.mid(plain + 9).trimmed();
    if (raw.startsWith('"')) {
        const int close = raw.indexOf('"', 1);
        // A missing closing quote takes everything after the opening quote.
        raw = raw.mid(1, close < 0 ? -1 : close - 1);
    }
    return sanitize(QString::fromUtf8(raw.constData(), raw.size()));
}

QString ContentDisposition::sanitize(const QString &name)
{
    // Only "/" separates components: "a/b/c.txt" becomes "c.txt", and "a/" becomes empty, which
    // ends as "file".
    QString result = name.section(QLatin1Char('/'), -1);
    QString clean;
    clean.reserve(result.size());
    for (const QChar c : qAsConst(result)) {
        if (c.category() != QChar::Other_Control && c != QChar(0x7f) && !isBidiControl(c.unicode()))
            clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.size() > maxNameLength)
        clean = shortened(clean);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("file");
    return clean;
}

std::string ContentDisposition::forDownload(const QString &name, bool inlineView)
{
    QByteArray fallback;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // Characters that are non-ASCII, control, quote, backslash, semicolon or percent become
        // "_". So "отчёт.png" falls back to "_____.png", and filename* still carries the exact
        // UTF-8 name.
        const bool plain = u >= 0x20 && u < 0x7f && u != '"' && u != '\\' && u != ';' && u != '%';
        fallback.append(plain ? char(u) : '_');
    }
    QByteArray header = inlineView ? "inline" : "attachment";
    header += "; filename=\"" + fallback + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    return header.toStdString();
}

std::string ContentDisposition::parameter(const std::string &header, const char *name)
{
    const std::string wanted = QByteArray(name).toLower().toStdString();
    // Parsing starts after the first ";", so the disposition type itself never matches. The first
    // matching key wins, and a segment with no "=" before the next ";" is skipped.
    size_t at = header.find(';');
    while (at != std::string::npos && at < header.size()) {
        size_t start = header.find_first_not_of(" \t", at + 1);
        if (start == std::string::npos)
            break;
        const size_t equals = header.find('=', start);
        const size_t semicolon = header.find(';', start);
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            at = semicolon;
            continue;
        }
        std::string key = header.substr(start, equals - start);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        key = QByteArray::fromStdString(key).toLower().toStdString();
        size_t position = header.find_first_not_of(" \t", equals + 1);
        std::string value;
        if (position != std::string::npos && header[position] == '"') {
            // Quoted string: up to the closing quote, with backslash escapes.
            for (++position; position < header.size() && header[position] != '"'; ++position) {
                if (header[position] == '\\' && position + 1 < header.size())
                    ++position;
                value += header[position];
            }
            // The search for the next ";" starts at the closing quote, so a ";" inside the quotes
            // stays part of the value.
            at = header.find(';', position);
        } else if (position != std::string::npos) {
            const size_t end = header.find(';', position);
            value = header.substr(position,
                                  end == std::string::npos ? std::string::npos : end - position);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            at = end;
        } else {
            // A key whose "=" is followed only by blanks gets an empty value, and the scan ends
            // after it.
            at = std::string::npos;
        }
        if (key == wanted)
            return value;
    }
    return std::string();
}
