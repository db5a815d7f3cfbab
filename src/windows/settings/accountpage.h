#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

class Autorization;
class FileChooser;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class ServiceProbe;

// The settings window's first page: where captures are uploaded (the Zelto service with the
// account and the service's address, an FTP or SFTP server, or Dropbox), and the account.
class AccountPage : public QWidget
{
    Q_OBJECT

public:
    explicit AccountPage(Autorization *account, QWidget *parent = nullptr);

    // Shows the stored values; stores what the controls hold.
    void load();
    void store();
    void retranslate();
    // Shows the group of the chosen destination, filling the FTP or SFTP fields.
    void showDestination();

    // The Dropbox account as the Dropbox client reports it.
    void setDropboxAccount(bool connected, const QString &name, const QString &mail, qint64 used,
                           qint64 allocated);
    static QString sizeText(qint64 bytes);
    void setFileChooser(FileChooser *chooser) { m_chooser = chooser; }

    QRadioButton *rbAuth, *rbFTP, *rbDropbox;
    QPushButton *pbAccept_3, *pbCancel_3;

signals:
    void checkFtpConnection(const QString &user, const QString &password, const QString &host,
                            const QString &path, int port);
    void checkSftpConnection(const QString &user, const QString &password, const QString &host,
                             const QString &path, int port);
    void logoutRequested();
    void dropboxConnectRequested();
    void dropboxLogoutRequested();
    // The service's address was changed and applied.
    void serverChanged(const QString &url);

public slots:
    void checkConnect();
    void checkConnectionFinished();
    void sftpClicked();

private:
    QWidget *buildServiceGroup();
    QWidget *buildFtpGroup();
    QWidget *buildDropboxGroups();
    void fillHostFields();
    QStringList hostFields() const;
    QString storedServer() const;
    void probeService();

    Autorization *m_account;
    ServiceProbe *m_probe;
    FileChooser *m_chooser = nullptr;
    // Host fields typed for FTP (false) and SFTP (true) while the other was shown.
    QHash<bool, QStringList> m_drafts;
    bool m_dropboxConnected = false;
    qint64 m_dropboxUsed = 0;
    qint64 m_dropboxAllocated = 0;

    QLabel *m_lbDestination;
    QWidget *wAuth;
    QLabel *lbAvatar, *lbUserName, *lbMail, *lbVersion, *lbExit;
    QLabel *m_lbServer, *m_lbCaFile, *lbServiceStatus;
    QLineEdit *leServer, *leCaFile;
    QPushButton *pbCaFile, *pbCheckService;
    QWidget *wFTP;
    QCheckBox *chbSFTP, *chbFtpError;
    QLabel *m_lbHost, *m_lbPort, *m_lbUser, *m_lbPassword, *m_lbUploadPath, *m_lbBaseUrl;
    QLineEdit *leHost, *lePort, *leUser, *lePassword, *leUploadPath, *leBaseUrl;
    QPushButton *pbCheckConnect;
    QProgressBar *lbProgressLoad;
    QWidget *wDropboxAuth, *wDropboxInfo;
    QPushButton *pbDropboxAuth;
    QLabel *lbMailDropbox, *lbUserNameDropbox, *lbQuoteDropbox, *lbExitDropbox;
    QProgressBar *pbQuoteDropbox;
    QCheckBox *chbDropboxError;
};
