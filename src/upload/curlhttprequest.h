#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

#include <curl/curl.h>

class CurlHandlePool;
class QNetworkAccessManager;
class QNetworkRequest;

// One HTTPS request with a body (a PUT or a POST) on a thread of its own, through libcurl.
// The toolkit's network access hands an upload to its HTTP thread 16 KiB at a time through the
// event loop of the thread that started it, which caps a large upload far below the link;
// libcurl reads the file itself. It also never turns Nagle's algorithm off: on a fresh TLS 1.3
// connection the request then waits for the server's delayed acknowledgement of the handshake
// (40 ms here) before it leaves, where libcurl sends at once.
// The request keeps what the caller stamped on it: its headers, its CA certificates and its
// time-out. Failures come back as the toolkit's error codes, so callers read them as they read
// a reply's.
class CurlHttpRequest : public QThread
{
    Q_OBJECT

public:
    // False when the request must go through `manager` instead: a proxy is set, or libcurl
    // cannot be opened.
    static bool canSend(const QNetworkAccessManager *manager);

    enum Method { Put, Post };

    // The body is the content of `file`.
    CurlHttpRequest(Method method, const QNetworkRequest &request, const QString &file,
                    QObject *parent = nullptr);
    // The body is `body`.
    CurlHttpRequest(Method method, const QNetworkRequest &request, const QByteArray &body,
                    QObject *parent = nullptr);
    // Cancels and waits for the thread.
    ~CurlHttpRequest() override;

    // The transfer stops soon after; finished() still comes, with OperationCanceledError.
    void cancel() { m_cancelled = true; }
    // Before start(): the request takes its handle (and so a kept-alive connection) from
    // `pool` and gives it back, instead of a handle and a connection of its own.
    void setHandlePool(std::shared_ptr<CurlHandlePool> pool) { m_pool = std::move(pool); }

    // The toolkit's code for an HTTP status that is not a success (as a reply reports it).
    static QNetworkReply::NetworkError errorForStatus(int status);

signals:
    void progress(qint64 sent, qint64 total);
    // `error` is NoError for a 2xx answer; `status` is 0 when no answer came.
    void done(QNetworkReply::NetworkError error, int status, QByteArray body, QString text);

protected:
    void run() override;

private:
    struct Transfer;
    explicit CurlHttpRequest(Method method, const QNetworkRequest &request, QObject *parent);
    static size_t readBody(char *buffer, size_t size, size_t count, void *transfer);
    static int seekBody(void *transfer, curl_off_t offset, int origin);
    static size_t writeAnswer(char *data, size_t size, size_t count, void *transfer);
    static int transferInfo(void *transfer, curl_off_t downloadTotal, curl_off_t downloaded,
                            curl_off_t uploadTotal, curl_off_t uploaded);

    QByteArray m_url;
    QList<QByteArray> m_headers;
    QByteArray m_caPem;
    Method m_method = Put;
    QString m_file;
    QByteArray m_body;
    long m_timeoutSeconds = 0;
    std::shared_ptr<CurlHandlePool> m_pool;
    std::atomic_bool m_cancelled{false};
};
