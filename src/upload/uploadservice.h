#pragma once

#include <QNetworkReply>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;

// What the upload handlers need from the service account: its addresses, the stamp every
// request carries (user agent, bearer token, TLS trust, time-out), a network access manager
// with the proxy of the settings and the user's text for a network error. The controller
// fills it from the account layer; anything left empty falls back to a plain default.
struct UploadService
{
    // The upload init address ("...?fields=id,alternateLink,selfLink").
    std::function<QString()> initUrl;
    // The content address, without a trailing slash.
    std::function<QString()> uploadUrl;
    std::function<void(QNetworkRequest &)> stampRequest;
    std::function<QNetworkAccessManager *(QObject *parent)> createManager;
    std::function<QString(QNetworkReply::NetworkError)> errorText;
};
