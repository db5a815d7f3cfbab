#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class SandboxPermissions;

// The permissions page of the settings window: each permission with its state and a request
// button, a summary line, a refresh button and one that opens the desktop's settings.
class PermissionsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionsWidget(QWidget *parent = nullptr);

    SandboxPermissions *permissions() const { return m_permissions; }

public slots:
    void updateStatus();

private slots:
    void onRequestScreenCapture();
    void onRequestAccessibility();
    void onOpenSystemPreferences();

private:
    void setupUi();
    void createPermissionRow(QVBoxLayout *layout, const QString &title, const QString &description,
                             QLabel *&icon, QPushButton *&button, const char *slot);
    bool showPermissionHint(const QString &pane);
    void showRow(QLabel *icon, QPushButton *button, bool allowed);

    SandboxPermissions *m_permissions;
    QLabel *m_screenIcon = nullptr;
    QPushButton *m_screenButton = nullptr;
    QLabel *m_accessibilityIcon = nullptr;
    QPushButton *m_accessibilityButton = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_systemSettings = nullptr;
};
