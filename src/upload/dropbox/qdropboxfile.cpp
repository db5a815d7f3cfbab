/*
 * Sends one local file to Dropbox's content host and can then ask the API host for its shared
 * link. upload() and shareUrl() first wait on withFreshToken(), then sendFile() or sendShare()
 * posts with the bearer header. Each reply is tagged with dynamic properties naming its endpoint
 * and whether it is a resend, and managerFinished() routes on these tags. An upload's answer
 * stores the server path, which shareUrl() needs, and starts the share when upload() asked for a
 * link. An expired-token error renews the token once and resends, and abort() sets a flag that
 * sendFile(), sendShare() and managerFinished() check.
 */
#include "upload/dropbox/qdropboxfile.h"

#include "common/tracecategories.h"
#include "upload/dropbox/dropboxnetwork.h"
#include "upload/dropbox/qdropboxauth.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const char kUploadPath[] = "/2/files/upload";
const char kSharePath[] = "/2/sharing/create_shared_link";
// Dynamic property names set on each reply. kKind holds the endpoint path, and that path is how
// managerFinished() tells an upload from a share.
const char kRetried[] = "zeltoRetried";
const char kKind[] = "zeltoKind";

} // namespace

QDropboxFile::QDropboxFile(QDropboxAuth *auth, QObject *parent) : QObject(parent), m_auth(auth) {}

void QDropboxFile::setDropboxAuth(QDropboxAuth *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    emit dropboxAuthChanged(auth);
}

void QDropboxFile::setShortUrl(bool shortUrl)
{
    if (m_shortUrl == shortUrl)
        return;
    m_shortUrl = shortUrl;
    emit shortUrlChanged(shortUrl);
}

QByteArray QDropboxFile::jsonString(const QString &text)
{
    QByteArray out("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else {
            // Surrogate pairs come out as two escapes, as JSON spells them.
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        }
    }
    return out + '"';
}

QByteArray QDropboxFile::argumentText(const QString &name)
{
    // For example, the name "a b.png" gives {"path": "/a b.png", "mode": "add", "autorename":
    // true, "mute": true}.
    return "{\"path\": " + jsonString(QLatin1Char('/') + name) +
           ", \"mode\": \"add\", \"autorename\": true, \"mute\": true}";
}

QByteArray QDropboxFile::shareText(const QString &serverPath, bool shortUrl)
{
    return "{\"path\": " + jsonString(serverPath) +
           ", \"short_url\": " + (shortUrl ? "true" : "false") + '}';
}

QNetworkAccessManager *QDropboxFile::manager()
{
    // Created on first use and parented to this object. Its finished signal is the one place where
    // replies are handled.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &QDropboxFile::managerFinished);
    }
    return m_manager;
}

void QDropboxFile::upload(const QString &localFileName, bool link)
{
    if (!m_auth) {
        emit error(QStringLiteral("DropboxFile auth is empty"));
        return;
    }
    // Stored for managerFinished() and for a resend after a token renewal.
    m_shareAfterUpload = link;
    m_localFile = localFileName;
    // The renewal's outcome is ignored: the upload is sent either way, and a token that is still
    // bad shows up as the reply's error.
    m_auth->withFreshToken(this, [this](bool) { sendFile(false); });
}

void QDropboxFile::sendFile(bool retried)
{
    if (m_aborted || !m_auth)
        return;
    // Allocated on the heap because the reply reads from it during the post. On an open failure it
    // is deleted here; otherwise it becomes the reply's child and is freed with it.
    auto *file = new QFile(m_localFile);
    if (!file->open(QIODevice::ReadOnly)) {
        emit error(QStringLiteral("DropboxFile: ") + file->errorString());
        delete file;
        return;
    }
    QNetworkRequest request(
        QUrl(QStringLiteral("https://") + m_auth->contentHost() + QLatin1String(kUploadPath)));
    DropboxNetwork::prepare(request);
    m_auth->authRequest(request);
    request.setRawHeader("Content-Type", "application/octet-stream");
    // Only the file name goes into the path, so the file lands in the root.
    request.setRawHeader("Dropbox-API-Arg", argumentText(QFileInfo(m_localFile).fileName()));
    QNetworkReply *reply = manager()->post(request, file);
    file->setParent(reply);
    // retried is true only for the resend after a renewal, so a second expiry is not renewed
    // again.
    reply->setProperty(kRetried, retried);
    reply->setProperty(kKind, QByteArray(kUploadPath));
    connect(reply, &QNetworkReply::uploadProgress, this, &QDropboxFile::uploadProgress);
    DropboxNetwork::watch(reply);
}

void QDropboxFile::shareUrl()
{
    if (!m_auth) {
        emit error(QStringLiteral("DropboxFile auth is empty"));
        return;
    }
    // m_serverPath comes from an upload's answer, so without a finished upload there is nothing to
    // share.
    if (m_serverPath.isEmpty()) {
        emit error(QStringLiteral("DropboxFile serverFileName is empty"));
        return;
    }
    m_auth->withFreshToken(this, [this](bool) { sendShare(false); });
}

void QDropboxFile::sendShare(bool retried)
{
    if (m_aborted || !m_auth)
        return;
    QNetworkRequest request(
        QUrl(QStringLiteral("https://") + m_auth->apiHost() + QLatin1String(kSharePath)));
    DropboxNetwork::prepare(request);
    m_auth->authRequest(request);
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = manager()->post(request, shareText(m_serverPath, m_shortUrl));
    reply->setProperty(kRetried, retried);
    reply->setProperty(kKind, QByteArray(kSharePath));
    DropboxNetwork::watch(reply);
}

void QDropboxFile::abort()
{
    m_aborted = true;
    if (!m_manager)
        return;
    // Replies are children of the manager, so this reaches every running request. Disconnecting
    // the replies and then the manager keeps the aborted results from reaching this object.
    for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>()) {
        reply->disconnect(this);
        reply->abort();
    }
    m_manager->disconnect(this);
}

bool QDropboxFile::retryExpired(QNetworkReply *reply, const QByteArray &body,
                                void (QDropboxFile::*again)(bool))
{
    // Renewal is tried once per request, only when a refresh token exists and only when Dropbox's
    // error tag is expired_access_token. Any other failure falls through to error().
    if (reply->property(kRetried).toBool() || !m_auth || !m_auth->canRefresh() ||
        DropboxNetwork::errorTag(body) != QLatin1String("expired_access_token"))
        return false;
    qCDebug(lcUpload) << "Dropbox token expired; renewing it";
    // One-shot: the handler removes every refreshFinished connection from m_auth to this object,
    // then resends with retried set to true.
    connect(m_auth, &QDropboxAuth::refreshFinished, this, [this, again](bool ok) {
        disconnect(m_auth, &QDropboxAuth::refreshFinished, this, nullptr);
        if (ok)
            (this->*again)(true);
        else
            emit error(QStringLiteral("DropboxFile: ") +
                       tr("the Dropbox login has expired; connect the account again"));
    });
    m_auth->refresh();
    return true;
}

void QDropboxFile::managerFinished(QNetworkReply *reply)
{
    // Scheduled first, so every return path below still frees the reply.
    reply->deleteLater();
    if (m_aborted)
        return;
    // A closed reply gives an empty body, which errorTag() and the JSON parsing then receive.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QByteArray kind = reply->property(kKind).toByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        // Picks the resend method that matches the failed request.
        const bool upload = kind == kUploadPath;
        if (retryExpired(reply, body, upload ? &QDropboxFile::sendFile : &QDropboxFile::sendShare))
            return;
        qCDebug(lcUpload) << "Dropbox request failed" << kind << reply->error()
                          << DropboxNetwork::errorTag(body);
        emit error(QStringLiteral("DropboxFile: ") + DropboxNetwork::errorText(reply));
        return;
    }
    if (kind == kUploadPath) {
        uploadFinished(body);
        // Runs only after uploadFinished() has set m_serverPath, which shareUrl() checks.
        if (m_shareAfterUpload)
            shareUrl();
        return;
    }
    // A missing or non-string url field gives an empty url.
    const QString url =
        QJsonDocument::fromJson(body).object().value(QLatin1String("url")).toString();
    emit shareLinkComplete(url);
}

void QDropboxFile::uploadFinished(const QByteArray &body)
{
    // Dropbox may have stored the file under another name (autorename).
    m_serverPath =
        QJsonDocument::fromJson(body).object().value(QLatin1String("path_lower")).toString();
}
