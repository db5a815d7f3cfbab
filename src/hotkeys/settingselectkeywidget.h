#pragma once

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class HookKeybord;

namespace Ui {
class SelectSettingsKeyWidget;
}

// The sheet that captures a new hotkey: the next usable combination pressed becomes the text
// of the target label and the sheet closes; Esc closes it and leaves the label as it was.
// Either way the stored hotkeys are registered again: the new text takes effect only once the
// settings are applied.
class SettingSelectKeyWidget : public QWidget
{
    Q_OBJECT

public:
    // The sheet releases and re-registers the hotkeys of `hotkeys` around its question.
    explicit SettingSelectKeyWidget(HookKeybord *hotkeys, QWidget *parent = nullptr);
    ~SettingSelectKeyWidget() override;

    void setLabel(QLabel *label);
    QLabel *label() const { return m_label; }
    // Combinations already in use, refused without a word (the one being changed included).
    void setTakenKeys(const QStringList &keys) { m_takenKeys = keys; }
    QStringList takenKeys() const { return m_takenKeys; }

public slots:
    void show();
    void changeLanguage();

signals:
    // A combination was taken, in the stored form ("⇧ + ⌘ + K"), after the label got it.
    void keyChosen(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::SelectSettingsKeyWidget *ui;
    HookKeybord *m_hotkeys;
    QPointer<QLabel> m_label;
    QStringList m_takenKeys;
};
