#pragma once

#include <QWidget>

class HookKeybord;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingSelectKeyWidget;

// The settings window's hotkey page: the three capture hotkeys, each with a button that asks
// for a new combination, and the capture window's own keys for reference. Keys are shown the
// way Linux desktops write them; the stored form is kept beside each label.
class HotkeyPage : public QWidget
{
    Q_OBJECT

public:
    HotkeyPage(HookKeybord *hotkeys, QWidget *parent = nullptr);

    void load();
    void store();
    void retranslate();
    SettingSelectKeyWidget *sheet() const { return m_sheet; }

    QPushButton *pbDefault_2, *pbAccept_2, *pbCancel_2;

public slots:
    void changeScreen();
    void changeFull();
    void changeQuick();

private:
    void change(QLabel *label);
    // Wayland sessions: the captures as the desktop's own shortcuts, installed or removed.
    void addDesktopShortcuts(QVBoxLayout *layout);
    void showDesktopShortcuts();
    void toggleDesktopShortcuts();
    void display(QLabel *label, const QString &stored);
    QLabel *addHotkeyRow(QGridLayout *grid, int row, const char *labelName, const char *buttonName,
                         QPushButton *&button, QLabel *&caption);
    void addReference(QGridLayout *grid, int row, const QString &keys, QLabel *&description);

    HookKeybord *m_hotkeys;
    SettingSelectKeyWidget *m_sheet;
    QLabel *m_main, *m_additionally, *m_social;
    QLabel *m_captionScreen, *m_captionFull, *m_captionQuick;
    QLabel *lbHootScreen, *lbHootFull, *lbHootQuick;
    QPushButton *pbHootScreenChange, *pbHootFullChange, *pbHootQuickChange;
    QLabel *m_refCopy, *m_refSubmit, *m_refSave, *m_refCancel;
    QLabel *m_refFacebook, *m_refTwitter, *m_refVk, *m_refOk;
    QLabel *m_desktopState = nullptr;
    QPushButton *m_desktopButton = nullptr;
};
