/*
 * Adapts the shared curl destination to FTP: "ftp_" settings with 21 passed as the port, an
 * HandleFTPUpload worker, and the FTP fallback setting.
 */
#include "upload/ftpdestination.h"

#include "settings/setting.h"
#include "upload/handleftpupload.h"

FtpDestination::FtpDestination(QObject *parent)
    : CurlDestination(QStringLiteral("ftp_"), 21, parent)
{
}

bool FtpDestination::fallsBackToService() const
{
    return Setting::instance()->getValue(QStringLiteral("is_ftp_error_upload_zelto")).toBool();
}

HandleCurlUpload *FtpDestination::createWorker()
{
    return new HandleFTPUpload(this);
}
