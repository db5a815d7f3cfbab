#include "contentdisposition.h"

#include <QByteArray>
#include <QUrl>

namespace {
const int maxNameLength = 255;

QString decodeExtended(const QByteArray &value)
{
    // charset'language'percent-encoded bytes; only UTF-8 is worth supporting.
    const int first = value.indexOf('\'');
    const int second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second < 0)
        return QString();
    const QByteArray charset = value.left(first).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    return charset == "utf-8" ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}
} // namespace

QString ContentDisposition::fileName(const std::string &header)
{
    const QByteArray value = QByteArray::fromStdString(header);
    const QByteArray lower = value.toLower();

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
        raw = raw.mid(1, close < 0 ? -1 : close - 1);
    }
    return sanitize(QString::fromUtf8(raw));
}

QString ContentDisposition::sanitize(const QString &name)
{
    QString result = name.section(QLatin1Char('/'), -1);
    QString clean;
    clean.reserve(result.size());
    for (const QChar c : qAsConst(result)) {
        if (c.category() != QChar::Other_Control && c != QChar(0x7f))
            clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.size() > maxNameLength)
        clean.truncate(maxNameLength);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("file");
    return clean;
}

std::string ContentDisposition::forDownload(const QString &name, bool inlineView)
{
    QByteArray fallback;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool plain = u >= 0x20 && u < 0x7f && u != '"' && u != '\\' && u != ';' && u != '%';
        fallback.append(plain ? char(u) : '_');
    }
    QByteArray header = inlineView ? "inline" : "attachment";
    header += "; filename=\"" + fallback + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    return header.toStdString();
}
