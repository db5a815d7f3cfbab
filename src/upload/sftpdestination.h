#pragma once

#include "upload/curldestination.h"

// The user's SFTP server ("sftp_" settings). A server whose key is not known yet is asked
// about (hostKeyUnknown()); the upload waits for the answer.
class SftpDestination : public CurlDestination
{
    Q_OBJECT

public:
    explicit SftpDestination(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("SFTP"); }

public slots:
    void acceptHostKey();
    void rejectHostKey();

signals:
    void hostKeyUnknown(QString host, int port, QString fingerprint);

protected:
    HandleCurlUpload *createWorker() override;
};
