#pragma once

#include <QObject>
#include <QString>

// What the desktop allows Zelto: reading the screen and grabbing hotkeys. On X11 both are
// open to every client, so every check finds them granted; the request slots open the
// desktop's own settings program where one is installed and look again two seconds later.
class SandboxPermissions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool hasScreenCapturePermission READ hasScreenCapturePermission NOTIFY permissionsChanged)
    Q_PROPERTY(
        bool hasAccessibilityPermission READ hasAccessibilityPermission NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY permissionsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY permissionsChanged)

public:
    explicit SandboxPermissions(QObject *parent = nullptr);

    bool hasScreenCapturePermission() const { return m_screenCapture; }
    bool hasAccessibilityPermission() const { return m_accessibility; }
    bool hasFullDiskAccess() const { return m_fullDiskAccess; }
    QString statusText() const;
    // The desktop's settings program, when one is installed; empty otherwise.
    static QString desktopSettingsProgram();

signals:
    void permissionsChanged();

public slots:
    void checkPermissions();
    void requestScreenCapturePermission();
    void requestAccessibilityPermission();
    void requestFullDiskAccess();
    void openSystemPreferences();

private:
    void openSettingsAndCheckLater();

    bool m_screenCapture = false;
    bool m_accessibility = false;
    bool m_fullDiskAccess = false;
};
