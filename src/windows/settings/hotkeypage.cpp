/*
 * Builds the hotkey page: three capture hotkeys, each with a button that opens the shared
 * key-selection sheet, an optional Wayland row that installs the captures as desktop shortcuts,
 * and reference lists of the capture window's fixed keys. Each hotkey label keeps its stored
 * combination in the storedHotkey property, while its text shows the display form; load(), the
 * sheet's keyChosen handler and store() all go through that property. Picking a key only updates
 * the label. store() then writes the three properties to Setting and, if desktop shortcuts are
 * already installed, reinstalls them with the new keys. Opening the sheet stops the keyboard hook.
 */
#include "windows/settings/hotkeypage.h"

#include "hotkeys/compositorbindings.h"
#include "hotkeys/hookkeybord.h"
#include "hotkeys/settingselectkeywidget.h"
#include "platform/platform.h"
#include "settings/setting.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The property that keeps a label's hotkey in the stored form.
const char kStored[] = "storedHotkey";

QString text(const char *source)
{
    // Looks up the string in the SettingWidget context at run time; call sites wrap their literals
    // in QT_TRANSLATE_NOOP so translation tools still pick the strings up.
    return QCoreApplication::translate("SettingWidget", source);
}

QLabel *heading(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Copies the label's current font before making it bold, so the heading keeps the inherited
    // family and size.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

HotkeyPage::HotkeyPage(HookKeybord *hotkeys, QWidget *parent)
    : QWidget(parent), m_hotkeys(hotkeys), m_sheet(new SettingSelectKeyWidget(hotkeys, this))
{
    setObjectName(QStringLiteral("page_3"));
    // The selection sheet is a child window flagged as a sheet and stays hidden until change()
    // shows it.
    m_sheet->setWindowFlags(m_sheet->windowFlags() | Qt::Sheet);
    m_sheet->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);

    m_main = heading(this);
    layout->addWidget(m_main);
    auto *hotkeyGrid = new QGridLayout;
    // Column 1, the key text, takes the spare width, so captions and Change buttons keep their
    // natural sizes.
    hotkeyGrid->setColumnStretch(1, 1);
    // addHotkeyRow fills the button and caption members through its reference parameters; the
    // connects and retranslate() below rely on them being set here.
    lbHootScreen = addHotkeyRow(hotkeyGrid, 0, "lbHootScreen", "pbHootScreenChange",
                                pbHootScreenChange, m_captionScreen);
    lbHootFull = addHotkeyRow(hotkeyGrid, 1, "lbHootFull", "pbHootFullChange", pbHootFullChange,
                              m_captionFull);
    lbHootQuick = addHotkeyRow(hotkeyGrid, 2, "lbHootQuick", "pbHootQuickChange", pbHootQuickChange,
                               m_captionQuick);
    layout->addLayout(hotkeyGrid);
    // A row is added only in some sessions; everywhere else m_desktopState stays null.
    addDesktopShortcuts(layout);

    // The capture window's keys, as this desktop writes them.
    m_additionally = heading(this);
    layout->addSpacing(8);
    layout->addWidget(m_additionally);
    auto *reference = new QGridLayout;
    reference->setColumnStretch(1, 1);
    // These key names are fixed literals, not read from settings; only their descriptions are
    // translated.
    addReference(reference, 0, QStringLiteral("Ctrl+C"), m_refCopy);
    addReference(reference, 1, QStringLiteral("Ctrl+Enter"), m_refSubmit);
    addReference(reference, 2, QStringLiteral("Ctrl+S"), m_refSave);
    addReference(reference, 3, QStringLiteral("Esc"), m_refCancel);
    layout->addLayout(reference);
    m_social = heading(this);
    layout->addWidget(m_social);
    auto *social = new QGridLayout;
    social->setColumnStretch(1, 1);
    addReference(social, 0, QStringLiteral("Ctrl+Shift+F"), m_refFacebook);
    addReference(social, 1, QStringLiteral("Ctrl+Shift+T"), m_refTwitter);
    addReference(social, 2, QStringLiteral("Ctrl+Shift+V"), m_refVk);
    addReference(social, 3, QStringLiteral("Ctrl+Shift+O"), m_refOk);
    layout->addLayout(social);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    pbDefault_2 = new QPushButton(this);
    pbDefault_2->setObjectName(QStringLiteral("pbDefault_2"));
    pbCancel_2 = new QPushButton(this);
    pbCancel_2->setObjectName(QStringLiteral("pbCancel_2"));
    pbAccept_2 = new QPushButton(this);
    pbAccept_2->setObjectName(QStringLiteral("pbAccept_2"));
    pbAccept_2->setDefault(true);
    buttons->addWidget(pbDefault_2);
    buttons->addStretch();
    buttons->addWidget(pbCancel_2);
    buttons->addWidget(pbAccept_2);
    layout->addLayout(buttons);

    connect(pbHootScreenChange, &QPushButton::clicked, this, &HotkeyPage::changeScreen);
    connect(pbHootFullChange, &QPushButton::clicked, this, &HotkeyPage::changeFull);
    connect(pbHootQuickChange, &QPushButton::clicked, this, &HotkeyPage::changeQuick);
    // The sheet reports the stored form of the chosen combination. It goes to whichever label
    // change() last handed the sheet, and nothing is saved until store() runs.
    connect(m_sheet, &SettingSelectKeyWidget::keyChosen, this, [this](const QString &stored) {
        // The null check drops a choice made while the sheet holds no label.
        if (QLabel *label = m_sheet->label())
            display(label, stored);
    });
    retranslate();
}

QLabel *HotkeyPage::addHotkeyRow(QGridLayout *grid, int row, const char *labelName,
                                 const char *buttonName, QPushButton *&button, QLabel *&caption)
{
    // Caption goes in column 0, the bold key label in column 1 and the button in column 2. The
    // caller receives the key label as the return value and the other two through its reference
    // parameters.
    caption = new QLabel(this);
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(labelName));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    button = new QPushButton(this);
    button->setObjectName(QLatin1String(buttonName));
    grid->addWidget(caption, row, 0);
    grid->addWidget(label, row, 1);
    grid->addWidget(button, row, 2);
    return label;
}

namespace {

QList<CompositorBindings::Capture> pageCaptures(const QLabel *screen, const QLabel *full,
                                                const QLabel *quick)
{
    const auto keys = [](const QLabel *label) {
        // Reads each label's stored form and converts it to display text, so the bindings use the
        // keys shown on the page, whether or not they have been saved.
        return HookKeybord::displayText(label->property(kStored).toString());
    };
    // Each capture pairs a fixed option string with its keys, in the order screen, full, quick.
    return {{QStringLiteral("-screen"), keys(screen)},
            {QStringLiteral("-full-screen"), keys(full)},
            {QStringLiteral("-quick-screen"), keys(quick)}};
}

} // namespace

void HotkeyPage::addDesktopShortcuts(QVBoxLayout *layout)
{
    // A Wayland client cannot grab keys: the desktop itself has to run the captures.
    if (sessionBackend() != SessionBackend::Wayland ||
        CompositorBindings::currentDesktop() == CompositorBindings::Unknown)
        return;
    // Execution gets here only in a Wayland session on a desktop that CompositorBindings
    // recognises. These are the only places m_desktopState and m_desktopButton are created, and
    // while they are null the rest of the desktop-shortcut code is skipped.
    auto *row = new QHBoxLayout;
    m_desktopState = new QLabel(this);
    m_desktopState->setObjectName(QStringLiteral("lbDesktopShortcuts"));
    m_desktopState->setWordWrap(true);
    m_desktopButton = new QPushButton(this);
    m_desktopButton->setObjectName(QStringLiteral("pbDesktopShortcuts"));
    row->addWidget(m_desktopState, 1);
    row->addWidget(m_desktopButton);
    layout->addLayout(row);
    connect(m_desktopButton, &QPushButton::clicked, this, &HotkeyPage::toggleDesktopShortcuts);
}

void HotkeyPage::showDesktopShortcuts()
{
    // No row was built, so there is nothing to update.
    if (!m_desktopState)
        return;
    // The bindings are rebuilt from the labels on every call, so isInstalled() is asked about the
    // page's current keys.
    const CompositorBindings bindings(CompositorBindings::currentDesktop(),
                                      CompositorBindings::launcherPath(),
                                      pageCaptures(lbHootScreen, lbHootFull, lbHootQuick));
    const bool installed = bindings.isInstalled();
    m_desktopState->setText(
        installed ? text(QT_TRANSLATE_NOOP("SettingWidget",
                                           "These keys are installed as desktop shortcuts."))
                  : text(QT_TRANSLATE_NOOP("SettingWidget",
                                           "In a Wayland session the desktop runs the hotkeys: "
                                           "install them as desktop shortcuts.")));
    // The button names the action a click would take, the opposite of the current state.
    m_desktopButton->setText(installed ? text(QT_TRANSLATE_NOOP("SettingWidget", "Remove"))
                                       : text(QT_TRANSLATE_NOOP("SettingWidget", "Install")));
}

void HotkeyPage::toggleDesktopShortcuts()
{
    // This is reachable only through m_desktopButton, so the row exists. After the toggle, the
    // state text is refreshed from a fresh check.
    const CompositorBindings bindings(CompositorBindings::currentDesktop(),
                                      CompositorBindings::launcherPath(),
                                      pageCaptures(lbHootScreen, lbHootFull, lbHootQuick));
    if (bindings.isInstalled())
        bindings.remove();
    else
        bindings.install();
    showDesktopShortcuts();
}

void HotkeyPage::addReference(QGridLayout *grid, int row, const QString &keys, QLabel *&description)
{
    auto *key = new QLabel(keys, this);
    // The 140-pixel minimum gives the key column of both reference grids the same starting width
    // for the descriptions.
    key->setMinimumWidth(140);
    QFont bold = key->font();
    bold.setBold(true);
    key->setFont(bold);
    description = new QLabel(this);
    grid->addWidget(key, row, 0);
    grid->addWidget(description, row, 1);
}

void HotkeyPage::retranslate()
{
    // Sets every heading, caption, description and button text; the hotkey labels themselves are
    // filled by display().
    m_main->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Main")));
    m_captionScreen->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Fragment screen")));
    m_captionFull->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Full screen")));
    m_captionQuick->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Quick full screen")));
    // All three row buttons share the same text.
    for (QPushButton *button : {pbHootScreenChange, pbHootFullChange, pbHootQuickChange})
        button->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Change")));
    m_additionally->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Additionally")));
    m_refCopy->setText(
        text(QT_TRANSLATE_NOOP("SettingWidget", "Copy screenshot to the clipboard")));
    m_refSubmit->setText(
        text(QT_TRANSLATE_NOOP("SettingWidget", "Submit a screenshot to the server")));
    m_refSave->setText(
        text(QT_TRANSLATE_NOOP("SettingWidget", "Save the screenshot on your computer")));
    m_refCancel->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Cancel screenshot")));
    m_social->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Social")));
    m_refFacebook->setText(
        text(QT_TRANSLATE_NOOP("SettingWidget", "Submit a screenshot to Facebook.com")));
    m_refTwitter->setText(
        text(QT_TRANSLATE_NOOP("SettingWidget", "Submit a screenshot to Twitter.com")));
    m_refVk->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Submit a screenshot to VK.com")));
    m_refOk->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Submit a screenshot to Ok.com")));
    pbDefault_2->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Default")));
    pbAccept_2->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Apply")));
    pbCancel_2->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Cancel")));
    // The sheet keeps its own texts and is told to refresh them here.
    m_sheet->changeLanguage();
}

void HotkeyPage::display(QLabel *label, const QString &stored)
{
    // The property is the value that store() writes and that change() collects as taken; the label
    // text is only for display.
    label->setProperty(kStored, stored);
    const QString shown = HookKeybord::displayText(stored);
    // When the display form is empty, the label reads "not set" instead, while the property still
    // holds the stored value.
    label->setText(shown.isEmpty() ? text(QT_TRANSLATE_NOOP("SettingWidget", "not set")) : shown);
}

void HotkeyPage::load()
{
    Setting *settings = Setting::instance();
    // Setting keys map as follows: keyFragmentScreen to the screen label, keyQuickFragmentScreen
    // to the quick label and keySnapshotScreen to the full label. store() uses the same pairs.
    display(lbHootScreen, settings->getValue(QStringLiteral("keyFragmentScreen")).toString());
    display(lbHootQuick, settings->getValue(QStringLiteral("keyQuickFragmentScreen")).toString());
    display(lbHootFull, settings->getValue(QStringLiteral("keySnapshotScreen")).toString());
    // This runs after the labels are filled, so the installed check uses the keys just loaded.
    showDesktopShortcuts();
}

void HotkeyPage::store()
{
    Setting *settings = Setting::instance();
    // The QVariant properties are written as they stand: the values load() put there or the sheet
    // replaced.
    settings->setValue(QStringLiteral("keyFragmentScreen"), lbHootScreen->property(kStored));
    settings->setValue(QStringLiteral("keySnapshotScreen"), lbHootFull->property(kStored));
    settings->setValue(QStringLiteral("keyQuickFragmentScreen"), lbHootQuick->property(kStored));
    // Installed desktop shortcuts follow the keys.
    if (m_desktopState) {
        const CompositorBindings bindings(CompositorBindings::currentDesktop(),
                                          CompositorBindings::launcherPath(),
                                          pageCaptures(lbHootScreen, lbHootFull, lbHootQuick));
        // Only an existing installation is refreshed with the new keys; store() never installs
        // shortcuts that are not already installed.
        if (bindings.isInstalled())
            bindings.install();
    }
}

void HotkeyPage::change(QLabel *label)
{
    // All three stored keys are collected, including the one being edited, so the sheet receives
    // every combination currently on the page.
    QStringList taken;
    for (const QLabel *hotkey : {lbHootScreen, lbHootFull, lbHootQuick})
        taken << hotkey->property(kStored).toString();
    m_sheet->setTakenKeys(taken);
    // The label tells the keyChosen handler in the constructor where the result should go.
    m_sheet->setLabel(label);
    m_sheet->show();
    // No capture starts while the new combination is being pressed.
    m_hotkeys->stopHook();
}

void HotkeyPage::changeScreen()
{
    // Each of the three slots only chooses which label change() will edit.
    change(lbHootScreen);
}

void HotkeyPage::changeFull()
{
    change(lbHootFull);
}

void HotkeyPage::changeQuick()
{
    change(lbHootQuick);
}
