#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "upload/dropbox/qdropboxauth.h"
class QNetworkAccessManager;
class QNetworkReply;

// Uploads one local file to the root of the user's Dropbox (a free name is chosen when the
// name is taken) and then, when asked, creates its shared link.
class QDropboxFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QDropboxAuth *dropboxAuth READ dropboxAuth WRITE setDropboxAuth NOTIFY dropboxAuthChanged)
    Q_PROPERTY(bool shortUrl READ shortUrl WRITE setShortUrl NOTIFY shortUrlChanged)

public:
    explicit QDropboxFile(QDropboxAuth *auth, QObject *parent = nullptr);

    Q_INVOKABLE void upload(const QString &localFileName, bool link = false);
    Q_INVOKABLE void shareUrl();
    // Ends the running request without a report.
    void abort();

    QDropboxAuth *dropboxAuth() const { return m_auth; }
    void setDropboxAuth(QDropboxAuth *auth);
    bool shortUrl() const { return m_shortUrl; }
    void setShortUrl(bool shortUrl);
    QString serverPath() const { return m_serverPath; }

    // The "Dropbox-API-Arg" of an upload: {"path": "/name", "mode": "add", "autorename": true,
    // "mute": true}, ASCII only (other characters as JSON \u escapes, as HTTP headers need).
    static QByteArray argumentText(const QString &name);
    static QByteArray shareText(const QString &serverPath, bool shortUrl);
    // A JSON string literal with every character outside printable ASCII escaped.
    static QByteArray jsonString(const QString &text);

signals:
    void error(QString error);
    void uploadProgress(qlonglong sent, qlonglong total);
    void dropboxAuthChanged(QDropboxAuth *auth);
    void shortUrlChanged(bool shortUrl);
    void shareLinkComplete(QString url);

private slots:
    void managerFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager *manager();
    void sendFile(bool retried);
    void sendShare(bool retried);
    void uploadFinished(const QByteArray &body);
    // Renews an expired token and runs `again`; false when that cannot help.
    bool retryExpired(QNetworkReply *reply, const QByteArray &body,
                      void (QDropboxFile::*again)(bool));

    QPointer<QDropboxAuth> m_auth;
    bool m_shortUrl = false;
    bool m_shareAfterUpload = false;
    bool m_aborted = false;
    QString m_localFile;
    QString m_serverPath;
    QPointer<QNetworkAccessManager> m_manager;
};
