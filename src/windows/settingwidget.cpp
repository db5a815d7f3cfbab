/*
 * Assembles the settings window: a toolbar of checkable actions that switches a stack of five
 * pages, plus a separate proxy window, with their buttons and signals routed to shared handlers.
 * Every page's Apply runs saveData(), which stores the account, general and hotkey pages in that
 * order, calls updateHootKey() and closes the window. Cancel closes without storing, and Default
 * resets Setting and reloads the pages. checkSize() recomputes the fixed window size whenever the
 * page, the destination type or the folder row changes, taking the larger of the page's preset
 * size and what its content needs. show() reloads everything from Setting first.
 */
#include "windows/settingwidget.h"

#include "account/autorization.h"
#include "common/tracecategories.h"
#include "hotkeys/hookkeybord.h"
#include "settings/setting.h"
#include "windows/permissionswidget.h"
#include "windows/proxywidget.h"
#include "windows/settings/accountpage.h"
#include "windows/settings/feedbackpage.h"
#include "windows/settings/generalpage.h"
#include "windows/settings/hotkeypage.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("SettingWidget", source);
}

// The pages in the stack, in the toolbar's order.
enum Page {
    // The values double as stack indices: the constructor adds the pages in this same order, and
    // the toolbar actions carry these values as data.
    AccountPageIndex,
    GeneralPageIndex,
    HotkeyPageIndex,
    FeedbackPageIndex,
    PermissionsPageIndex
};

} // namespace

SettingWidget::SettingWidget(Autorization *account, HookKeybord *hotkeys, QWidget *parent)
    : QMainWindow(parent), m_autorization(account), m_hotkeys(hotkeys)
{
    setObjectName(QStringLiteral("SettingWidget"));
    // The window stays above other windows.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("m_stackedWidget"));
    m_account = new AccountPage(account, m_stackedWidget);
    m_general = new GeneralPage(m_stackedWidget);
    m_hotkeyPage = new HotkeyPage(hotkeys, m_stackedWidget);
    m_feedback = new FeedbackPage(m_stackedWidget);
    m_permissions = new PermissionsWidget(m_stackedWidget);
    // Insertion order must match the Page enum, since checkPage() and pageSize() select pages by
    // those numbers.
    for (QWidget *page : std::initializer_list<QWidget *>{m_account, m_general, m_hotkeyPage,
                                                          m_feedback, m_permissions})
        m_stackedWidget->addWidget(page);
    setCentralWidget(m_stackedWidget);
    // Created without a parent and then given this window as parent while keeping the window flags
    // it was created with, so it is deleted together with the settings window.
    m_proxy = new ProxyWidget(nullptr);
    m_proxy->setParent(this, m_proxy->windowFlags());
    m_proxy->hide();
    buildToolBar();

    // Each of the three Apply buttons saves every page, not only its own.
    for (QPushButton *apply :
         {m_account->pbAccept_3, m_general->pbAccept, m_hotkeyPage->pbAccept_2})
        connect(apply, &QPushButton::clicked, this, &SettingWidget::saveData);
    for (QPushButton *cancel :
         {m_account->pbCancel_3, m_general->pbCancel, m_hotkeyPage->pbCancel_2})
        connect(cancel, &QPushButton::clicked, this, &SettingWidget::cancel);
    // Only the general and hotkey pages have a Default button.
    for (QPushButton *defaults : {m_general->pbDefault, m_hotkeyPage->pbDefault_2})
        connect(defaults, &QPushButton::clicked, this, &SettingWidget::resetToDefault);
    for (QRadioButton *radio : {m_account->rbAuth, m_account->rbFTP, m_account->rbDropbox})
        connect(radio, &QRadioButton::clicked, this, &SettingWidget::checkAuthType);
    // Checking the proxy box opens the proxy window; the stored choice comes back through
    // updateValue().
    connect(m_general->cbProxy, &QCheckBox::clicked, this, &SettingWidget::showProxySettings);
    connect(m_general, &GeneralPage::sizeChanged, this, &SettingWidget::checkSize);
    connect(m_account, &AccountPage::checkFtpConnection, this, &SettingWidget::checkFtpConnection);
    connect(m_account, &AccountPage::checkSftpConnection, this,
            &SettingWidget::checkSftpConnection);
    connect(m_account, &AccountPage::serverChanged, this, &SettingWidget::serverChanged);
    connect(m_account, &AccountPage::logoutRequested, this, &SettingWidget::logout);
    connect(m_account, &AccountPage::dropboxConnectRequested, this, &SettingWidget::dropboxAuth);
    connect(m_account, &AccountPage::dropboxLogoutRequested, this,
            &SettingWidget::dropboxLogoutRequested);
    Setting *settings = Setting::instance();
    connect(settings, &Setting::valueChanged, this, &SettingWidget::updateValue);
    connect(settings, &Setting::languageChanged, this, &SettingWidget::languageChange);

    // The pages are loaded before checkPage(), so the first size is computed from real values.
    updateData();
    setWindowTitle(text(QT_TRANSLATE_NOOP("SettingWidget", "Autorization")));
    checkPage();
}

void SettingWidget::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("settingsToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_pages = new QActionGroup(this);
    m_pages->setExclusive(true);
    const struct
    {
        const char *name;
        const char *icon;
        int page;
    } items[] = {{"actionAccount", "mac_account", AccountPageIndex},
                 {"actionSettings", "mac_settings", GeneralPageIndex},
                 {"actionHotkeys", "mac_hotkey", HotkeyPageIndex},
                 {"actionPermissions", "mac_permissions", PermissionsPageIndex},
                 {"actionFeedback", "mac_feedback", FeedbackPageIndex}};
    for (const auto &item : items) {
        QAction *action = m_toolBar->addAction(
            QIcon(
                QStringLiteral(":/image/component/settings/%1.png").arg(QLatin1String(item.icon))),
            QString());
        action->setObjectName(QLatin1String(item.name));
        action->setCheckable(true);
        // The page index travels in the action's data, so the toolbar can list pages in a
        // different order from the stack; here Permissions comes before Feedback.
        action->setData(item.page);
        m_pages->addAction(action);
        connect(action, &QAction::triggered, this, &SettingWidget::checkPage);
    }
    // Account is checked at start, which matches checkPage()'s fallback.
    m_pages->actions().first()->setChecked(true);
    // This needs the complete action group, because it sets the texts by action position.
    languageChange();
}

void SettingWidget::setFileChooser(FileChooser *chooser)
{
    m_account->setFileChooser(chooser);
    m_general->setFileChooser(chooser);
}

void SettingWidget::setSupportText(const QString &html)
{
    m_feedback->setSupportText(html);
}

// --- Showing and sizes -------------------------------------------------------------------------

void SettingWidget::show()
{
    // Reloading on every show discards any edits left in the pages from an earlier opening that
    // was never applied.
    updateData();
    checkSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window on the primary screen's available area: with an area at 0,0 of
        // 1920x1040 and an 800x496 window, the top-left corner goes to 560,272.
        move(area.x() + area.width() / 2 - width() / 2,
             area.y() + area.height() / 2 - height() / 2);
    }
    QMainWindow::show();
    raise();
    activateWindow();
}

void SettingWidget::checkPage()
{
    QAction *chosen = m_pages->checkedAction();
    // With no checked action, the account page is shown.
    const int page = chosen ? chosen->data().toInt() : AccountPageIndex;
    m_stackedWidget->setCurrentIndex(page);
    static const char *const titles[] = {QT_TRANSLATE_NOOP("SettingWidget", "Autorization"),
                                         QT_TRANSLATE_NOOP("SettingWidget", "Settings"),
                                         QT_TRANSLATE_NOOP("SettingWidget", "Hot key"),
                                         QT_TRANSLATE_NOOP("SettingWidget", "Feedback")};
    // titles covers indices 0 to 3; the permissions page takes a fixed literal instead of a
    // translated title.
    setWindowTitle(page == PermissionsPageIndex ? QStringLiteral("Разрешения")
                                                : text(titles[page]));
    // Permission states are refreshed each time that page is opened.
    if (page == PermissionsPageIndex)
        m_permissions->updateStatus();
    checkSize();
}

QSize SettingWidget::pageSize() const
{
    switch (m_stackedWidget->currentIndex()) {
    case GeneralPageIndex:
        // The folder row adds 38 pixels of height when copies are kept.
        return m_general->keepsCopies() ? QSize(800, 534) : QSize(800, 496);
    case HotkeyPageIndex:
        return QSize(800, 528);
    case PermissionsPageIndex:
        return QSize(600, 450);
    default:
        // The account page and any index not listed above, the feedback page included, are sized
        // by which destination button is checked: FTP gives a height of 385, Dropbox 275, and
        // anything else 260.
        return m_account->rbFTP->isChecked()       ? QSize(552, 385)
               : m_account->rbDropbox->isChecked() ? QSize(552, 275)
                                                   : QSize(552, 260);
    }
}

void SettingWidget::checkSize()
{
    // The sizes are the page's; a page whose texts need more (another font, a longer
    // translation) gets what it needs rather than clipping them.
    QWidget *page = m_stackedWidget->currentWidget();
    // adjustSize() runs first so the size hints reflect the current texts and visibility.
    page->adjustSize();
    // The toolbar takes part of the window's height, so its height is added to the page's.
    const QSize content = page->minimumSizeHint() + QSize(0, m_toolBar->sizeHint().height());
    // expandedTo() keeps the larger value in each dimension: a preset of 800x496 with content of
    // 780x520 gives 800x520.
    const QSize size = pageSize().expandedTo(content);
    // A fixed size means the user cannot resize the window; only checkSize() changes it.
    setFixedSize(size);
}

// --- Values ------------------------------------------------------------------------------------

void SettingWidget::updateData()
{
    qCDebug(lcApp) << "void SettingWidget::updateData()"
                   << Setting::instance()->getValue(QStringLiteral("type_upload")).toString();
    // The pages load in the order account, general, hotkeys; checkAuthType() then updates the
    // account page's destination view and the window size from its radio buttons.
    m_account->load();
    m_general->load();
    m_hotkeyPage->load();
    checkAuthType();
}

void SettingWidget::saveData()
{
    qCDebug(lcApp) << "void SettingWidget::saveData()";
    qCDebug(lcApp) << "start save data";
    // General's store() may call setLanguage(), which retranslates the open windows before this
    // one closes.
    m_account->store();
    m_general->store();
    m_hotkeyPage->store();
    // m_hotkeys may be null; when it is set, updateHootKey() runs only after all the keys are
    // stored.
    if (m_hotkeys)
        m_hotkeys->updateHootKey();
    // closed is emitted before the window closes, on both Apply and Cancel.
    emit closed();
    close();
}

void SettingWidget::cancel()
{
    emit closed();
    close();
}

void SettingWidget::resetToDefault()
{
    // The pages then reload from Setting, so they show whatever resetDefault() left there.
    Setting::instance()->resetDefault();
    updateData();
}

void SettingWidget::checkAuthType()
{
    m_account->showDestination();
    checkSize();
}

// Only useProxy is mirrored here. setChecked() does not emit clicked, so showProxySettings() does
// not run again.
void SettingWidget::updateValue(const QString &name, const QVariant &value)
{
    // The proxy window stores its own choice.
    if (name == QLatin1String("useProxy"))
        m_general->cbProxy->setChecked(value.toBool());
}

void SettingWidget::languageChange()
{
    const QList<QAction *> actions = m_pages->actions();
    // The indices follow the toolbar order built in buildToolBar(), not the Page enum.
    actions.at(0)->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Autorization")));
    actions.at(1)->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Settings")));
    actions.at(2)->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Hot keys")));
    // This text is a fixed literal and does not go through translation.
    actions.at(3)->setText(QStringLiteral("Разрешения"));
    actions.at(4)->setText(text(QT_TRANSLATE_NOOP("SettingWidget", "Feedback")));
    m_account->retranslate();
    m_general->retranslate();
    m_hotkeyPage->retranslate();
    m_feedback->retranslate();
    // Runs checkPage() again so the window title and size follow the new texts.
    if (m_pages->checkedAction())
        checkPage();
}

void SettingWidget::changeEvent(QEvent *event)
{
    // The m_pages test skips the update while no action group exists.
    if (event->type() == QEvent::LanguageChange && m_pages)
        languageChange();
    QMainWindow::changeEvent(event);
}

// --- Forwarded slots ---------------------------------------------------------------------------

void SettingWidget::on_pbHootScreenChange_clicked()
{
    // These forwarding slots only pass the call on to the page that owns the widgets.
    m_hotkeyPage->changeScreen();
}

void SettingWidget::on_pbHootFullChange_clicked()
{
    m_hotkeyPage->changeFull();
}

void SettingWidget::on_pbHootQuickChange_clicked()
{
    m_hotkeyPage->changeQuick();
}

void SettingWidget::on_cbUseSaveScreen_clicked(bool checked)
{
    m_general->useSaveScreenClicked(checked);
}

void SettingWidget::on_lbChanges_clicked()
{
    m_general->changeFolder();
}

void SettingWidget::showProxySettings(bool checked)
{
    // Unchecking does not hide the proxy window.
    if (checked)
        m_proxy->show();
}

void SettingWidget::checkFTPconnect()
{
    m_account->checkConnect();
}

void SettingWidget::checkConnectionFinished()
{
    m_account->checkConnectionFinished();
}

void SettingWidget::dropboxAuth()
{
    emit dropboxConnectRequested();
}

void SettingWidget::checkDropboxAuth()
{
    // Does the same as checkAuthType(): refreshes the account page's destination view, then the
    // window size.
    m_account->showDestination();
    checkSize();
}

void SettingWidget::chbSFTPclicked()
{
    m_account->sftpClicked();
}

void SettingWidget::logout()
{
    // Without an Autorization object, the window only closes.
    if (m_autorization)
        m_autorization->exit();
    emit closed();
    close();
}
