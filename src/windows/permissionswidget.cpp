/*
 * Builds a permissions page around a SandboxPermissions object owned as a child. The page holds a
 * title, an intro, a summary label, one row for screen capture and one for accessibility, refresh
 * and system-settings buttons, and a hint. updateStatus() reads both permission states and
 * restyles the summary and each row. It runs once in the constructor and again on every
 * permissionsChanged() signal. The request buttons first show a modal instruction box and ask the
 * permissions object only when the user picks its open button.
 */
#include "windows/permissionswidget.h"

#include "platform/sandboxpermissions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// The page's texts are fixed Russian texts in every interface language.
PermissionsWidget::PermissionsWidget(QWidget *parent)
    : QWidget(parent), m_permissions(new SandboxPermissions(this))
{
    setObjectName(QStringLiteral("PermissionsWidget"));
    // The widgets must exist before the connect and updateStatus() below, because updateStatus()
    // writes to the summary label and the row icons and buttons.
    setupUi();
    connect(m_permissions, &SandboxPermissions::permissionsChanged, this,
            &PermissionsWidget::updateStatus);
    // The first update fills the page at once instead of waiting for a change signal.
    updateStatus();
}

void PermissionsWidget::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    auto *title = new QLabel(QStringLiteral("Разрешения приложения"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *intro = new QLabel(
        QStringLiteral("Для полноценной работы Zelto необходимы следующие разрешения:"), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #666666;"));
    layout->addWidget(intro);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lbSummary"));
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setMinimumHeight(40);
    // This is a neutral first style; updateStatus() replaces it with the green or orange version.
    m_summary->setStyleSheet(
        QStringLiteral("QLabel {   padding: 10px;   border-radius: 6px;   font-weight: bold; }"));
    layout->addWidget(m_summary);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    // The icon and button are created inside the call and written back through reference
    // parameters, so the member pointers are set only after it returns.
    createPermissionRow(rows, QStringLiteral("Запись экрана"),
                        QStringLiteral("Необходимо для создания скриншотов"), m_screenIcon,
                        m_screenButton, SLOT(onRequestScreenCapture()));
    createPermissionRow(rows, QStringLiteral("Универсальный доступ"),
                        QStringLiteral("Необходимо для горячих клавиш"), m_accessibilityIcon,
                        m_accessibilityButton, SLOT(onRequestAccessibility()));
    // Object names are set here because the buttons exist only once createPermissionRow() has
    // returned.
    m_screenButton->setObjectName(QStringLiteral("pbScreenCapture"));
    m_accessibilityButton->setObjectName(QStringLiteral("pbAccessibility"));
    layout->addLayout(rows);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_refresh = new QPushButton(QStringLiteral("Обновить"), this);
    m_refresh->setObjectName(QStringLiteral("pbRefresh"));
    m_refresh->setMinimumWidth(140);
    // Refresh calls checkPermissions() directly; the page itself changes only through
    // permissionsChanged().
    connect(m_refresh, &QPushButton::clicked, m_permissions, &SandboxPermissions::checkPermissions);
    m_systemSettings = new QPushButton(QStringLiteral("Системные настройки"), this);
    m_systemSettings->setObjectName(QStringLiteral("pbSystemSettings"));
    m_systemSettings->setMinimumWidth(140);
    // Only where the desktop has a settings program to open.
    m_systemSettings->setEnabled(!SandboxPermissions::desktopSettingsProgram().isEmpty());
    connect(m_systemSettings, &QPushButton::clicked, this,
            &PermissionsWidget::onOpenSystemPreferences);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_systemSettings);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *hint = new QLabel(
        QStringLiteral("Подсказка: после выдачи разрешений может потребоваться перезапуск Zelto."),
        this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("QLabel {   background-color: #F5F5F5;   border-radius: "
                                       "4px;   padding: 8px;   color: #757575; }"));
    layout->addWidget(hint);
    // The trailing stretch keeps the content at the top when the page is taller than it needs.
    layout->addStretch();
}

void PermissionsWidget::createPermissionRow(QVBoxLayout *layout, const QString &title,
                                            const QString &description, QLabel *&icon,
                                            QPushButton *&button, const char *slot)
{
    auto *row = new QFrame(this);
    row->setFrameShape(QFrame::NoFrame);
    // Keeps the row's background clear so the page background shows through.
    row->setStyleSheet(QStringLiteral("QFrame {   background-color: transparent; }"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(15, 12, 15, 12);
    line->setSpacing(15);

    // Assigning through the reference stores the new label in the caller's member, for example
    // m_screenIcon.
    icon = new QLabel(row);
    // The 40 x 40 size matches the 20 px border radius in showRow(), which makes the status mark a
    // circle.
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    QFont iconFont = icon->font();
    iconFont.setPointSize(20);
    iconFont.setBold(true);
    icon->setFont(iconFont);
    line->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLabel = new QLabel(title, row);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto *descriptionLabel = new QLabel(description, row);
    descriptionLabel->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    line->addLayout(texts);
    line->addStretch();

    button = new QPushButton(row);
    button->setMinimumWidth(120);
    button->setMinimumHeight(32);
    // The string-based connect takes the slot as a SLOT() string, and such a name is only checked
    // when the connection is made at run time.
    connect(button, SIGNAL(clicked()), this, slot);
    line->addWidget(button);
    layout->addWidget(row);
}

void PermissionsWidget::updateStatus()
{
    // Both states are read once for this refresh. The summary turns green only when both are
    // granted; one missing permission makes it orange.
    const bool screen = m_permissions->hasScreenCapturePermission();
    const bool accessibility = m_permissions->hasAccessibilityPermission();
    // The summary wording comes from the permissions object, not from this page.
    m_summary->setText(m_permissions->statusText());
    m_summary->setStyleSheet(
        screen && accessibility
            ? QStringLiteral("QLabel {   background-color: #E8F5E9;   border: 2px solid #4CAF50; "
                             "  border-radius: 6px;   padding: 10px;   color: #2E7D32;   "
                             "font-weight: bold; }")
            : QStringLiteral("QLabel {   background-color: #FFF3E0;   border: 2px solid #FF9800; "
                             "  border-radius: 6px;   padding: 10px;   color: #E65100;   "
                             "font-weight: bold; }"));
    showRow(m_screenIcon, m_screenButton, screen);
    showRow(m_accessibilityIcon, m_accessibilityButton, accessibility);
}

void PermissionsWidget::showRow(QLabel *icon, QPushButton *button, bool allowed)
{
    // A granted permission gets a check mark on green, a missing one a cross on red.
    icon->setText(allowed ? QStringLiteral("✓") : QStringLiteral("✗"));
    icon->setStyleSheet(allowed ? QStringLiteral("QLabel {   background-color: #4CAF50;   "
                                                 "border-radius: 20px;   color: white; }")
                                : QStringLiteral("QLabel {   background-color: #F44336;   "
                                                 "border-radius: 20px;   color: white; }"));
    button->setText(allowed ? QStringLiteral("Разрешено") : QStringLiteral("Запросить"));
    // A granted permission's button is disabled and shows the granted label; a missing one stays
    // enabled for a request.
    button->setEnabled(!allowed);
    button->setStyleSheet(
        allowed ? QStringLiteral("QPushButton {   background-color: #E0E0E0;   color: #757575;   "
                                 "border: none;   border-radius: 4px; }")
                : QStringLiteral("QPushButton {   background-color: #2196F3;   color: white;   "
                                 "border: none;   border-radius: 4px;   font-weight: bold; "
                                 "}QPushButton:hover {   background-color: #1976D2; }"));
}

void PermissionsWidget::onRequestScreenCapture()
{
    // The request is made only when the user confirms the instruction box; Cancel changes nothing.
    if (showPermissionHint(QStringLiteral("Запись экрана")))
        m_permissions->requestScreenCapturePermission();
}

void PermissionsWidget::onRequestAccessibility()
{
    if (showPermissionHint(QStringLiteral("Универсальный доступ")))
        m_permissions->requestAccessibilityPermission();
}

void PermissionsWidget::onOpenSystemPreferences()
{
    m_permissions->openSystemPreferences();
}

bool PermissionsWidget::showPermissionHint(const QString &pane)
{
    // The lines are joined with newlines, and the empty strings become blank lines between steps.
    // The pane name replaces %1 in the first line.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Выдача разрешения"),
                    QStringList{QStringLiteral("Откроются Системные настройки → %1").arg(pane),
                                QString(), QStringLiteral("Если Zelto уже есть в списке:"),
                                QStringLiteral("  1. Выберите Zelto"),
                                QStringLiteral("  2. Удалите кнопкой ➖"),
                                QStringLiteral("  3. Добавьте заново кнопкой ➕"), QString(),
                                QStringLiteral("Если Zelto нет — добавьте через ➕"), QString(),
                                QStringLiteral("После этого перезапустите Zelto.")}
                        .join(QLatin1Char('\n')),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    // Only the captions change; exec() still returns the standard button codes, so the comparison
    // with Ok below holds.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Открыть"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    // exec() blocks until the box is answered; anything other than Ok, including Cancel, counts as
    // a refusal.
    return box.exec() == QMessageBox::Ok;
}
