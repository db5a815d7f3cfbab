/*
 * Creates or removes the per-user XDG autostart desktop entry that starts the running executable.
 * When enabling, macAutorun builds the entry text and leaves the file alone if it already holds
 * exactly those bytes. Otherwise it creates the autostart folder and writes through QSaveFile, so
 * a failed write keeps any old entry. Disabling deletes the file and logs only a failed removal.
 */
#include "platform/platform.h"

#include "common/tracecategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/zelto.desktop");
}

// Quotes an argument of a desktop entry's Exec key.
QString quotedExecArgument(QString argument)
{
    // The backslash is escaped first so that the backslashes added for the other characters are
    // not doubled again. For example, a"b becomes "a\"b".
    for (const char *special : {"\\", "\"", "`", "$"})
        argument.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    return QLatin1Char('"') + argument + QLatin1Char('"');
}

QByteArray autostartEntry()
{
    const QString exec = quotedExecArgument(QCoreApplication::applicationFilePath());
    // In a desktop entry a backslash inside a quoted argument is itself escaped once more.
    QString execValue = exec;
    // Every backslash doubles once more. For example, /opt/a$b becomes "/opt/a\$b" after quoting
    // and "/opt/a\\$b" in the file.
    execValue.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Zelto\n"
                             "Comment=Screenshots with annotations and links\n"
                             "Exec=") +
           execValue.toUtf8() +
           QByteArrayLiteral("\n"
                             "Icon=zelto\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n");
}

} // namespace

void macAutorun(bool enable)
{
    qCDebug(lcPlatform) << "void macAutorun(bool)" << enable;
    const QString path = autostartEntryPath();
    if (!enable) {
        if (QFile::exists(path) && !QFile::remove(path))
            qCWarning(lcPlatform) << "cannot remove" << path;
        return;
    }

    const QByteArray entry = autostartEntry();
    QFile current(path);
    // A missing or unreadable file simply fails the open and falls through to the write.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == entry)
        return;

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a short or failed write leaves the previous
    // entry in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
        qCWarning(lcPlatform) << "cannot write" << path << file.errorString();
}
