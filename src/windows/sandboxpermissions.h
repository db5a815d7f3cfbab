#pragma once

#include <QObject>
#include <QString>

// What the desktop lets Zelto do: capture the screen and grab its hotkeys. On X11 both are
// always allowed; where a desktop keeps them in its settings, the request slots open those
// settings and look again two seconds later.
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
    // The desktop's own settings program, when one is installed; empty otherwise.
    static QString desktopSettingsProgram();

public slots:
    void checkPermissions();
    void requestScreenCapturePermission();
    void requestAccessibilityPermission();
    void requestFullDiskAccess();
    void openSystemPreferences();

signals:
    void permissionsChanged();

private:
    void openSettingsAndCheckLater();

    bool m_screenCapture = false;
    bool m_accessibility = false;
    bool m_fullDiskAccess = false;
};
