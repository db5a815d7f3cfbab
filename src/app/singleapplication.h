#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps Zelto to one instance per user: a later launch hands its arguments to the running
// instance over a local socket and exits. The socket lives in the user's runtime folder (or a
// private folder of the user's), only the user may connect to it, and nothing is handed to a
// listener that runs as someone else.
class SingleApplication : public QObject
{
    Q_OBJECT
public:
    explicit SingleApplication(QObject *parent = nullptr);

    // Where the running instance listens (see InstanceSocket); with `create`, its private
    // folder is made when needed. Empty (and warned) when no safe folder is available.
    static QString serverName(bool create = false);

    // Sends the arguments (program path first) to a running instance; false when none runs.
    static bool sendToRunningInstance(const QStringList &arguments);

    // Starts answering later launches; false when the socket cannot be created.
    bool listen();

signals:
    void runnigSecondCopy();
    void openAudioImageFile(QString path);
    void uploadFileInZip(QStringList files);
    void fullScreen();
    void quickScreen();
    void screen();
    void editImage(const QString &path);
    void uploadFile(QStringList files);

private:
    void acceptConnection();
    void dispatch(const QByteArray &data);

    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_pending;
};
