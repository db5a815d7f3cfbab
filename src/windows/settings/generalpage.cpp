/*
 * Builds the settings page for image quality, the behaviour check boxes, the folder for copies of
 * captures and the interface language, and moves those values between its controls and the Setting
 * singleton. load() fills every control from stored values and store() writes them back, so edits
 * stay in the widgets until the owning window calls store(). The copies check box and the folder
 * row are tied together: useSaveScreenClicked() asks for a folder through the FileChooser given to
 * setFileChooser(), unchecks the box when no folder results, shows or hides the row and emits
 * sizeChanged(). The constructor leaves every text except the language names empty, so
 * retranslate() must run after construction and again on each language change.
 */
#include "windows/settings/generalpage.h"

#include "common/filechooser.h"
#include "settings/setting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Settings whose absence means "on".
bool storedFlag(const QString &name, bool absent = false)
{
    // A null QVariant means the key has no stored value, and the caller's fallback decides; any
    // other value goes through toBool(). For example, showNotifications with no value loads as
    // checked because load() passes true, while autostart with no value loads as unchecked.
    const QVariant value = Setting::instance()->getValue(name);
    return value.isNull() ? absent : value.toBool();
}

} // namespace

GeneralPage::GeneralPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page_2"));
    // Both helpers parent the new widget to the page, so Qt deletes it with the page. Only the
    // object name is set here; the texts come later from retranslate().
    const auto check = [this](const char *name) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto radio = [this](const char *name, const QString &text = QString()) {
        auto *button = new QRadioButton(text, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };

    // Top-level column: quality box, options box, language box, a stretch that pushes the buttons
    // down, then the button row.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    m_quality = new QGroupBox(this);
    auto *quality = new QHBoxLayout(m_quality);
    // Adding them to the layout on m_quality makes that box their parent, so Qt's auto-exclusivity
    // allows only one of the three to be checked.
    rbLow = radio("rbLow");
    rbAverage = radio("rbAverage");
    rbHight = radio("rbHight");
    quality->addWidget(rbLow);
    quality->addWidget(rbAverage);
    quality->addWidget(rbHight);
    quality->addStretch();
    layout->addWidget(m_quality);

    m_additionally = new QGroupBox(this);
    auto *options = new QVBoxLayout(m_additionally);
    cbAutorun = check("cbAutorun");
    cbProxy = check("cbProxy");
    cbUseSaveScreen = check("cbUseSaveScreen");
    // The folder controls sit in their own widget so that load() and useSaveScreenClicked() can
    // show or hide the whole row at once. The 24-pixel left margin indents it under the copies
    // check box, which is placed just before it.
    widgetChangePath = new QWidget(this);
    widgetChangePath->setObjectName(QStringLiteral("widgetChangePath"));
    auto *path = new QHBoxLayout(widgetChangePath);
    path->setContentsMargins(24, 0, 0, 0);
    lePathSaveScreen = new QLineEdit(widgetChangePath);
    lePathSaveScreen->setObjectName(QStringLiteral("lePathSaveScreen"));
    // Read-only: the path changes only through changeFolder() or load(), so it is either empty or
    // a folder one of them supplied.
    lePathSaveScreen->setReadOnly(true);
    pbPathSaveChange = new QPushButton(widgetChangePath);
    pbPathSaveChange->setObjectName(QStringLiteral("pbPathSaveChange"));
    path->addWidget(lePathSaveScreen, 1);
    path->addWidget(pbPathSaveChange);
    cbShowProcessLoad = check("cbShowProcessLoad");
    cbAfterDownload = check("cbAfterDownload");
    cbGetShortLink = check("cbGetShortLink");
    cbShowMagnifier = check("cbShowMagnifier");
    cbShowCloseSurfaceWindow = check("cbShowCloseSurfaceWindow");
    cbShowNotifications = check("cbShowNotifications");
    cbCaptureTips = check("cbCaptureTips");
    // Insertion order is the on-screen order, which keeps widgetChangePath directly under
    // cbUseSaveScreen.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             cbAutorun, cbProxy, cbUseSaveScreen, widgetChangePath, cbShowProcessLoad,
             cbAfterDownload, cbGetShortLink, cbShowMagnifier, cbShowCloseSurfaceWindow,
             cbShowNotifications, cbCaptureTips})
        options->addWidget(widget);
    layout->addWidget(m_additionally);

    m_language = new QGroupBox(this);
    auto *language = new QHBoxLayout(m_language);
    // Each language is named in itself.
    rbEnglish = radio("rbEnglish", QStringLiteral("English"));
    rbRussian = radio("rbRussian", QStringLiteral("Русский"));
    language->addWidget(rbEnglish);
    language->addWidget(rbRussian);
    language->addStretch();
    layout->addWidget(m_language);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    pbDefault = new QPushButton(this);
    pbDefault->setObjectName(QStringLiteral("pbDefault"));
    pbCancel = new QPushButton(this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbAccept = new QPushButton(this);
    pbAccept->setObjectName(QStringLiteral("pbAccept"));
    // Enter pressed anywhere in the page activates Apply.
    pbAccept->setDefault(true);
    buttons->addWidget(pbDefault);
    buttons->addStretch();
    buttons->addWidget(pbCancel);
    buttons->addWidget(pbAccept);
    layout->addLayout(buttons);

    // Only the copies check box and the folder button are wired here; Apply, Cancel, Default and
    // the proxy box are connected by SettingWidget.
    connect(cbUseSaveScreen, &QCheckBox::clicked, this, &GeneralPage::useSaveScreenClicked);
    connect(pbPathSaveChange, &QPushButton::clicked, this, &GeneralPage::changeFolder);
    // This must come last, because retranslate() dereferences every widget created above.
    retranslate();
}

void GeneralPage::retranslate()
{
    // Every string uses the SettingWidget context, the same context the settings window uses for
    // its own texts.
    m_quality->setTitle(QCoreApplication::translate("SettingWidget", "Quality image"));
    m_additionally->setTitle(QCoreApplication::translate("SettingWidget", "Additionally"));
    m_language->setTitle(QCoreApplication::translate("SettingWidget", "Language"));
    rbLow->setText(QCoreApplication::translate("SettingWidget", "Low"));
    rbAverage->setText(QCoreApplication::translate("SettingWidget", "Average"));
    rbHight->setText(QCoreApplication::translate("SettingWidget", "High"));
    cbAutorun->setText(QCoreApplication::translate("SettingWidget", "Run at system startup"));
    cbProxy->setText(QCoreApplication::translate("SettingWidget", "Use proxy server"));
    cbUseSaveScreen->setText(
        QCoreApplication::translate("SettingWidget", "Keep a copy of screenshot to folder"));
    pbPathSaveChange->setText(QCoreApplication::translate("SettingWidget", "Change"));
    cbShowProcessLoad->setText(
        QCoreApplication::translate("SettingWidget", "Show process upload server"));
    cbAfterDownload->setText(
        QCoreApplication::translate("SettingWidget", "Show info window after uploading on server"));
    cbGetShortLink->setText(QCoreApplication::translate(
        "SettingWidget", "Receive a direct link to a screenshot or a file"));
    cbShowMagnifier->setText(QCoreApplication::translate("SettingWidget", "Show magnifier"));
    cbShowCloseSurfaceWindow->setText(QCoreApplication::translate(
        "SettingWidget", "Prevent the closure of the window screenshot"));
    cbShowNotifications->setText(QCoreApplication::translate(
        "SettingWidget", "Announce links and failed uploads on the desktop"));
    cbCaptureTips->setText(
        QCoreApplication::translate("SettingWidget", "Show the keys card at the next capture"));
    pbDefault->setText(QCoreApplication::translate("SettingWidget", "Default"));
    pbAccept->setText(QCoreApplication::translate("SettingWidget", "Apply"));
    pbCancel->setText(QCoreApplication::translate("SettingWidget", "Cancel"));
}

void GeneralPage::load()
{
    Setting *settings = Setting::instance();
    // A missing value converts to 0 and selects Low; 1 selects Average; any other number, such as
    // 2 or 5, selects High.
    const int quality = settings->getValue(QStringLiteral("qualityImage")).toInt();
    (quality == 0 ? rbLow : quality == 1 ? rbAverage : rbHight)->setChecked(true);
    cbAutorun->setChecked(storedFlag(QStringLiteral("autostart")));
    cbProxy->setChecked(storedFlag(QStringLiteral("useProxy")));
    cbUseSaveScreen->setChecked(storedFlag(QStringLiteral("useSaveScreen")));
    const QString folder = settings->getValue(QStringLiteral("saveScreenFolder")).toString();
    // A stored "0" is shown as no folder, the same as an empty value.
    lePathSaveScreen->setText(folder == QLatin1String("0") ? QString() : folder);
    cbShowProcessLoad->setChecked(storedFlag(QStringLiteral("show_upload")));
    cbAfterDownload->setChecked(storedFlag(QStringLiteral("show_last_upload")));
    cbGetShortLink->setChecked(storedFlag(QStringLiteral("shortLink")));
    cbShowMagnifier->setChecked(storedFlag(QStringLiteral("showMagnifier")));
    cbShowCloseSurfaceWindow->setChecked(storedFlag(QStringLiteral("showCloseSurfaceWindow")));
    // These two pass true, so they stay checked until an explicit false has been stored.
    cbShowNotifications->setChecked(storedFlag(QStringLiteral("showNotifications"), true));
    cbCaptureTips->setChecked(storedFlag(QStringLiteral("showCaptureTips"), true));
    const QString language = settings->getValue(QStringLiteral("language")).toString();
    // Neither checked for another stored value; the exclusive group would keep the old one.
    rbEnglish->setAutoExclusive(false);
    rbRussian->setAutoExclusive(false);
    // Only exact matches count: "en" checks English and "ru" checks Russian. Any other value,
    // including none, leaves both buttons unchecked, and store() then leaves the stored language
    // untouched.
    rbEnglish->setChecked(language == QLatin1String("en"));
    rbRussian->setChecked(language == QLatin1String("ru"));
    // Exclusivity is switched back on only after both states are set; turning it on does not
    // change either button's check state.
    rbEnglish->setAutoExclusive(true);
    rbRussian->setAutoExclusive(true);
    // This runs after the check box is set, so the folder row matches the loaded state.
    widgetChangePath->setVisible(cbUseSaveScreen->isChecked());
}

void GeneralPage::store()
{
    Setting *settings = Setting::instance();
    // Every value is read from the widgets, so what load() or the user last put there is exactly
    // what gets stored.
    settings->setValue(QStringLiteral("show_last_upload"), cbAfterDownload->isChecked());
    settings->setValue(QStringLiteral("show_upload"), cbShowProcessLoad->isChecked());
    settings->setValue(QStringLiteral("autostart"), cbAutorun->isChecked());
    settings->setValue(QStringLiteral("useProxy"), cbProxy->isChecked());
    // Copies are recorded as on only when there is a folder to put them in: a checked box with an
    // empty path stores false.
    const bool copies = cbUseSaveScreen->isChecked() && !lePathSaveScreen->text().isEmpty();
    settings->setValue(QStringLiteral("useSaveScreen"), copies);
    // An empty path leaves the stored folder as it was instead of writing an empty one.
    if (!lePathSaveScreen->text().isEmpty())
        settings->setValue(QStringLiteral("saveScreenFolder"), lePathSaveScreen->text());
    // The inverse of load(): Low stores 0, Average stores 1, and anything else stores 2, so High
    // and the case of no checked button both give 2.
    settings->setValue(QStringLiteral("qualityImage"), rbLow->isChecked()       ? 0
                                                       : rbAverage->isChecked() ? 1
                                                                                : 2);
    settings->setValue(QStringLiteral("shortLink"), cbGetShortLink->isChecked());
    settings->setValue(QStringLiteral("showMagnifier"), cbShowMagnifier->isChecked());
    settings->setValue(QStringLiteral("showCloseSurfaceWindow"),
                       cbShowCloseSurfaceWindow->isChecked());
    settings->setValue(QStringLiteral("showNotifications"), cbShowNotifications->isChecked());
    settings->setValue(QStringLiteral("showCaptureTips"), cbCaptureTips->isChecked());
    // A language change retranslates every open window at once.
    if (rbRussian->isChecked() || rbEnglish->isChecked()) {
        // Russian is tested first; the other branch can only be reached with English checked.
        const QString language =
            rbRussian->isChecked() ? QStringLiteral("ru") : QStringLiteral("en");
        // setLanguage() runs only on a real change, so pressing Apply with the same language does
        // not retranslate the open windows.
        if (settings->getValue(QStringLiteral("language")).toString() != language)
            settings->setLanguage(language);
    }
}

bool GeneralPage::keepsCopies() const
{
    // Reports the check box, not the stored value, so the window sizes the page by what is
    // currently on screen.
    return cbUseSaveScreen->isChecked();
}

void GeneralPage::useSaveScreenClicked(bool checked)
{
    // Only a fresh check with no folder opens the chooser; checking the box when a folder is
    // already set keeps that folder.
    if (checked && lePathSaveScreen->text().isEmpty())
        changeFolder();
    // Asked and cancelled with no folder: there is nowhere to keep copies.
    if (lePathSaveScreen->text().isEmpty())
        cbUseSaveScreen->setChecked(false);
    // Visibility follows the box's final state, after any unchecking above.
    widgetChangePath->setVisible(cbUseSaveScreen->isChecked());
    // Showing or hiding the row changes the page height, and SettingWidget resizes itself in
    // response.
    emit sizeChanged();
}

void GeneralPage::changeFolder()
{
    // Chosen here, stored with "Apply" like every other control.
    const QString folder =
        m_chooser
            ? m_chooser->existingDirectory(QStringLiteral("Zelto - ") +
                                               QCoreApplication::translate("Core", "Select folder"),
                                           lePathSaveScreen->text())
            : QString();
    // An empty result, as when no chooser has been set, leaves the current path unchanged. The
    // dialog opens at the current path.
    if (!folder.isEmpty())
        lePathSaveScreen->setText(folder);
}
