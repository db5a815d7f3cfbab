#pragma once

#include "upload/dropbox/dropboxconfig.h"
#include "upload/handlerupload.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>

// Sends an upload order to the user's Dropbox on a thread of its own: packs several files (or
// a zip order) into one archive, uploads the file, then asks for its shared link, which comes
// out as readyLinkAfterUpload(). The worker works with its own copy of the account's tokens,
// taken when the order starts; a token it renews is reported by tokenRenewed().
class HandleDropboxUpload : public QThread
{
    Q_OBJECT

public:
    using TypeAfterAction = HandlerUpload::TypeAfterAction;

    explicit HandleDropboxUpload(QObject *parent = nullptr);
    ~HandleDropboxUpload() override;

    // The account and hosts to use; without this, the settings' at upload().
    void setConfig(const DropboxConfig &config)
    {
        m_config = config;
        m_configSet = true;
    }
    void upload(const QStringList &files, bool zip, TypeAfterAction action);
    // Stops packing or the transfer; the thread then ends without a report. Any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    TypeAfterAction typeAfterAction() const { return m_typeAfterAction; }
    QString link() const { return m_link; }
    void postSocialNet();

signals:
    void startUpload();
    void uploadProgress(qlonglong sent, qlonglong total);
    void readyLinkAfterUpload(QString link);
    void error(QString error);
    void archiveChange(bool change);
    void archiveProgress(qlonglong progress, qlonglong total);
    void tokenRenewed(QString accessToken, QString refreshToken, qint64 expiresAtMs);

protected:
    void run() override;

private:
    QString prepareFile();

    QStringList m_files;
    bool m_zip = false;
    TypeAfterAction m_typeAfterAction = HandlerUpload::UploadOnly;
    QString m_link;
    DropboxConfig m_config;
    bool m_configSet = false;
    std::atomic_bool m_cancelled{false};
    QMutex m_mutex;
    // The object the running transfer's events are handled by, on the upload thread.
    QPointer<QObject> m_context;
};
