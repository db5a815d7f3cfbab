#pragma once

#include "upload/handlecurlupload.h"

#include <QByteArray>

#include <memory>

// What the server-key check of one connection saw.
struct SftpHostKey
{
    // libcurl's verdict (curl_khmatch), -1 before any check.
    int match = -1;
    // The key the server showed, as an SSH key blob.
    QByteArray found;
};

// The SFTP probe, run on the global thread pool: the empty text when the server is known,
// logs the user in and lists the folder, otherwise the reason. The server key is checked
// against ~/.ssh/known_hosts; what the check saw goes to `key` when given.
QString cCheckSftpConnect(const QString &user, const QString &password, const QString &host,
                          const QString &path, int port, SftpHostKey *key = nullptr);

// Sends an upload order's file (or the archive of its files) to the user's SFTP server. The
// server's key must match its entry in the known-hosts file. A server without an entry is
// reported by unknownHostKey() and the attempt ends; once the user accepts the key it is
// stored and the upload (or probe) runs again. A changed key is refused with an error.
class HandleSFTPUpload : public HandleCurlUpload
{
    Q_OBJECT

public:
    explicit HandleSFTPUpload(QObject *parent = nullptr);

    // ~/.ssh/known_hosts unless set.
    void setKnownHostsFile(const QString &file) { m_knownHosts = file; }
    QString knownHostsFile() const { return m_knownHosts; }

    static QString probeSftp(const QString &user, const QString &password, const QString &host,
                             const QString &path, int port, const QString &knownHosts,
                             SftpHostKey *key);

public slots:
    // The user's answer to unknownHostKey(): store the key and go on, or give up.
    void acceptHostKey();
    void rejectHostKey();

signals:
    // The server's key is not known yet. Nothing runs until the user has answered.
    void unknownHostKey(QString host, int port, QString fingerprint);

protected:
    void configure(CURL *curl) override;
    QString emptyHostText() const override;
    QString probeTitle(bool ok) const override;
    QString probeSuccessText() const override;
    bool handleFailure(int code) override;
    QString failureText(int code) const override;
    QFuture<QString> startProbe(const QString &user, const QString &password, const QString &host,
                                const QString &path, int port) override;
    void probeFinished(const QString &result) override;

private:
    static void configureKeyCheck(CURL *curl, const QString &knownHosts, SftpHostKey *key);
    static QString keyFailureText(int code, const SftpHostKey &key, const QString &host,
                                  const QString &knownHosts);
    int effectivePort() const { return m_port > 0 ? m_port : 22; }
    void askForKey(const QByteArray &key);

    QString m_knownHosts;
    // Written by the upload thread during a transfer, read once the thread has ended.
    SftpHostKey m_key;
    std::shared_ptr<SftpHostKey> m_probeKey;
    bool m_probing = false;
    // The key the user is being asked about; written by the upload thread before it ends.
    QByteArray m_askedKey;
    bool m_askPending = false;
};
