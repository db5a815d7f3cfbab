/*
 * Fetches a picture over https: load() builds a bounded GET on a manager made at first use, and
 * finished() decodes the reply, stores its bytes in the data folder and emits the image; a failed
 * or undecodable reply ends silently.
 */
#include "account/avatarloader.h"

#include "common/apppaths.h"
#include "common/tlstrust.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {
constexpr int kMaxAvatarBytes = 4 * 1024 * 1024;
constexpr int kTimeoutMs = 30000;
constexpr int kMaxRedirects = 5;
} // namespace

AvatarLoader::AvatarLoader(QObject *parent) : QObject(parent) {}

void AvatarLoader::load(const QString &url)
{
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https"))
        return;
    // The manager and its connection are made once, so each reply reaches finished() a single
    // time.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &AvatarLoader::finished);
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    request.setTransferTimeout(kTimeoutMs);
    // Redirects are followed by Qt, a few at most, never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_manager->get(request);
}

void AvatarLoader::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    // Only the first 4 MiB are read, and only those bytes are decoded and saved.
    const QByteArray data = reply->read(kMaxAvatarBytes);
    QImage avatar;
    if (!avatar.loadFromData(data))
        return;
    // The bytes are saved as received, whatever format they decoded from; a failed write still
    // emits the image.
    QFile file(appDataPath + QStringLiteral("avatar.jpg"));
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    emit avatarLoaded(avatar);
}
