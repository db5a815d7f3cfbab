#pragma once

#include <QString>

class QNetworkReply;
class QNetworkRequest;

// What every Dropbox request shares: TLS with peer verification (and the CA setting), and two
// time limits: the connection (TCP and TLS) must be up within the connect time-out, and a
// transfer that then moves no byte for the stall time-out has lost its peer. Either ends the
// request as a failure with timeoutText().
class DropboxNetwork
{
public:
    static void prepare(QNetworkRequest &request);
    // Arms the time-outs of a reply that has just been sent.
    static void watch(QNetworkReply *reply);
    static bool timedOut(const QNetworkReply *reply);
    // The user's text for a failed reply.
    static QString errorText(const QNetworkReply *reply);
    // Dropbox's ".tag" of an error answer ("expired_access_token", ...), or its "error" text.
    static QString errorTag(const QByteArray &body);

    // 15 s and 60 s unless set (tests shorten them).
    static void setTimeouts(int connectMs, int stallMs);
};
