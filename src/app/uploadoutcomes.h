#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class DropboxAuth;
class FileChooser;
class NetworkExchange;
class ServiceEndpoints;
class UploadModel;

// The upload layer and what its uploads end in (and the Dropbox account they may go to): the link
// handed out (and taken back when its upload fails), the questions the user answers (save a capture
// that was not uploaded, trust an SFTP server's key) and the answers of the FTP and SFTP connection
// probes.
class UploadOutcomes : public QObject
{
    Q_OBJECT

public:
    UploadOutcomes(const ServiceEndpoints *endpoints, UploadModel *model,
                   QObject *parent = nullptr);

    NetworkExchange *exchange() const { return m_exchange; }
    DropboxAuth *dropbox() const { return m_dropbox; }
    void setFileChooser(FileChooser *chooser) { m_fileChooser = chooser; }

public slots:
    // The service account has ended: the Dropbox tokens stored under it go with it.
    void accountChanged(bool loggedIn);
    // Follows the last link wherever it was set, so a failed upload can put back the one
    // before it.
    void setCurrentLink(const QString &link) { m_currentLink = link; }
    // Offers to save a file whose upload could not start; `reason` empty: no network.
    void offerToSave(const QString &path, const QString &reason = QString());
    // The answer to that offer: 0 saves.
    void saveAnswered(int result);
    void checkFtpConnection(const QString &username, const QString &password, const QString &host,
                            const QString &path, int port);
    void checkSftpConnection(const QString &username, const QString &password, const QString &host,
                             const QString &path, int port);

signals:
    void uploadStarted();
    // A link for the clipboard and the tray menu.
    void linkReady(const QString &link);
    void errorMessage(const QString &text);
    void trayMessage(const QString &title, const QString &text);
    void checkConnectionFinished();
    // The service refused the login an upload was sent with.
    void loginRefused();

private:
    void linkHandedOut(const QString &link);
    // Says on the desktop that a link is on the clipboard, or that an upload failed.
    void announceLink(const QString &link);
    void announceFailure(const QString &reason);
    void linkFailed(const QString &link);
    // Asks whether to trust a server's key; `answer` gets true to trust it.
    void askHostKey(QObject *asker, const QString &host, int port, const QString &fingerprint,
                    const std::function<void(bool)> &answer);

    NetworkExchange *m_exchange = nullptr;
    DropboxAuth *m_dropbox = nullptr;
    FileChooser *m_fileChooser = nullptr;
    QString m_currentLink;
    QString m_failedFile;
    // The last link before each link handed out, put back when that upload fails.
    QHash<QString, QString> m_linkBefore;
    QSet<QString> m_failedLinks;
};
