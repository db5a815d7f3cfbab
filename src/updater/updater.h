#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class UpdateClock;

// Asks the update host for the current version at start and once more three hours later.
// A newer version is either announced (updateAvailable(): installs the updater may not
// replace) or downloaded into the private update folder with its detached signature, checked
// (digest for integrity, Ed25519 signature for authenticity, a trial unpack, the version the
// package itself names) and left there as "update.zip" for the hand-over at the next start.
// Nothing that fails a check stays on disk.
class Updater : public QObject
{
    Q_OBJECT

public:
    using Task = void (Updater::*)();
    static const qint64 secondCheckDelay = 10800000; // three hours

    // `updateFolder` is created owner-only when a package is downloaded.
    Updater(const QString &currentVersion, const QString &updateFolder, QObject *parent = nullptr);
    ~Updater() override;

    // The update host's base address, ending in a slash.
    void setUpdateUrl(const QString &url) { m_updateUrl = url; }
    // False: newer versions are only announced, never downloaded.
    void setInstallsUpdates(bool installs) { m_installsUpdates = installs; }
    void setClock(std::unique_ptr<UpdateClock> clock);

    // The check now and once more after secondCheckDelay.
    void schedule();

    QString packagePath() const;
    QString signaturePath() const { return packagePath() + QStringLiteral(".sig"); }
    static QString platformName() { return QStringLiteral("linux"); }

public slots:
    void startUpdate();
    void getUpdateLink();
    void checkUpdate(QString nVersion, bool critical, bool license, QString link, QString md5);
    void startDownloadUpdate(QString link);
    void checkQueue();
    void networkManagerFinished(QNetworkReply *reply);
    void dialogResult(int result);

signals:
    void error(QString text);
    // The body of a version reply, for the service's reply reader; its updateVersionReady()
    // comes back to checkUpdate().
    void versionReplyReady(QByteArray body);
    void updateAvailable(QString version, QString link);
    // A checked package waits for the next start (or, `critical`, for a restart now).
    void updateReady(QString version, bool critical);
    void updateRefused(QString reason);

private:
    enum ReplyKind { VersionReply = 1, PackageReply, SignatureReply };

    QNetworkAccessManager *manager();
    void get(const QString &url, ReplyKind kind);
    void packageArrived(const QByteArray &body);
    void signatureArrived(const QByteArray &body);
    // The reason a downloaded package is refused; empty when it passes every check.
    QString checkDownload();
    void refuse(const QString &reason);
    QString partPath() const { return packagePath() + QStringLiteral(".part"); }

    QString m_currentVersion;
    QString m_updateFolder;
    QString m_updateUrl;
    bool m_installsUpdates = true;
    std::unique_ptr<UpdateClock> m_clock;
    QNetworkAccessManager *m_manager = nullptr;
    QList<Task> m_queue;

    // The update found last.
    QString m_version;
    QString m_link;
    QString m_md5;
    bool m_critical = false;
    bool m_downloading = false;
};
