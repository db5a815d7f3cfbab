#pragma once

#include "upload/handlerupload.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Where an upload order's files go, other than the service itself: one class per destination,
// each running its own worker. The handler starts it, may cancel it, and hears how it went:
// progress, the link (before or after the transfer), a failure or the end.
// After cancel() nothing more is reported; workerEnded() tells when the handler may go.
class UploadDestination : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The destination of a target, or nullptr for the service (and what it stands for).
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

signals:
    // The transfer has begun and wants the upload window.
    void started();
    void progress(qint64 done, qint64 total);
    // Packing several files into one archive; progress() then counts percent.
    void packing(bool active);
    // `afterUpload`: the link exists only now that the transfer is over.
    void link(QString link, bool afterUpload);
    void failed(QString text);
    // Every file has arrived.
    void finished();
    void workerEnded();
};
