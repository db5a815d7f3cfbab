/*
 * Adds host-key questions to the curl-based destination: its worker's unknown-key report is
 * relayed as hostKeyUnknown(), and the user's answer is passed back to that worker.
 */
#include "upload/sftpdestination.h"

#include "upload/handlesftpupload.h"

SftpDestination::SftpDestination(QObject *parent)
    : CurlDestination(QStringLiteral("sftp_"), 22, parent)
{
}

HandleCurlUpload *SftpDestination::createWorker()
{
    auto *worker = new HandleSFTPUpload(this);
    connect(worker, &HandleSFTPUpload::unknownHostKey, this, &SftpDestination::hostKeyUnknown);
    return worker;
}

void SftpDestination::acceptHostKey()
{
    // Does nothing when there is no worker or it is not an SFTP one.
    if (auto *sftp = qobject_cast<HandleSFTPUpload *>(worker()))
        sftp->acceptHostKey();
}

void SftpDestination::rejectHostKey()
{
    if (auto *sftp = qobject_cast<HandleSFTPUpload *>(worker()))
        sftp->rejectHostKey();
}
