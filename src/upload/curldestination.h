#pragma once

#include "upload/uploaddestination.h"

#include <QPointer>

class HandleCurlUpload;

// FTP and SFTP: the connection settings under one prefix ("ftp_", "sftp_"), handed to a
// libcurl worker.
class CurlDestination : public UploadDestination
{
    Q_OBJECT

public:
    void start(const QStringList &files, bool zip, HandlerUpload::TypeAfterAction action) override;
    void cancel() override;
    bool isRunning() const override;

protected:
    CurlDestination(const QString &prefix, int defaultPort, QObject *parent);
    virtual HandleCurlUpload *createWorker() = 0;
    HandleCurlUpload *worker() const;

private:
    QString m_prefix;
    int m_defaultPort;
    bool m_cancelled = false;
    QPointer<HandleCurlUpload> m_worker;
};
