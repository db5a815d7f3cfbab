/*
 * Fetches the account's names and e-mail, then its space usage, through one network manager that
 * is built on first use. post() waits for a fresh token, sends an empty-body POST to the API host,
 * and tags the reply with its path and a retry flag. managerFinished() reads these tags to decide
 * which fields to fill. A successful account answer triggers updateSpace(), so updateInfo()
 * refreshes everything. An expired-token error renews the token once and repeats the same request.
 */
#include "upload/dropbox/qdropboxinfo.h"

#include "upload/dropbox/dropboxnetwork.h"
#include "upload/dropbox/qdropboxauth.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const char kAccountPath[] = "/2/users/get_current_account";
const char kSpacePath[] = "/2/users/get_space_usage";
const char kRetried[] = "zeltoRetried";
const char kPath[] = "zeltoPath";

// Writes and signals only on a change, so an unchanged answer emits no changed signal. infoUpdated
// and spaceUpdated are still emitted every time.
template <typename T, typename Signal>
void assign(QDropboxInfo *self, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(self->*changed)(value);
}

} // namespace

QDropboxInfo::QDropboxInfo(QDropboxAuth *auth, QObject *parent) : QObject(parent), m_auth(auth) {}

void QDropboxInfo::updateInfo()
{
    post(kAccountPath);
}

void QDropboxInfo::updateSpace()
{
    post(kSpacePath);
}

// path must outlive the token wait, because the lambda keeps the raw pointer. The two namespace
// constants do outlive it.
void QDropboxInfo::post(const char *path, bool retried)
{
    if (!m_auth) {
        emit error(QStringLiteral("DropboxFile auth is empty"));
        return;
    }
    // The bool from withFreshToken is ignored, so the request is sent even after a failed renewal
    // and then fails on the server.
    m_auth->withFreshToken(this, [this, path, retried](bool) {
        // m_auth can have been destroyed while the renewal ran.
        if (!m_auth)
            return;
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            connect(m_manager, &QNetworkAccessManager::finished, this,
                    &QDropboxInfo::managerFinished);
        }
        QNetworkRequest request(
            QUrl(QStringLiteral("https://") + m_auth->apiHost() + QLatin1String(path)));
        DropboxNetwork::prepare(request);
        m_auth->authRequest(request);
        QNetworkReply *reply = m_manager->post(request, QByteArray());
        reply->setProperty(kRetried, retried);
        reply->setProperty(kPath, QByteArray(path));
        DropboxNetwork::watch(reply);
    });
}

void QDropboxInfo::managerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // A QByteArray copy of the path, which is compared by content below.
    const QByteArray path = reply->property(kPath).toByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        // A token that has just expired is renewed once, and the question asked again.
        if (!reply->property(kRetried).toBool() && m_auth && m_auth->canRefresh() &&
            DropboxNetwork::errorTag(body) == QLatin1String("expired_access_token")) {
            connect(m_auth, &QDropboxAuth::refreshFinished, this, [this, path](bool ok) {
                disconnect(m_auth, &QDropboxAuth::refreshFinished, this, nullptr);
                if (ok)
                    post(path == kAccountPath ? kAccountPath : kSpacePath, true);
                else
                    emit error(QStringLiteral("Dropbox info expired token"));
            });
            m_auth->refresh();
            return;
        }
        emit error(QStringLiteral("Dropbox info ") + DropboxNetwork::errorText(reply));
        return;
    }
    // An empty or unparsable body gives an empty object, so the fields become empty strings or 0.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (path == kAccountPath) {
        const QJsonObject name = object.value(QLatin1String("name")).toObject();
        assign(this, m_giveName, name.value(QLatin1String("given_name")).toString(),
               &QDropboxInfo::giveNameChanged);
        assign(this, m_surname, name.value(QLatin1String("surname")).toString(),
               &QDropboxInfo::surnameChanged);
        assign(this, m_familiarName, name.value(QLatin1String("familiar_name")).toString(),
               &QDropboxInfo::familiarNameChanged);
        assign(this, m_displayName, name.value(QLatin1String("display_name")).toString(),
               &QDropboxInfo::displayNameChanged);
        assign(this, m_email, object.value(QLatin1String("email")).toString(),
               &QDropboxInfo::emailChanged);
        emit infoUpdated();
        // Chains the space request after every successful account request.
        updateSpace();
    } else {
        // JSON numbers are read as double and then converted; a missing value gives 0.
        assign(this, m_used, qulonglong(object.value(QLatin1String("used")).toDouble()),
               &QDropboxInfo::usedChanged);
        const QJsonObject allocation = object.value(QLatin1String("allocation")).toObject();
        assign(this, m_allocated,
               qulonglong(allocation.value(QLatin1String("allocated")).toDouble()),
               &QDropboxInfo::allocatedChanged);
        emit spaceUpdated();
    }
}
