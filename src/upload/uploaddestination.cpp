/*
 * Builds the destination object for an upload target; the service and Google targets get nullptr
 * here.
 */
#include "upload/uploaddestination.h"

#include "upload/dropboxdestination.h"
#include "upload/ftpdestination.h"
#include "upload/sftpdestination.h"

UploadDestination *UploadDestination::create(HandlerUpload::TargetUpload target, QObject *parent)
{
    switch (target) {
    case HandlerUpload::TargetFtp:
        return new FtpDestination(parent);
    case HandlerUpload::TargetSftp:
        return new SftpDestination(parent);
    case HandlerUpload::TargetDropbox:
        return new DropboxDestination(parent);
    case HandlerUpload::TargetService:
    case HandlerUpload::TargetGoogle:
        break;
    }
    // Also reached for any target value that is not handled in the switch.
    return nullptr;
}
