#pragma once

#include "upload/uploadservice.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <atomic>

class UploadDestination;
class QFile;
class QNetworkAccessManager;
class QNetworkRequest;
class QNetworkReply;

// One upload order: expands it into the files to send and runs the service upload (an init
// request that returns the public link at once, then one PUT for a single file or up to five
// POSTs at a time for a folder), packing the files into a zip archive first when asked, or
// hands them to another destination (FTP, SFTP, Dropbox) and follows what it reports.
// Every order ends with uploadComplete(), failed or not, so its row leaves the upload window;
// failed() and failedFiles() tell how it went.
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
    bool stopZip() const { return m_stopZip.load(); }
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
    // True while a packing task still runs: the handler must not be deleted before it ends.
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
    void initFinished(QNetworkReply *reply);
    void uploadFinished(QNetworkReply *reply);
    void calcUploadProgress(qint64 sent, qint64 total);
    void init();
    void initZeltoUpload();
    void sendFile();
    void uploadProg(qint64 done, qint64 total);
    void checkFeaturesError();
    void packingFinished();

private:
    void scanDir(const QString &folder);
    void startDestination();
    void startPacking();
    void postNext();
    // Stamps the request and makes its manager; nullptr (and `file` deleted) after a stop.
    QNetworkAccessManager *prepare(QNetworkRequest &request, QFile *file);
    QNetworkAccessManager *newManager(void (HandlerUpload::*finished)(QNetworkReply *));
    void track(QNetworkReply *reply, const QString &fileName);
    QString replyErrorText(QNetworkReply *reply) const;
    bool isNetworkFailure(QNetworkReply::NetworkError code, bool initRequest) const;
    void fail(const QString &text, bool network);
    void finish();
    void postSocialNet();

    TargetUpload m_target;
    UploadService m_service;
    bool m_zipData = false;
    bool m_archiveChange = false;
    std::atomic_bool m_stopZip{false};
    bool m_stopped = false;
    bool m_finished = false;
    // Several files without zip: a folder item filled by POSTs.
    bool m_folder = false;
    int m_fileCount = 0;
    // Content requests being prepared (see prepare()).
    int m_starting = 0;
    bool m_workerRunning = false;
    QStringList m_orderedFiles;
    QStringList m_files;
    QString m_itemId;
    QString m_publicLink;
    QString m_description;
    TypeUpload m_typeUpload = UploadScreen;
    TypeAfterAction m_typeAfterAction = UploadOnly;
    // Written by the packing task, read by the upload window.
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_upload{0};
    // Bytes sent per content request, in the order they started. Replies are found by their
    // slot while they run: a finished reply's address may come back for the next one.
    QVector<qint64> m_sent;
    QHash<QNetworkReply *, int> m_slots;
    QHash<QNetworkReply *, QString> m_replyFiles;
    QSet<QNetworkReply *> m_running;
    QList<QPointer<QNetworkAccessManager>> m_managers;
    QFutureWatcher<bool> m_packing;
    // The destination other than the service, a child of this handler.
    QPointer<UploadDestination> m_destination;
    QString m_packingError;
    bool m_failed = false;
    bool m_failedForNetwork = false;
    bool m_loginRefused = false;
    QString m_errorText;
    QStringList m_failedFiles;
};
