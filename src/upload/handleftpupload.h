#pragma once

#include "upload/handlecurlupload.h"

// The FTP probe, run on the global thread pool: the empty text when the server logs the user
// in and lists the folder, otherwise libcurl's error text.
QString cCheckConnect(const QString &user, const QString &password, const QString &host,
                      const QString &path, int port);

// Sends an upload order's file (or the archive of its files) to the user's FTP server.
class HandleFTPUpload : public HandleCurlUpload
{
    Q_OBJECT

public:
    explicit HandleFTPUpload(QObject *parent = nullptr);

    static QString probeFtp(const QString &user, const QString &password, const QString &host,
                            const QString &path, int port);

protected:
    QString emptyHostText() const override;
    QString probeTitle(bool ok) const override;
    QString probeSuccessText() const override;
    QFuture<QString> startProbe(const QString &user, const QString &password, const QString &host,
                                const QString &path, int port) override;
};
