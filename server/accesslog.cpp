#include "accesslog.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace {
std::mutex logMutex;
}

QString AccessLog::loggablePath(const std::string &path)
{
    QString text = QString::fromUtf8(path.data(), int(path.size()));
    if (text.startsWith(QLatin1String("/login/")))
        return QStringLiteral("/login/***");
    QString safe;
    for (const QChar c : qAsConst(text)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            safe += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    return safe;
}

void AccessLog::write(const QString &line)
{
    const QByteArray text =
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + line).toUtf8();
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

void AccessLog::request(const HttpRequest &request, const HttpResponse &response)
{
    write(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(QString::fromStdString(request.remoteAddress),
                   QString::fromStdString(request.method), loggablePath(request.path),
                   QString::number(response.status),
                   QString::number(response.hasContent() && response.body.empty()
                                       ? response.providerLength()
                                       : qint64(response.body.size()))));
}

void AccessLog::event(const QString &text)
{
    write(text);
}
