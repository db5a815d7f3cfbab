#include "platform/sandboxpermissions.h"

#include "common/tracecategories.h"
#include "platform/platform.h"

#include <QTimer>

namespace {
constexpr int kRecheckMs = 2000;
}

SandboxPermissions::SandboxPermissions(QObject *parent) : QObject(parent)
{
    checkPermissions();
}

QString SandboxPermissions::statusText() const
{
    const int granted = int(m_screenCapture) + int(m_accessibility);
    if (granted == 2)
        return tr("Все необходимые разрешения предоставлены ✓");
    return tr("Требуется %1 из %2 разрешений").arg(2 - granted).arg(2);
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
    emit permissionsChanged();
}

void SandboxPermissions::requestScreenCapturePermission()
{
    qCDebug(lcPlatform) << "SandboxPermissions::requestScreenCapturePermission()";
    requestScreenCaptureAccess();
    QTimer::singleShot(kRecheckMs, this, &SandboxPermissions::checkPermissions);
}

void SandboxPermissions::requestAccessibilityPermission()
{
    qCDebug(lcPlatform) << "SandboxPermissions::requestAccessibilityPermission()";
    QTimer::singleShot(kRecheckMs, this, &SandboxPermissions::checkPermissions);
}

void SandboxPermissions::requestFullDiskAccess()
{
    qCDebug(lcPlatform) << "SandboxPermissions::requestFullDiskAccess()";
    QTimer::singleShot(kRecheckMs, this, &SandboxPermissions::checkPermissions);
}

void SandboxPermissions::openSystemPreferences()
{
    // X11 desktops have no permission panes.
    qCDebug(lcPlatform) << "SandboxPermissions::openSystemPreferences()";
}
