#pragma once

#include "upload/handlerupload.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Where an upload order's files go: one class per destination (the service, FTP, SFTP,
// Dropbox). The handler starts it, may cancel it, and hears how it went: progress, the link
// (before or after the transfer), a failure or the end.
// After cancel() nothing more is reported; workerEnded() tells when the handler may go.
class UploadDestination : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The destination of a target other than the service, which needs the account and the
    // order's details (ServiceDestination); nullptr for the service.
    static UploadDestination *create(HandlerUpload::TargetUpload target, QObject *parent);

    virtual void start(const QStringList &files, bool zip,
                       HandlerUpload::TypeAfterAction action) = 0;
    virtual void cancel() = 0;
    // True while the worker still runs.
    virtual bool isRunning() const = 0;
    // Whether a failure hands the order to the service (a user setting).
    virtual bool fallsBackToService() const { return false; }
    // "FTP", "Dropbox", ... for traces.
    virtual QString name() const = 0;
    // After failed(): whether the network rather than the destination's answer failed.
    virtual bool failedForNetwork() const { return false; }
    // After failed(): the destination refused the account's credentials.
    virtual bool loginRefused() const { return false; }
    // Files that did not arrive (see partlyFailed()).
    virtual QStringList failedFiles() const { return {}; }

signals:
    // The transfer has begun and wants the upload window.
    void started();
    void progress(qint64 done, qint64 total);
    // Packing several files into one archive; progress() then counts percent.
    void packing(bool active);
    // `afterUpload`: the link exists only now that the transfer is over.
    void link(QString link, bool afterUpload);
    void failed(QString text);
    // Some files did not arrive; the order still finishes.
    void partlyFailed(QString text);
    // Every file has arrived.
    void finished();
    void workerEnded();
};
