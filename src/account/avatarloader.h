#pragma once

#include <QImage>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads the account's picture (https only, a few safe redirects, 4 MiB at most), keeps a
// copy as "avatar.jpg" in the data folder and hands the image on.
class AvatarLoader : public QObject
{
    Q_OBJECT

public:
    explicit AvatarLoader(QObject *parent = nullptr);

    // Addresses other than https are ignored.
    void load(const QString &url);

signals:
    void avatarLoaded(const QImage &avatar);

private:
    void finished(QNetworkReply *reply);

    QNetworkAccessManager *m_manager = nullptr;
};
