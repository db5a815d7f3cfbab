#pragma once

#include "upload/handlerupload.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

typedef void CURL;

// What the FTP and SFTP uploads share: one thread per upload that packs several files into
// one archive when asked, hands out the public link at once (it is built from the base URL
// the user configured, not returned by the server), sends the file with libcurl and reports
// progress, completion or libcurl's error text. The same object also runs the connection
// probe of the settings window on a pool thread.
//
// Every signal of an upload is emitted on the upload's thread. A cancelled upload ends
// without reporting anything; a failed one reports error() and never complete().
class HandleCurlUpload : public QThread
{
    Q_OBJECT

public:
    // The share page chosen with the capture, as the upload order gives it.
    using TypeAfterAction = HandlerUpload::TypeAfterAction;

    ~HandleCurlUpload() override;

    // Stores the order and starts the thread.
    void upload(const QStringList &files, const QString &user, const QString &password,
                const QString &host, const QString &path, int port, const QString &baseUrl,
                bool zip, TypeAfterAction action = HandlerUpload::UploadOnly);
    // Starts a connection probe and returns the empty text at once; the answer arrives through
    // connectionChecked() and checkConnectFinished().
    QString checkConnect(const QString &user, const QString &password, const QString &host,
                         const QString &path, int port);

    // Stops packing or the transfer; the thread then ends quietly. Safe from any thread.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled.load(); }
    // Caps the sending speed in bytes per second; 0 means no cap.
    void setMaxSendSpeed(qint64 bytesPerSecond) { m_maxSendSpeed = bytesPerSecond; }

    TypeAfterAction typeAfterAction() const { return m_typeAfterAction; }
    int port() const { return m_port; }
    QString host() const { return m_host; }
    // Bytes handed to libcurl so far in this upload.
    qint64 sentBytes() const { return m_sent.load(); }

    // scheme://host/path/name with every path segment and the name percent-encoded. An empty
    // path means the login folder; a path starting with "/" stays absolute.
    static QString remoteUrlFor(const QString &scheme, const QString &host, const QString &path,
                                const QString &name);
    // The base URL without one trailing "/", then "/" and the encoded name; the remote URL
    // itself when there is no base URL.
    static QString linkFor(const QString &baseUrl, const QString &remoteUrl, const QString &name);

signals:
    void error(QString error);
    void complete();
    void readyLink(QString link);
    void uploadProgress(qlonglong upload, qlonglong total);
    void checkConnectFinished();
    void archiveChange(bool change);
    void archiveProgress(qlonglong progress, qlonglong total);
    // The probe's answer for the user: ok when the server was reached, logged the user in
    // and listed the folder; otherwise `text` says why.
    void connectionChecked(bool ok, QString title, QString text);

protected:
    HandleCurlUpload(const QString &scheme, QObject *parent);

    void run() override;

    // Protocol options, set after the common ones.
    virtual void configure(CURL *curl) { Q_UNUSED(curl) }
    virtual QString emptyHostText() const = 0;
    // "Well done" or "Error", and the text of a probe that passed.
    virtual QString probeTitle(bool ok) const = 0;
    virtual QString probeSuccessText() const = 0;
    // Called on the upload thread when a transfer failed; true when the failure was handled
    // (asked upward) and no error is to be reported.
    virtual bool handleFailure(int code)
    {
        Q_UNUSED(code)
        return false;
    }
    virtual QString failureText(int code) const;
    // Runs the probe on a pool thread.
    virtual QFuture<QString> startProbe(const QString &user, const QString &password,
                                        const QString &host, const QString &path, int port) = 0;
    // The probe has answered (main thread).
    virtual void probeFinished(const QString &result);
    // Starts the upload again after a question was answered.
    void restart();

    // The options every transfer and probe share: address, port, login, time-outs, trace.
    static void setCommonOptions(CURL *curl, const QByteArray &url, int port, const QString &user,
                                 const QString &password);
    // Connects, logs in and lists the folder; the empty text or libcurl's error text.
    static QString probe(const QString &scheme, const QString &user, const QString &password,
                         const QString &host, const QString &path, int port,
                         const std::function<void(CURL *)> &configure,
                         const std::function<QString(int)> &failureText);
    // libcurl's text for a result code.
    static QString curlErrorText(int code);

    QString m_scheme;
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password;
    QString m_baseUrl;
    QStringList m_files;
    int m_port = 0;
    bool m_zip = false;
    TypeAfterAction m_typeAfterAction = HandlerUpload::UploadOnly;

private slots:
    void checkComplete(int index);

private:
    friend struct CurlTransfer;

    // The file to send: the only file, or the archive once it is packed; empty on failure.
    QString prepareFile();
    void registerSecret();
    void reportProgress(struct CurlTransfer &transfer, bool force);

    std::atomic_bool m_cancelled{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<qint64> m_maxSendSpeed{0};
    bool m_linkSent = false;
    QString m_sendFile;
    QFutureWatcher<QString> m_probe;
};
