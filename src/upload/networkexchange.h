#pragma once

#include "upload/handlerupload.h"
#include "upload/uploadservice.h"

#include <QList>
#include <QObject>
#include <QStringList>

class UploadModel;

// The one door through which uploads start: checks the size limit of file orders, picks the
// destination from the settings, creates one handler per order, relays what the handlers
// report and disposes of each once it is done and its workers have ended.
class NetworkExchange : public QObject
{
    Q_OBJECT

public:
    NetworkExchange(UploadModel *model, const UploadService &service, QObject *parent = nullptr);

    void setService(const UploadService &service) { m_service = service; }

    void uploadScreen(const QString &path, const QString &description,
                      HandlerUpload::TypeAfterAction action);
    void uploadData(const QString &path) { uploadData(QStringList{path}); }
    void uploadData(const QStringList &paths);
    void uploadDataZip(const QString &path) { uploadDataZip(QStringList{path}); }
    void uploadDataZip(const QStringList &paths);

    static HandlerUpload::TargetUpload typeUpload();
    // True when the order may go ahead; otherwise `message` says why.
    static bool checkSize(const QStringList &paths, QString *message = nullptr);

    // The running handlers, in the order their uploads started.
    QList<HandlerUpload *> handlers() const { return m_handlers; }

public slots:
    void cancelUpload();

signals:
    void startUpload();
    // A file order failed; the text is for the user.
    void error(QString text);
    void readyLink(QString link);
    void readyLinkAfterUpload(QString link);
    // A file order could not reach the service.
    void internetNotAvailable();
    // A file order is over the account's limit.
    void sizeLimitExceeded(QString text);
    // A capture did not reach the service; `reason` is empty when the network was the cause.
    // The file stays where it is.
    void captureNotUploaded(QString path, QString reason);
    void captureUploaded(QString path);
    // An upload was refused for the account's login (before captureNotUploaded for it).
    void loginRefused();
    // A link handed out earlier leads to nothing: its upload failed.
    void linkFailed(QString link);
    // An SFTP server's key is not known yet; the handler waits for the user's answer.
    void hostKeyUnknown(HandlerUpload *handler, QString host, int port, QString fingerprint);

private slots:
    void removeUpload();
    void removeStopped(HandlerUpload *handler);

private:
    HandlerUpload *start(const QStringList &paths, HandlerUpload::TypeAfterAction action,
                         HandlerUpload::TypeUpload type, bool zip, const QString &description);
    void dispose(HandlerUpload *handler);

    UploadModel *m_model;
    UploadService m_service;
    QList<HandlerUpload *> m_handlers;
};
