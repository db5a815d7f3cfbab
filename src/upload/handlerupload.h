#pragma once

#include "upload/uploadservice.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <atomic>

class UploadDestination;

// One upload order: expands it into the files to send, hands them to the destination of its
// target (the service, FTP, SFTP, Dropbox; see UploadDestination) and follows what it
// reports; a destination that fails may hand the order to the service instead. Every order
// ends with uploadComplete(), failed or not, so its row leaves the upload window; failed()
// and failedFiles() tell how it went.
class HandlerUpload : public QObject
{
    Q_OBJECT

public:
    enum TypeAfterAction {
        UploadOnly,
        PostFacebook,
        PostOdnoklassniki,
        PostVK,
        PostTwitter,
        PostMail
    };
    Q_ENUM(TypeAfterAction)
    enum TargetUpload { TargetService, TargetFtp, TargetSftp, TargetDropbox, TargetGoogle };
    Q_ENUM(TargetUpload)
    enum TypeUpload { UploadScreen, UploadData };
    Q_ENUM(TypeUpload)

    // Content requests that run at the same time for a folder.
    static constexpr int kParallelPosts = 5;

    HandlerUpload(TargetUpload target, const UploadService &service, QObject *parent = nullptr);
    ~HandlerUpload() override;

    void uploadData(const QStringList &files, TypeAfterAction action, TypeUpload typeUpload);
    void setDescription(const QString &description) { m_description = description; }
    void setZipData(bool zip) { m_zipData = zip; }

    qint64 total() const { return m_total.load(); }
    qint64 upload() const { return m_upload.load(); }
    bool archiveChange() const { return m_archiveChange; }
    TargetUpload target() const { return m_target; }
    TypeUpload typeUpload() const { return m_typeUpload; }
    // The paths as ordered, before expansion or packing.
    QStringList orderedFiles() const { return m_orderedFiles; }
    QString publicLink() const { return m_publicLink; }
    bool failed() const { return m_failed; }
    // True when the failure was the network rather than the service's answer.
    bool failedForNetwork() const { return m_failedForNetwork; }
    // The service refused the account's token (401): the user must log in again.
    bool loginRefused() const { return m_loginRefused; }
    QString errorText() const { return m_errorText; }
    QStringList failedFiles() const { return m_failedFiles; }
    bool isStopped() const { return m_stopped; }
    // True while a destination's worker (or packing task) still runs: the handler must not be
    // deleted before workersFinished().
    bool hasRunningWorker() const;

    // The "Content-Disposition" of a single file's upload: the name's UTF-8 bytes
    // percent-encoded.
    static QByteArray contentDisposition(const QString &fileName);
    // The "Content-Disposition" of one file of a folder: "filename=" and the name's UTF-8 bytes
    // as they are (without control characters), the form the service reads.
    static QByteArray partContentDisposition(const QString &fileName);
    // The page opened after the upload for `action`; empty for UploadOnly.
    static QUrl socialUrl(TypeAfterAction action, const QString &link);

signals:
    void startUpload();
    void uploadProgress(qint64 done, qint64 total);
    void readyLink(QString link);
    void readyLinkAfterUpload(QString link);
    void uploadComplete(HandlerUpload *handler);
    void uploadStoped(HandlerUpload *handler);
    void internetNotAvailable();
    void error(QString text);
    void sendedFile();
    // The packing task or the destination's worker has ended (after a stop too).
    void workersFinished();
    // The SFTP server's key is not known: answer with acceptHostKey() or rejectHostKey().
    void hostKeyUnknown(HandlerUpload *handler, QString host, int port, QString fingerprint);

public slots:
    void stopUpload();
    void setArchiveProgress(qint64 prog, qint64 total);
    void setArchiveChange(bool change) { m_archiveChange = change; }
    void acceptHostKey();
    void rejectHostKey();

private slots:
    void init();
    void uploadProg(qint64 done, qint64 total);

private:
    void scanDir(const QString &folder);
    // Starts `destination` (a child of this handler) and follows its reports.
    void startDestination(UploadDestination *destination);
    void destinationFailed(UploadDestination *destination, const QString &text);
    void fail(const QString &text, bool network);
    void finish();
    void postSocialNet();

    TargetUpload m_target;
    UploadService m_service;
    bool m_zipData = false;
    bool m_archiveChange = false;
    bool m_stopped = false;
    bool m_finished = false;
    QStringList m_orderedFiles;
    QStringList m_files;
    QString m_publicLink;
    QString m_description;
    TypeUpload m_typeUpload = UploadScreen;
    TypeAfterAction m_typeAfterAction = UploadOnly;
    // Read by the upload window.
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_upload{0};
    // The target's destination, and the service when it takes over after a failure.
    QPointer<UploadDestination> m_destination;
    QPointer<UploadDestination> m_fallback;
    bool m_failed = false;
    bool m_failedForNetwork = false;
    bool m_loginRefused = false;
    QString m_errorText;
    QStringList m_failedFiles;
};
