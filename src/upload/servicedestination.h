#pragma once

#include "upload/curlhttprequest.h"
#include "upload/handlerupload.h"
#include "upload/uploaddestination.h"
#include "upload/uploadservice.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <atomic>
#include <memory>

class CurlHandlePool;
class QFile;
class QNetworkAccessManager;
class QNetworkRequest;

// The Zelto service: an init request that returns the public link at once, then one PUT for a
// single file or up to five POSTs at a time for a folder, packing the files into a zip archive
// first when asked. A folder whose files partly arrived still finishes; partlyFailed() names
// the rest.
class ServiceDestination : public UploadDestination
{
    Q_OBJECT

public:
    ServiceDestination(const UploadService &service, const QString &description,
                       HandlerUpload::TypeUpload typeUpload, QObject *parent = nullptr);
    ~ServiceDestination() override;

    void start(const QStringList &files, bool zip, HandlerUpload::TypeAfterAction action) override;
    void cancel() override;
    bool isRunning() const override;
    QString name() const override { return QStringLiteral("Zelto"); }
    bool failedForNetwork() const override { return m_failedForNetwork; }
    bool loginRefused() const override { return m_loginRefused; }
    QStringList failedFiles() const override { return m_failedFiles; }

private slots:
    void initFinished(QNetworkReply *reply);
    void uploadFinished(QNetworkReply *reply);
    void calcUploadProgress(qint64 sent, qint64 total);
    void packingFinished();

private:
    void initAnswered(QNetworkReply::NetworkError error, int status, const QByteArray &body,
                      const QString &errorString);
    // The item's creation, sent by libcurl on a thread (see CurlHttpRequest).
    void startInit(const QNetworkRequest &request, const QByteArray &body);
    void sendFile();
    void startPacking();
    void postNext();
    // Starts what may start; once nothing runs, reports the end (or what did not arrive).
    void settle();
    // Stamps the request and makes its manager; nullptr (and `file` deleted) after a cancel.
    QNetworkAccessManager *prepare(QNetworkRequest &request, QFile *file);
    QNetworkAccessManager *newManager(void (ServiceDestination::*finished)(QNetworkReply *));
    void track(QNetworkReply *reply, const QString &fileName);
    // A content request (a reply or a libcurl thread) in flight, with its slot of progress.
    void track(QObject *request, const QString &fileName);
    void partFinished(QObject *request, QNetworkReply::NetworkError error, int status,
                      const QString &errorString);
    // A single file's content (a PUT) or one part of a folder (a POST), sent by libcurl on a
    // thread (see CurlHttpRequest).
    void startContent(CurlHttpRequest::Method method, const QNetworkRequest &request,
                      const QString &path);
    void startThread(CurlHttpRequest *thread);
    QString errorText(int status, QNetworkReply::NetworkError code, const QString &fallback) const;
    bool isNetworkFailure(QNetworkReply::NetworkError code, bool initRequest) const;
    void fail(const QString &text, bool network);

    UploadService m_service;
    QString m_description;
    HandlerUpload::TypeUpload m_typeUpload;
    bool m_zip = false;
    bool m_cancelled = false;
    std::atomic_bool m_stopZip{false};
    // Several files without zip: a folder item filled by POSTs.
    bool m_folder = false;
    int m_fileCount = 0;
    // Content requests being prepared (see prepare()).
    int m_starting = 0;
    qint64 m_total = 0;
    QStringList m_files;
    QString m_itemId;
    // Bytes sent per content request, in the order they started. Replies are found by their
    // slot while they run: a finished reply's address may come back for the next one.
    QVector<qint64> m_sent;
    QHash<QObject *, int> m_slots;
    QHash<QObject *, QString> m_replyFiles;
    QSet<QObject *> m_running;
    QList<QPointer<QNetworkAccessManager>> m_managers;
    QPointer<QNetworkAccessManager> m_contentManager;
    QFutureWatcher<bool> m_packing;
    // libcurl's requests of this upload: the item's creation, the content or the parts.
    QList<QPointer<CurlHttpRequest>> m_threads;
    // Their handles, and with them up to five kept-alive connections.
    std::shared_ptr<CurlHandlePool> m_handles;
    QString m_packingError;
    QString m_errorText;
    bool m_failedForNetwork = false;
    bool m_loginRefused = false;
    QStringList m_failedFiles;
};
