// FTP and SFTP upload benchmark: a 100 MiB file sent by our workers to an FTP server and to
// sshd on loopback, against `curl -T` with the same file to the same servers in the same run.
// Prints one line per protocol with the ratio to curl. Run it through bench/run (it needs the
// private HOME of tests/support/isolated for its throwaway SSH keys).

#include "besttime.h"
#include "upload/handleftpupload.h"
#include "upload/handlesftpupload.h"

#include "support/ftptestserver.h"
#include "support/sftptestserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kRuns = 3;
constexpr qint64 kMiB = 1048576;
constexpr qint64 kSize = 100 * kMiB;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void report(const char *what, double ours, double curl)
{
    const double mine = kSize / kMiB / ours;
    const double reference = kSize / kMiB / curl;
    out() << what << " upload of 100 MiB on loopback: zelto " << QString::number(mine, 'f', 1)
          << " MiB/s, curl -T " << QString::number(reference, 'f', 1) << " MiB/s, ratio "
          << QString::number(mine / reference, 'f', 2) << " (target >= 0.80)" << Qt::endl;
}

bool upload(HandleCurlUpload *worker, const QString &file, const QString &user,
            const QString &password, const QString &path, int port)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(worker, &HandleCurlUpload::complete, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(worker, &HandleCurlUpload::error, &loop, [&](const QString &text) {
        out() << "upload failed: " << text << Qt::endl;
        loop.quit();
    });
    worker->upload({file}, user, password, QStringLiteral("127.0.0.1"), path, port, QString(),
                   false);
    loop.exec();
    worker->wait();
    return ok;
}

bool curlUpload(const QStringList &arguments)
{
    QProcess curl;
    curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    curl.start(QStringLiteral("curl"),
               QStringList{QStringLiteral("-s"), QStringLiteral("-S")} + arguments);
    return curl.waitForFinished(-1) && curl.exitStatus() == QProcess::NormalExit &&
           curl.exitCode() == 0;
}

bool knowServer(int port)
{
    QProcess scan;
    scan.start(QStringLiteral("ssh-keyscan"),
               {QStringLiteral("-p"), QString::number(port), QStringLiteral("-t"),
                QStringLiteral("ed25519"), QStringLiteral("127.0.0.1")});
    if (!scan.waitForFinished(20000))
        return false;
    QFile knownHosts(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
    return knownHosts.open(QIODevice::Append) && knownHosts.write(scan.readAllStandardOutput()) > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zelto.*.debug=false"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("upload.bin"));
    {
        QByteArray data(int(kSize), Qt::Uninitialized);
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(data.data()), int(kSize / 4));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(file));
    }

    FtpTestServer ftp;
    if (!ftp.start())
        qFatal("%s", qPrintable(ftp.errorString()));
    const QString ftpUser = ftp.user() + QLatin1Char(':') + ftp.password();
    HandleFTPUpload ftpWorker;
    const double ftpOurs = bestSeconds(kRuns, [&] {
        return upload(&ftpWorker, file, ftp.user(), ftp.password(), QString(), ftp.port());
    });
    const double ftpCurl = bestSeconds(kRuns, [&] {
        return curlUpload({QStringLiteral("--user"), ftpUser, QStringLiteral("-T"), file,
                           QStringLiteral("ftp://127.0.0.1:%1/curl.bin").arg(ftp.port())});
    });
    if (ftpOurs < 0 || ftpCurl < 0)
        qFatal("FTP upload failed");
    report("FTP", ftpOurs, ftpCurl);
    ftp.stop();

    SftpTestServer sftp;
    if (!sftp.start())
        qFatal("%s", qPrintable(sftp.errorString()));
    if (!knowServer(sftp.port()))
        qFatal("ssh-keyscan failed");
    HandleSFTPUpload sftpWorker;
    const double sftpOurs = bestSeconds(kRuns, [&] {
        return upload(&sftpWorker, file, sftp.user(), QString(), sftp.root(), sftp.port());
    });
    // curl checks ~/.ssh/known_hosts and offers ~/.ssh/id_rsa, as our worker does.
    const double sftpCurl = bestSeconds(kRuns, [&] {
        return curlUpload(
            {QStringLiteral("--user"), sftp.user() + QLatin1Char(':'), QStringLiteral("-T"), file,
             QStringLiteral("sftp://127.0.0.1:%1/%2/curl.bin").arg(sftp.port()).arg(sftp.root())});
    });
    if (sftpOurs < 0 || sftpCurl < 0)
        qFatal("SFTP upload failed");
    report("SFTP", sftpOurs, sftpCurl);
    return 0;
}
