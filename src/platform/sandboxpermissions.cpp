/*
 * Tracks whether the desktop lets the program read the screen, grab hotkeys and reach the disk,
 * and exposes each answer as a property that notifies through permissionsChanged. Only screen
 * capture is actually probed; the other two are set to true on every check. Each request slot
 * opens the first desktop settings program found on the PATH and schedules another check
 * kRecheckMs later.
 */
#include "platform/sandboxpermissions.h"

#include "common/tracecategories.h"
#include "platform/platform.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {
// Delay between opening the settings program and checking again: 2000 ms.
constexpr int kRecheckMs = 2000;
}

SandboxPermissions::SandboxPermissions(QObject *parent) : QObject(parent)
{
    // Checked at once so the properties hold real values before the first read; the signal emitted
    // here reaches no one yet.
    checkPermissions();
}

QString SandboxPermissions::statusText() const
{
    // Full disk access is not counted. Example: no screen capture but accessibility granted gives
    // 1, so the second text reads with 1 and 2.
    const int granted = int(m_screenCapture) + int(m_accessibility);
    if (granted == 2)
        return tr("Все необходимые разрешения предоставлены ✓");
    return tr("Требуется %1 из %2 разрешений").arg(2 - granted).arg(2);
}

QString SandboxPermissions::desktopSettingsProgram()
{
    // Tried in this order, each through the PATH; the first one found wins.
    for (const char *program :
         {"gnome-control-center", "systemsettings", "systemsettings5", "xfce4-settings-manager",
          "mate-control-center", "cinnamon-settings", "lxqt-config"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

void SandboxPermissions::checkPermissions()
{
    qCDebug(lcPlatform) << "SandboxPermissions::checkPermissions()";
    m_screenCapture = hasScreenCaptureAccess();
    // X11 delivers grabbed keys to any client: nothing to grant.
    m_accessibility = true;
    m_fullDiskAccess = true;
    qCDebug(lcPlatform) << "  Screen Capture:" << m_screenCapture;
    qCDebug(lcPlatform) << "  Accessibility:" << m_accessibility;
    qCDebug(lcPlatform) << "  Full Disk Access:" << m_fullDiskAccess;
    // Emitted on every check, even when nothing changed.
    emit permissionsChanged();
}

void SandboxPermissions::openSettingsAndCheckLater()
{
    openSystemPreferences();
    // The timer's context is this object, so the recheck is dropped if the object is destroyed
    // first.
    QTimer::singleShot(kRecheckMs, this, &SandboxPermissions::checkPermissions);
}

void SandboxPermissions::requestScreenCapturePermission()
{
    qCDebug(lcPlatform) << "SandboxPermissions::requestScreenCapturePermission()";
    // Asked before the settings program opens, so any prompt comes first.
    requestScreenCaptureAccess();
    openSettingsAndCheckLater();
}

void SandboxPermissions::requestAccessibilityPermission()
{
    qCDebug(lcPlatform) << "SandboxPermissions::requestAccessibilityPermission()";
    openSettingsAndCheckLater();
}

void SandboxPermissions::requestFullDiskAccess()
{
    qCDebug(lcPlatform) << "SandboxPermissions::requestFullDiskAccess()";
    openSettingsAndCheckLater();
}

void SandboxPermissions::openSystemPreferences()
{
    qCDebug(lcPlatform) << "SandboxPermissions::openSystemPreferences()";
    // Started on its own, with no arguments: nothing of ours reaches its command line.
    const QString program = desktopSettingsProgram();
    // With no settings program installed nothing opens, but the delayed recheck still runs.
    if (!program.isEmpty())
        QProcess::startDetached(program, {});
}
