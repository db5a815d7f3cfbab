/*
 * Keeps one error-log writer that reopens the file for each message, prunes entries older than
 * seven days on opening, appends one time-stamped line and closes the file again. openFile reads
 * the whole log into memory, keeps or drops each entry by its stamp, and rewrites the file only
 * when something expired.
 */
#include "common/logging.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kTimeFormat = QStringLiteral("dd-MM-yyyy hh:mm:ss");
constexpr int kKeepDays = 7;
} // namespace

Logging *Logging::m_instance = nullptr;

Logging *Logging::instance()
{
    // Created on first use and never deleted.
    if (!m_instance)
        m_instance = new Logging(appErrorLogPath);
    return m_instance;
}

Logging::Logging(const QString &path) : m_file(path) {}

void Logging::openFile()
{
    // On a first run the folder may be missing, and open would fail without it.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        qCWarning(lcApp) << "Logging::openFile" << m_file.errorString();
        return;
    }

    // A line without a time stamp continues the entry above it and shares its fate. Lines
    // are kept as raw bytes, so the entries that stay keep their exact line ends.
    QByteArray kept;
    bool expired = false;
    bool keepingEntry = true;
    const QDateTime now = QDateTime::currentDateTime();
    m_file.seek(0);
    while (!m_file.atEnd()) {
        const QByteArray line = m_file.readLine();
        // The stamp is whatever precedes the first tab; a line with no tab yields the whole line,
        // which does not parse as a stamp.
        const QString stampText = QString::fromUtf8(line.left(line.indexOf('\t')));
        const QDateTime stamp = QDateTime::fromString(stampText, kTimeFormat);
        if (stamp.isValid()) {
            // An entry stamped exactly seven days ago stays; one second older goes. Unstamped
            // lines at the top are kept, since keepingEntry starts true.
            keepingEntry = stamp.addDays(kKeepDays) >= now;
            expired = expired || !keepingEntry;
        }
        if (keepingEntry)
            kept += line;
    }
    // When nothing expired, the file is left untouched and stays open for appending.
    if (!expired)
        return;

    m_file.close();
    // Removing and reopening empties the file, and the kept bytes go back in before any new
    // message.
    m_file.remove();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcApp) << "Logging::openFile" << m_file.errorString();
        return;
    }
    m_file.write(kept);
}

void Logging::writeMessage(const QString &message)
{
    if (!m_file.exists() || !m_file.isOpen())
        openFile();
    if (!m_file.isOpen())
        return;

    QString text = message;
    // Continuation lines start with tabs instead of a stamp, so pruning keeps or drops them with
    // this entry.
    text.replace(QLatin1Char('\n'), QStringLiteral("\n\t\t\t\t\t"));
    m_file.write(QDateTime::currentDateTime().toString(kTimeFormat).toUtf8() + '\t' +
                 text.toUtf8() + "\r\n");
    // Closing after every message makes the next call reopen the file and prune again.
    m_file.close();
}
