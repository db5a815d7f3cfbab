/*
 * Builds the application's data, temporary, audio, update and error-log paths from the data home,
 * each folder ending with a slash, and creates folders that only their owner may use.
 */
#include "common/apppaths.h"

#include <QDir>
#include <QFile>

namespace {

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    // Unset, empty and relative values of XDG_DATA_HOME all end up here.
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace

// Within one file globals are built in order of definition, so each path below must stay after the
// one it extends, or it would read that path before it is built.
const QString appDataPath = dataHome() + QStringLiteral("/Zelto/");
const QString appTmpPath = appDataPath + QStringLiteral("tmp/");
const QString appAudioPath = appTmpPath + QStringLiteral("audio/");
const QString appUpdatePath = appDataPath + QStringLiteral("update/");
const QString appErrorLogPath = appDataPath + QStringLiteral("error.log");

const QString randomAlphabet =
    QStringLiteral("qwertyuioplkjhgfdsazxcvbnmQAZXSWEDCVFRTGBNHYUJMKIOLP1234567890");

const char *const defaultMainFontColor = "#25282c";
const char *const defaultMainFontFamily = "Arial";

bool makeOwnerOnlyFolder(const QString &folder)
{
    // mkpath is also true for a folder that already exists, so the permissions are reset on every
    // call; a failure of either step gives false.
    return QDir().mkpath(folder) &&
           QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
}
