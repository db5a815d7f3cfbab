#include "hotkeys/settingselectkeywidget.h"

#include "common/tracecategories.h"
#include "hotkeys/hookkeybord.h"
#include "settings/setting.h"
#include "ui_selectsettingskeywidget.h"

#include <QKeyEvent>
#include <QLabel>

SettingSelectKeyWidget::SettingSelectKeyWidget(HookKeybord *hotkeys, QWidget *parent)
    : QWidget(parent), ui(new Ui::SelectSettingsKeyWidget), m_hotkeys(hotkeys)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Sheet);
    // A sheet belongs to its parent window and blocks it until answered.
    setWindowModality(Qt::WindowModal);
    ui->lbMsg->installEventFilter(this);
    connect(Setting::instance(), &Setting::languageChanged, this,
            &SettingSelectKeyWidget::changeLanguage);
}

SettingSelectKeyWidget::~SettingSelectKeyWidget()
{
    delete ui;
}

void SettingSelectKeyWidget::setLabel(QLabel *label)
{
    m_label = label;
}

void SettingSelectKeyWidget::show()
{
    changeLanguage();
    // A grabbed combination would start a capture instead of reaching the sheet.
    m_hotkeys->stopHook();
    QWidget::show();
    raise();
    activateWindow();
    ui->lbMsg->setFocus();
}

void SettingSelectKeyWidget::changeLanguage()
{
    ui->retranslateUi(this);
}

bool SettingSelectKeyWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->lbMsg || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    auto *press = static_cast<QKeyEvent *>(event);
    qCDebug(lcHotkeys) << "hotkey sheet: key" << press->key();
    if (press->key() == Qt::Key_Escape) {
        close();
        m_hotkeys->updateHootKey();
        return true;
    }

    const QString text = HookKeybord::getHootKey(press);
    if (text.isEmpty() || m_takenKeys.contains(text))
        return false;

    if (m_label)
        m_label->setText(text);
    close();
    // The store still holds the previous texts: this brings the previous hotkeys back.
    m_hotkeys->updateHootKey();
    emit keyChosen(text);
    return true;
}
