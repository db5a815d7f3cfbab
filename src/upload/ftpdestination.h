#pragma once

#include "upload/curldestination.h"

// The user's FTP server ("ftp_" settings); a failure falls back to the service when
// "is_ftp_error_upload_zelto" says so.
class FtpDestination : public CurlDestination
{
    Q_OBJECT

public:
    explicit FtpDestination(QObject *parent = nullptr);

    bool fallsBackToService() const override;
    QString name() const override { return QStringLiteral("FTP"); }

protected:
    HandleCurlUpload *createWorker() override;
};
