/*
 * Gives the curl upload its FTP wording and probe. The probe runs the static probeFtp() on a
 * QtConcurrent pool thread through the free function cCheckConnect(), which rejects a blank host
 * before libcurl is touched.
 */
#include "upload/handleftpupload.h"

#include <QtConcurrent>

QString cCheckConnect(const QString &user, const QString &password, const QString &host,
                      const QString &path, int port)
{
    return HandleFTPUpload::probeFtp(user, password, host, path, port);
}

HandleFTPUpload::HandleFTPUpload(QObject *parent) : HandleCurlUpload(QStringLiteral("ftp"), parent)
{
}

QString HandleFTPUpload::probeTitle(bool ok) const
{
    return ok ? tr("Well done") : tr("Error");
}

QString HandleFTPUpload::probeSuccessText() const
{
    return tr("FTP connection is avaliable");
}

QString HandleFTPUpload::emptyHostText() const
{
    return tr("FTP host is null");
}

QString HandleFTPUpload::probeFtp(const QString &user, const QString &password, const QString &host,
                                  const QString &path, int port)
{
    if (host.trimmed().isEmpty())
        return tr("FTP host is null");
    // No extra options and libcurl's own error text; the host is trimmed as upload() trims it.
    return probe(QStringLiteral("ftp"), user, password, host.trimmed(), path, port, {}, {});
}

QFuture<QString> HandleFTPUpload::startProbe(const QString &user, const QString &password,
                                             const QString &host, const QString &path, int port)
{
    // QtConcurrent copies the arguments into the task, so the caller's strings may change while it
    // runs.
    return QtConcurrent::run(cCheckConnect, user, password, host, path, port);
}
