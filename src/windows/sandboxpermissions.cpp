/*
 * Tracks whether the desktop allows screen capture and hotkey grabbing, and opens the desktop's
 * own settings program on request. The constructor checks once. Each request slot opens the
 * settings program and schedules checkPermissions after kRecheckMs, which re-reads the flags and
 * emits permissionsChanged so every bound property refreshes. Only the screen-capture flag comes
 * from a platform query; accessibility and full disk access are set true on every check.
 */
#include "windows/sandboxpermissions.h"

#include "common/tracecategories.h"
#include "platform/platform.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Delay in milliseconds between opening the settings program and looking at the permissions again.
constexpr int kRecheckMs = 2000;

} // namespace

SandboxPermissions::SandboxPermissions(QObject *parent) : QObject(parent)
{
    // Fills the flags before any request. The signal emitted here has no receivers yet, since
    // nothing can connect before the constructor returns.
    checkPermissions();
}

QString SandboxPermissions::statusText() const
{
    // Only two permissions count; full disk access is left out. Example: screen capture false and
    // accessibility true give allowed 1, so the first argument is 2 - 1 = 1 and the second is 2.
    const int allowed = int(m_screenCapture) + int(m_accessibility);
    if (allowed == 2)
        return tr("Все необходимые разрешения предоставлены ✓");
    return tr("Требуется %1 из %2 разрешений").arg(2 - allowed).arg(2);
}

QString SandboxPermissions::desktopSettingsProgram()
{
    // Tried in this order, and the first one found on PATH wins, so a system with several
    // desktops' tools opens the earliest in this list.
    for (const char *program :
         {"gnome-control-center", "systemsettings", "systemsettings5", "xfce4-settings-manager",
          "mate-control-center", "cinnamon-settings", "lxqt-config"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty())
            return path;
    }
    // Empty when none of the listed programs is installed; openSystemPreferences then starts
    // nothing.
    return QString();
}

void SandboxPermissions::checkPermissions()
{
    qCDebug(lcApp) << "SandboxPermissions::checkPermissions()";
    m_screenCapture = hasScreenCaptureAccess();
    // X11 lets any client grab keys on the root window.
    m_accessibility = true;
    m_fullDiskAccess = true;
    qCDebug(lcApp) << "  Screen Capture:" << m_screenCapture;
    qCDebug(lcApp) << "  Accessibility:" << m_accessibility;
    qCDebug(lcApp) << "  Full Disk Access:" << m_fullDiskAccess;
    emit permissionsChanged();
}

void SandboxPermissions::openSettingsAndCheckLater()
{
    openSystemPreferences();
    // With this as context, the pending check is dropped if the object is destroyed first. Each
    // request queues its own check.
    QTimer::singleShot(kRecheckMs, this, &SandboxPermissions::checkPermissions);
}

void SandboxPermissions::requestScreenCapturePermission()
{
    qCDebug(lcApp) << "SandboxPermissions::requestScreenCapturePermission()";
    openSettingsAndCheckLater();
}

void SandboxPermissions::requestAccessibilityPermission()
{
    qCDebug(lcApp) << "SandboxPermissions::requestAccessibilityPermission()";
    openSettingsAndCheckLater();
}

void SandboxPermissions::requestFullDiskAccess()
{
    qCDebug(lcApp) << "SandboxPermissions::requestFullDiskAccess()";
    openSettingsAndCheckLater();
}

void SandboxPermissions::openSystemPreferences()
{
    qCDebug(lcApp) << "SandboxPermissions::openSystemPreferences()";
    // Started on its own, with no arguments: nothing of ours reaches its command line.
    const QString program = desktopSettingsProgram();
    if (!program.isEmpty())
        QProcess::startDetached(program, {});
}
