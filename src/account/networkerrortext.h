#pragma once

#include <QNetworkReply>
#include <QString>

// The translated text shown to the user for a network error code.
QString networkErrorText(QNetworkReply::NetworkError code);
