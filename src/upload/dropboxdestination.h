#pragma once

#include "upload/uploaddestination.h"

#include <QPointer>

class HandleDropboxUpload;

// The user's Dropbox: the worker gets a copy of the account's tokens as the order starts, and
// a token it renews is stored for the next upload. A failure falls back to the service when
// "is_dropbox_error_upload_zelto" says so.
class DropboxDestination : public UploadDestination
{
    Q_OBJECT

public:
    explicit DropboxDestination(QObject *parent = nullptr);

    void start(const QStringList &files, bool zip, HandlerUpload::TypeAfterAction action) override;
    void cancel() override;
    bool isRunning() const override;
    bool fallsBackToService() const override;
    QString name() const override { return QStringLiteral("Dropbox"); }

private:
    QPointer<HandleDropboxUpload> m_worker;
    bool m_cancelled = false;
    bool m_failed = false;
};
