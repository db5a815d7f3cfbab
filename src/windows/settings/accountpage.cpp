/*
 * Builds the upload-destination page in code and moves its values between the controls and
 * Setting. The constructor builds three groups (the service account, FTP/SFTP, Dropbox), wires
 * them and sets their texts. load fills the controls from stored keys and store writes them back.
 * showDestination shows only the group of the checked radio button. The FTP fields use keys
 * prefixed "ftp_" or "sftp_" according to the SFTP box, and m_drafts keeps unsaved edits for the
 * protocol not shown. The FTP check leaves through signals and ends with checkConnectionFinished;
 * the service check goes through the ServiceProbe, whose result lands in the status label.
 */
#include "windows/settings/accountpage.h"

#include "account/autorization.h"
#include "account/serviceprobe.h"
#include "common/apppaths.h"
#include "common/filechooser.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One link markup serves both logout labels. %1 takes the translated word, and linkActivated fires
// on a click whatever the "#" target is.
const char kLogoutLink[] = "<a href=\"#\" style=\"color:#0b77a2; text-decoration:none\">%1</a>";

Setting *settings()
{
    return Setting::instance();
}

// A stored key read as a string; every text field on this page goes through this, except the user
// and password, which need the extra flag.
QString stored(const QString &name)
{
    return settings()->getValue(name).toString();
}

} // namespace

AccountPage::AccountPage(Autorization *account, QWidget *parent)
    : QWidget(parent), m_account(account), m_probe(new ServiceProbe(this))
{
    setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);

    auto *destinations = new QHBoxLayout;
    m_lbDestination = new QLabel(this);
    rbAuth = new QRadioButton(QStringLiteral("Zelto"), this);
    rbAuth->setObjectName(QStringLiteral("rbAuth"));
    rbFTP = new QRadioButton(QStringLiteral("FTP/SFTP"), this);
    rbFTP->setObjectName(QStringLiteral("rbFTP"));
    rbDropbox = new QRadioButton(QStringLiteral("Dropbox"), this);
    rbDropbox->setObjectName(QStringLiteral("rbDropbox"));
    destinations->addWidget(m_lbDestination);
    destinations->addSpacing(8);
    destinations->addWidget(rbAuth);
    destinations->addWidget(rbFTP);
    destinations->addWidget(rbDropbox);
    destinations->addStretch();
    layout->addLayout(destinations);

    layout->addWidget(buildServiceGroup());
    layout->addWidget(buildFtpGroup());
    layout->addWidget(buildDropboxGroups());
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    pbCancel_3 = new QPushButton(this);
    pbCancel_3->setObjectName(QStringLiteral("pbCancel_3"));
    pbAccept_3 = new QPushButton(this);
    pbAccept_3->setObjectName(QStringLiteral("pbAccept_3"));
    pbAccept_3->setDefault(true);
    buttons->addWidget(pbCancel_3);
    buttons->addWidget(pbAccept_3);
    layout->addLayout(buttons);

    // All three buttons only switch the visible group; nothing is stored until store is called.
    for (QRadioButton *radio : {rbAuth, rbFTP, rbDropbox})
        connect(radio, &QRadioButton::clicked, this, &AccountPage::showDestination);
    // clicked, not toggled: setChecked in load emits no clicked, so loading never moves fields
    // into m_drafts.
    connect(chbSFTP, &QCheckBox::clicked, this, &AccountPage::sftpClicked);
    connect(pbCheckConnect, &QPushButton::clicked, this, &AccountPage::checkConnect);
    connect(lbExit, &QLabel::linkActivated, this, &AccountPage::logoutRequested);
    connect(pbDropboxAuth, &QPushButton::clicked, this, &AccountPage::dropboxConnectRequested);
    connect(lbExitDropbox, &QLabel::linkActivated, this, &AccountPage::dropboxLogoutRequested);
    connect(pbCheckService, &QPushButton::clicked, this, &AccountPage::probeService);
    // With no file chooser set, no dialog opens. An empty result, as from a cancelled choice,
    // leaves the field as it was.
    connect(pbCaFile, &QPushButton::clicked, this, [this] {
        const QString file =
            m_chooser
                ? m_chooser->openFileName(
                      QCoreApplication::translate("SettingWidget", "CA certificate"),
                      leCaFile->text(),
                      QCoreApplication::translate("SettingWidget", "Certificates (*.pem *.crt)"))
                : QString();
        if (!file.isEmpty())
            leCaFile->setText(file);
    });
    connect(m_probe, &ServiceProbe::finished, this,
            [this](ServiceProbe::Outcome outcome, const QString &message) {
                // Accepted and NotLoggedIn both turn the message green and every other outcome
                // turns it red. The check button is enabled again in every case, and it was
                // disabled in probeService.
                const bool good =
                    outcome == ServiceProbe::Accepted || outcome == ServiceProbe::NotLoggedIn;
                lbServiceStatus->setStyleSheet(good ? QStringLiteral("color: #2E7D32;")
                                                    : QStringLiteral("color: #C62828;"));
                lbServiceStatus->setText(message);
                pbCheckService->setEnabled(true);
            });
    // retranslate writes into labels made by the build functions above, so it must run after them.
    retranslate();
}

QWidget *AccountPage::buildServiceGroup()
{
    wAuth = new QWidget(this);
    wAuth->setObjectName(QStringLiteral("wAuth"));
    auto *layout = new QVBoxLayout(wAuth);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *user = new QHBoxLayout;
    lbAvatar = new QLabel(wAuth);
    lbAvatar->setObjectName(QStringLiteral("lbAvatar"));
    lbAvatar->setFixedSize(48, 48);
    lbAvatar->setScaledContents(true);
    auto *names = new QVBoxLayout;
    lbUserName = new QLabel(wAuth);
    lbUserName->setObjectName(QStringLiteral("lbUserName"));
    QFont bold = lbUserName->font();
    bold.setBold(true);
    lbUserName->setFont(bold);
    lbMail = new QLabel(wAuth);
    lbMail->setObjectName(QStringLiteral("lbMail"));
    names->addWidget(lbUserName);
    names->addWidget(lbMail);
    // The version text is set once here and is not part of retranslate.
    lbVersion = new QLabel(QStringLiteral("v. ") + QCoreApplication::applicationVersion(), wAuth);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->setMinimumSize(70, 21);
    lbVersion->setMaximumHeight(21);
    lbVersion->setAlignment(Qt::AlignCenter);
    lbVersion->setStyleSheet(QStringLiteral(
        "QLabel{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 "
        "#989898, stop: 0.5 #898989, stop:1 #808080);padding: 3px;color: white;border:1px "
        "#777777 solid;border-radius: 10px;}"));
    lbExit = new QLabel(wAuth);
    lbExit->setObjectName(QStringLiteral("lbExit"));
    lbExit->setTextFormat(Qt::RichText);
    user->addWidget(lbAvatar);
    user->addLayout(names, 1);
    user->addWidget(lbVersion, 0, Qt::AlignTop);
    user->addWidget(lbExit, 0, Qt::AlignTop);
    layout->addLayout(user);

    // The service this account lives on: Zelto's own, or one a team runs.
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_lbServer = new QLabel(wAuth);
    leServer = new QLineEdit(wAuth);
    leServer->setObjectName(QStringLiteral("leServer"));
    leServer->setPlaceholderText(QStringLiteral("https://zelto.example.org"));
    m_lbCaFile = new QLabel(wAuth);
    leCaFile = new QLineEdit(wAuth);
    leCaFile->setObjectName(QStringLiteral("leCaFile"));
    pbCaFile = new QPushButton(wAuth);
    pbCaFile->setObjectName(QStringLiteral("pbCaFile"));
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(leCaFile, 1);
    caRow->addWidget(pbCaFile);
    form->addRow(m_lbServer, leServer);
    form->addRow(m_lbCaFile, caRow);
    layout->addLayout(form);

    auto *check = new QHBoxLayout;
    pbCheckService = new QPushButton(wAuth);
    pbCheckService->setObjectName(QStringLiteral("pbCheckService"));
    lbServiceStatus = new QLabel(wAuth);
    lbServiceStatus->setObjectName(QStringLiteral("lbServiceStatus"));
    lbServiceStatus->setWordWrap(true);
    // Plain text, so a message coming back from the probe is never rendered as markup.
    lbServiceStatus->setTextFormat(Qt::PlainText);
    check->addWidget(pbCheckService, 0, Qt::AlignTop);
    check->addWidget(lbServiceStatus, 1);
    layout->addLayout(check);
    return wAuth;
}

QWidget *AccountPage::buildFtpGroup()
{
    wFTP = new QWidget(this);
    wFTP->setObjectName(QStringLiteral("wFTP"));
    auto *form = new QFormLayout(wFTP);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    chbSFTP = new QCheckBox(QStringLiteral("SFTP"), wFTP);
    chbSFTP->setObjectName(QStringLiteral("chbSFTP"));
    form->addRow(QString(), chbSFTP);
    // Creates a label and its edit, writes both through the member references and adds the row.
    // The labels stay empty until retranslate sets their texts.
    const auto field = [this, form](QLabel *&label, QLineEdit *&edit, const char *name) {
        label = new QLabel(wFTP);
        edit = new QLineEdit(wFTP);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
    };
    field(m_lbHost, leHost, "leHost");
    field(m_lbPort, lePort, "lePort");
    field(m_lbUser, leUser, "leUser");
    field(m_lbPassword, lePassword, "lePassword");
    field(m_lbUploadPath, leUploadPath, "leUploadPath");
    field(m_lbBaseUrl, leBaseUrl, "leBaseUrl");
    // Default port; load and sftpClicked replace it with 22 for SFTP or with a stored port.
    lePort->setText(QStringLiteral("21"));
    lePort->setMaximumWidth(90);
    lePassword->setEchoMode(QLineEdit::Password);
    leBaseUrl->setPlaceholderText(QStringLiteral("https://files.example.org/shots"));
    chbFtpError = new QCheckBox(wFTP);
    chbFtpError->setObjectName(QStringLiteral("chbFtpError"));
    form->addRow(QString(), chbFtpError);
    auto *check = new QHBoxLayout;
    pbCheckConnect = new QPushButton(wFTP);
    pbCheckConnect->setObjectName(QStringLiteral("pbCheckConnect"));
    // A busy bar stands for the spinner while a check runs.
    lbProgressLoad = new QProgressBar(wFTP);
    lbProgressLoad->setObjectName(QStringLiteral("lbProgressLoad"));
    // A range of 0 to 0 turns the bar into a busy indicator with no value.
    lbProgressLoad->setRange(0, 0);
    lbProgressLoad->setMaximumWidth(120);
    lbProgressLoad->setTextVisible(false);
    lbProgressLoad->hide();
    check->addWidget(pbCheckConnect);
    check->addWidget(lbProgressLoad);
    check->addStretch();
    form->addRow(QString(), check);
    return wFTP;
}

QWidget *AccountPage::buildDropboxGroups()
{
    // The holder stays visible; showDestination hides and shows its three children one by one.
    auto *holder = new QWidget(this);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    wDropboxAuth = new QWidget(holder);
    wDropboxAuth->setObjectName(QStringLiteral("wDropboxAuth"));
    auto *connectRow = new QHBoxLayout(wDropboxAuth);
    connectRow->setContentsMargins(0, 0, 0, 0);
    pbDropboxAuth = new QPushButton(wDropboxAuth);
    pbDropboxAuth->setObjectName(QStringLiteral("pbDropboxAuth"));
    connectRow->addWidget(pbDropboxAuth);
    connectRow->addStretch();

    wDropboxInfo = new QWidget(holder);
    wDropboxInfo->setObjectName(QStringLiteral("wDropboxInfo"));
    auto *info = new QVBoxLayout(wDropboxInfo);
    info->setContentsMargins(0, 0, 0, 0);
    auto *who = new QHBoxLayout;
    lbUserNameDropbox = new QLabel(wDropboxInfo);
    lbUserNameDropbox->setObjectName(QStringLiteral("lbUserNameDropbox"));
    lbMailDropbox = new QLabel(wDropboxInfo);
    lbMailDropbox->setObjectName(QStringLiteral("lbMailDropbox"));
    lbExitDropbox = new QLabel(wDropboxInfo);
    lbExitDropbox->setObjectName(QStringLiteral("lbExitDropbox"));
    lbExitDropbox->setTextFormat(Qt::RichText);
    who->addWidget(lbUserNameDropbox);
    who->addWidget(lbMailDropbox, 1);
    who->addWidget(lbExitDropbox);
    info->addLayout(who);
    lbQuoteDropbox = new QLabel(wDropboxInfo);
    lbQuoteDropbox->setObjectName(QStringLiteral("lbQuoteDropbox"));
    pbQuoteDropbox = new QProgressBar(wDropboxInfo);
    pbQuoteDropbox->setObjectName(QStringLiteral("pbQuoteDropbox"));
    pbQuoteDropbox->setRange(0, 100);
    pbQuoteDropbox->setTextVisible(false);
    info->addWidget(lbQuoteDropbox);
    info->addWidget(pbQuoteDropbox);
    // A child of the holder rather than of the info block, so it stays visible for Dropbox while
    // no account is connected.
    chbDropboxError = new QCheckBox(holder);
    chbDropboxError->setObjectName(QStringLiteral("chbDropboxError"));

    layout->addWidget(wDropboxAuth);
    layout->addWidget(wDropboxInfo);
    layout->addWidget(chbDropboxError);
    return holder;
}

void AccountPage::retranslate()
{
    m_lbDestination->setText(QCoreApplication::translate("SettingWidget", "Upload to:"));
    pbAccept_3->setText(QCoreApplication::translate("SettingWidget", "Apply"));
    pbCancel_3->setText(QCoreApplication::translate("SettingWidget", "Cancel"));
    lbExit->setText(QString::fromLatin1(kLogoutLink)
                        .arg(QCoreApplication::translate("SettingWidget", "Logout")));
    lbExitDropbox->setText(QString::fromLatin1(kLogoutLink)
                               .arg(QCoreApplication::translate("SettingWidget", "Logout")));
    m_lbServer->setText(QCoreApplication::translate("SettingWidget", "Service address"));
    m_lbCaFile->setText(QCoreApplication::translate("SettingWidget", "CA certificate"));
    leCaFile->setPlaceholderText(QCoreApplication::translate(
        "SettingWidget", "Only for a service with its own certificate"));
    pbCaFile->setText(QCoreApplication::translate("SettingWidget", "Choose…"));
    pbCheckService->setText(QCoreApplication::translate("SettingWidget", "Check"));
    m_lbHost->setText(QCoreApplication::translate("SettingWidget", "Host"));
    m_lbPort->setText(QCoreApplication::translate("SettingWidget", "Port"));
    m_lbUser->setText(QCoreApplication::translate("SettingWidget", "User"));
    m_lbPassword->setText(QCoreApplication::translate("SettingWidget", "Password"));
    m_lbUploadPath->setText(QCoreApplication::translate("SettingWidget", "Upload path"));
    m_lbBaseUrl->setText(QCoreApplication::translate("SettingWidget", "Base url"));
    chbFtpError->setText(
        QCoreApplication::translate("SettingWidget", "When an error occurs upload file to zelto"));
    chbDropboxError->setText(
        QCoreApplication::translate("SettingWidget", "When an error occurs upload file to zelto"));
    pbCheckConnect->setText(QCoreApplication::translate("SettingWidget", "Check FTP connect"));
    pbDropboxAuth->setText(QCoreApplication::translate("SettingWidget", "Dropbox auth"));
    // The quota text is built from translated words in setDropboxAccount, so it is rebuilt here
    // from the last reported values, with name and mail taken back from their labels. It is
    // skipped while nothing has been reported.
    if (m_dropboxConnected || m_dropboxAllocated)
        setDropboxAccount(m_dropboxConnected, lbUserNameDropbox->text(), lbMailDropbox->text(),
                          m_dropboxUsed, m_dropboxAllocated);
}

// --- Values ------------------------------------------------------------------------------------

QString AccountPage::storedServer() const
{
    const QString host = stored(QStringLiteral("host_auth"));
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host;
}

void AccountPage::load()
{
    // Any value other than "ftp" or "dropbox", including no value at all, selects the service.
    const QString type = stored(QStringLiteral("type_upload"));
    if (type == QLatin1String("ftp"))
        rbFTP->setChecked(true);
    else if (type == QLatin1String("dropbox"))
        rbDropbox->setChecked(true);
    else
        rbAuth->setChecked(true);
    chbSFTP->setChecked(settings()->getValue(QStringLiteral("is_sftp")).toBool());
    // Drafts from an earlier visit are dropped, so the page shows the stored values again.
    m_drafts.clear();
    // The usual port is set first; fillHostFields replaces it only when a port was stored.
    lePort->setText(chbSFTP->isChecked() ? QStringLiteral("22") : QStringLiteral("21"));
    fillHostFields();
    chbFtpError->setChecked(
        settings()->getValue(QStringLiteral("is_ftp_error_upload_zelto")).toBool());
    chbDropboxError->setChecked(
        settings()->getValue(QStringLiteral("is_dropbox_error_upload_zelto")).toBool());

    // The saved avatar in the app data folder, or the bundled picture when that file is missing or
    // unreadable.
    QPixmap avatar(appDataPath + QStringLiteral("avatar.jpg"));
    if (avatar.isNull())
        avatar.load(QStringLiteral(":/image/component/settings/mac_account.png"));
    lbAvatar->setPixmap(avatar);
    // A null account is shown as logged out.
    const bool loggedIn = m_account && m_account->isAuth();
    lbUserName->setText(loggedIn ? stored(QStringLiteral("username"))
                                 : QCoreApplication::translate("SettingWidget", "Not logged in"));
    lbMail->setText(loggedIn ? stored(QStringLiteral("usermail")) : QString());
    lbExit->setVisible(loggedIn);
    leServer->setText(storedServer());
    leCaFile->setText(stored(QStringLiteral("ssl_ca_file")));
    lbServiceStatus->clear();
    // Called last, so the visible group follows the radio button checked above.
    showDestination();
}

void AccountPage::fillHostFields()
{
    // The key prefix follows the checkbox. Example: with SFTP checked this reads sftp_host,
    // sftp_port, sftp_user and so on.
    const QString prefix = chbSFTP->isChecked() ? QStringLiteral("sftp_") : QStringLiteral("ftp_");
    leHost->setText(stored(prefix + QStringLiteral("host")));
    const QString port = stored(prefix + QStringLiteral("port"));
    if (!port.isEmpty())
        lePort->setText(port);
    // User and password are read with the extra flag true, matching how store writes them; the
    // other keys are read without it.
    leUser->setText(settings()->getValue(prefix + QStringLiteral("user"), true).toString());
    lePassword->setText(settings()->getValue(prefix + QStringLiteral("password"), true).toString());
    leUploadPath->setText(stored(prefix + QStringLiteral("path")));
    leBaseUrl->setText(stored(prefix + QStringLiteral("base_url")));
}

void AccountPage::store()
{
    Setting *store = settings();
    // Only the FTP branch writes host fields, and only for the protocol shown. Choosing the
    // service or Dropbox leaves the stored FTP values as they were, and a draft kept for the other
    // protocol is never stored.
    if (rbFTP->isChecked()) {
        store->setValue(QStringLiteral("type_upload"), QStringLiteral("ftp"));
        store->setValue(QStringLiteral("is_sftp"), chbSFTP->isChecked());
        const QString prefix =
            chbSFTP->isChecked() ? QStringLiteral("sftp_") : QStringLiteral("ftp_");
        store->setValue(prefix + QStringLiteral("host"), leHost->text().trimmed());
        store->setValue(prefix + QStringLiteral("port"), lePort->text().trimmed());
        store->setValue(prefix + QStringLiteral("user"), leUser->text(), true);
        store->setValue(prefix + QStringLiteral("password"), lePassword->text(), true);
        store->setValue(prefix + QStringLiteral("path"), leUploadPath->text().trimmed());
        store->setValue(prefix + QStringLiteral("base_url"), leBaseUrl->text().trimmed());
        store->setValue(QStringLiteral("is_ftp_error_upload_zelto"), chbFtpError->isChecked());
    } else if (rbDropbox->isChecked()) {
        store->setValue(QStringLiteral("type_upload"), QStringLiteral("dropbox"));
    } else {
        store->setValue(QStringLiteral("type_upload"), QStringLiteral("zelto"));
    }
    // The Dropbox error flag and the CA file are written for every destination.
    store->setValue(QStringLiteral("is_dropbox_error_upload_zelto"), chbDropboxError->isChecked());

    store->setValue(QStringLiteral("ssl_ca_file"), leCaFile->text().trimmed());
    const QString server = leServer->text().trimmed();
    if (!server.isEmpty() && server != storedServer())
        emit serverChanged(server);
}

// --- Destination -------------------------------------------------------------------------------

void AccountPage::showDestination()
{
    wAuth->setVisible(rbAuth->isChecked());
    wFTP->setVisible(rbFTP->isChecked());
    // The connect button while no Dropbox account is connected, the account details once one is.
    wDropboxAuth->setVisible(rbDropbox->isChecked() && !m_dropboxConnected);
    wDropboxInfo->setVisible(rbDropbox->isChecked() && m_dropboxConnected);
    chbDropboxError->setVisible(rbDropbox->isChecked());
}

// The order must match the edits array in sftpClicked, which copies a draft back field by field.
QStringList AccountPage::hostFields() const
{
    return {leHost->text(),     lePort->text(),       leUser->text(),
            lePassword->text(), leUploadPath->text(), leBaseUrl->text()};
}

void AccountPage::sftpClicked()
{
    // What was typed for the other protocol is kept for a switch back; this protocol shows
    // what was typed for it before, else its stored server with its usual port.
    const bool sftp = chbSFTP->isChecked();
    // The checkbox already holds the new state when clicked fires, so !sftp is the protocol just
    // left. Example: going from FTP to SFTP saves the fields under false, then shows the draft
    // under true if there is one.
    m_drafts.insert(!sftp, hostFields());
    if (m_drafts.contains(sftp)) {
        const QStringList draft = m_drafts.value(sftp);
        QLineEdit *const edits[] = {leHost, lePort, leUser, lePassword, leUploadPath, leBaseUrl};
        // Each draft has six entries, because every draft comes from hostFields.
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(draft.at(i));
        return;
    }
    // With no draft, the usual port is set first and stored values then replace it.
    lePort->setText(sftp ? QStringLiteral("22") : QStringLiteral("21"));
    fillHostFields();
}

void AccountPage::checkConnect()
{
    qCDebug(lcApp) << "void SettingWidget::checkFTPconnect()";
    lbProgressLoad->show();
    // The busy bar stays shown and the button stays disabled until checkConnectionFinished is
    // called.
    pbCheckConnect->setEnabled(false);
    // The probe speaks the protocol that is chosen.
    if (chbSFTP->isChecked())
        emit checkSftpConnection(leUser->text(), lePassword->text(), leHost->text().trimmed(),
                                 leUploadPath->text().trimmed(), lePort->text().toInt());
    else
        emit checkFtpConnection(leUser->text(), lePassword->text(), leHost->text().trimmed(),
                                leUploadPath->text().trimmed(), lePort->text().toInt());
}

void AccountPage::checkConnectionFinished()
{
    lbProgressLoad->hide();
    pbCheckConnect->setEnabled(true);
}

void AccountPage::probeService()
{
    pbCheckService->setEnabled(false);
    lbServiceStatus->setStyleSheet(QString());
    lbServiceStatus->setText(QCoreApplication::translate("SettingWidget", "Checking…"));
    const QString server = leServer->text().trimmed();
    // The stored token belongs to the stored service; another address is only asked whether
    // it answers.
    const QString token = server == storedServer() && m_account ? m_account->token() : QString();
    // The raw text becomes the URL; the status label and button are reset in the finished handler.
    m_probe->probe(QUrl(server), leCaFile->text().trimmed(), token);
}

// --- Dropbox -----------------------------------------------------------------------------------

QString AccountPage::sizeText(qint64 bytes)
{
    // Binary steps: 1048576 is 1024² and 1073741824 is 1024³. Example: 1536 bytes gives "1.50 KB"
    // and 3221225472 gives "3.00 GB"; 0 gives "0.00 KB".
    if (bytes < 1048576)
        return QString::number(bytes / 1024.0, 'f', 2) + QLatin1Char(' ') +
               QCoreApplication::translate("QApplication", "KB");
    if (bytes < 1073741824)
        return QString::number(bytes / 1048576.0, 'f', 2) + QLatin1Char(' ') +
               QCoreApplication::translate("QApplication", "MB");
    return QString::number(bytes / 1073741824.0, 'f', 2) + QLatin1Char(' ') +
           QCoreApplication::translate("QApplication", "GB");
}

void AccountPage::setDropboxAccount(bool connected, const QString &name, const QString &mail,
                                    qint64 used, qint64 allocated)
{
    m_dropboxConnected = connected;
    m_dropboxUsed = used;
    m_dropboxAllocated = allocated;
    lbUserNameDropbox->setText(name);
    lbMailDropbox->setText(mail);
    // A positive allocation is required before dividing. Example: used 500 and allocated 2000 give
    // 500 / 20 = 25.00%. The bar is capped at 100 when used exceeds allocated.
    if (allocated >= 1) {
        const double percent = used / (allocated / 100.0);
        lbQuoteDropbox->setText(QCoreApplication::translate("SettingWidget", "Usage") +
                                QLatin1Char(' ') + QString::number(percent, 'f', 2) +
                                QStringLiteral("% ") +
                                QCoreApplication::translate("SettingWidget", "to") +
                                QLatin1Char(' ') + sizeText(allocated));
        pbQuoteDropbox->setValue(qMin(100, int(percent)));
    } else {
        // With no allocation the text gives both sizes instead of a percentage, and the bar is
        // empty.
        lbQuoteDropbox->setText(QCoreApplication::translate("SettingWidget", "Usage") +
                                QLatin1Char(' ') + sizeText(used) + QLatin1Char(' ') +
                                QCoreApplication::translate("SettingWidget", " to ") +
                                QLatin1Char(' ') + sizeText(allocated));
        pbQuoteDropbox->setValue(0);
    }
    // Re-run so the connect row and the account details swap when the connected state changes.
    showDestination();
}
